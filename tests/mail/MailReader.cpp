/*
 * Takes a raw mail message apart and turns its addresses, subject and body into UTF-8 text, and
 * checks separately how well the raw text keeps the rules for mail on the wire. Both ways in share
 * one splitter, which cuts the message at the first blank line and unfolds the header fields.
 * Reading then undoes the transfer encoding first and the charset second, since iconv must see the
 * original bytes. Faults are gathered as text and the work goes on, so one call can report several
 * of them. Neither way removes SMTP dot-stuffing, so data that still carries it has to pass
 * through Undotted first.
 */
#include "MailReader.h"

#include <iconv.h>

#include <cctype>
#include <regex>

#include "CMyBase64.h"

namespace {

// The cast to unsigned char matters because std::tolower is undefined for negative values, which a
// plain char can hold for bytes from 0x80 up.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Converts strictly: the result is true only when iconv accepted the whole input, and out stays
// empty on failure. An unknown charset name fails the same way as bad bytes.
bool Iconv(const std::string& charset, const std::string& in, std::string& out) {
    out.clear();
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string src = in;
    char* inp = src.data();
    size_t inLeft = src.size();
    // Four output bytes for each input byte, plus a little for empty or tiny input. Should that
    // ever be too small, iconv reports an error and the text is refused, not cut.
    std::string buffer(in.size() * 4 + 16, '\0');
    char* outp = buffer.data();
    size_t outLeft = buffer.size();
    const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    // The shift state must end where it began: a word or body left in JIS is cut short.
    const size_t flush =
        rc == static_cast<size_t>(-1) ? rc : iconv(cd, nullptr, nullptr, &outp, &outLeft);
    // Closed before the results are judged, so that both returns below leave no descriptor open.
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || flush == static_cast<size_t>(-1) || inLeft != 0)
        return false;
    out.assign(buffer.data(), buffer.size() - outLeft);
    return true;
}

// Keeps the header in two forms: LintMail needs the physical lines to judge folding and length,
// while lookups by name need the unfolded fields.
struct Header {
    std::vector<std::string> lines;                           // as on the wire, without CR LF
    std::vector<std::pair<std::string, std::string>> fields;  // name, unfolded value
    std::string body;
};

Header Split(const std::string& raw) {
    Header h;
    size_t at = 0;
    const size_t end = raw.find("\r\n\r\n");
    // The head keeps the first CR LF of the blank-line separator, so its last line ends like the
    // others and no empty line is added. Without a separator the whole text is head and the body
    // is empty.
    const std::string head = raw.substr(0, end == std::string::npos ? raw.size() : end + 2);
    h.body = end == std::string::npos ? std::string() : raw.substr(end + 4);
    while (at < head.size()) {
        size_t eol = head.find("\r\n", at);
        if (eol == std::string::npos) eol = head.size();
        const std::string line = head.substr(at, eol - at);
        h.lines.push_back(line);
        // A line that starts with white space continues the field before it. Its leading blank is
        // kept, so "Subject: a" followed by " b" unfolds to "a b".
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !h.fields.empty()) {
            h.fields.back().second += line;
        } else {
            // A line without a colon becomes a field whose name is the whole line and whose value
            // is empty.
            const size_t colon = line.find(':');
            std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
            h.fields.emplace_back(line.substr(0, colon), value);
        }
        at = eol + 2;
    }
    // Trimming waits until every continuation line is joined, so only blanks at the ends of the
    // whole value go and those at the folds stay.
    for (auto& f : h.fields) {
        std::string& v = f.second;
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.erase(0, 1);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
    }
    return h;
}

// Group 1 is the charset, group 2 the encoding letter and group 3 the encoded text, which may hold
// neither "?" nor white space. The pattern is compiled once, on first use.
const std::regex& WordPattern() {
    static const std::regex word(R"(=\?([^?\s]+)\?([BbQq])\?([^?\s]*)\?=)");
    return word;
}

