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
        status = U_ZERO_ERROR;
        ucol_setAttribute(coll.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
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
        // Folding can only change the length for a few non-CP932 letters (ß has no upper
        // form in CP932, and U+FFFD folds to itself), so the fast path is in place.
        bool ascii = true;
        for (int32_t i = 0; i < size_; ++i) {
            UChar& c = const_cast<UChar*>(data_)[i];
            if (c >= u'A' && c <= u'Z') {
                c = static_cast<UChar>(c + 32);
            } else if (c >= 0x80) {
                ascii = false;
            }
        }
        if (ascii) return;
        std::vector<UChar> folded(static_cast<size_t>(size_) * 3 + 1);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), data_,
                                        size_, U_FOLD_CASE_DEFAULT, &status);
        if (U_FAILURE(status)) return;
        folded.resize(static_cast<size_t>(n));
        heap_.assign(folded.begin(), folded.end());
        data_ = heap_.data();
        size_ = n;
    }

    UChar inline_[kInline] = {};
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
