// Shift-JIS (code page 932) text: the form every text takes inside the program and in its files.
//
// Texts are std::string byte strings; lengths and limits are counted in bytes. Conversions go
// through ICU's "windows-31j" table, the same one Qt's Shift_JIS decoder uses, so what the
// windows show and what the files hold never disagree. A conversion that cannot carry a
// character says so: nothing is silently replaced by '?'.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A Shift-JIS text from a UTF-8 source literal. The literal must be representable in code
// page 932 (the program's own messages and field names are); a character that is not aborts,
// because that is a programming error, not a user's.
std::string Sjis(std::u8string_view utf8);
std::string Sjis(std::string_view utf8);

// 0x81-0x9F and 0xE0-0xFC open a double-byte character.
inline bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Bytes taken by the character at p (p[0] != 0): 2 for a lead byte followed by a non-NUL
// byte, else 1. A lead byte at the very end of a text counts as one byte.
inline size_t CharLength(const char* p) {
    return (IsLeadByte(static_cast<unsigned char>(p[0])) && p[1] != '\0') ? 2 : 1;
}
// The same inside a buffer of known length.
inline size_t CharLength(const char* p, size_t remaining) {
    return (remaining >= 2 && IsLeadByte(static_cast<unsigned char>(p[0]))) ? 2 : 1;
}

// Offset of the first byte of text that does not start a Shift-JIS character (a byte no
// character begins with, a lead byte without its trail byte, or a pair code page 932 leaves
// unassigned), or npos when the whole text is Shift-JIS. NUL counts as a character here;
// callers that refuse it check it themselves.
size_t FindNonSjis(std::string_view text);

// Longest prefix of text that fits in maxBytes without splitting a double-byte character.
size_t FitLength(std::string_view text, size_t maxBytes);

// Shift-JIS to UTF-8. Bytes that are not valid Shift-JIS become U+FFFD; the function never
// fails, since it only ever feeds a display or a log.
std::string ToUtf8(std::string_view sjis);

// UTF-8 to Shift-JIS. Returns false when some character has no code-page-932 form (an emoji,
// a character outside JIS X 0208 and the NEC/IBM extensions) or the input is not UTF-8; then
// out is left empty and badChar, when given, receives the first offending character in UTF-8.
bool FromUtf8(std::string_view utf8, std::string& out, std::string* badChar = nullptr);
