#pragma once
// platform/files: files on disk. textfile (CP932 text under file numbers), recordfile (fixed
// records and their POSIX record locks), paths (the program folder and the names stored in the
// parameters), codepage (CP932 with its NEC and IBM extensions, and the fixed-width fields).
//
// CP932 text files with CR LF line ends, opened under file numbers as the system's
// file access routines use them. Failures raise PlatformError: 53 file not found,
// 55 file already open, 52 bad file number, 62 input past end, 75/76 path errors,
// errLineTooLong a line longer than LongestTextLine, errNoCodePageForm a character to be written
// that CP932 has no form for (its description names the character; nothing is written in its place),
// errNotCodePageText a line read whose bytes are no CP932 text (its description names the line and
// the bytes; nothing is read in their place).
#include <QString>

namespace platform {

enum class FileMode { Input, Output, Append };

// The error of a line holding a character the code page does not hold.
constexpr int errNoCodePageForm = 20063;
// The error of a line read holding bytes that are no character of the code page.
constexpr int errNotCodePageText = 20064;

// The longest line, in bytes, a text file of the system may hold: more than any line the programs
// write (a box takes at most 32767 characters of two bytes each). A file with a longer line is
// refused as it is opened, after reading no more of that line than this.
constexpr qsizetype LongestTextLine = 128 * 1024;

// Opens a stored path under a file number.
void FileOpen(int number, const QString &path, FileMode mode);
// Reads one line without its end (CR LF, LF or CR); 62 when at the end, errNotCodePageText (the line
// stays unread) when its bytes are no CP932 text.
QString LineInput(int number);
// What a line holds that no text line of the system's files may: bytes that are no character of the
// code page, a control character (TAB aside: it spaces a line's parts), or, on a last line without its
// line end, a double-byte character cut in two by the file's end.
enum class LineFault { None, NotCodePage, Control, CutCharacter };
struct LineRead {
    QString text;  // the line; with CutCharacter, up to the cut character
    int number = 0; // 1-based
    bool ended = true;
    LineFault fault = LineFault::None;
    QString found; // what was found, for a box: the bytes in hexadecimal ("FD A0"), or the character's code ("U+0001")
};
// Reads one line as LineInput does (62 when at the end), handing back what it holds that no text may
// instead of raising; the file goes on after the line either way. A final end-of-file mark (0x1A) on a
// last line without its line end counts as the end, as Eof counts it.
LineRead LineInputChecked(int number);
// Whether the line LineInput gave last ended with a line end (the last line of a file cut short
// has none).
bool LineEnded(int number);
// Whether an open input file's last line ends with a line end (an empty file has no line to cut):
// every file the programs write does, so a file without one was cut short.
bool LastLineEnded(int number);

// What an open input file's bytes are written in. Text of the code page is almost never valid
// UTF-8 once it holds a character beyond ASCII, so such a file, or one that begins with the UTF-8
// byte-order mark, is taken for UTF-8.
enum class TextEncoding { CP932, UTF8, UTF8WithMark };
TextEncoding FileEncoding(int number);
// Writes the text and CR LF.
void PrintLine(int number, const QString &text);
// True when every line was read (or the file is open for writing).
bool Eof(int number);
// Closes the file; a written file only once all its data reached the disk (61 otherwise, and the
// file stays open so that a second close tries again).
void FileClose(int number);
// Closes the file without its unwritten data: a close that the user gave up.
void FileAbandon(int number);
bool IsFileOpen(int number);
// Closes every open file (at shut-down and between tests).
void CloseAllFiles();

// Whole-file helpers for the readers that load a file at once.
QStringList readAllLines(const QString &path);
void writeAllLines(const QString &path, const QStringList &lines);

} // namespace platform
