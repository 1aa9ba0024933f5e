/*
 * Reads and writes CP932 text files by number, with errors raised as PlatformError. FileOpen
 * enters a number in one shared table, the other calls look it up there, and FileClose takes it
 * out. Input files are read whole at open and then served from memory, while output goes through a
 * QFile whose last failures can show only at close. readAllLines and writeAllLines run the same
 * calls under negative numbers of their own.
 */
#include "platform/textfile.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <memory>

namespace platform {

namespace {

struct OpenFile {
    FileMode mode;
    QString path;
    // Kept as undecoded bytes; pos is a byte offset into it, not a character count.
    QByteArray content; // read files: the whole content, read at open
    qsizetype pos = 0;
    // Null for files opened for Input, which is how FileClose knows there is nothing to flush.
    std::unique_ptr<QFile> out;
};

QHash<int, std::shared_ptr<OpenFile>> &table()
{
    static QHash<int, std::shared_ptr<OpenFile>> t;
    return t;
}

// The reference is good only until the number is closed, as the table owns the entry.
OpenFile &lookup(int number)
{
    auto it = table().find(number);
    if (it == table().end())
        throw PlatformError(errBadFileNumber);
    return **it;
}

[[noreturn]] void raiseOpenError(const QString &local, const QFile &f, bool reading)
{
    // The order decides the error: a missing folder gives 76 before the file itself is looked at,
    // and a folder in the file's place gives 75.
    QFileInfo fi(local);
    if (!fi.absoluteDir().exists())
        throw PlatformError(errPathNotFound);
    if (fi.isDir())
        throw PlatformError(errPathFileAccess);
    // A file that cannot be created is no missing file: its folder refuses it.
    if (reading && f.error() == QFileDevice::OpenError && !fi.exists())
        throw PlatformError(errFileNotFound);
    if (f.error() == QFileDevice::PermissionsError)
        throw PlatformError(errPermissionDenied);
    throw PlatformError(errPathFileAccess);
}

} // namespace

void FileOpen(int number, const QString &path, FileMode mode)
{
    if (table().contains(number))
        throw PlatformError(errFileAlreadyOpen);
    const QString local = localPath(path);
    auto f = std::make_shared<OpenFile>();
    f->mode = mode;
    f->path = local;
    if (mode == FileMode::Input) {
        QFileInfo fi(local);
        if (!fi.exists())
            throw PlatformError(fi.absoluteDir().exists() ? errFileNotFound : errPathNotFound);
        QFile in(local);
        if (!in.open(QIODevice::ReadOnly))
            raiseOpenError(local, in, true);
        f->content = in.readAll();
        if (in.error() != QFileDevice::NoError)
            throw PlatformError(errPathFileAccess);
    } else {
        f->out = std::make_unique<QFile>(local);
        auto flags = QIODevice::WriteOnly | (mode == FileMode::Append ? QIODevice::Append : QIODevice::Truncate);
        if (!f->out->open(flags))
            raiseOpenError(local, *f->out, false);
    }
    // Entered last, so an open that throws leaves the number free.
    table().insert(number, f);
}

QString LineInput(int number)
{
    OpenFile &f = lookup(number);
    if (f.mode != FileMode::Input)
        throw PlatformError(errBadFileMode);
    const qsizetype n = f.content.size();
    if (f.pos >= n)
        throw PlatformError(errInputPastEnd);
    // Splitting before decoding is sound because no second byte of a CP932 character is a CR or
    // LF. CR, LF and CR LF each end one line: in "ab\r\ncd" the scan stops at 2 and pos becomes 4.
    qsizetype end = f.pos;
    while (end < n && f.content[end] != '\r' && f.content[end] != '\n')
        ++end;
    QString line = fromCP932(f.content.mid(f.pos, end - f.pos));
    if (end < n && f.content[end] == '\r')
        ++end;
    if (end < n && f.content[end] == '\n')
        ++end;
    f.pos = end;
    return line;
}

void PrintLine(int number, const QString &text)
{
    OpenFile &f = lookup(number);
    if (f.mode == FileMode::Input)
        throw PlatformError(errBadFileMode);
    QByteArray bytes = toCP932(text);
    bytes.append("\r\n");
    if (f.out->write(bytes) != bytes.size())
        throw PlatformError(errDiskFull);
}

bool Eof(int number)
{
    OpenFile &f = lookup(number);
    if (f.mode != FileMode::Input)
        return true;
    // A final end-of-file mark (0x1A) counts as the end, as on the original platform.
    return f.pos >= f.content.size() || (f.pos == f.content.size() - 1 && f.content[f.pos] == '\x1a');
}

void FileClose(int number)
{
    auto it = table().find(number);
    if (it == table().end())
        return;
    std::shared_ptr<OpenFile> f = *it;
    // The entry goes before the flush, so the number is free even when the close throws; f keeps
    // the file alive until then.
    table().erase(it);
    if (f->out) {
        const bool flushed = f->out->flush();
        f->out->close();
        if (!flushed || f->out->error() != QFileDevice::NoError)
            throw PlatformError(errDiskFull);
    }
}

bool IsFileOpen(int number) { return table().contains(number); }

void CloseAllFiles()
{
    // A copy of the keys, since FileClose changes the table during the loop.
    const auto numbers = table().keys();
    for (int n : numbers) {
        try { FileClose(n); } catch (const PlatformError &) {}
    }
}

QStringList readAllLines(const QString &path)
{
    constexpr int scratch = -1;
    FileOpen(scratch, path, FileMode::Input);
    QStringList lines;
    try {
        while (!Eof(scratch))
            lines.append(LineInput(scratch));
    } catch (...) {
        FileClose(scratch);
        throw;
    }
    FileClose(scratch);
    return lines;
}

void writeAllLines(const QString &path, const QStringList &lines)
{
    constexpr int scratch = -2;
    // Outside the try, so a failed open does not close a file already held under this number.
    FileOpen(scratch, path, FileMode::Output);
    try {
        for (const QString &l : lines)
            PrintLine(scratch, l);
    } catch (...) {
        // An error in closing is dropped here so that the caller gets the first one.
        try { FileClose(scratch); } catch (...) {}
        throw;
    }
    // This close may still raise error 61 for text that was only buffered.
    FileClose(scratch);
}

} // namespace platform
