/*
 * Converts Shift-JIS kana between half-width and full-width forms, turns romaji into hiragana and
 * sorts readings into kana rows, all from fixed tables. ToHalfWidth decodes each double-byte
 * character to Unicode, folds hiragana onto katakana and looks the result up. ToFullWidth works on
 * the Shift-JIS codes directly, because a voiced form lies one or two codes after its plain kana.
 * RomajiToHiragana gathers UTF-8 from a syllable table and converts it once at the end. Nothing is
 * kept between calls but the tables converted on first use, so the order of calls does not matter.
 */
#include "CMyKana.h"

#include <algorithm>
#include <array>
#include <string>

#include "Collation.h"
#include "Sjis.h"

namespace {

// Half-width forms of ァ (U+30A1) to ヶ (U+30F6), in code order.
constexpr std::array<const char8_t*, 86> kKatakana = {
    u8"ｧ",  u8"ｱ",  u8"ｨ",  u8"ｲ",  u8"ｩ",  u8"ｳ",  u8"ｪ",  u8"ｴ",  u8"ｫ",  u8"ｵ",  u8"ｶ",
    u8"ｶﾞ", u8"ｷ",  u8"ｷﾞ", u8"ｸ",  u8"ｸﾞ", u8"ｹ",  u8"ｹﾞ", u8"ｺ",  u8"ｺﾞ", u8"ｻ",  u8"ｻﾞ",
    u8"ｼ",  u8"ｼﾞ", u8"ｽ",  u8"ｽﾞ", u8"ｾ",  u8"ｾﾞ", u8"ｿ",  u8"ｿﾞ", u8"ﾀ",  u8"ﾀﾞ", u8"ﾁ",
    u8"ﾁﾞ", u8"ｯ",  u8"ﾂ",  u8"ﾂﾞ", u8"ﾃ",  u8"ﾃﾞ", u8"ﾄ",  u8"ﾄﾞ", u8"ﾅ",  u8"ﾆ",  u8"ﾇ",
    u8"ﾈ",  u8"ﾉ",  u8"ﾊ",  u8"ﾊﾞ", u8"ﾊﾟ", u8"ﾋ",  u8"ﾋﾞ", u8"ﾋﾟ", u8"ﾌ",  u8"ﾌﾞ", u8"ﾌﾟ",
    u8"ﾍ",  u8"ﾍﾞ", u8"ﾍﾟ", u8"ﾎ",  u8"ﾎﾞ", u8"ﾎﾟ", u8"ﾏ",  u8"ﾐ",  u8"ﾑ",  u8"ﾒ",  u8"ﾓ",
    u8"ｬ",  u8"ﾔ",  u8"ｭ",  u8"ﾕ",  u8"ｮ",  u8"ﾖ",  u8"ﾗ",  u8"ﾘ",  u8"ﾙ",  u8"ﾚ",  u8"ﾛ",
    u8"ﾜ",  u8"ﾜ",  u8"ｲ",  u8"ｴ",  u8"ｦ",  u8"ﾝ",  u8"ｳﾞ", u8"ｶ",  u8"ｹ",
};

// The forms are converted to Shift-JIS once, on the first call; C++ makes that initialisation of a
// local static thread-safe. HalfWidthOf hands out pointers into the table, so it has to stay
// static.
const std::array<std::string, 86>& KatakanaTable() {
    static const std::array<std::string, 86> table = [] {
        std::array<std::string, 86> t;
        for (size_t i = 0; i < t.size(); ++i) t[i] = Sjis(kKatakana[i]);
        return t;
    }();
    return table;
}

// The half-width form of one character, or null when it has none.
const std::string* HalfWidthOf(char16_t c) {
    static const std::string longVowel = Sjis(u8"ｰ"), middleDot = Sjis(u8"･"), voiced = Sjis(u8"ﾞ"),
                             semiVoiced = Sjis(u8"ﾟ"), space = " ";
    // Hiragana lie 0x60 below their katakana: か (U+304B) becomes カ (U+30AB), entry 10 of the
    // table, ｶ. The shift must come before the katakana lookup, which then serves both scripts.
    if (c >= 0x3041 && c <= 0x3094) c = static_cast<char16_t>(c + 0x60);  // hiragana
    if (c >= 0x30A1 && c <= 0x30F6) return &KatakanaTable()[c - 0x30A1];
    switch (c) {
        case 0x30FC:
            return &longVowel;
        case 0x30FB:
            return &middleDot;
        case 0x309B:
            return &voiced;
        case 0x309C:
            return &semiVoiced;
        case 0x3000:
            return &space;
        default:
            return nullptr;
    }
}

// The romaji must be lower case, since RomajiToHiragana folds its input to lower case before
// comparing. The kana stay UTF-8 until the whole word is done.
struct Syllable {
    const char* romaji;
    const char8_t* kana;
};

// The syllables of the common romaji tables (Hepburn and kunrei spellings, small kana with x
// or l); the lookup tries four letters down to one. The v row is katakana: Shift-JIS has no
// hiragana ゔ, and the reading ends as half-width katakana anyway.
constexpr Syllable kSyllables[] = {
    {"a", u8"あ"},     {"i", u8"い"},     {"u", u8"う"},     {"e", u8"え"},     {"o", u8"お"},
    {"ka", u8"か"},    {"ki", u8"き"},    {"ku", u8"く"},    {"ke", u8"け"},    {"ko", u8"こ"},
    {"kya", u8"きゃ"}, {"kyi", u8"きぃ"}, {"kyu", u8"きゅ"}, {"kye", u8"きぇ"}, {"kyo", u8"きょ"},
    {"ga", u8"が"},    {"gi", u8"ぎ"},    {"gu", u8"ぐ"},    {"ge", u8"げ"},    {"go", u8"ご"},
    {"gya", u8"ぎゃ"}, {"gyi", u8"ぎぃ"}, {"gyu", u8"ぎゅ"}, {"gye", u8"ぎぇ"}, {"gyo", u8"ぎょ"},
    {"sa", u8"さ"},    {"si", u8"し"},    {"shi", u8"し"},   {"su", u8"す"},    {"se", u8"せ"},
    {"so", u8"そ"},    {"sha", u8"しゃ"}, {"shu", u8"しゅ"}, {"she", u8"しぇ"}, {"sho", u8"しょ"},
    {"sya", u8"しゃ"}, {"syi", u8"しぃ"}, {"syu", u8"しゅ"}, {"sye", u8"しぇ"}, {"syo", u8"しょ"},
    {"za", u8"ざ"},    {"zi", u8"じ"},    {"ji", u8"じ"},    {"zu", u8"ず"},    {"ze", u8"ぜ"},
    {"zo", u8"ぞ"},    {"ja", u8"じゃ"},  {"ju", u8"じゅ"},  {"je", u8"じぇ"},  {"jo", u8"じょ"},
    {"jya", u8"じゃ"}, {"jyu", u8"じゅ"}, {"jye", u8"じぇ"}, {"jyo", u8"じょ"}, {"zya", u8"じゃ"},
    {"zyu", u8"じゅ"}, {"zye", u8"じぇ"}, {"zyo", u8"じょ"}, {"ta", u8"た"},    {"ti", u8"ち"},
    {"chi", u8"ち"},   {"tu", u8"つ"},    {"tsu", u8"つ"},   {"te", u8"て"},    {"to", u8"と"},
    {"cha", u8"ちゃ"}, {"chu", u8"ちゅ"}, {"che", u8"ちぇ"}, {"cho", u8"ちょ"}, {"tya", u8"ちゃ"},
    {"tyi", u8"ちぃ"}, {"tyu", u8"ちゅ"}, {"tye", u8"ちぇ"}, {"tyo", u8"ちょ"}, {"cya", u8"ちゃ"},
    {"cyu", u8"ちゅ"}, {"cyo", u8"ちょ"}, {"thi", u8"てぃ"}, {"da", u8"だ"},    {"di", u8"ぢ"},
    {"du", u8"づ"},    {"de", u8"で"},    {"do", u8"ど"},    {"dya", u8"ぢゃ"}, {"dyu", u8"ぢゅ"},
    {"dyo", u8"ぢょ"}, {"dhi", u8"でぃ"}, {"na", u8"な"},    {"ni", u8"に"},    {"nu", u8"ぬ"},
    {"ne", u8"ね"},    {"no", u8"の"},    {"nya", u8"にゃ"}, {"nyi", u8"にぃ"}, {"nyu", u8"にゅ"},
    {"nye", u8"にぇ"}, {"nyo", u8"にょ"}, {"ha", u8"は"},    {"hi", u8"ひ"},    {"hu", u8"ふ"},
    {"fu", u8"ふ"},    {"he", u8"へ"},    {"ho", u8"ほ"},    {"hya", u8"ひゃ"}, {"hyi", u8"ひぃ"},
    {"hyu", u8"ひゅ"}, {"hye", u8"ひぇ"}, {"hyo", u8"ひょ"}, {"fa", u8"ふぁ"},  {"fi", u8"ふぃ"},
    {"fe", u8"ふぇ"},  {"fo", u8"ふぉ"},  {"ba", u8"ば"},    {"bi", u8"び"},    {"bu", u8"ぶ"},
    {"be", u8"べ"},    {"bo", u8"ぼ"},    {"bya", u8"びゃ"}, {"byi", u8"びぃ"}, {"byu", u8"びゅ"},
    {"bye", u8"びぇ"}, {"byo", u8"びょ"}, {"pa", u8"ぱ"},    {"pi", u8"ぴ"},    {"pu", u8"ぷ"},
    {"pe", u8"ぺ"},    {"po", u8"ぽ"},    {"pya", u8"ぴゃ"}, {"pyi", u8"ぴぃ"}, {"pyu", u8"ぴゅ"},
    {"pye", u8"ぴぇ"}, {"pyo", u8"ぴょ"}, {"ma", u8"ま"},    {"mi", u8"み"},    {"mu", u8"む"},
    {"me", u8"め"},    {"mo", u8"も"},    {"mya", u8"みゃ"}, {"myi", u8"みぃ"}, {"myu", u8"みゅ"},
    {"mye", u8"みぇ"}, {"myo", u8"みょ"}, {"ya", u8"や"},    {"yu", u8"ゆ"},    {"ye", u8"いぇ"},
    {"yo", u8"よ"},    {"ra", u8"ら"},    {"ri", u8"り"},    {"ru", u8"る"},    {"re", u8"れ"},
    {"ro", u8"ろ"},    {"rya", u8"りゃ"}, {"ryi", u8"りぃ"}, {"ryu", u8"りゅ"}, {"rye", u8"りぇ"},
    {"ryo", u8"りょ"}, {"wa", u8"わ"},    {"wi", u8"うぃ"},  {"we", u8"うぇ"},  {"wo", u8"を"},
    {"va", u8"ヴァ"},  {"vi", u8"ヴィ"},  {"vu", u8"ヴ"},    {"ve", u8"ヴェ"},  {"vo", u8"ヴォ"},
    {"xa", u8"ぁ"},    {"xi", u8"ぃ"},    {"xu", u8"ぅ"},    {"xe", u8"ぇ"},    {"xo", u8"ぉ"},
    {"la", u8"ぁ"},    {"li", u8"ぃ"},    {"lu", u8"ぅ"},    {"le", u8"ぇ"},    {"lo", u8"ぉ"},
    {"xya", u8"ゃ"},   {"xyu", u8"ゅ"},   {"xyo", u8"ょ"},   {"lya", u8"ゃ"},   {"lyu", u8"ゅ"},
    {"lyo", u8"ょ"},   {"xtu", u8"っ"},   {"xtsu", u8"っ"},  {"ltu", u8"っ"},   {"ltsu", u8"っ"},
    {"xwa", u8"ゎ"},   {"lwa", u8"ゎ"},
};

// Also false for '\0', which RomajiToHiragana uses as the letter after the last one; that is how a
// final n becomes ん.
bool IsVowel(char c) {
    return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o';
}

// First bytes of the half-width kana that open each kana row, and the first byte past it.
constexpr unsigned char kRowStart[] = {0xB1, 0xB6, 0xBB, 0xC0, 0xC5, 0xCA, 0xCF, 0xD4, 0xD7, 0xDC};
// Paired with kRowStart by index, the end itself excluded: row 2 is 0xB6 up to but not including
// 0xBB, ｶ to ｺ. Both arrays need ten entries, as InKanaRow checks the row against 10 and not
// against their size.
constexpr unsigned char kRowEnd[] = {0xB6, 0xBB, 0xC0, 0xC5, 0xCA, 0xCF, 0xD4, 0xD7, 0xDC, 0xDD};

}  // namespace

