#include "CMyBase64.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "JisX0208.h"
#include "Sjis.h"

namespace {

const char kEscJis[] = "\x1b$B";
const char kEscAscii[] = "\x1b(B";

bool IsTrailByte(unsigned char t) {
    return t >= 0x40 && t <= 0xFC && t != 0x7F;
}

// Bytes of the character at i: 2 for a lead byte with any byte after it. An invalid pair is
// still stepped over whole, so that its second byte is never read as a character of its own.
size_t CharAt(std::string_view s, size_t i) {
    return (i + 1 < s.size() && IsLeadByte(static_cast<unsigned char>(s[i]))) ? 2 : 1;
}

}  // namespace

const std::string& CMyBase64::Base64Encode(std::string_view bytes) {
    result_.assign(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(result_.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    result_.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return result_;
}

const std::string& CMyBase64::Base64Decode(std::string_view text, bool* ok) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    std::string padded(text);
    while (padded.size() % 4 != 0) padded += '=';
    size_t padding = 0;
    for (size_t i = padded.size(); i > 0 && padded[i - 1] == '=' && padding < 2; --i) ++padding;
    result_.assign(padded.size() / 4 * 3, '\0');
    const int n = padded.empty()
                      ? 0
                      : EVP_DecodeBlock(reinterpret_cast<unsigned char*>(result_.data()),
                                        reinterpret_cast<const unsigned char*>(padded.data()),
                                        static_cast<int>(padded.size()));
    // EVP_DecodeBlock counts the padding as zero bytes; a text with more "=" than padding can
    // explain is not Base64.
    if (n < 0 || static_cast<size_t>(n) < padding || padded.find('=') < padded.size() - padding) {
        result_.clear();
        if (ok) *ok = false;
        return result_;
    }
    result_.resize(static_cast<size_t>(n) - padding);
    if (ok) *ok = true;
    return result_;
}

void CMyBase64::AppendJis(std::string& out, std::string_view run) {
    for (size_t i = 0; i < run.size();) {
        unsigned char s1 = static_cast<unsigned char>(run[i]);
        if (!IsLeadByte(s1)) {
            out += static_cast<char>(s1);
            ++i;
            continue;
        }
        if (i + 1 >= run.size()) {
            out += static_cast<char>(s1);
            break;
        }
        unsigned char t = static_cast<unsigned char>(run[i + 1]);
        if (!IsTrailByte(t)) {
            out += static_cast<char>(s1);
            out += static_cast<char>(t);
            i += 2;
            continue;
        }
        // Only JIS X 0208 has a place in ISO-2022-JP: a character code page 932 holds twice
        // takes its JIS X 0208 code, and anything else (a mail that holds one goes out in
        // UTF-8) becomes the geta mark, never a byte that breaks the 7-bit mail.
        if (const uint16_t jis = JisX0208Code(static_cast<uint16_t>(s1 << 8 | t)); jis != 0) {
            s1 = static_cast<unsigned char>(jis >> 8);
            t = static_cast<unsigned char>(jis & 0xFF);
        } else {
            s1 = 0x81;
            t = 0xAC;
        }
        int j1 = s1 <= 0x9F ? 2 * s1 - 0xE1 : 2 * s1 - 0x161;
        int j2 = 0;
        if (t >= 0x9F) {
            ++j1;
            j2 = t - 0x7E;
        } else if (t >= 0x80) {
            j2 = t - 0x20;
        } else {
            j2 = t - 0x1F;
        }
        out += static_cast<char>(j1 & 0xFF);
        out += static_cast<char>(j2 & 0xFF);
        i += 2;
    }
}

const std::string& CMyBase64::ToJis(std::string_view run) {
    result_.clear();
    AppendJis(result_, run);
    return result_;
}

const std::string& CMyBase64::ToIso2022Jp(std::string_view line) {
    std::string out;
    size_t runStart = 0, runLength = 0, taken = 0;
    auto flush = [&] {
        if (runLength == 0) return;
        out += kEscJis;
        AppendJis(out, line.substr(runStart, runLength));
        out += kEscAscii;
        runLength = 0;
    };
    for (size_t i = 0; i < line.size() && taken <= 1000;) {
        const size_t n = CharAt(line, i);
        if (n == 2) {
            if (runLength == 0) runStart = i;
            runLength += 2;
            taken += 2;
        } else {
            flush();
            if (taken == 0 && line[i] == '.') {
                out += '.';
                ++taken;
            }
            out += line[i];
            ++taken;
        }
        i += n;
    }
    flush();
    result_ = std::move(out);
    return result_;
}

void CMyBase64::Clear() {
    if (!result_.empty()) OPENSSL_cleanse(result_.data(), result_.size());
    result_.clear();
}
