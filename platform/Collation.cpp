#include "Collation.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Sjis.h"

namespace {

// Code page 932 decoded once into a table: decoding per character is then a lookup, which
// keeps comparisons inside a refresh of 100,000 records free of converter calls.
struct DecodeTable {
    char16_t single[256] = {};
    std::vector<char16_t> dbcs;  // [(lead - 0x80) * 256 + trail]

    DecodeTable() : dbcs(128 * 256, 0xFFFD) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* conv = ucnv_open("windows-31j", &status);
        if (U_FAILURE(status)) {
            std::fprintf(stderr, "norvela: ICU has no windows-31j converter\n");
            std::abort();
        }
        auto decode = [&](const char* bytes, int32_t n) -> char16_t {
            UChar out[4];
            UErrorCode st = U_ZERO_ERROR;
            ucnv_reset(conv);
            const int32_t len = ucnv_toUChars(conv, out, 4, bytes, n, &st);
            if (U_FAILURE(st) || len != 1) return 0xFFFD;
            return static_cast<char16_t>(out[0]);
        };
        for (int b = 0; b < 256; ++b) {
            if (IsLeadByte(static_cast<unsigned char>(b))) {
                single[b] = 0xFFFD;
                continue;
            }
            const char c = static_cast<char>(b);
            single[b] = decode(&c, 1);
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                dbcs[static_cast<size_t>((lead - 0x80) * 256 + trail)] = decode(pair, 2);
            }
        }
        ucnv_close(conv);
    }
};

const DecodeTable& Table() {
    static const DecodeTable table;
    return table;
}

// Half-width katakana (U+FF61..U+FF9F) as their full-width forms. ICU's Japanese rules give
// the long-vowel mark its meaning (the vowel of the kana before it) only in full width, and
// treat a half-width kana followed by a separate voiced mark as another string than the
// voiced kana; readings are stored in half width, so they are widened, and voiced marks
// joined, before collation. Width is no difference at the strength used, so nothing the
// order could show is lost. Joining the marks here also keeps the decoded texts free of
// combining characters, which lets the collator skip normalization.
const char16_t kHalfToFull[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};

// The voiced (dakuten) or semi-voiced (handakuten) form of a full-width katakana, or 0.
char16_t Voiced(char16_t base, bool semi) {
    if (semi) {
        if (base == 0x30CF || base == 0x30D2 || base == 0x30D5 || base == 0x30D8 || base == 0x30DB)
            return static_cast<char16_t>(base + 2);
        return 0;
    }
    if (base == 0x30A6) return 0x30F4;  // ウ -> ヴ
    if ((base >= 0x30AB && base <= 0x30C2 && (base - 0x30AB) % 2 == 0) ||
        (base >= 0x30C4 && base <= 0x30C8 && (base - 0x30C4) % 2 == 0) ||
        (base >= 0x30CF && base <= 0x30DB && (base - 0x30CF) % 3 == 0))
        return static_cast<char16_t>(base + 1);
    return 0;
}

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};

// ucol_strcoll is thread-safe on a shared collator, but it is cheap to keep one per thread
// and avoids any doubt.
UCollator* Collator() {
    thread_local std::unique_ptr<UCollator, CollatorCloser> coll;
    if (!coll) {
        UErrorCode status = U_ZERO_ERROR;
        coll.reset(ucol_open("ja", &status));
        if (U_FAILURE(status)) {
            std::fprintf(stderr, "norvela: ICU collator 'ja' unavailable: %s\n",
                         u_errorName(status));
            std::abort();
        }
        // Tertiary strength (ICU's default for "ja"): kana type and width stay equal, so a
        // reading typed in hiragana or full-width katakana lands in the same kana row as the
        // half-width one. Case is folded before comparing in the ignore-case form.
        status = U_ZERO_ERROR;
        // Code page 932 has no combining characters, so its texts need no normalization pass.
        ucol_setAttribute(coll.get(), UCOL_NORMALIZATION_MODE, UCOL_OFF, &status);
        ucol_setAttribute(coll.get(), UCOL_STRENGTH, UCOL_TERTIARY, &status);
    }
    return coll.get();
}

