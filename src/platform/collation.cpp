/*
 * Orders UTF-8 texts by ICU's Japanese rules, with plain byte order as both shortcut and
 * tie-break. The caller opens one collator, hands it to each comparison and closes it last.
 * Lengths are in bytes.
 */
#include "platform/collation.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Digits and capital letters, whose Japanese order is their code order.
bool isPlainCode(const char *text, int length)
{
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

int compareBytes(int lenA, const void *a, int lenB, const void *b)
{
    // Only the shared length is compared, then the shorter text goes first: "A1" before "A10", but
    // "A10" before "A2".
    const int n = std::memcmp(a, b, static_cast<size_t>(std::min(lenA, lenB)));
    if (n != 0)
        return n < 0 ? -1 : 1;
    return lenA < lenB ? -1 : (lenA > lenB ? 1 : 0);
}

} // namespace

void *japaneseCollatorOpen()
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = ucol_open("ja", &status);
    // A missing locale is only a warning to ICU, which then falls back to its root order, so a
    // collator returned here does not prove Japanese rules.
    if (U_FAILURE(status)) {
        if (collator)
            ucol_close(collator);
        return nullptr;
    }
    return collator;
}

void japaneseCollatorClose(void *collator) { ucol_close(static_cast<UCollator *>(collator)); }

// Codes of digits and capitals (sections, rooms, numbers) skip ICU: their order is the same.
int japaneseCompare(void *collator, int lenA, const void *a, int lenB, const void *b)
{
    const auto *ta = static_cast<const char *>(a), *tb = static_cast<const char *>(b);
    // Both texts must be plain: "A1" against "a1" still goes to ICU.
    if ((lenA == lenB && std::memcmp(a, b, static_cast<size_t>(lenA)) == 0) ||
        (isPlainCode(ta, lenA) && isPlainCode(tb, lenB)))
        return compareBytes(lenA, a, lenB, b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(static_cast<UCollator *>(collator), ta, lenA, tb, lenB, &status);
    if (U_SUCCESS(status) && r != UCOL_EQUAL)
        return r == UCOL_LESS ? -1 : 1;
    return compareBytes(lenA, a, lenB, b);
}

} // namespace platform
