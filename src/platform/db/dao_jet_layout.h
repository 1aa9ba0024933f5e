#pragma once
// The pages of the earlier engine's files (Jet 3.x, 2 KB pages) as the engine writes them: the one
// description of them that the reader believes and the tests' writer writes by. The public sample
// file of that engine checks it (its every index is walked whole by it, its keys agreeing with the
// rows another reader gives).
#include <cstdint>
#include <optional>

namespace platform::jet {

constexpr int PageSize = 2048;

// Every page begins with its kind and 0x01.
enum PageKind : unsigned char {
    DataPage = 0x01,
    DefinitionPage = 0x02,
    IndexNodePage = 0x03, // a page of the index above its leaves
    IndexLeafPage = 0x04,
    MapPage = 0x05, // a usage map's bits
};

// A table's definition: on a page of its own, or on several, each naming the next.
namespace definition {
constexpr int NextPage = 0x04;
} // namespace definition

// A data page: the free space, the table's definition page, the row count, then one slot a row
// (its offset on the page and two flags); the rows lie from the end of the page down, each ending
// where the one before starts.
namespace data {
constexpr int FreeSpace = 0x02, Owner = 0x04, RowCount = 0x08, Slots = 0x0A;
constexpr uint16_t DeletedSlot = 0x8000; // deleted, or a row that moved here and is read through its pointer
constexpr uint16_t PointerSlot = 0x4000; // the slot holds the page and row the row moved to
constexpr uint16_t SlotOffset = 0x1FFF;
} // namespace data

// An index page: the free space, the table's definition page, the previous and next page of its
// level, the tail page, the length of the prefix every entry after the first shares with the first
// (one byte: the engine writes 0x01 in the byte after it on every page above the leaves), a bitmap
// of where each entry after the first starts (bit k: at Entries + k; the last bit set ends the
// last entry), and the entries from Entries on. A leaf's entry is the key and the page (3 bytes,
// most significant first) and row of the row it stands for; an entry of a page above adds the page
// (4 bytes, likewise) below it whose last entry it is.
namespace index {
constexpr int FreeSpace = 0x02, Owner = 0x04, PreviousPage = 0x08, NextPage = 0x0C, TailPage = 0x10;
constexpr int Prefix = 0x14, NodeMark = 0x15, Bitmap = 0x16, Entries = 0xF8;
constexpr unsigned char NodeMarkOfNode = 0x01, NodeMarkOfLeaf = 0x00;
constexpr int RowPointerBytes = 4, ChildPageBytes = 4;

// A key's columns, each: the flag of an ascending value that is not Null, then the value. A text
// in the engine's general sort order: a code a character, then its end; an integer: its bytes,
// most significant first, the sign bit flipped (so that the bytes sort as the numbers do).
constexpr unsigned char AscendingValue = 0x7F, TextEnd = 0x00;

// The codes of the general sort order that the sample shows: digits, letters of either case (the
// order knows no case) and a blank between words. Others are not known here.
constexpr unsigned char LetterCodes[26] = {0x60, 0x61, 0x62, 0x64, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6F,
                                           0x70, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E};
constexpr unsigned char FirstDigitCode = 0x56, BlankCode = 0x11;

// The code of a digit or letter; none for any other character.
constexpr std::optional<unsigned char> textCode(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned char>(FirstDigitCode + (c - '0'));
    if (c >= 'A' && c <= 'Z')
        return LetterCodes[c - 'A'];
    if (c >= 'a' && c <= 'z')
        return LetterCodes[c - 'a'];
    return std::nullopt;
}

// The digit or capital letter of a code; 0 for a code not known here.
constexpr char textCharacter(unsigned char code)
{
    if (code >= FirstDigitCode && code < FirstDigitCode + 10)
        return static_cast<char>('0' + (code - FirstDigitCode));
    for (int i = 0; i < 26; ++i)
        if (LetterCodes[i] == code)
            return static_cast<char>('A' + i);
    return 0;
}

// An integer of `bytes` bytes as its key holds it, and back.
constexpr uint32_t integerKey(int32_t value, int bytes)
{
    const uint32_t sign = 1u << (8 * bytes - 1);
    return (static_cast<uint32_t>(value) & (bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1)) ^ sign;
}
constexpr int32_t integerOfKey(uint32_t key, int bytes)
{
    const uint32_t sign = 1u << (8 * bytes - 1);
    const uint32_t v = key ^ sign;
    return bytes == 4 ? static_cast<int32_t>(v) : bytes == 2 ? static_cast<int16_t>(v) : static_cast<int32_t>(v);
}
} // namespace index

} // namespace platform::jet
