#pragma once
// The Japanese collation of text columns ("JAPANESE"), one implementation for the database layer
// and for the extension that lets the standard sqlite3 shell open the system's database files.
// Plain C++ over ICU: no other library, so the extension carries nothing else.

namespace platform {

// Name of the Japanese collation registered on every connection (ORDER BY col COLLATE JAPANESE).
inline constexpr const char *japaneseCollation = "JAPANESE";

// Whether ICU holds the Japanese order.
bool japaneseCollatorAvailable();
// A collator of the Japanese order, for japaneseCompare; ICU's own is made at its first use.
void *japaneseCollatorOpen();
void japaneseCollatorClose(void *collator);
// Compares two UTF-8 texts in Japanese order (the collation function's form): < 0, 0 or > 0.
// Texts ICU holds equal are ordered by their code points, so two different texts never compare
// equal and an index stays in one order.
int japaneseCompare(void *collator, int lengthA, const void *a, int lengthB, const void *b);

} // namespace platform
