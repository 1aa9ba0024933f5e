/*
 * Holds the departments in a collection keyed by code; the look-ups all pass it to Master_Lookup
 * and differ only in what they want and in the last flag, which keeps an unmatched name. LKa_Init
 * must come before a repeated read, or the first code already present raises an error.
 */
#include "datastore/LKa.h"

#include "common/LabeliniKeys.h"
#include "datastore/LMasterFile.h"

namespace soltena {

platform::Collection<LclsKa> colKa;

void LKa_Init() { colKa.Clear(); }

int16_t LKa_Read()
{
    return MasterFile_Read(FileNoLKa, iniFileLKa, 3, [](const QString &line, int) {
        const QStringList f = MasterLine_Split(line, 3);
        LclsKa_Add(f[0], f[1], f[2]);
    });
}

void LclsKa_Add(const QString &kaCode, const QString &kaName, const QString &activeF)
{
    // Converted before the Add, so a number that fails adds no department.
    LclsKa e{kaCode, kaName, MasterLine_Number(activeF)};
    colKa.Add(platform::Trim(kaCode), e);
}

// The first false lets inactive departments match by name, unlike the room look-ups, which pass
// true.
QString KaCode_Get(QString &text) { return Master_Lookup(text, colKa, &LclsKa::KaCode, &LclsKa::KaName, MasterWant::Code, false, false); }
QString KaName_Get(QString &text) { return Master_Lookup(text, colKa, &LclsKa::KaCode, &LclsKa::KaName, MasterWant::Name, false, false); }
QString KaCode_Conv(QString &text) { return Master_Lookup(text, colKa, &LclsKa::KaCode, &LclsKa::KaName, MasterWant::Code, false, true); }
QString KaCode_Entry(QString &text) { return Master_Lookup(text, colKa, &LclsKa::KaCode, &LclsKa::KaName, MasterWant::EntryCode, false, false); }
QString KaName_Conv(QString &text) { return Master_Lookup(text, colKa, &LclsKa::KaCode, &LclsKa::KaName, MasterWant::Name, false, true); }

} // namespace soltena
