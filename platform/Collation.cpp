#include "Collation.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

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
