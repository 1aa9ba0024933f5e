#include "platform/files/textfile.h"
#include "platform/files/codepage.h"
#include "platform/files/paths.h"
#include "platform/system/lasting.h"
#include "platform/system/runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

struct OpenFile {
    FileMode mode;
    QString path;
    QByteArray content; // read files: the whole content, read at open
    qsizetype pos = 0;
    bool lineEnded = true; // the last line read ended with a line end
    int linesRead = 0;
    std::unique_ptr<QFile> out;
    QByteArray unwritten; // written files: lines not yet handed to the system

    // Hands the unwritten lines to the system; what the system took is dropped from the buffer,
    // so a second try goes on where the first stopped.
    bool drain()
    {
        while (!unwritten.isEmpty()) {
            const ssize_t n = ::write(out->handle(), unwritten.constData(), static_cast<size_t>(unwritten.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            unwritten.remove(0, n);
        }
        return true;
    }
};

constexpr qsizetype kDrainSize = 64 * 1024;

QHash<int, std::shared_ptr<OpenFile>> &table()
{
    static QHash<int, std::shared_ptr<OpenFile>> t;
    return t;
}

OpenFile &lookup(int number)
{
    auto it = table().find(number);
    if (it == table().end())
        throw PlatformError(errBadFileNumber);
    return **it;
}

// The whole file, read piece by piece; a line longer than LongestTextLine stops the read there.
QByteArray readBounded(QFile &in, const QString &path)
{
    constexpr qint64 piece = 64 * 1024;
    QByteArray content;
    qsizetype lineStart = 0;
    for (;;) {
        const QByteArray got = in.read(piece);
        if (in.error() != QFileDevice::NoError)
            throw PlatformError(errPathFileAccess);
        if (got.isEmpty())
            return content;
        const qsizetype from = content.size();
        content.append(got);
        for (qsizetype i = from; i < content.size(); ++i) {
            if (content[i] == '\r' || content[i] == '\n')
                lineStart = i + 1;
            else if (i - lineStart >= LongestTextLine)
                // The box names the file, and offers no Retry: the same bytes would be read again.
                throw LastingError(PlatformError::onFile(errLineTooLong, QFileInfo(path).absoluteFilePath()));
        }
    }
}

// A byte that begins a double-byte character of the code page.
bool isLeadByte(uchar b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The first character of a line the code page cannot read, as its bytes in hexadecimal ("FD"), for the box.
QString unreadBytes(const QByteArray &line)
{
    for (qsizetype at = 0; at < line.size();) {
        const uchar b = uchar(line[at]);
        const bool lead = isLeadByte(b);
        const QByteArray c = line.mid(at, lead ? 2 : 1);
        if ((lead && c.size() < 2) || !fromCP932Exact(c))
            return QString::fromLatin1(c.toHex(' ').toUpper());
        at += c.size();
    }
    return {};
}

bool validUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(bytes); // the decoding runs as it is turned into text
    (void)decoded;
    return !decoder.hasError();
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
    // Opened only as a regular file: a folder, FIFO or device of that name is refused, never waited on.
    if (mode == FileMode::Input) {
        QFile in;
        in.open(openRegularFile(local, O_RDONLY), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
        f->content = readBounded(in, local);
    } else {
        const int fd = openRegularFile(local, O_WRONLY | O_CREAT | (mode == FileMode::Append ? O_APPEND : O_TRUNC));
        f->out = std::make_unique<QFile>();
        f->out->open(fd, QIODevice::WriteOnly | (mode == FileMode::Append ? QIODevice::Append : QIODevice::NotOpen),
                     QFileDevice::AutoCloseHandle);
    }
    table().insert(number, f);
}

namespace {

// The next line of an input file: its bytes, and where the line after it begins (past its line end).
struct NextLine {
    QByteArray bytes;
    qsizetype next;
    bool ended;
};
NextLine nextLine(int number, OpenFile *&file)
{
    OpenFile &f = lookup(number);
    file = &f;
    if (f.mode != FileMode::Input)
        throw PlatformError(errBadFileMode);
    const qsizetype n = f.content.size();
    if (f.pos >= n)
        throw PlatformError(errInputPastEnd);
    qsizetype end = f.pos;
    while (end < n && f.content[end] != '\r' && f.content[end] != '\n')
        ++end;
    NextLine line{f.content.mid(f.pos, end - f.pos), end, end < n};
    if (line.next < n && f.content[line.next] == '\r')
        ++line.next;
    if (line.next < n && f.content[line.next] == '\n')
        ++line.next;
    return line;
}

} // namespace

QString LineInput(int number)
{
    OpenFile *f = nullptr;
    const NextLine next = nextLine(number, f);
    // Bytes the code page has no character for are refused, never read as stand-ins: the text
    // would be saved again as other characters (a prefix, a path naming no file).
    const std::optional<QString> text = fromCP932Exact(next.bytes);
    if (!text)
        throw PlatformError::onFile(errNotCodePageText, QFileInfo(f->path).absoluteFilePath(),
                                    QStringLiteral("    ") + QString::number(f->linesRead + 1) +
                                        QStringLiteral("行目のバイト= ") + unreadBytes(next.bytes));
    ++f->linesRead;
    f->lineEnded = next.ended;
    f->pos = next.next;
    return *text;
}

LineRead LineInputChecked(int number)
{
    OpenFile *f = nullptr;
    NextLine next = nextLine(number, f);
    QByteArray &bytes = next.bytes;
    LineRead read;
    read.number = ++f->linesRead;
    read.ended = f->lineEnded = next.ended;
    f->pos = next.next;
    if (!read.ended && bytes.endsWith('\x1a'))
        bytes.chop(1);
    // A control character is reported first, also in the text before a cut character: going on
    // with a cut line must not take one.
    const auto controlFound = [&read] {
        for (const QChar c : read.text)
            if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F) {
                read.fault = LineFault::Control;
                read.found = characterNamed(c.unicode());
                return true;
            }
        return false;
    };
    if (const std::optional<QString> text = fromCP932Exact(bytes)) {
        read.text = *text;
        controlFound();
        return read;
    }
    if (!read.ended && !bytes.isEmpty() && isLeadByte(uchar(bytes.back()))) {
        // The file ends inside its last character: the rest of the line is text up to it.
        if (const std::optional<QString> head = fromCP932Exact(bytes.chopped(1))) {
            read.text = *head;
            if (controlFound())
                return read;
            read.fault = LineFault::CutCharacter;
            read.found = QString::fromLatin1(bytes.right(1).toHex().toUpper());
            return read;
        }
    }
    read.fault = LineFault::NotCodePage;
    read.found = unreadBytes(bytes);
    return read;
}

bool LineEnded(int number) { return lookup(number).lineEnded; }

bool LastLineEnded(int number)
{
    const OpenFile &f = lookup(number);
    if (f.mode != FileMode::Input)
        throw PlatformError(errBadFileMode);
    QByteArrayView bytes(f.content);
    if (bytes.endsWith('\x1a')) // the end-of-file mark, as Eof counts it
        bytes.chop(1);
    return bytes.isEmpty() || bytes.endsWith('\r') || bytes.endsWith('\n');
}

TextEncoding FileEncoding(int number)
{
    const OpenFile &f = lookup(number);
    if (f.mode != FileMode::Input)
        throw PlatformError(errBadFileMode);
    if (f.content.startsWith("\xEF\xBB\xBF"))
        return TextEncoding::UTF8WithMark;
    const bool beyondAscii = std::any_of(f.content.begin(), f.content.end(), [](char c) { return (c & 0x80) != 0; });
    return beyondAscii && validUtf8(f.content) ? TextEncoding::UTF8 : TextEncoding::CP932;
}

void PrintLine(int number, const QString &text)
{
    OpenFile &f = lookup(number);
    if (f.mode == FileMode::Input)
        throw PlatformError(errBadFileMode);
    // A character the code page does not hold is refused, never written as a stand-in: the file
    // would read back as another text (a picture path naming no file, a prefix printing "?").
    if (const std::optional<char32_t> unheld = cp932FirstUnheld(text))
        throw PlatformError::onFile(errNoCodePageForm, QFileInfo(f.path).absoluteFilePath(),
                                    errorDescription(errNoCodePageForm) + unheldCharacterNamed(*unheld));
    f.unwritten.append(toCP932(text));
    f.unwritten.append("\r\n");
    // A line that the system refuses now stays in the buffer; the close reports it and can try again.
    if (f.unwritten.size() >= kDrainSize)
        f.drain();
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
    // The file stays open until its data is on the disk, so a second close tries again rather
    // than answering success for data that never arrived.
    if (f->out && (!f->drain() || ::fdatasync(f->out->handle()) != 0))
        throw PlatformError::onFile(errDiskFull, QFileInfo(f->path).absoluteFilePath());
    table().erase(it);
    if (f->out)
        f->out->close();
}

void FileAbandon(int number)
{
    auto it = table().find(number);
    if (it == table().end())
        return;
    std::shared_ptr<OpenFile> f = *it;
    table().erase(it);
    if (f->out)
        f->out->close();
}

bool IsFileOpen(int number) { return table().contains(number); }

void CloseAllFiles()
{
    const auto numbers = table().keys();
    for (int n : numbers) {
        try {
            FileClose(n);
        } catch (const PlatformError &) {
            FileAbandon(n);
        }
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
    FileOpen(scratch, path, FileMode::Output);
    try {
        for (const QString &l : lines)
            PrintLine(scratch, l);
    } catch (...) {
        FileAbandon(scratch);
        throw;
    }
    try {
        FileClose(scratch);
    } catch (...) {
        FileAbandon(scratch);
        throw;
    }
}

} // namespace platform
