/*
 * Converts Unicode text to Shift-JIS and settles what becomes of characters that have no form
 * there. Encode looks each code point up in a table built once from ICU, then among the registered
 * 外字, and writes 〓 for the rest while listing them. With row and field added, such a list goes to
 * Ask for a decision. Register gives the characters codes in the table behind Gaiji(), which
 * Encode also consults, so encoding the source again finds them; SkippedRows turns the decision
 * into one flag per row.
 */
#include "CMyUnmappable.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "CMyGaiji.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

std::string CodePointUtf8(UChar32 c) {
    // Four bytes are the longest UTF-8 form. The macro checks nothing, so c must be a real code
    // point; Encode passes U+FFFD in place of a surrogate.
    char buf[4];
    int32_t n = 0;
    U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(buf), n, c);
    return std::string(buf, static_cast<size_t>(n));
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

// Code page 932's form of every BMP character, asked of ICU once (0: none). Characters beyond
// the BMP have none. A single byte (half-width katakana) is kept below 0x100.
const std::vector<uint16_t>& Cp932Table() {
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> t(65536, 0);
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UConverter, ConverterCloser> conv(ucnv_open("windows-31j", &status));
        if (U_FAILURE(status) || !conv) {
            std::fprintf(stderr, "norvela: ICU has no windows-31j converter\n");
            std::abort();
        }
        status = U_ZERO_ERROR;
        // With STOP a character without a form is an error and its entry stays 0. ICU's default
        // would write a substitution character, and the table would take that for a real form.
        ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                              &status);
        // c has 16 bits, so after 0xFFFF it wraps to 0 and ends the loop. ASCII is left out
        // because Encode writes it without the table.
        for (UChar c = 0x80; c != 0; ++c) {
            if (U16_IS_SURROGATE(c)) continue;
            char bytes[8];
            status = U_ZERO_ERROR;
            ucnv_reset(conv.get());
            const int32_t len = ucnv_fromUChars(conv.get(), bytes, sizeof bytes, &c, 1, &status);
            if (U_FAILURE(status)) continue;
            const auto b0 = static_cast<unsigned char>(bytes[0]);
            if (len == 1) t[c] = b0;
            // Lead byte in the high half: あ (U+3042) is 82 A0 and is stored as 0x82A0.
            if (len == 2)
                t[c] = static_cast<uint16_t>(b0 << 8 | static_cast<unsigned char>(bytes[1]));
        }
        return t;
    }();
    return table;
}

}  // namespace

const std::string& CMyUnmappable::Substitute() {
    static const std::string geta = Sjis(u8"〓");
    return geta;
}

std::string CMyUnmappable::Encode(std::u16string_view text, std::vector<Found>* bad) {
    const std::vector<uint16_t>& table = Cp932Table();
    std::string out;
    out.reserve(text.size() * 2);
    const auto* s = reinterpret_cast<const UChar*>(text.data());
    const auto n = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < n;) {
        // U16_NEXT moves i past both halves of a pair, so the offset to report is taken before it.
        const int32_t start = i;
        UChar32 c = 0;
        U16_NEXT(s, i, n, c);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // An unpaired surrogate comes back as itself: no character, and no Shift-JIS form.
        const uint16_t code = c <= 0xFFFF && !U_IS_SURROGATE(c) ? table[static_cast<size_t>(c)] : 0;
        // From 0x100 up the code is two bytes, lead first; a smaller one is a single byte, such as
        // 0xB1 for ｱ.
        if (code >= 0x100) {
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        } else if (code != 0) {
            out += static_cast<char>(code);
        } else if (const unsigned gaiji = Gaiji().CodeOf(static_cast<char32_t>(c))) {
            // A character the installation registered as 外字 comes in as its code.
            out += static_cast<char>(gaiji >> 8);
            out += static_cast<char>(gaiji & 0xFF);
        } else {
            // One 〓 per character, even for a surrogate pair. The replacement is made when bad is
            // null as well; only the listing is left out.
            out += Substitute();
            if (bad)
                bad->push_back(
                    {static_cast<size_t>(start), CodePointUtf8(U_IS_SURROGATE(c) ? 0xFFFD : c)});
        }
    }
    return out;
}

std::string CMyUnmappable::EncodeUtf8(std::string_view utf8, std::vector<Found>* bad) {
    std::u16string wide;
    wide.reserve(utf8.size());
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto n = static_cast<int32_t>(utf8.size());
    for (int32_t i = 0; i < n;) {
        UChar32 c = 0;
        U8_NEXT(s, i, n, c);
        if (c < 0) c = 0xFFFD;
        if (c > 0xFFFF) {
            wide += static_cast<char16_t>(U16_LEAD(c));
            wide += static_cast<char16_t>(U16_TRAIL(c));
        } else {
            wide += static_cast<char16_t>(c);
        }
    }
    // The offsets in bad count UTF-16 units of the widened text, not bytes of utf8: in "あ𠮷" an
    // unregistered 𠮷 is reported at 1, though its bytes start at 3.
    return Encode(wide, bad);
}

