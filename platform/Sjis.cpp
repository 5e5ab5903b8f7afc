/*
 * Converts text between UTF-8 and code page 932 by way of UTF-16, and checks or cuts code page 932
 * bytes without converting them. Text that is plain ASCII is returned before a converter is
 * touched. Cp932 keeps the converters per thread; the strict one stops at a character it cannot
 * map, which FromUtf8 turns into false and Sjis into an abort. FindNonSjis asks ICU once and then
 * works from its own table, while FitLength needs only the lead-byte ranges.
 */
#include "Sjis.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// ICU converters keep state, so each thread (the mail job has its own) gets its own pair.
UConverter* Cp932(bool strict) {
    // Two slots, because the callback set below stays on its converter for good.
    thread_local Converter lenient;
    thread_local Converter stopping;
    Converter& slot = strict ? stopping : lenient;
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(ucnv_open("windows-31j", &status));
        if (U_FAILURE(status) || !slot) {
            std::fprintf(stderr, "norvela: ICU has no windows-31j converter: %s\n",
                         u_errorName(status));
            std::abort();
        }
        if (strict) {
            status = U_ZERO_ERROR;
            // By default ICU writes a substitute for what it cannot map and reports success. With
            // the stop callback the call fails instead, and FromUtf8 can refuse the text.
            ucnv_setFromUCallBack(slot.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                                  &status);
        }
    }
    // What an earlier, perhaps failed, conversion left behind must not reach the next one. The
    // thread's slot still owns the converter, so callers must not close it.
    ucnv_reset(slot.get());
    return slot.get();
}

bool Utf8ToUtf16(std::string_view utf8, std::u16string& out) {
    out.clear();
    if (utf8.empty()) return true;
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    // With no buffer, ICU only counts the UTF-16 units needed. The overflow error is therefore the
    // expected result here, while malformed UTF-8 gives a different error and is refused.
    u_strFromUTF8(nullptr, 0, &needed, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
    out.resize(static_cast<size_t>(needed));
    status = U_ZERO_ERROR;
    // The buffer has no room for a terminating NUL. ICU reports that as a warning, which U_SUCCESS
    // accepts.
    u_strFromUTF8(out.data(), needed, nullptr, utf8.data(), static_cast<int32_t>(utf8.size()),
                  &status);
    return U_SUCCESS(status);
}

// The first character of utf8 that the strict converter refuses, found one character at a time.
std::string FirstUnmappable(std::string_view utf8) {
    int32_t i = 0;
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto n = static_cast<int32_t>(utf8.size());
    while (i < n) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(s, i, n, c);
        // U8_NEXT gives a negative value for a malformed sequence and has already moved i past it,
        // so the offending bytes themselves are returned.
        if (c < 0)
            return std::string(
                utf8.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
        UChar buf[2];
        int32_t len = 0;
        // Writes one unit, or two for a character above U+FFFF: U+1F600 becomes D83D DE00 and len
        // is 2.
        U16_APPEND_UNSAFE(buf, len, c);
        char out[8];
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUChars(Cp932(true), out, sizeof out, buf, len, &status);
        if (U_FAILURE(status))
            return std::string(
                utf8.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
    return {};
}

// Code page 932 as ICU converts it keeps printable ASCII, tab and line ends as they are (not
// every control: it swaps 0x1A, 0x1C and 0x7F), so the paths and most settings convert
// without a converter, and a command that meets no other text never loads ICU.
bool IsAscii(std::string_view text) {
    // Bytes from 0x80 up are refused whether char is signed or not: they are either negative, so
    // below 0x20, or above 0x7E.
    for (const char c : text)
        if ((c < 0x20 || c > 0x7E) && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

}  // namespace

std::string Sjis(std::u8string_view utf8) {
    return Sjis(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

std::string Sjis(std::string_view utf8) {
    std::string out;
    std::string bad;
    if (!FromUtf8(utf8, out, &bad)) {
        std::fprintf(stderr, "norvela: literal not representable in Shift-JIS: %s\n",
                     std::string(utf8).c_str());
        std::abort();
    }
    return out;
}

size_t FindNonSjis(std::string_view text) {
    // Which double-byte codes code page 932 assigns, asked of ICU once: the same table the
    // conversions use, so a text that passes here never turns into substitutes later.
    static const std::vector<unsigned char> assigned = [] {
        std::vector<unsigned char> table(65536, 0);
        UErrorCode status = U_ZERO_ERROR;
        Converter conv(ucnv_open("windows-31j", &status));
        // Without a converter the table stays all zero, so every double-byte pair is then reported
        // as not Shift-JIS.
        if (U_FAILURE(status) || !conv) return table;
        status = U_ZERO_ERROR;
        ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                            &status);
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F) continue;
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                UChar out[4];
                status = U_ZERO_ERROR;
                ucnv_reset(conv.get());
                const int32_t n = ucnv_toUChars(conv.get(), out, 4, pair, 2, &status);
                // The index is the pair itself: lead 0x82 and trail 0xA0 set entry 0x82A0. A pair
                // counts only if it gives exactly one UTF-16 unit and that unit is not 0x1A.
                table[lead << 8 | trail] = U_SUCCESS(status) && n == 1 && out[0] != 0x1A;
            }
        }
        return table;
    }();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            // Runs of ASCII (the digits, commas and quotes of a CSV) are passed 8 bytes at a
            // time.
            ++i;
            // ASCII bytes have the top bit clear, so one mask tests eight of them in any byte
            // order. On a hit i stays where it is, and the outer loop finds the exact byte.
            while (n - i >= 8) {
                uint64_t word = 0;
                std::memcpy(&word, s + i, 8);
                if ((word & 0x8080808080808080u) != 0) break;
                i += 8;
            }
            continue;
        }
        // Half-width katakana take a single byte and need no table.
        if (c >= 0xA1 && c <= 0xDF) {
            ++i;
            continue;
        }
        // The length test must come before the table lookup, which reads s[i + 1].
        if (!IsLeadByte(c) || i + 1 >= n || !assigned[static_cast<size_t>(c) << 8 | s[i + 1]])
            return i;
        i += 2;
    }
    return std::string_view::npos;
}

