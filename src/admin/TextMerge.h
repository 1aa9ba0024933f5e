#pragma once
// What the merges of the management program share: a shipped copy read line by line through its
// file routine, and a new file written beside the file it replaces, which takes its place only
// when it is complete, so the file in use is never absent or half written.
#include "platform/files/shown_name.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace soltena {

// The line of a merge's warning that names the file it concerns.
QString FilePathLine(const QString &path);

// A text with its spaces trimmed, then its leading TAB characters removed.
QString MergeWorkText(const QString &line);

// The file a merge reads: its file routine (operations 3, 6 and 11), its line buffer and file
// number, and the warning when it cannot be opened.
struct MergeSource {
    std::function<bool(int16_t fileOpeCode, int32_t flag)> file;
    QString &line;
    int32_t fileNo;
    QString openFailed;
    QString path = {}; // the file as the user knows it, named where it cannot be read
};

// The new file of a merge: a temporary file beside `target` (or the work file given), written
// under `fileNo`.
class MergeOutput {
public:
    MergeOutput(int32_t fileNo, const QString &target, const QString &workFile = {});
    ~MergeOutput(); // a file neither committed nor closed is removed
    MergeOutput(const MergeOutput &) = delete;
    MergeOutput &operator=(const MergeOutput &) = delete;

    bool isOpen() const { return open_; }
    bool open();
    bool write(const QString &line);
    // Closes the new file and puts it in the target's place. False (after the error box) when it could not.
    bool commit();
    // Closes the new file and leaves it where it is, for the caller to put in place.
    bool close();

private:
    bool file(int16_t fileOpeCode, int32_t flag);
    int32_t fileNo_;
    QString target_;
    QString temporary_;
    platform::KnownAs named_;
    QString line_;
    bool open_ = false;
    bool kept_ = false;
};

enum class MergeLine { Write, Drop, Fail };

// What a lookup of one key in a kept file found: the value, no line of the key, or a file that could
// not be opened or read (after its warning), which stops a merge instead of writing shipped values
// over the user's.
enum class Lookup { Found, Missing, Unreadable };

// Reads every line of `source`; runs `step` for each, opens `output` when the first line has been
// read and writes what `transform` makes of the line. False (after the open warning) when the source
// cannot be opened, and when a line cannot be read, transformed or written.
bool MergeLines(const MergeSource &source, MergeOutput &output, const std::function<void()> &step,
                const std::function<MergeLine(const QString &line, QString &out)> &transform);

} // namespace soltena