std::string CMyUnmappable::Report(const std::vector<UnmappableChar>& chars, size_t maxLines) {
    std::string text;
    for (size_t i = 0; i < chars.size() && i < maxLines; ++i) {
        const UnmappableChar& c = chars[i];
        UChar32 cp = 0;
        int32_t at = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(c.utf8.data()), at,
                static_cast<int32_t>(c.utf8.size()), cp);
        char code[16];
        // %04X pads to four digits but does not cut longer codes, so U+1F600 keeps its five.
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp < 0 ? 0xFFFD : cp));
        text += c.where + " [" + c.field + "] " + code + "\n";
    }
    // 25 characters with maxLines 20 give 20 lines and then ほか5件.
    if (chars.size() > maxLines)
        text += Sjis(u8"ほか") + std::to_string(chars.size() - maxLines) + Sjis(u8"件") + "\n";
    return text;
}

namespace {

char32_t FirstChar(std::string_view utf8) {
    UChar32 cp = 0;
    int32_t at = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(utf8.data()), at, static_cast<int32_t>(utf8.size()),
            cp);
    // Ill-formed bytes give 0 here, not U+FFFD.
    return cp < 0 ? 0 : static_cast<char32_t>(cp);
}

}  // namespace

bool CMyUnmappable::Registrable(std::string_view utf8) {
    const char32_t c = FirstChar(utf8);
    return c != 0xFFFD && CMyGaiji::Mappable(c) && Gaiji().CanRegister();
}

bool CMyUnmappable::Register(const std::vector<UnmappableChar>& chars, std::string& message) {
    int registered = 0;
    for (const UnmappableChar& u : chars) {
        if (!Registrable(u.utf8)) continue;
        const char32_t c = FirstChar(u.utf8);
        // This also takes care of repeats in chars: the first occurrence gets a code and later
        // ones find it, so 𠮷 listed three times is registered once.
        if (Gaiji().CodeOf(c) != 0) continue;
        // Code 0 is a refusal. It ends the loop at once, with the message the table gave.
        if (Gaiji().Register(c, &message) == 0) return false;
        ++registered;
    }
    // Also the case when each registrable character had its code before the call.
    if (registered == 0) {
        message = Sjis(u8"外字として登録できる文字がありません。");
        return false;
    }
    return true;
}

UnmappableChoice CMyUnmappable::Ask(const std::vector<UnmappableChar>& chars, const AskFn& ask) {
    const std::string list = Sjis(u8"Shift-JISで保存できない文字があります。\n") + Report(chars);
    bool offer = false;
    // One registrable character is enough for the offer. After a Yes the others still have no
    // code, so encoding again lists them once more.
    for (const UnmappableChar& c : chars) offer = offer || Registrable(c.utf8);
    if (offer) {
        // Registering is for good (a code is never given again), so Enter does not do it.
        switch (Answer(
            ask, {list + Sjis(u8"\n外字として登録して取り込みますか？\n"
                              u8"（いいえ：ほかの取り込み方を選びます）"),
                  Sjis(u8"確認"), MsgIcon::Question, MsgButtons::YesNoCancel, MsgResult::Cancel})) {
            case MsgResult::Yes:
                return UnmappableChoice::kRegister;
            case MsgResult::No:
                // Leaves only the switch, so the second question follows.
                break;
            // Any answer but Yes or No ends here, so nothing is imported without an explicit
            // choice.
            default:
                return UnmappableChoice::kCancel;
        }
    }
    const std::string text = list + Sjis(
                                        u8"\n〓に置き換えて取り込みますか？\n"
                                        u8"（いいえ：これらの文字を含む行を取り込みません）");
    switch (Answer(ask, {text, Sjis(u8"確認"), MsgIcon::Question, MsgButtons::YesNoCancel,
                         MsgResult::Cancel})) {
        case MsgResult::Yes:
            return UnmappableChoice::kReplace;
        case MsgResult::No:
            return UnmappableChoice::kSkipRows;
        default:
            return UnmappableChoice::kCancel;
    }
}

std::vector<bool> CMyUnmappable::SkippedRows(const std::vector<UnmappableChar>& chars, int rowCount,
                                             UnmappableChoice choice) {
    // One entry per row whatever the choice, so the caller can index it by row; a negative
    // rowCount gives an empty list.
    std::vector<bool> skipped(static_cast<size_t>(rowCount > 0 ? rowCount : 0), false);
    if (choice != UnmappableChoice::kSkipRows) return skipped;
    // Several characters in one row mark it once, and rows out of range are passed over: rowCount
    // 4 with characters in rows 2, 2 and 7 marks only row 2.
    for (const UnmappableChar& c : chars)
        if (c.row >= 0 && c.row < rowCount) skipped[static_cast<size_t>(c.row)] = true;
    return skipped;
}
