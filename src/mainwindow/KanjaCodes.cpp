#include "mainwindow/KanjaCodes.h"

#include "datastore/LBloodGroup.h"
#include "datastore/LByoshitsu.h"
#include "datastore/LKa.h"
#include "input/FrmLabelInput.h"
#include "input/ShownCode.h"
#include "platform/system/runtime.h"

#include <QWidget>

#include <vector>

namespace soltena {

namespace {

using Columns = std::vector<QString KanjaRecordType::*>;

// One field: its box, the record's columns it stands for, the text shown for their stored values
// and the values of a text the clerk chose.
struct CodedField {
    QWidget &(*box)();
    Columns columns;
    QString (*shown)(const QStringList &code);
    QStringList (*chosen)(const QString &text);
};

QString bloodGroupShown(const QStringList &code)
{
    QString name, abo = code[0], rh = code[1];
    return BloodGroup_Conv(1, name, abo, rh) == platform::True ? name : QString();
}

// ABO and Rh of a blood-group text; both empty when the text is no entry.
QStringList bloodGroupChosen(const QString &text)
{
    QString name = text, abo, rh;
    if (BloodGroup_Conv(0, name, abo, rh) != platform::True)
        return {QString(), QString()};
    return {abo, rh};
}

template <QString (*lookup)(QString &)>
QString looked(const QStringList &code)
{
    QString text = code[0];
    return lookup(text);
}

template <QString (*lookup)(QString &)>
QStringList lookedBack(const QString &text)
{
    QString t = text;
    return {lookup(t)};
}

// Room and bed are stored as typed.
QString asStored(const QStringList &code) { return code[0]; }
QStringList asTyped(const QString &text) { return {text}; }

const std::vector<CodedField> &codedFields()
{
    static const std::vector<CodedField> fields = {
        {[]() -> QWidget & { return frmLabelInput().cboKanjaBloodGroup; },
         {&KanjaRecordType::KanjaABO, &KanjaRecordType::KanjaRH}, bloodGroupShown, bloodGroupChosen},
        {[]() -> QWidget & { return frmLabelInput().cboKaName; }, {&KanjaRecordType::KaCode}, looked<KaName_Conv>,
         lookedBack<KaCode_Conv>},
        {[]() -> QWidget & { return frmLabelInput().cboBumonName; }, {&KanjaRecordType::BumonCode},
         looked<BumonName_Conv>, lookedBack<BumonCode_Conv>},
        {[]() -> QWidget & { return frmLabelInput().cboHeyaNo; }, {&KanjaRecordType::HeyaNo}, asStored, asTyped},
        {[]() -> QWidget & { return frmLabelInput().txtBedNo; }, {&KanjaRecordType::BedNo}, asStored, asTyped},
    };
    return fields;
}

} // namespace

void KanjaCodes_Show(const KanjaRecordType &record)
{
    for (const CodedField &f : codedFields()) {
        QStringList code;
        for (QString KanjaRecordType::*column : f.columns)
            code << record.*column;
        ShownCode_Show(f.box(), f.shown(code), code);
    }
}

void KanjaCodes_OfScreen(KanjaRecordType &record)
{
    for (const CodedField &f : codedFields()) {
        // Not the look-up back alone: the name shown for a code need not lead back to it (an entry no
        // longer active, dropped, or with the name of another).
        const std::optional<QStringList> held = ShownCode_Held(f.box());
        const QStringList code = held ? *held : f.chosen(ShownCode_Text(f.box()));
        for (size_t i = 0; i < f.columns.size(); ++i)
            record.*f.columns[i] = code.value(qsizetype(i));
    }
}

} // namespace soltena
