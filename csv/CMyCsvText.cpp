/*
 * Turns the bytes of a CSV file into Shift-JIS text, a separator and a list of the characters
 * Shift-JIS has no form for. Load gathers the bytes and hands them to Decode, which settles the
 * encoding: Shift-JIS bytes become the text unchanged, while UTF-8 and UTF-16 are widened to
 * UTF-16 in memory and go through Convert. LoadCsv runs that first and then the reader, because
 * the reader needs the separator found on the way. The text, list, encoding and separator members
 * describe the latest decode and are replaced by the next one.
 */
#include "CMyCsvText.h"

#include <unicode/utf8.h>

#include <memory>
#include <new>

#include "CMyCSV.h"
#include "CMyUnmappable.h"
#include "FileSystem.h"

namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    // substr stops at the end of bytes, so input shorter than the prefix compares unequal and
    // needs no length test.
    return bytes.substr(0, prefix.size()) == prefix;
}

bool IsStrictUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto n = static_cast<int32_t>(bytes.size());
    for (int32_t i = 0; i < n;) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c = 0;
        // U8_NEXT moves i past the sequence and sets c negative for ill-formed bytes, a sequence
        // cut off at the end included.
        U8_NEXT(s, i, n, c);
        if (c < 0) return false;
    }
    return true;
}

std::u16string FromUtf8(std::string_view bytes) {
    std::u16string wide;
    wide.reserve(bytes.size());
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto n = static_cast<int32_t>(bytes.size());
    for (int32_t i = 0; i < n;) {
        UChar32 c = 0;
        U8_NEXT(s, i, n, c);
        if (c < 0) c = 0xFFFD;  // listed as a character that cannot be stored
        // UTF-16 needs two units here: U+20BB7 becomes D842 DFB7.
        if (c > 0xFFFF) {
            wide += static_cast<char16_t>(U16_LEAD(c));
            wide += static_cast<char16_t>(U16_TRAIL(c));
        } else {
            wide += static_cast<char16_t>(c);
        }
    }
    return wide;
}

std::u16string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string wide;
    wide.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Through unsigned char, since a negative char would be sign-extended and its high bits
        // would spoil the OR below. Little-endian 42 30 gives 0x3042 (あ).
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        wide += static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    if (bytes.size() % 2) wide += u'\uFFFD';  // half a character at the end
    return wide;
}

char SeparatorOf(std::string_view firstLine) {
    size_t tabs = 0, commas = 0;
    for (const char c : firstLine) {
        if (c == '\t') ++tabs;
        if (c == ',') ++commas;
    }
    // A tie gives the comma, as does a line with neither character.
    return tabs > commas ? '\t' : ',';
}

// The column of offset in line, counted as CMyCSV counts it: separators outside quotes.
int ColumnAt(std::u16string_view line, size_t offset, char16_t separator) {
    // For a,"b,c",X and offset 8 (the X), the separators at 1 and 7 count and the quoted one at 4
    // does not: column 3.
    int column = 1;
    bool quoted = false;
    for (size_t i = 0; i < offset && i < line.size(); ++i) {
        const char16_t c = line[i];
        if (quoted) {
            if (c == u'"') {
                // A doubled quote inside quotes is a literal quote, so both are passed over and
                // the field stays quoted.
                if (i + 1 < offset && line[i + 1] == u'"') {
                    ++i;
                } else {
                    quoted = false;
                }
            }
        } else if (c == separator) {
            ++column;
        } else if (c == u'"') {
            quoted = true;
        }
    }
    return column;
}

}  // namespace

CsvEncoding CMyCsvText::Detect(std::string_view bytes) {
    if (StartsWith(bytes, "\xEF\xBB\xBF")) return CsvEncoding::kUtf8;
    // Both byte orders give the same answer; Decode looks at the BOM again to tell them apart.
    if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) return CsvEncoding::kUtf16;
    bool high = false;
    for (const char c : bytes) high = high || static_cast<unsigned char>(c) >= 0x80;
    // Pure ASCII is valid UTF-8 too, but counts as Shift-JIS: the bytes are the same and need no
    // conversion.
    return high && IsStrictUtf8(bytes) ? CsvEncoding::kUtf8 : CsvEncoding::kShiftJis;
}

const char* CMyCsvText::Name(CsvEncoding encoding) {
    switch (encoding) {
        case CsvEncoding::kUtf8:
            return "UTF-8";
        case CsvEncoding::kUtf16:
            return "UTF-16";
        default:
            return "Shift-JIS";
    }
}