size_t FitLength(std::string_view text, size_t maxBytes) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t n = CharLength(text.data() + i, text.size() - i);
        // With maxBytes 3 and two double-byte characters, i reaches 2; the second would end at 4,
        // so the result is 2.
        if (i + n > maxBytes) break;
        i += n;
    }
    return i;
}

std::string ToUtf8(std::string_view sjis) {
    if (sjis.empty()) return {};
    if (IsAscii(sjis)) return std::string(sjis);
    UConverter* conv = Cp932(false);
    UErrorCode status = U_ZERO_ERROR;
    std::u16string wide(sjis.size() * 2 + 2, u'\0');
    const int32_t wlen = ucnv_toUChars(conv, wide.data(), static_cast<int32_t>(wide.size()),
                                       sjis.data(), static_cast<int32_t>(sjis.size()), &status);
    if (U_FAILURE(status)) return {};
    // A UTF-16 unit needs at most three UTF-8 bytes; a surrogate pair needs four for its two
    // units.
    std::string out(static_cast<size_t>(wlen) * 3 + 1, '\0');
    int32_t olen = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &olen, wide.data(), wlen,
                       0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<size_t>(olen));
    return out;
}

bool FromUtf8(std::string_view utf8, std::string& out, std::string* badChar) {
    // Emptied before utf8 is read, so utf8 must not be a view into out.
    out.clear();
    if (badChar) badChar->clear();
    if (utf8.empty()) return true;
    if (IsAscii(utf8)) {
        out = utf8;
        return true;
    }
    std::u16string wide;
    if (!Utf8ToUtf16(utf8, wide)) {
        // The search runs from the start, so an unmappable character ahead of the malformed bytes
        // is the one reported.
        if (badChar) *badChar = FirstUnmappable(utf8);
        return false;
    }
    UConverter* conv = Cp932(true);
    // Code page 932 takes at most two bytes for a UTF-16 unit.
    std::string buf(wide.size() * 2 + 2, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t len = ucnv_fromUChars(conv, buf.data(), static_cast<int32_t>(buf.size()),
                                        wide.data(), static_cast<int32_t>(wide.size()), &status);
    if (U_FAILURE(status)) {
        // The search resets and reuses this same converter, which is fine because the conversion
        // here has ended.
        if (badChar) *badChar = FirstUnmappable(utf8);
        return false;
    }
    buf.resize(static_cast<size_t>(len));
    out = std::move(buf);
    return true;
}
