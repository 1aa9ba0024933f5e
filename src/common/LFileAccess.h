#pragma once
// The file access routines: one routine per file with a fixed file number, driven by an
// operation code and reporting every failed step in the Retry/Cancel error box.
// TextFile_Sub is the one routine behind every text-file routine of the system; each file's
// own routine names its number, path, line buffer and the operations it has.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>

namespace soltena {

// FileOpeCode: the operations of the file access routines.
enum FileOpeCode : int16_t {
    FileOpe_WaitExists = 0, // up to 10 look-ups; true when one finds the file
    FileOpe_Open = 1,       // a file that is not a text file (lock file, database)
    FileOpe_OpenRead = 3,
    FileOpe_OpenWrite = 4,  // created, or emptied when it exists
    FileOpe_Close = 6,
    FileOpe_Delete = 7,
    FileOpe_ReadLine = 11,  // next line into the routine's line buffer
    FileOpe_WriteLine = 12, // the line buffer as one line
};

// Number of look-ups operation 0 makes before it answers false.
constexpr int FileWaitLookUps = 10;
// Result of a routine that reports the end of its file instead of showing the box.
constexpr int32_t FileResult_EndOfFile = 10062;

// The set of operation codes a routine has; any other code does nothing and answers true.
constexpr uint32_t FileOperations(std::initializer_list<int> codes)
{
    uint32_t mask = 0;
    for (int c : codes)
        mask |= 1u << c;
    return mask;
}

// One text file as its routine sees it.
struct TextFileChannel {
    int32_t fileNo;       // file number, also recorded as ErrorFileNo
    const QString &path;  // stored path, read at every call
    QString &line;        // line buffer of operations 11 and 12
    uint32_t operations;  // FileOperations({...})
    bool passMissing = false;   // file not found (53) passes without a box; the routine goes on
    bool reportEnd = false;     // reading past the end answers FileResult_EndOfFile without a box
    bool cutEndAsked = false;   // the reader asks about a last line cut short (TextFileLine_Read)
};

// The model file access routine. Operations 11 and 12 act only with the flag -1 (any other flag
// answers true and leaves the line buffer alone). Result: -1 true, 0 false (operation 0 found
// nothing, or the user chose Cancel), or FileResult_EndOfFile.
int32_t TextFile_Sub(const TextFileChannel &file, int16_t fileOpeCode, int32_t flag);

// Operation 0's look-up: a plain file that is not hidden.
bool FileLookUp(const QString &path);

// A text file with a line longer than any the programs write is not read: the box says so.
// (The open of every text-file routine refuses such a file this way.)
void TextFileTooLong_Notice(const QString &path);
// The one policy of every text-file reader for what no text of the system's files may hold: bytes
// that are no character of the code page, a control character (TAB aside) and a double-byte
// character cut in two. Reads the next line of the file open under `fileNo` into `line` (raising as
// LineInput does, 62 at the end); a line holding such a thing is refused at once with one box naming
// the file (`shownPath`, as shownFileName names it), the line and what was found, and false is
// answered: the file is to be refused. With `cutEndAsked` (the reader asks about a last line without
// its line end), a character cut by the file's end is left to that question, the line taken up to it.
bool TextFileLine_Read(int32_t fileNo, const QString &shownPath, QString &line, bool cutEndAsked = false);
// Every reader of the system's text files asks this before it reads a line: true (after one box
// naming 「fileWord」 and the file by its whole path) when the file is in another encoding than the
// code page. Read anyway it could only end in a refusal or in garbled entries, so it is refused.
bool TextFileEncoding_Refused(int32_t fileNo, const QString &fileWord, const QString &path);
// Asks whether to go on with a file that holds lines not of its form, a line cut short among them
// (a file whose end was lost): 「fileWord」 and the contents it holds (`contentWord`) are named.
// True when the user chooses to go on.
bool BrokenLines_Ask(const QString &fileWord, const QString &contentWord);
// The same question about a file that lost part of what it holds: lines not of their form
// (`brokenLines`, with the lines of `brokenWhere` saying where they are) and the items it should
// hold but lacks (`missing`, the first of them named). With `lastLineCut` (the last line has no line
// end, so it may end inside its value) the answer offered first is No. `usedFiles` names, each by its
// whole path, the files and the database that going on would use in place of what the file lost
// (a line each): the answer offered first is then No too.
bool IncompleteFile_Ask(const QString &fileWord, const QString &contentWord, bool brokenLines,
                        const QStringList &missing, const QStringList &brokenWhere = {}, bool lastLineCut = false,
                        const QStringList &usedFiles = {});
// Where the last line of a file that has no line end lies, for IncompleteFile_Ask: the file, the
// line, and what the line holds as read (`what`, such as the key and its value).
QStringList UnendedLastLine_Place(const QString &path, int line, const QString &what);
// Refuses a file whose last line has no line end and lacks a field its entry needs (its end was
// lost): one box, OK only, naming 「fileWord」, the file by its whole path, the line and what it holds.
void CutLastLine_Refuse(const QString &fileWord, const QString &path, int line, const QString &text);

// The parameter file CurrentFileLabelIni (file number 101) and the pre-2.0.3 parameter file
// FileLabelIni_2_0_2 (number 100), each with its line buffer; operations 0, 3, 4, 6, 11, 12.
extern QString LabeliniLine;
extern QString Labelini_2_0_2Line;
bool LabeliniFile_Sub(int16_t fileOpeCode, int32_t flag);
bool Labelini_2_0_2File_Sub(int16_t fileOpeCode, int32_t flag);

// FsoOpeCode: operations of FileSystemObject_Exec.
enum FsoOpeCode : int16_t {
    FsoOpe_FullPath = 3, // the second path receives the absolute path of the first
    FsoOpe_Copy = 5,     // the file is copied to the second path, replacing a file there
    FsoOpe_Delete = 7,
};

// Full path, copy or delete of a file, with the error box (file number 0) on failure.
// Code 3 answers the absolute path of a file whether or not it exists and touches no file.
// Any other code answers false.
bool FileSystemObject_Exec(int16_t fsoOpeCode, const QString &path, QString &secondPath);
bool FileSystemObject_Exec(int16_t fsoOpeCode, const QString &path, const QString &secondPath = {});

} // namespace soltena
