/*
 * Keeps the blood groups in a fixed table and searches it from entry 1 in either direction.
 * LBloodGroup_Read does not blank old entries, so LBloodGroup_Init has to run before a repeated
 * read.
 */
#include "datastore/LBloodGroup.h"

#include "common/LabeliniKeys.h"
#include "datastore/LMasterFile.h"
#include "platform/system/runtime.h"

namespace soltena {

using platform::Trim;

std::array<BloodGroupEntry, 9> BloodGroupTable;

void LBloodGroup_Init() { BloodGroupTable.fill({}); }

int16_t LBloodGroup_Read()
{
    int stored = 0;
    return MasterFile_Read(FileNoLBloodGroup, iniFileLBloodGroup, 3, [&](const QString &line, int) {
        const QStringList f = MasterLine_Split(line, 3);
        if (f[0].isEmpty() || stored >= BloodGroupTableMax)
            return;
        // Counted up before storing, so the first entry lands at 1; at 8 the check above stops
        // further lines before index 9.
        ++stored;
        BloodGroupTable[stored] = {Trim(f[0].left(5)), Trim(f[1].left(2)), Trim(f[2].left(1))};
    });
}

int16_t BloodGroup_Conv(int16_t direction, QString &name, QString &abo, QString &rh)
{
    name = Trim(name);
    abo = Trim(abo);
    rh = Trim(rh);
    for (int i = 1; i <= BloodGroupTableMax; ++i) {
        const BloodGroupEntry &e = BloodGroupTable[i];
        // While the table is not full, a blank name matches the first unfilled entry and gives
        // True with blank codes.
        if (direction == 0 && Trim(e.BloodGroupName) == name) {
            abo = Trim(e.ABO);
            rh = Trim(e.RH);
            return platform::True;
        }
        if (direction != 0 && Trim(e.RH) == rh && Trim(e.ABO) == abo) {
            name = Trim(e.BloodGroupName);
            return platform::True;
        }
    }
    return platform::False;
}

} // namespace soltena