// The text of one encoded word, or false when it is no word or its charset refuses it.
bool DecodeWord(const std::string& token, std::string& out, std::string* raw = nullptr) {
    std::smatch m;
    if (!std::regex_match(token, m, WordPattern())) return false;
    std::string bytes;
    if (std::toupper(static_cast<unsigned char>(m[2].str()[0])) == 'B') {
        CMyBase64 b;
        bool ok = false;
        bytes = b.Base64Decode(m[3].str(), &ok);
        if (!ok) return false;
    } else {
        const std::string q = m[3].str();
        for (size_t i = 0; i < q.size(); ++i) {
            // In the Q encoding "_" stands for a space and "=41" for the byte 0x41. Bytes are
            // gathered first and converted together, because one character may span several of
            // them.
            if (q[i] == '_') {
                bytes += ' ';
            } else if (q[i] == '=' && i + 2 < q.size()) {
                bytes += static_cast<char>(std::stoi(q.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                bytes += q[i];
            }
        }
    }
    // Handed over before the conversion, so the caller gets the bytes as the charset encodes them,
    // with escape sequences that the UTF-8 text no longer shows.
    if (raw) *raw = bytes;
    return Iconv(m[1].str(), bytes, out);
}

bool IsEncodedWord(const std::string& token) {
    return std::regex_match(token, WordPattern());
}

// An unstructured field: white space between two encoded words is dropped, all other text
// stays as it is.
bool DecodeUnstructured(const std::string& value, std::string& out) {
    out.clear();
    bool lastWasWord = false;
    std::string pendingSpace;
    for (size_t i = 0; i < value.size();) {
        // Blanks are held back until the next token shows whether they count. CR and LF are
        // dropped outright, and blanks after the last token are never written.
        if (value[i] == ' ' || value[i] == '\t' || value[i] == '\r' || value[i] == '\n') {
            if (value[i] == ' ' || value[i] == '\t') pendingSpace += value[i];
            ++i;
            continue;
        }
        size_t end = value.find_first_of(" \t\r\n", i);
        if (end == std::string::npos) end = value.size();
        const std::string token = value.substr(i, end - i);
        const bool word = IsEncodedWord(token);
        // For two encoded words followed by plain "x", the blank between the words is dropped and
        // the one before "x" is kept.
        if (!(word && lastWasWord)) out += pendingSpace;
        pendingSpace.clear();
        if (word) {
            std::string text;
            if (!DecodeWord(token, text)) return false;
            out += text;
        } else {
            out += token;
        }
        lastWasWord = word;
        i = end;
    }
    return true;
}

// An address list, parsed before anything is decoded (a reader that decodes first splits a
// name holding a comma into two addresses).
bool ParseAddresses(const std::string& value, std::vector<MailAddress>& out, std::string& error) {
    struct Token {
        enum Kind { Atom, Word, Quoted, Special } kind;
        std::string text;
    };
    std::vector<std::vector<Token>> groups(1);
    for (size_t i = 0; i < value.size();) {
        const char c = value[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '"') {
            // A quoted string becomes one token without its quotes, so "Yamada, Taro" stays one
            // name. A backslash makes the next character literal, even a quote. The Quoted kind
            // also keeps text that looks like an encoded word from being decoded.
            std::string q;
            ++i;
            while (i < value.size() && value[i] != '"') {
                if (value[i] == '\\' && i + 1 < value.size()) ++i;
                q += value[i++];
            }
            if (i >= value.size()) {
                error = "unterminated quoted string";
                return false;
            }
            ++i;
            groups.back().push_back({Token::Quoted, q});
        } else if (c == '(') {
            // Comments may nest, so the depth is counted and the text is skipped up to the
            // matching bracket.
            int depth = 0;
            do {
                if (value[i] == '(') ++depth;
                if (value[i] == ')') --depth;
                ++i;
            } while (i < value.size() && depth > 0);
        } else if (c == ',') {
            groups.emplace_back();
            ++i;
        } else if (std::string_view("<>;:@.[]").find(c) != std::string_view::npos) {
            groups.back().push_back({Token::Special, std::string(1, c)});
            ++i;
        } else {
            size_t end = i;
            while (end < value.size() &&
                   std::string_view(" \t\"(),<>;:@.[]").find(value[end]) == std::string_view::npos)
                ++end;
            // An encoded word may hold "." and "@" inside its text; it ends at "?=".
            if (value.compare(i, 2, "=?") == 0) {
                const size_t close = value.find("?=", i + 2);
                const size_t q1 = value.find('?', i + 2);
                const size_t q2 = q1 == std::string::npos ? q1 : value.find('?', q1 + 1);
                if (close != std::string::npos && q2 != std::string::npos && close > q2)
                    end = close + 2;
            }
            const std::string t = value.substr(i, end - i);
            groups.back().push_back({IsEncodedWord(t) ? Token::Word : Token::Atom, t});
            i = end;
        }
    }
    for (const auto& g : groups) {
        MailAddress a;
        size_t open = g.size();
        for (size_t k = 0; k < g.size(); ++k)
            if (g[k].kind == Token::Special && g[k].text == "<") open = k;
        if (open == g.size()) {
            for (const Token& t : g) a.address += t.text;
        } else {
            bool lastWord = false;
            for (size_t k = 0; k < open; ++k) {
                const Token& t = g[k];
                if (t.kind == Token::Special) {
                    error = "a special in a display name: " + t.text;
                    return false;
                }
                std::string text = t.text;
                if (t.kind == Token::Word && !DecodeWord(t.text, text)) {
                    error = "undecodable word " + t.text;
                    return false;
                }
                // Parts of a name are joined by one blank, except between two encoded words, where
                // the white space only separates them and is no part of the text.
                if (k > 0 && !(lastWord && t.kind == Token::Word)) a.name += ' ';
                a.name += text;
                lastWord = t.kind == Token::Word;
            }
            size_t k = open + 1;
            for (; k < g.size() && !(g[k].kind == Token::Special && g[k].text == ">"); ++k)
                a.address += g[k].text;
            // The ">" has to be the last token of the group. When it is missing, k stops at
            // g.size() and this test fails too.
            if (k + 1 != g.size()) {
                error = "text after the address";
                return false;
            }
        }
        out.push_back(a);
    }
    return true;
}

// The name must be given in lower case, as it is sought in a lowered copy; the value is cut from
// the original and keeps its case. From text/plain; charset="UTF-8"; format=flowed, the name
// charset gives UTF-8. A missing parameter gives an empty string.
std::string Parameter(const std::string& value, const std::string& name) {
    const std::string lower = Lower(value);
    const size_t at = lower.find(name + "=");
    if (at == std::string::npos) return {};
    std::string v = value.substr(at + name.size() + 1);
    v = v.substr(0, v.find(';'));
    if (!v.empty() && v.front() == '"') v = v.substr(1, v.find('"', 1) - 1);
    return v;
}

std::string QuotedPrintable(const std::string& body) {
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        // "=" before CR LF is a soft line break and vanishes with it. This is tested before the
        // hex form, which would otherwise try to read CR LF as digits.
        if (body[i] == '=' && i + 2 < body.size() && body.compare(i + 1, 2, "\r\n") == 0) {
            i += 2;
        } else if (body[i] == '=' && i + 2 < body.size()) {
            out += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += body[i];
        }
    }
    return out;
}

}  // namespace

