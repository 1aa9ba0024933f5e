#include "platform/db/collation.h"

#include <unicode/ucol.h>
#include <unicode/uenum.h>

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
    const int n = std::memcmp(a, b, static_cast<size_t>(std::min(lenA, lenB)));
    if (n != 0)
        return n < 0 ? -1 : 1;
    return lenA < lenB ? -1 : (lenA > lenB ? 1 : 0);
}

// ICU's Japanese collator, opened when a comparison first needs it: opening it reads ICU's
// Japanese tables (more than a megabyte), which a connection that only compares codes and
// numbers (a print run, a look-up by number) never needs.
struct Collator {
    UCollator *icu = nullptr;
    bool tried = false;

    UCollator *get()
    {
        if (!tried) {
            tried = true;
            UErrorCode status = U_ZERO_ERROR;
            icu = ucol_open("ja", &status);
            if (U_FAILURE(status) && icu) {
                ucol_close(icu);
                icu = nullptr;
            }
        }
        return icu;
    }
};

} // namespace

bool japaneseCollatorAvailable()
{
    // Asked of ICU's index of collations, which builds no collator.
    static const bool available = [] {
        UErrorCode status = U_ZERO_ERROR;
        UEnumeration *locales = ucol_openAvailableLocales(&status);
        bool ja = false;
        while (U_SUCCESS(status) && !ja) {
            const char *locale = uenum_next(locales, nullptr, &status);
            if (!locale)
                break;
            ja = std::strcmp(locale, "ja") == 0;
        }
        uenum_close(locales);
        return ja;
    }();
    return available;
}

void *japaneseCollatorOpen() { return new Collator; }

void japaneseCollatorClose(void *collator)
{
    auto *c = static_cast<Collator *>(collator);
    if (c->icu)
        ucol_close(c->icu);
    delete c;
}

// Codes of digits and capitals (sections, rooms, numbers) skip ICU: their order is the same.
int japaneseCompare(void *collator, int lenA, const void *a, int lenB, const void *b)
{
    const auto *ta = static_cast<const char *>(a), *tb = static_cast<const char *>(b);
    if ((lenA == lenB && std::memcmp(a, b, static_cast<size_t>(lenA)) == 0) ||
        (isPlainCode(ta, lenA) && isPlainCode(tb, lenB)))
        return compareBytes(lenA, a, lenB, b);
    UCollator *icu = static_cast<Collator *>(collator)->get();
    if (!icu)
        return compareBytes(lenA, a, lenB, b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(icu, ta, lenA, tb, lenB, &status);
    if (U_SUCCESS(status) && r != UCOL_EQUAL)
        return r == UCOL_LESS ? -1 : 1;
    return compareBytes(lenA, a, lenB, b);
}

} // namespace platform
