#include "CMyMailHeader.h"

#include <vector>

#include "CMyBase64.h"
#include "CMyGaiji.h"
#include "Sjis.h"

namespace {

using Charset = CMyMailHeader::Charset;
constexpr size_t kLineLimit = CMyMailHeader::kLineLimit;
constexpr size_t kWordLimit = CMyMailHeader::kWordLimit;

// One character of the text in the form it takes inside an encoded word of the charset.
struct Char {
    std::string bytes;  // ASCII as it is; ISO-2022-JP: the two JIS bytes; UTF-8: its sequence
    bool ascii = true;
};

std::vector<Char> Split(std::string_view sjis, Charset charset) {
    std::vector<Char> chars;
    if (charset == CMyMailHeader::kUtf8) {
        const std::string utf8 = Gaiji().ToUtf8(sjis);
        for (size_t i = 0; i < utf8.size();) {
            const unsigned char c = static_cast<unsigned char>(utf8[i]);
            size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            if (i + n > utf8.size()) n = utf8.size() - i;
            chars.push_back({utf8.substr(i, n), c < 0x80});
            i += n;
        }
        return chars;
    }
    for (size_t i = 0; i < sjis.size();) {
        const size_t n = CharLength(sjis.data() + i, sjis.size() - i);
        Char ch;
        ch.ascii = n == 1 && static_cast<unsigned char>(sjis[i]) < 0x80;
        if (n == 2)
            CMyBase64::AppendJis(ch.bytes, sjis.substr(i, 2));
        else
            ch.bytes = sjis.substr(i, 1);
        chars.push_back(std::move(ch));
        i += n;
    }
    return chars;
}

size_t Base64Length(size_t bytes) {
    return (bytes + 2) / 3 * 4;
}

// The field as it grows: folds before white space when the next token would pass the line
// limit, never before the first token of a line.
class Folder {
  public:
    explicit Folder(std::string_view name) : out_(std::string(name) + ":"), column_(out_.size()) {}

    // Room for a token after white space of the given length on the current line.
    size_t Room(size_t space) const {
        return column_ + space >= kLineLimit ? 0 : kLineLimit - column_ - space;
    }
    bool CanFold() const { return tokenOnLine_; }

    // onNewLine: the token may fold even as the first token of its line.
    void Add(std::string_view space, std::string_view token, bool onNewLine = false) {
        if (!space.empty() && (CanFold() || onNewLine) && space.size() + token.size() > Room(0)) {
            out_ += "\r\n";
            column_ = 0;
        }
        out_ += space;
        out_ += token;
        column_ += space.size() + token.size();
        tokenOnLine_ = true;
    }
    std::string Finish() { return out_ + "\r\n"; }