int CMyCsvText::Load(const std::string& path, CsvEncoding choice) {
    text_.clear();
    unmappable_.clear();
    std::unique_ptr<IFile> file = Fs().OpenRead(path);
    if (!file) return 1;
    try {
        std::string bytes;
        // The size only sets the reservation; the loop reads until Read returns 0, whatever Size
        // said.
        const int64_t size = file->Size();
        if (size > 0) bytes.reserve(static_cast<size_t>(size));
        char chunk[65536];
        for (;;) {
            const int64_t got = file->Read(chunk, sizeof chunk);
            if (got == 0) break;
            if (got < 0) {
                file->Close();
                return 1;
            }
            bytes.append(chunk, static_cast<size_t>(got));
        }
        file->Close();
        Decode(std::move(bytes), choice);
    } catch (const std::bad_alloc&) {
        // Decode may have stopped halfway, so what it had built is thrown away.
        text_.clear();
        unmappable_.clear();
        return 3;
    }
    return 0;
}

int CMyCsvText::LoadCsv(const std::string& path, CsvEncoding choice, CMyCSV& csv) {
    const int rc = Load(path, choice);
    if (rc != 0) return rc;
    csv.SetSeparator(separator_);
    if (encoding_ == CsvEncoding::kShiftJis) {
        // The reader opens the file itself here, so the text goes first and the two are not in
        // memory together.
        ReleaseText();
        return csv.Load(path, true);
    }
    return csv.LoadText(text_, true);
}

void CMyCsvText::Decode(std::string bytes, CsvEncoding choice) {
    text_.clear();
    unmappable_.clear();
    encoding_ = choice == CsvEncoding::kAuto ? Detect(bytes) : choice;
    switch (encoding_) {
        case CsvEncoding::kUtf8: {
            const size_t bom = StartsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
            const std::u16string wide = FromUtf8(std::string_view(bytes).substr(bom));
            bytes = std::string();
            Convert(wide);
            break;
        }
        case CsvEncoding::kUtf16: {
            // Without a BOM, little-endian, as Windows writes it.
            const bool big = StartsWith(bytes, "\xFE\xFF");
            const size_t bom = big || StartsWith(bytes, "\xFF\xFE") ? 2 : 0;
            const std::u16string wide = FromUtf16(std::string_view(bytes).substr(bom), big);
            bytes = std::string();
            Convert(wide);
            break;
        }
        default:
            text_ = std::move(bytes);
            // Counting bytes is right for Shift-JIS, as the second byte of a character is 0x40 or
            // above and so is no tab, comma or line end. Without a line end, npos makes substr
            // take the whole text.
            separator_ =
                SeparatorOf(std::string_view(text_).substr(0, text_.find_first_of("\r\n")));
            break;
    }
}

// Line by line, so that every character that cannot be stored is placed by line and column.
void CMyCsvText::Convert(std::u16string_view wide) {
    // npos is the largest value, so min picks whichever line end comes first, or the whole text
    // when there is none.
    const size_t firstEnd = std::min(wide.find(u'\r'), wide.find(u'\n'));
    std::string first;
    for (const char16_t c : wide.substr(0, firstEnd))
        first += c == u'\t' ? '\t' : c == u',' ? ',' : 'x';
    separator_ = SeparatorOf(first);
    text_.reserve(wide.size() * 2);
    std::vector<CMyUnmappable::Found> bad;
    int lineNumber = 0;
    // The lineNumber test lets an empty text through once, as one empty line. A line end at the
    // very end of the text starts no further line.
    for (size_t at = 0; at < wide.size() || lineNumber == 0;) {
        size_t end = at;
        while (end < wide.size() && wide[end] != u'\r' && wide[end] != u'\n') ++end;
        const std::u16string_view line = wide.substr(at, end - at);
        ++lineNumber;
        bad.clear();
        text_ += CMyUnmappable::Encode(line, &bad);
        for (const CMyUnmappable::Found& f : bad)
            unmappable_.push_back({lineNumber, ColumnAt(line, f.offset, separator_), f.utf8});
        if (end >= wide.size()) break;
        text_ += '\n';
        // CR LF is one line end, or the line numbers would run ahead of the file: in "a\r\nb" the
        // first line ends at 1 and the next starts at 3.
        at = end + (wide[end] == u'\r' && end + 1 < wide.size() && wide[end + 1] == u'\n' ? 2 : 1);
    }
}
