#pragma once
// The department master file: the department entries behind the department pick list and the
// look-ups between department codes and names.
#include <QString>

#include <cstdint>

#include "platform/system/runtime.h"

namespace soltena {

// One department.
struct LclsKa {
    QString KaCode;
    QString KaName;
    int16_t ActiveF = 0; // 1 = active
};

// The departments in file order, keyed by the trimmed KaCode.
extern platform::Collection<LclsKa> colKa;

void LKa_Init();

// Reads the department file: each data line "code / name / active" becomes an entry.
int16_t LKa_Read();
// Adds one department from the fields of a line (ActiveF read as a number); a code that is
// there already raises error 457, a number beyond 16 bits error 6.
void LclsKa_Add(const QString &kaCode, const QString &kaName, const QString &activeF);

// Look-ups (the argument is trimmed in place): a code is taken as it is by the ..._Code_...
// pair and gives its name by the ..._Name_... pair; a name of any department, active or not,
// gives its code or itself. Not found: the ..._Get pair gives "" for a name, the ..._Conv pair
// the argument.
QString KaCode_Get(QString &text);
QString KaName_Get(QString &text);
QString KaCode_Conv(QString &text);
QString KaName_Conv(QString &text);
// The code of the department whose name KaName_Get gives, as its line holds it ("" when none).
QString KaCode_Entry(QString &text);

} // namespace soltena