  private:
    std::string out_;
    size_t column_;
    bool tokenOnLine_ = false;
};

// The bytes of the longest encoded word of chars[from..to) that stays within limit (at least
// one character), and where it ends.
size_t FitWord(const std::vector<Char>& chars, size_t from, size_t to, size_t limit,
               Charset charset, std::string& bytes) {
    static const std::string kIn = "\x1b$B", kOut = "\x1b(B";
    const size_t overhead = charset == CMyMailHeader::kUtf8 ? 12 : 18;  // prefix and "?="
    bytes.clear();
    bool inJis = false;
    size_t end = from;
    for (; end < to; ++end) {
        const Char& c = chars[end];
        std::string next = bytes;
        bool nextJis = inJis;
        if (charset == CMyMailHeader::kIso2022Jp) {
            if (!c.ascii && !inJis) next += kIn;
            if (c.ascii && inJis) next += kOut;
            nextJis = !c.ascii;
        }
        next += c.bytes;
        const size_t closed = next.size() + (nextJis ? kOut.size() : 0);
        if (end > from && overhead + Base64Length(closed) > limit) break;
        bytes = std::move(next);
        inJis = nextJis;
    }
    if (inJis) bytes += kOut;  // every word returns to ASCII before it ends
    return end;
}

// Encoded words of chars[from..to) after the given white space, one space between words:
// the first fills what is left of its line, the others take a line of their own when they
// do not fit beside it. A display name (phrase) is kept in one word wherever one word can
// hold it, on a line of its own if need be, and a name too long for one word ends its words
// after its own spaces where it can: Python's email package, unlike the standard, shows a
// space between two words of a display name, and beside a space of the name it does least
// harm.
void AddEncoded(Folder& folder, std::string_view space, const std::vector<Char>& chars, size_t from,
                size_t to, Charset charset, bool phrase = false) {
    const char* prefix = charset == CMyMailHeader::kUtf8 ? "=?UTF-8?B?" : "=?ISO-2022-JP?B?";
    const size_t overhead = charset == CMyMailHeader::kUtf8 ? 12 : 18;
    std::string sep(space);
    CMyBase64 base64;
    while (from < to) {
        std::string bytes;
        bool newLine = false;
        size_t limit = std::min(kWordLimit, folder.Room(sep.size()));
        size_t end = FitWord(chars, from, to, limit, charset, bytes);
        const bool overflows = overhead + Base64Length(bytes.size()) > limit;
        if (overflows || (phrase && end < to)) {
            std::string whole;
            const size_t wholeEnd = FitWord(chars, from, to, kWordLimit, charset, whole);
            if (overflows || (phrase && wholeEnd == to)) {
                limit = kWordLimit;  // on a line of its own
                end = wholeEnd;
                bytes = std::move(whole);
                newLine = phrase;
            }
        }
        if (phrase && end < to) {
            size_t cut = end;
            while (cut > from + 1 && chars[cut - 1].bytes != " ") --cut;
            if (cut > from + 1) end = FitWord(chars, from, cut, limit, charset, bytes);
        }
        folder.Add(sep, std::string(prefix) + base64.Base64Encode(bytes) + "?=", newLine);
        from = end;
        sep = " ";
    }
}

bool IsAtext(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80 || u <= 0x20) return false;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Adds text split at its spaces, each space run a place to fold.
void AddWords(Folder& folder, std::string_view lead, std::string_view text) {
    std::string_view space = lead;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find(' ', i);
        if (end == std::string_view::npos) end = text.size();
        folder.Add(space, text.substr(i, end - i));
        size_t next = end;
        while (next < text.size() && text[next] == ' ') ++next;
        space = text.substr(end, next - end);
        i = next;
    }
}

void AddPhrase(Folder& folder, std::string_view phrase, Charset charset) {
    phrase = Trimmed(phrase);
    bool ascii = true, atoms = true;
    for (char c : phrase) {
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
        if (c != ' ' && !IsAtext(c)) atoms = false;
    }
    if (!ascii) {
        const std::vector<Char> chars = Split(phrase, charset);
        AddEncoded(folder, " ", chars, 0, chars.size(), charset, true);
        return;
    }
    if (atoms) {
        AddWords(folder, " ", phrase);
        return;
    }
    std::string quoted = "\"";
    for (char c : phrase) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    AddWords(folder, " ", quoted);
}

}  // namespace

std::string CMyMailHeader::Unstructured(std::string_view name, std::string_view text,
                                        Charset charset) {
    Folder folder(name);
    const std::vector<Char> chars = Split(Trimmed(text), charset);
    // Tokens are the runs between spaces; a token holding anything but ASCII is encoded, and
    // neighbouring encoded tokens form one run with the spaces between them inside it.
    struct Token {
        size_t from, to;  // chars
        bool encoded;
    };
    std::vector<Token> tokens;
    for (size_t i = 0; i < chars.size();) {
        while (i < chars.size() && chars[i].bytes == " ") ++i;
        if (i == chars.size()) break;
        Token t{i, i, false};
        while (i < chars.size() && chars[i].bytes != " ") {
            if (!chars[i].ascii) t.encoded = true;
            ++i;
        }
        t.to = i;
        if (t.encoded && !tokens.empty() && tokens.back().encoded)
            tokens.back().to = t.to;
        else
            tokens.push_back(t);
    }
    size_t previous = 0;
    for (const Token& t : tokens) {
        // The spaces before the token as they were (one after the colon).
        std::string space = previous == 0 ? " " : std::string(t.from - previous, ' ');
        if (t.encoded) {
            AddEncoded(folder, space, chars, t.from, t.to, charset);
        } else {
            std::string word;
            for (size_t i = t.from; i < t.to; ++i) word += chars[i].bytes;
            folder.Add(space, word);
        }
        previous = t.to;
    }
    return folder.Finish();
}

std::string CMyMailHeader::Mailbox(std::string_view name, std::string_view phrase,
                                   std::string_view address, Charset charset) {
    Folder folder(name);
    if (Trimmed(phrase).empty()) {
        folder.Add(" ", address);
        return folder.Finish();
    }
    AddPhrase(folder, phrase, charset);
    folder.Add(" ", "<" + std::string(address) + ">");
    return folder.Finish();
}
