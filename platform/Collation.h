// Locale-aware comparison of Shift-JIS texts under Japanese rules (ICU collator "ja").
//
// CompareTextIgnoreCase plays the role the Windows program gave lstrcmpiA and CompareText the
// role of lstrcmpA: every ordering and comparison of texts in conditions, sorts and lookups goes
// through them. The order they give is written down in docs/collation.md. Both are safe to
// call from any thread.
#pragma once

#include <cstddef>
#include <string>

// Negative, 0 or positive as a sorts before, equal to or after b. Texts end at their first NUL
// or after len bytes, whichever comes first.
int CompareTextIgnoreCase(const char* a, const char* b);
int CompareText(const char* a, const char* b);
int CompareTextIgnoreCase(const char* a, size_t alen, const char* b, size_t blen);
int CompareText(const char* a, size_t alen, const char* b, size_t blen);

// Appends the collation key of the text (ending at NUL or len) to out, followed by a NUL
// byte: comparing two keys bytewise (memcmp / strcmp) gives the same sign as the matching
// Compare function. Sorting many rows by precomputed keys avoids collating every pair afresh.
void AppendSortKey(std::string& out, const char* text, size_t len, bool ignoreCase);

// The same order for a text of single-byte characters alone (half-width kana, ASCII digits,
// letters, punctuation: a reading as the national postal file writes them), by a key made from
// a table of collation elements instead of by the collator, several times faster. False, with
// nothing appended, for any other text and for texts with a long-vowel or iteration mark,
// which the collator weighs by the kana before them. These keys compare with each other only,
// never with AppendSortKey's: a set is keyed by one of the two throughout.
bool AppendReadingSortKey(std::string& out, const char* text, size_t len, bool ignoreCase);
// Makes the table AppendReadingSortKey keys from, once a process (the collator takes some
// milliseconds to give it): a caller about to key many readings can have it made on another
// thread while it does other work.
void PrepareReadingSortKeys();

// The UTF-16 code unit of one Shift-JIS character (1 or 2 bytes); U+FFFD for bytes that
// code page 932 does not map. Exposed for fast scanners that decode without ICU calls.
char16_t DecodeSjisChar(unsigned char lead, unsigned char trail);
