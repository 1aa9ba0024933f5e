#pragma once
// What the master files have in common: the reading loop with its line grammar and version
// line, the splitting of a data line into its "/" fields, and the code-or-name look-up of the
// department and room lists.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "platform/system/runtime.h"

namespace soltena {

// File numbers of the master files (also the numbers their error boxes show).
constexpr int32_t FileNoLBloodGroup = 150;
constexpr int32_t FileNoLKa = 151;
constexpr int32_t FileNoLByoshitsu = 152;
constexpr int32_t FileNoLShikibetsu = 153; // the comment files A to H follow: 154 to 161

// Reads master file `fileNo` at `path`, whose entries have `fields` fields, giving every data line (trimmed, not empty, not a
// comment) to `dataLine` with its running number (1 for the first data line, the same number
// again when the user retries a failed line); comment lines go to the version check. True when the file was read
// and carried a version line of this program's version; False after the wrong-version or the
// missing-version warning, after Cancel, or after the refusal of a last line without its line end
// that lacks a field of its entry (the caller refuses the file; nothing here ends the program).
int16_t MasterFile_Read(int32_t fileNo, const QString &path, int fields,
                        const std::function<void(const QString &, int)> &dataLine);

// The first `count` fields of a data line, split at "/" from the left and trimmed; the last
// takes the rest of the line (further "/" included); fields the line does not reach are empty.
QStringList MasterLine_Split(const QString &line, int count);
// Whether a data line reaches all `fields` fields of its entry, the last not empty: what a last line
// without its line end must hold to be read.
bool MasterLine_Whole(const QString &line, int fields);
// A number field: the number its text begins with (0 when none), as a 16-bit integer;
// error 6 when it does not fit.
int16_t MasterLine_Number(const QString &field);

// The look-ups of a list by code or by name. The argument is trimmed in place; digits only
// count as a code, matched by numeric value ("01" matches "1"); anything else is a name,
// matched exactly against the trimmed names, only among active entries when `activeOnly`.
// A code asked for a code comes back unchecked. Not found: a code asked for a name comes
// back as it is; a name gives "" (`keepName` false, the ..._Get look-ups) or itself (true,
// the ..._Conv look-ups). `EntryCode` asks for the code of the entry the name look-up finds: for
// a code the code as that entry holds it ("" when no entry has it), for a name as `Code`.
enum class MasterWant { Code, Name, EntryCode };
template <typename Entry>
QString Master_Lookup(QString &text, const platform::Collection<Entry> &list, QString Entry::*code,
                      QString Entry::*name, MasterWant want, bool activeOnly, bool keepName);

// Numeric value of a code and the digits-only test of the look-ups (kept out of the template).
double MasterCode_Value(const QString &code);
bool MasterText_IsCode(const QString &text);

template <typename Entry>
QString Master_Lookup(QString &text, const platform::Collection<Entry> &list, QString Entry::*code,
                      QString Entry::*name, MasterWant want, bool activeOnly, bool keepName)
{
    text = platform::Trim(text);
    if (text.isEmpty())
        return {};
    if (MasterText_IsCode(text)) {
        if (want == MasterWant::Code)
            return text;
        const double value = MasterCode_Value(text);
        for (const auto &item : list) {
            if (MasterCode_Value((*item.second).*code) == value)
                return want == MasterWant::Name ? (*item.second).*name : (*item.second).*code;
        }
        return want == MasterWant::Name ? text : QString();
    }
    // A name an entry the master still offers shares with one it no longer offers (a department
    // given a new code, the old line switched off) stands for the entry offered.
    const Entry *found = nullptr;
    for (const auto &item : list) {
        const Entry &e = *item.second;
        if (platform::Trim(e.*name) != text || (activeOnly && e.ActiveF != 1))
            continue;
        if (e.ActiveF == 1) {
            found = &e;
            break;
        }
        if (!found)
            found = &e;
    }
    if (found)
        return want == MasterWant::Name ? found->*name : found->*code;
    return keepName ? text : QString();
}

} // namespace soltena