std::string CMyKana::ToHalfWidth(const std::string& text) {
    std::string out;
    // Enough for the whole result: a double-byte kana becomes one byte, or two with its mark, and
    // everything else keeps its length.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text.data() + i, text.size() - i);
        if (n == 2) {
            const std::string* half = HalfWidthOf(DecodeSjisChar(
                static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1])));
            if (half) {
                out += *half;
            } else {
                out.append(text, i, 2);
            }
        } else {
            // Kana that are half-width already are single bytes and pass through here, so
            // converting a text twice changes nothing more.
            out += text[i];
        }
        i += n;
    }
    return out;
}

std::string CMyKana::AppendWithinLimit(const std::string& target, const std::string& add,
                                       int maxBytes) {
    // This has to come before the casts to size_t, where a negative limit would turn into a huge
    // one and 0 would mean no room at all.
    if (maxBytes <= 0) return target + add;
    // Without this return the cut below would shorten a target that is already over the limit.
    if (target.size() >= static_cast<size_t>(maxBytes)) return target;
    const std::string joined = target + add;
    // With 9 bytes in target, two double-byte characters to add and a limit of 12, the second
    // character would end at byte 13, so it is dropped whole and 11 bytes remain.
    return joined.substr(0, FitLength(joined, static_cast<size_t>(maxBytes)));
}

