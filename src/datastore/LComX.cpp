/*
 * Loads one chosen comment file into the shared list colComX, which must be emptied between files
 * because the running numbers used as keys repeat.
 */
#include "datastore/LComX.h"

#include "common/LabeliniKeys.h"
#include "datastore/LMasterFile.h"

namespace soltena {

platform::Collection<LclsComX> colComX;

void LComX_Init() { colComX.Clear(); }

int16_t LComX_Read(int16_t x)
{
    const QString *const paths[] = {&iniFileLShikibetsu, &iniFileLComA, &iniFileLComB, &iniFileLComC, &iniFileLComD,
                                    &iniFileLComE,       &iniFileLComF, &iniFileLComG, &iniFileLComH};
    // Guards the index into the nine paths; a refused x leaves colComX as it was.
    if (x < 0 || x > 8)
        return platform::False;
    return MasterFile_Read(FileNoLShikibetsu + x, *paths[x], 1,
                           [](const QString &line, int number) { LComX_Add(QString::number(number), line); });
}

void LComX_Add(const QString &comXKey, const QString &comXTxt) { colComX.Add(platform::Trim(comXKey), LclsComX{comXKey, comXTxt}); }

} // namespace soltena