// SMTP doubles a dot at the start of a line, so "..a" becomes ".a" again. Line ends are kept, and
// a last line without CR LF is handled too.
std::string Undotted(const std::string& data) {
    std::string out;
    for (size_t at = 0; at < data.size();) {
        size_t eol = data.find("\r\n", at);
        eol = eol == std::string::npos ? data.size() : eol + 2;
        std::string line = data.substr(at, eol - at);
        if (line.compare(0, 2, "..") == 0) line.erase(0, 1);
        out += line;
        at = eol;
    }
    return out;
}

ReadMail ReadWithIconv(const std::string& raw) {
    ReadMail m;
    const Header h = Split(raw);
    for (const auto& [name, value] : h.fields) {
        const std::string key = Lower(name);
        if (key == "from" || key == "to") {
            std::string error;
            if (!ParseAddresses(value, key == "from" ? m.from : m.to, error))
                m.error += name + ": " + error + "; ";
        } else if (key == "subject") {
            if (!DecodeUnstructured(value, m.subject)) m.error += "Subject undecodable; ";
        } else if (key == "content-type") {
            m.contentType = value;
        } else if (key == "content-transfer-encoding") {
            m.transferEncoding = Lower(value);
        }
    }
    std::string bytes = h.body;
    // Base64 bodies are wrapped into lines, so the line ends are taken out before the whole is
    // decoded in one piece.
    if (m.transferEncoding == "base64") {
        std::string joined;
        for (char c : bytes)
            if (c != '\r' && c != '\n') joined += c;
        CMyBase64 b;
        bool ok = false;
        bytes = b.Base64Decode(joined, &ok);
        if (!ok) m.error += "body is no Base64; ";
    } else if (m.transferEncoding == "quoted-printable") {
        bytes = QuotedPrintable(bytes);
    }
    std::string charset = Parameter(m.contentType, "charset");
    // US-ASCII is the MIME default for text without a charset, so a body with 8-bit bytes and no
    // declared charset is reported as refused.
    if (charset.empty()) charset = "US-ASCII";
    std::string text;
    if (!Iconv(charset, bytes, text)) m.error += "body refused by iconv as " + charset + "; ";
    // Only a CR directly before LF is dropped; a lone CR stays in the body and remains visible to
    // a comparison.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) m.body += text[i];
    return m;
}

