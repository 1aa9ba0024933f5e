/*
 * Holds the rooms in one keyed collection and finds sections by searching those rooms through
 * Master_Lookup. A second read needs LByoshitsu_Init first, because rooms still present would
 * raise the duplicate-key error.
 */
#include "datastore/LByoshitsu.h"

#include "common/LabeliniKeys.h"
#include "datastore/LMasterFile.h"

namespace soltena {

platform::Collection<LclsByoshitsu> colByoshitsu;

void LByoshitsu_Init() { colByoshitsu.Clear(); }

int16_t LByoshitsu_Read()
{
    return MasterFile_Read(FileNoLByoshitsu, iniFileLByoshitsu, 5, [](const QString &line, int) {
        const QStringList f = MasterLine_Split(line, 5);
        LclsByoshitsu_Add(f[0], f[1], f[2], f[3], f[4]);
    });
}

void LclsByoshitsu_Add(const QString &bumonCode, const QString &bumonName, const QString &heyaNo,
                       const QString &bedSu, const QString &activeF)
{
    // Both numbers are converted before the Add, so a failing one leaves the collection unchanged.
    LclsByoshitsu e{bumonCode, bumonName, heyaNo, MasterLine_Number(bedSu), MasterLine_Number(activeF)};
    // Only the key is trimmed: "101 " is stored under "101" with its blank kept in HeyaNo, and
    // collides with a room "101".
    colByoshitsu.Add(platform::Trim(heyaNo), e);
}

namespace {
QString lookup(QString &text, MasterWant want, bool keepName)
{
    return Master_Lookup(text, colByoshitsu, &LclsByoshitsu::BumonCode, &LclsByoshitsu::BumonName, want, true, keepName);
}
} // namespace

QString BumonCode_Get(QString &text) { return lookup(text, MasterWant::Code, false); }
QString BumonName_Get(QString &text) { return lookup(text, MasterWant::Name, false); }
QString BumonCode_Conv(QString &text) { return lookup(text, MasterWant::Code, true); }
QString BumonName_Conv(QString &text) { return lookup(text, MasterWant::Name, true); }
QString BumonCode_Entry(QString &text) { return lookup(text, MasterWant::EntryCode, false); }

} // namespace soltena