// A decoded text in a small inline buffer; long texts (rare: values are at most 255 bytes)
// spill to the heap.
class Wide {
  public:
    Wide(const char* s, size_t len, bool fold) {
        const DecodeTable& t = Table();
        if (len > kInline) heap_.resize(len);
        UChar* out = len > kInline ? heap_.data() : inline_;
        size_t n = 0;
        size_t i = 0;
        while (i < len && s[i] != '\0') {
            const auto c = static_cast<unsigned char>(s[i]);
            if (IsLeadByte(c) && i + 1 < len && s[i + 1] != '\0') {
                out[n++] = static_cast<UChar>(t.dbcs[static_cast<size_t>(
                    (c - 0x80) * 256 + static_cast<unsigned char>(s[i + 1]))]);
                i += 2;
            } else if (c >= 0xA1 && c <= 0xDF) {
                const bool mark = c == 0xDE || c == 0xDF;
                const char16_t joined = (mark && n > 0) ? Voiced(out[n - 1], c == 0xDF) : 0;
                if (joined) {
                    out[n - 1] = joined;
                } else {
                    out[n++] = kHalfToFull[c - 0xA1];
                }
                i += 1;
            } else {
                out[n++] = static_cast<UChar>(t.single[c]);
                i += 1;
            }
        }
        data_ = out;
        size_ = static_cast<int32_t>(n);
        if (fold) Fold();
    }
    const UChar* data() const { return data_; }
    int32_t size() const { return size_; }

  private:
    static constexpr size_t kInline = 256;

    void Fold() {
        // Every cased letter of code page 932 (Latin, full-width Latin, Greek, Cyrillic, Roman
        // numerals) folds to one character, so simple folding in place is the whole job. Kana
        // and kanji, the bulk of every text here, have no case and skip the lookup.
        auto* out = const_cast<UChar*>(data_);
        for (int32_t i = 0; i < size_; ++i) {
            const UChar c = out[i];
            if (c < 0x80) {
                if (c >= u'A' && c <= u'Z') out[i] = static_cast<UChar>(c + 32);
            } else if (c < 0x3000 || (c >= 0xFF00 && c < 0xFF61)) {
                out[i] = static_cast<UChar>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
            }
        }
    }

    UChar inline_[kInline];  // filled up to size_ by the constructor; no need to clear
    std::vector<UChar> heap_;
    const UChar* data_ = nullptr;
    int32_t size_ = 0;
};

// The weights of the characters a reading of half-width kana, ASCII digits, letters and
// punctuation becomes once widened (Wide): ASCII and the CJK symbols and kana block. They come
// from the collator's elements of each character in its 32-bit form (a primary's 16 bits, a
// secondary and a tertiary byte; a longer primary goes on in a second element). A character
// is taken only when it stands for elements of its own whatever stands beside it, at most
// two; the Japanese rules weigh the long-vowel mark and the iteration marks by the kana before
// them, so those are left to the collator.
class ReadingWeights {
  public:
    struct Weights {
        uint8_t primaries = 0;  // 0: the character is left to the collator
        uint8_t secondaries = 0;
        uint8_t tertiaries = 0;
        uint8_t primary[4] = {};
        uint8_t secondary[2] = {};
        uint8_t tertiary[2] = {};
        bool taken = false;
    };

    ReadingWeights() {
        UErrorCode status = U_ZERO_ERROR;
        const UChar first[1] = {u' '};
        UCollationElements* it = ucol_openElements(Collator(), first, 1, &status);
        if (U_FAILURE(status) || !it) return;
        for (char16_t c = 0x20; c < 0x7F; ++c) Take(it, c);
        for (char16_t c = 0x3000; c < 0x3100; ++c) {
            if (c == 0x30FC || c == 0x30FD || c == 0x30FE || c == 0x309D || c == 0x309E) continue;
            Take(it, c);
        }
        ucol_closeElements(it);
    }
    // The weights of c; not taken for a character left to the collator.
    const Weights& Of(char16_t c) const {
        static const Weights none;
        if (c >= 0x20 && c < 0x7F) return weights_[c];
        return c >= 0x3000 && c < 0x3100 ? weights_[0x80 + (c - 0x3000)] : none;
    }