std::vector<std::string> LintMail(const std::string& raw) {
    std::vector<std::string> problems;
    for (unsigned char c : raw) {
        if (c >= 0x80 || c == 0) {
            problems.push_back("a byte outside 7-bit text");
            break;
        }
    }
    for (size_t at = 0; at < raw.size();) {
        size_t eol = raw.find("\r\n", at);
        if (eol == std::string::npos) eol = raw.size();
        // 998 octets without the CR LF is the hard limit of the mail format, and it holds for body
        // lines as well as the header.
        if (eol - at > 998) problems.push_back("a line of " + std::to_string(eol - at) + " octets");
        at = eol + 2;
    }
    const Header h = Split(raw);
    for (const std::string& line : h.lines) {
        if (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            problems.push_back("white space at the end of: " + line);
        if (line.size() > 78) {
            // A line may pass 78 only where it offers no place to fold: no white space
            // inside its text.
            size_t start = line.find_first_not_of(" \t");  // a continuation line's text
            if (start == 0) {                              // a field's first line
                const size_t colon = line.find(':');
                start = colon == std::string::npos ? 0 : line.find_first_not_of(" \t", colon + 1);
            }
            if (start != std::string::npos && line.find_first_of(" \t", start) != std::string::npos)
                problems.push_back("a foldable line of " + std::to_string(line.size()) + ": " +
                                   line);
        }
        for (std::sregex_iterator it(line.begin(), line.end(), WordPattern()), end; it != end;
             ++it) {
            const std::string word = it->str();
            const size_t pos = static_cast<size_t>(it->position());
            if (word.size() > 75) problems.push_back("a word of " + std::to_string(word.size()));
            // A word at the very start of a line counts as not set apart: a continuation line has
            // to bring its own blank before it.
            const bool spaceBefore = pos > 0 && (line[pos - 1] == ' ' || line[pos - 1] == '\t');
            const size_t after = pos + word.size();
            const bool spaceAfter =
                after == line.size() || line[after] == ' ' || line[after] == '\t';
            if (!spaceBefore || !spaceAfter)
                problems.push_back("a word not set apart by white space: " + line);
            std::string text, bytes;
            if (!DecodeWord(word, text, &bytes)) {
                // The raw bytes are searched for ISO-2022-JP escapes: ESC $ B switches to two-byte
                // JIS and ESC ( B back to ASCII. Comparing the last of each is enough, since only
                // the state at the end of the word matters.
                problems.push_back("a word that is no whole text of its charset: " + word);
            } else if (const size_t in = bytes.rfind("\x1b$B"); in != std::string::npos) {
                const size_t out = bytes.rfind("\x1b(B");
                if (out == std::string::npos || out < in)
                    problems.push_back("a word that ends outside ASCII: " + word);
            }
        }
    }
    // Counts a field whatever the case of its name and hands back the last value found. Demanding
    // exactly one catches both a missing and a repeated field.
    auto count = [&](const std::string& name, std::string* value) {
        int n = 0;
        for (const auto& [k, v] : h.fields)
            if (Lower(k) == Lower(name)) {
                ++n;
                if (value) *value = v;
            }
        return n;
    };
    std::string version, id, type;
    if (count("MIME-Version", &version) != 1 || version != "1.0")
        problems.push_back("no single MIME-Version: 1.0");
    // Both sides of the "@" are runs of allowed characters joined by single dots, so an empty part
    // as in "a..b" does not match.
    static const std::regex idForm(
        R"(<[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*@[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*>)");
    if (count("Message-ID", &id) != 1 || !std::regex_match(id, idForm))
        problems.push_back("no single Message-ID of the form <left@right>: " + id);
    if (count("Date", nullptr) != 1) problems.push_back("no single Date");
    if (count("Content-Type", &type) != 1 || Parameter(type, "charset").empty())
        problems.push_back("no Content-Type with a charset");
    return problems;
}
