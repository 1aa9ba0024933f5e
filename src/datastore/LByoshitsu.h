#pragma once
// The room master file: the rooms with their sections behind the section and room pick lists,
// the room and bed checks, and the look-ups between section codes and names.
#include <QString>

#include <cstdint>

#include "platform/system/runtime.h"

namespace soltena {

// One room; a section is the set of rooms that name it.
struct LclsByoshitsu {
    QString BumonCode;
    QString BumonName;
    QString HeyaNo;
    int16_t BedSu = 0;   // number of beds
    int16_t ActiveF = 0; // 1 = active
};

// The rooms in file order, keyed by the trimmed HeyaNo.
extern platform::Collection<LclsByoshitsu> colByoshitsu;

void LByoshitsu_Init();

// Reads the room file: each data line "section code / section name / room / beds / active"
// becomes an entry.
int16_t LByoshitsu_Read();
// Adds one room from the fields of a line (BedSu and ActiveF read as numbers); a room that is
// there already raises error 457, a number beyond 16 bits error 6.
void LclsByoshitsu_Add(const QString &bumonCode, const QString &bumonName, const QString &heyaNo,
                       const QString &bedSu, const QString &activeF);

// Look-ups (the argument is trimmed in place): a code is taken as it is by the ..._Code_...
// pair and gives the section name of any room line by the ..._Name_... pair; a name counts
// only from an active room line. Not found: the ..._Get pair gives "" for a name, the ..._Conv
// pair the argument.
QString BumonCode_Get(QString &text);
QString BumonName_Get(QString &text);
QString BumonCode_Conv(QString &text);
QString BumonName_Conv(QString &text);
// The code of the section whose name BumonName_Get gives, as its room lines hold it ("" when none):
// what a box showing that name stands for.
QString BumonCode_Entry(QString &text);

} // namespace soltena
