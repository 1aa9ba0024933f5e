#pragma once
// The About box of every program: the system's title, the program version and a button that
// offers the system information tool. It is loaded once, at its first use, and hidden by OK, so
// a later showing keeps the texts of that first load.
#include <QFrame>
#include <QString>

#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

namespace soltena {

class FrmLVersion : public platform::Form {
public:
    FrmLVersion();

    platform::PictureBoxControl picIcon{this};
    platform::CommandButton cmdOK{this, QStringLiteral("OK")};
    platform::CommandButton cmdSysInfo{this, QStringLiteral("ｼｽﾃﾑ情報(&S)...")};
    QFrame Line1{&client()}; // an etched separator
    platform::Label lblDescription{this};
    platform::Label lblLVersionTitle{this};
    platform::Label lblVersion{this};

    void Form_Load();
    void Form_Unload(int &Cancel) override;
    void cmdOK_Click();
    void cmdSysInfo_Click();
    // Starts the system information tool, or says that it cannot.
    void StartSysInfo();
    // A text value of the registry; false (and an empty value) when it cannot be read.
    static bool GetKeyValue(quint32 KeyRoot, const QString &KeyName, const QString &SubKeyRef, QString &KeyVal);
};

// The one About box of the program, loaded on first use.
FrmLVersion &frmLVersion();
// Unloads it, so the next use loads it afresh.
void FrmLVersion_Init();

} // namespace soltena
