#pragma once
// What a child reading a file of the earlier engine sends the process that stores its tables:
// messages of a kind byte, the length of what follows and that. Only dao_jet*.cpp include this.
#include "platform/files/codepage.h"
#include "platform/system/childpipe.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform::jet {

enum Message : char {
    MsgTable = 'T',      // name, columns (type, size, name), indexes (column numbers)
    MsgRow = 'R',        // per column: Null flag, length, bytes
    MsgUnreadable = 'U', // table name, page, row (NoRow: the page), what is wrong (Fault), the columns named
    MsgShort = 'S',      // table name, the rows its definition counts, the rows its pages hold
    MsgCut = 'C',        // the file's size, no whole number of pages
    MsgFailed = 'F',     // the file is not a readable database
    MsgEnd = 'E',
};

// The row number of a whole page that cannot be accounted for.
constexpr uint32_t NoRow = 0xFFFFFFFF;
// What is wrong with the page or row a refusal names.
enum class Fault : uint8_t {
    Unreadable, // the page or row cannot be read as the format lays it down
    KeyTwice,   // the row's key is that of a row read before
    Definition, // the table's definition (on the page named) cannot be read whole
    Text,       // a text of the row (its column named) is no text of the code page
    Date,       // a date of the row lies outside the years the engine stores
    Number,     // a floating-point number of the row is none (infinite, not a number)
    Wide,       // a text of the row is longer than its column holds (a boundary moved into it)
    Indexed,    // the row's key is not the one the key's index holds for the row (its value changed)
};
// A fault of a row, and the column whose value it is in.
struct RowFault {
    Fault fault;
    QByteArray column;
};

// The child's side of the pipe: messages gathered and written in blocks.
class Sender {
public:
    explicit Sender(int fd) : fd_(fd) {}
    bool send(char kind, const QByteArray &payload)
    {
        buffer_.append(kind);
        put32(buffer_, uint32_t(payload.size()));
        buffer_ += payload;
        return buffer_.size() < (1 << 16) || flush();
    }
    bool flush()
    {
        const bool written = writeAll(fd_, buffer_.constData(), size_t(buffer_.size()));
        buffer_.clear();
        return written;
    }
    static void put16(QByteArray &b, uint32_t v)
    {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
    }
    static void put32(QByteArray &b, uint32_t v)
    {
        put16(b, v & 0xFFFF);
        put16(b, v >> 16);
    }
    static void putText(QByteArray &b, const char *text)
    {
        const size_t n = std::strlen(text);
        put16(b, uint32_t(n));
        b.append(text, qsizetype(n));
    }

private:
    int fd_;
    QByteArray buffer_;
};

// The refusal of a page (row NoRow) or row of a table.
inline void sendUnreadable(Sender &out, const char *table, uint32_t page, uint32_t row, Fault fault, const QByteArray &column = {})
{
    QByteArray u;
    Sender::putText(u, table);
    Sender::put32(u, page);
    Sender::put32(u, row);
    u.append(char(fault));
    Sender::putText(u, column.constData());
    out.send(MsgUnreadable, u);
}

// A text of the file's code page, sent decoded (UTF-16, little-endian): the child decodes while
// the parent stores what it sent before.
inline void putDecoded(QByteArray &out, const QString &text)
{
    const qsizetype at = out.size();
    Sender::put32(out, uint32_t(text.size() * 2));
    out.resize(at + 4 + text.size() * 2);
    char *to = out.data() + at + 4;
    for (const QChar c : text) {
        *to++ = char(c.unicode() & 0xFF);
        *to++ = char(c.unicode() >> 8);
    }
}

// A date value the engine stores: days since 30 December 1899 within the years 100 to 9999.
// Not `value >= -657434`: a time on 1 January 100 counts away from that day, below its midnight.
inline bool engineDate(double value) { return std::isfinite(value) && value > -657435.0 && value < 2958466.0; }

// A floating-point number of 4 or 8 bytes as the file stores it (least significant byte first).
inline double doubleOf(const char *bytes, int size)
{
    uint64_t bits = 0;
    for (int i = size - 1; i >= 0; --i)
        bits = (bits << 8) | uint8_t(bytes[i]);
    if (size == 4) {
        float f;
        const uint32_t narrow = uint32_t(bits);
        std::memcpy(&f, &narrow, sizeof f);
        return double(f);
    }
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The reader's work (dao_jet_child.cpp): the definitions of every user table (`only` empty), or
// the definition and rows of the table `only`, sent down `fd`; false where the answer did not end
// whole (a refusal sent, or the answer not written).
bool readInChild(const QByteArray &file, const QByteArray &only, int fd);

} // namespace platform::jet