// Works from left to right in three steps: n as ん, then a doubled consonant as っ, then the
// syllable table. An empty input succeeds, and out is assigned only on success.
bool CMyKana::RomajiToHiragana(const std::string& romaji, std::string& out) {
    std::string text;
    for (const char c : romaji) {
        const auto b = static_cast<unsigned char>(c);
        // Digits, spaces, hyphens and Shift-JIS bytes end the conversion here, before any kana is
        // made.
        if (!((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || c == '\'')) return false;
        text += static_cast<char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
    }
    std::string kana;  // UTF-8 until the end
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // An n before a vowel or y is left to the table, as in "na" or "nya". This test must
        // precede the doubled consonant one, which would turn "nn" into っ.
        if (c == 'n' && !IsVowel(next) && next != 'y') {
            kana += reinterpret_cast<const char*>(u8"ん");
            // The second n or the apostrophe is used up with the first, so "kanna" gives かんあ and
            // かんな takes "kannna". The apostrophe in "kan'i" keeps n and i apart, giving かんい.
            i += next == 'n' || next == '\'' ? 2 : 1;
            continue;
        }
        // Only the first of the two letters is consumed; the second opens the next syllable, so
        // "kitte" runs き, っ, て.
        if (c == next && !IsVowel(c) && c != '\'') {
            kana += reinterpret_cast<const char*>(u8"っ");
            ++i;
            continue;
        }
        bool matched = false;
        // Four is the length of the longest entries, such as "xtsu"; a longer one would need this
        // bound raised. Every entry ends at its only vowel, so none is the beginning of another.
        for (size_t len = std::min<size_t>(4, text.size() - i); len > 0 && !matched; --len) {
            for (const Syllable& s : kSyllables) {
                if (text.compare(i, len, s.romaji) == 0 &&
                    std::char_traits<char>::length(s.romaji) == len) {
                    kana += reinterpret_cast<const char*>(s.kana);
                    i += len;
                    matched = true;
                    break;
                }
            }
        }
        // Reached by a consonant without its vowel, as the k ending "kak", and by an apostrophe
        // that does not follow an n.
        if (!matched) return false;
    }
    out = Sjis(std::string_view(kana));
    return true;
}

