#pragma once
// Numbered backups of the files the system saves, and the save that keeps one.
// A backup of a file is named file & "." & extension & "." & fixParameterVersion & "." & a
// three-digit number from 001 up to ParameterBakupSuMax. A save takes the lowest free number,
// so gaps are filled first; only when every number is taken is 001 dropped and every other
// number moved down by one, which frees the highest.
// The save never leaves the file absent or half written: the new content is written completely
// to a temporary file of its own beside the file, the previous file is copied to its backup,
// and the temporary file then takes the file's name in one step.
#include <QString>

#include <cstdint>
#include <functional>

namespace soltena {

// The first of base & "001" to base & `last` (three digits) that `taken` does not report; "" when
// every one is taken.
QString NumberedName_FirstFree(const QString &base, int last, const std::function<bool(const QString &)> &taken);

// The name a rotated family of copies takes next: the first free of base & "001" to base & `last`
// (allUsed False), or, when every one is taken, base & `last` (allUsed True), to be freed by moving
// the copies down; `number` receives its number. "" when `last` is below 1.
QString NumberedName_Next(const QString &base, int16_t last, const std::function<bool(const QString &)> &taken,
                          int16_t &number, int32_t &allUsed);

// The part a kept copy's name adds to the file's: "." & extension & "." & version & "." , without
// the version part when no version is known (no database yet, a file without a version record), so
// that no name holds an empty part ("LKa.txt.bak.001", never "LKa.txt.bak..001").
QString KeptCopySuffix(const QString &extension, const QString &version);

// Highest backup number: the rotation cuts three digits off the last name, so numbers stay three digits.
constexpr int16_t BackupNumberMax = 999;

// One family of backups: the parameter file's (file number 201) or the common format file's (203).
struct BackupKind {
    int32_t fileNo;
    QString &line;            // line buffer of operation 11
    const QString &extension; // the extension word ("bak")
    QString emptyPathWarning; // warnings of the name search
    QString emptyExtensionWarning;
};

// File access routine of one backup file: operations 0, 3, 6, 7 and 11 (11 only with the flag -1).
// With the tolerance 1 a missing file (error 53) shows no box and the routine answers true.
bool BackupFile_Sub(const BackupKind &kind, int16_t fileOpeCode, int32_t flag, const QString &path, int16_t tolerance);

// Name of backup number n of the file at `path`.
QString BackupName_Make(const BackupKind &kind, const QString &path, int16_t number);

// The backup name for the file at `path`: the lowest number whose file does not exist (allUsed 0),
// or, when every number is taken, the highest (allUsed -1); `number` receives the number. ""
// after a warning when the path or the extension is empty, and "" when ParameterBakupSuMax is below 1.
// Numbers above BackupNumberMax are not used.
QString BackupName_Get(const BackupKind &kind, const QString &path, int16_t &number, int32_t &allUsed);

// Makes room at number `count` of the backups that `lastName` belongs to: deletes 001 and moves
// 002 to `count` down by one. A number missing on the way is passed over. False when the user
// gave up a failed step.
bool Backup_Shift(const BackupKind &kind, const QString &lastName, int16_t count);

// One save through a temporary file.
struct SafeSave {
    const BackupKind &backup;
    const QString &target;
    const QString &temporary;                     // path of the temporary file, beside the target
    int32_t temporaryFileNo;                      // its file number, for the folder's steps too
    std::function<bool(int16_t)> temporaryFile;   // its file access routine (operations 0 and 7)
    std::function<bool()> writeTemporary;         // writes the complete new content into it
    QString backupFailed;                         // warning when no backup name can be had
    QString shiftFailed;                          // warning when the rotation failed
};

// Writes the temporary file, keeps the target's present content as its next backup and puts the
// new file in the target's place. False after the boxes when any step failed; the target then
// holds what it held before and the temporary file is gone.
bool SafeSave_Run(const SafeSave &save);

} // namespace soltena