  private:
    void Take(UCollationElements* it, char16_t c) {
        UErrorCode status = U_ZERO_ERROR;
        const UChar text[1] = {c};
        ucol_setText(it, text, 1, &status);
        Weights w;
        int n = 0;
        for (int32_t e = ucol_next(it, &status); e != UCOL_NULLORDER && U_SUCCESS(status);
             e = ucol_next(it, &status)) {
            if (++n > 2) return;
            const auto ce = static_cast<uint32_t>(e);
            if (ce >> 16 != 0) {
                w.primary[w.primaries++] = static_cast<uint8_t>(ce >> 24);
                w.primary[w.primaries++] = static_cast<uint8_t>(ce >> 16);
            }
            if (const auto secondary = static_cast<uint8_t>(ce >> 8); secondary != 0)
                w.secondary[w.secondaries++] = secondary;
            // The tertiary weight without its case bits, which the strength in use ignores.
            if (const auto tertiary = static_cast<uint8_t>(ce & 0x3F); tertiary != 0)
                w.tertiary[w.tertiaries++] = tertiary;
        }
        if (U_FAILURE(status) || n == 0) return;
        w.taken = true;
        weights_[c < 0x80 ? c : 0x80 + (c - 0x3000)] = w;
    }

    Weights weights_[0x180];
};

// Made once a process; the collator takes some milliseconds to give its first elements.
const ReadingWeights& Weights() {
    static const ReadingWeights table;
    return table;
}

int Compare(const char* a, size_t alen, const char* b, size_t blen, bool ignoreCase) {
    const Wide wa(a, alen, ignoreCase);
    const Wide wb(b, blen, ignoreCase);
    return static_cast<int>(ucol_strcoll(Collator(), wa.data(), wa.size(), wb.data(), wb.size()));
}

}  // namespace

char16_t DecodeSjisChar(unsigned char lead, unsigned char trail) {
    const DecodeTable& t = Table();
    if (IsLeadByte(lead)) return t.dbcs[static_cast<size_t>((lead - 0x80) * 256 + trail)];
    return t.single[lead];
}

int CompareTextIgnoreCase(const char* a, const char* b) {
    return Compare(a, std::strlen(a), b, std::strlen(b), true);
}
int CompareText(const char* a, const char* b) {
    return Compare(a, std::strlen(a), b, std::strlen(b), false);
}
int CompareTextIgnoreCase(const char* a, size_t alen, const char* b, size_t blen) {
    return Compare(a, alen, b, blen, true);
}
int CompareText(const char* a, size_t alen, const char* b, size_t blen) {
    return Compare(a, alen, b, blen, false);
}

void AppendSortKey(std::string& out, const char* text, size_t len, bool ignoreCase) {
    const Wide w(text, len, ignoreCase);
    uint8_t buf[512];
    int32_t n = ucol_getSortKey(Collator(), w.data(), w.size(), buf, sizeof buf);
    if (n <= static_cast<int32_t>(sizeof buf)) {
        // The key ICU writes ends in its own NUL, which is the terminator callers rely on.
        out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
        return;
    }
    std::vector<uint8_t> big(static_cast<size_t>(n));
    n = ucol_getSortKey(Collator(), w.data(), w.size(), big.data(), n);
    out.append(reinterpret_cast<const char*>(big.data()), static_cast<size_t>(n));
}

void PrepareReadingSortKeys() {
    Weights();
}

bool AppendReadingSortKey(std::string& out, const char* text, size_t len, bool ignoreCase) {
    for (size_t i = 0; i < len && text[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!((c >= 0x20 && c < 0x7F) || (c >= 0xA1 && c <= 0xDF))) return false;
    }
    const ReadingWeights& table = Weights();
    constexpr int32_t kMost = 256;
    const Wide w(text, len, ignoreCase);
    if (w.size() > kMost) return false;
    // The weights of each level one after another, each level closed by zeros below every
    // weight (the primaries are two bytes each): the order of the collator's own keys.
    uint8_t primaries[4 * kMost + 2];
    uint8_t secondaries[2 * kMost + 1];
    uint8_t tertiaries[2 * kMost];
    uint8_t* p = primaries;
    uint8_t* s = secondaries;
    uint8_t* t = tertiaries;
    for (int32_t i = 0; i < w.size(); ++i) {
        const ReadingWeights::Weights& weights = table.Of(w.data()[i]);
        if (!weights.taken) return false;
        std::memcpy(p, weights.primary, 4);
        p += weights.primaries;
        std::memcpy(s, weights.secondary, 2);
        s += weights.secondaries;
        std::memcpy(t, weights.tertiary, 2);
        t += weights.tertiaries;
    }
    *p++ = 0;
    *p++ = 0;
    *s++ = 0;
    out.append(reinterpret_cast<const char*>(primaries), static_cast<size_t>(p - primaries));
    out.append(reinterpret_cast<const char*>(secondaries), static_cast<size_t>(s - secondaries));
    out.append(reinterpret_cast<const char*>(tertiaries), static_cast<size_t>(t - tertiaries));
    return true;
}