// The limit is tested before each character, not after, so the result can pass it by one byte:
// with limit 5, three kana give 6 bytes. A caller with a fixed buffer must allow for that.
std::string CMyKana::ToFullWidth(std::string_view line, size_t limit) {
    // ｦ ｧ ｨ ｩ ｪ ｫ ｬ ｭ ｮ ｯ ｰ ｱ … ﾝ ﾞ ﾟ (0xA6-0xDF), as Shift-JIS of the full-width forms.
    static const unsigned short kWide[] = {
        0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362,
        0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350,
        0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365,
        0x8367, 0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377,
        0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389,
        0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};
    static_assert(sizeof kWide / sizeof kWide[0] == 0xDF - 0xA6 + 1);
    // The voiced (ﾞ) and semi-voiced (ﾟ) forms Shift-JIS holds: ｶ-ｺ, ｻ-ｿ, ﾀ-ﾄ and ﾊ-ﾎ take ﾞ
    // as the next code, ﾊ-ﾎ take ﾟ as the one after, ｳﾞ is ヴ.
    auto voiced = [](unsigned char c, unsigned char mark) -> unsigned short {
        const unsigned short w = kWide[c - 0xA6];
        if (mark == 0xDE) {
            if (c == 0xB3) return 0x8394;
            if ((c >= 0xB6 && c <= 0xC4) || (c >= 0xCA && c <= 0xCE)) return w + 1;
        } else if (c >= 0xCA && c <= 0xCE) {
            return w + 2;
        }
        return 0;
    };
    std::string out;
    for (size_t i = 0; i < line.size() && out.size() < limit;) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        // Double-byte characters go first because their second byte may lie in 0xA6-0xDF and would
        // otherwise be widened as a kana.
        if (IsLeadByte(c) && i + 1 < line.size()) {
            out.append(line.substr(i, 2));
            i += 2;
        } else if (c >= 0xA6 && c <= 0xDF) {
            unsigned short w = kWide[c - 0xA6];
            const unsigned char next =
                i + 1 < line.size() ? static_cast<unsigned char>(line[i + 1]) : 0;
            // For ｱﾞ no combined form exists, so ア is written now and the next round widens the
            // mark by itself to ゛.
            if ((next == 0xDE || next == 0xDF) && c < 0xDE) {
                if (const unsigned short v = voiced(c, next); v != 0) {
                    w = v;
                    ++i;  // the mark is part of this kana; a mark it cannot take stays a mark
                }
            }
            out += static_cast<char>(w >> 8);
            out += static_cast<char>(w & 0xFF);
            ++i;
        } else {
            // ASCII, the half-width punctuation 0xA1-0xA5 and a lead byte cut off at the end of
            // the line are copied unchanged.
            out += static_cast<char>(c);
            ++i;
        }
    }
    return out;
}

bool CMyKana::InKanaRow(int kanaRow, const char* reading) {
    if (kanaRow <= 0) return true;
    if (kanaRow > 10) return false;
    // An empty reading gives byte 0 and so fits none of the rows 1-10. A voiced reading counts
    // with its plain kana, as ｶﾞ begins with the byte of ｶ; small kana lie below 0xB1 and match no
    // row.
    const auto b = static_cast<unsigned char>(reading[0]);
    return b >= kRowStart[kanaRow - 1] && b < kRowEnd[kanaRow - 1];
}
