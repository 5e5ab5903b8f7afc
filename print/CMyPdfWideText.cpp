/*
 * Adds characters beyond U+FFFF to the ToUnicode maps of a finished PDF. While a device is painted
 * on, Note and NoteText collect, face by face, the glyphs that no lower character reaches.
 * Complete then pairs them, in order of first use, with the codes an embedded font leaves
 * unmapped, and rewrites the maps, the cross-reference table and startxref. Begin has to come
 * before the notes, and Complete before End, which discards them. The notes are kept by device
 * behind one mutex; the file itself is read and edited outside it.
 */
#include "CMyPdfWideText.h"

#include <QByteArray>
#include <QPainter>
#include <QSet>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct FaceNotes {
    // Holds mapped glyphs too, so that unmapped gets a glyph once and keeps the order Complete
    // relies on.
    QSet<quint32> seen;
    // The glyphs no character up to U+FFFF reaches, in the order of their first use, with the
    // character beyond it each stands for (0: none known, a vertical form or a ligature).
    std::vector<std::pair<quint32, char32_t>> unmapped;
};
using DeviceNotes = std::map<std::string, FaceNotes>;

// Also guards the static caches in Note and Reached, which have no lock of their own. It is not
// recursive: nothing that holds it may call Note.
std::mutex& Lock() {
    static std::mutex mutex;
    return mutex;
}
std::map<const QPaintDevice*, DeviceNotes>& Notes() {
    static std::map<const QPaintDevice*, DeviceNotes> notes;
    return notes;
}

// Big-endian, as font tables store numbers. A read past the end gives 0, so a missing or cut table
// shows up as a count of 0.
unsigned Be16(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 2 > b.size()) return 0;
    return static_cast<unsigned>(static_cast<unsigned char>(b[at]) << 8 |
                                 static_cast<unsigned char>(b[at + 1]));
}
size_t Be32(const QByteArray& b, qsizetype at) {
    return static_cast<size_t>(Be16(b, at)) << 16 | Be16(b, at + 2);
}

// The face's PostScript name from its name table, which is what Qt names the PDF font by.
std::string PostScriptName(const QRawFont& font) {
    // A 6-byte header (record count at 2, start of the strings at 4) is followed by 12-byte
    // records: platform at 0, name id at 6, length at 8, offset at 10. Id 6 is the PostScript
    // name.
    const QByteArray name = font.fontTable("name");
    const unsigned count = Be16(name, 2);
    const unsigned strings = Be16(name, 4);
    for (unsigned i = 0; i < count; ++i) {
        const qsizetype record = 6 + 12 * static_cast<qsizetype>(i);
        if (Be16(name, record + 6) != 6) continue;
        const unsigned platform = Be16(name, record);
        const qsizetype length = Be16(name, record + 8);
        const qsizetype at = strings + Be16(name, record + 10);
        if (at + length > name.size()) continue;
        std::string out;
        // These platforms store UTF-16, two bytes a character; the others are read byte by byte. A
        // record that leaves no printable ASCII is passed over for the next.
        if (platform == 0 || platform == 3) {
            for (qsizetype k = 0; k + 1 < length; k += 2) {
                const unsigned c = Be16(name, at + k);
                if (c > 0x20 && c < 0x7F) out += static_cast<char>(c);
            }
        } else {
            for (qsizetype k = 0; k < length; ++k) {
                const char c = name[at + k];
                if (c > 0x20 && c < 0x7F) out += c;
            }
        }
        if (!out.empty()) return out;
    }
    return font.familyName().remove(QLatin1Char(' ')).toStdString();
}

// The glyphs that a character up to U+FFFF reaches through the face's character map, as Qt
// asks when it writes the map.
const QSet<quint32>& Reached(const QRawFont& font, const std::string& face) {
    // Kept by face name for the life of the process. Entries of a std::map do not move, so a
    // returned reference survives later insertions.
    static std::map<std::string, QSet<quint32>> cache;
    auto found = cache.find(face);
    if (found != cache.end()) return found->second;
    QList<QChar> chars;
    chars.reserve(0x10000 - 0x800);
    for (unsigned c = 1; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF) chars.append(QChar(static_cast<char16_t>(c)));
    QList<quint32> glyphs(chars.size(), 0);
    int n = static_cast<int>(glyphs.size());
    font.glyphIndexesForChars(chars.constData(), static_cast<int>(chars.size()), glyphs.data(), &n);
    QSet<quint32> reached(glyphs.begin(), glyphs.begin() + std::min<qsizetype>(n, glyphs.size()));
    // Glyph 0 stands for a character the face lacks, so it says nothing about what is reached.
    reached.remove(0);
    return cache.emplace(face, std::move(reached)).first->second;
}

// --- reading the file as Qt writes it ---------------------------------------------------------

struct Pdf {
    // A reference, not a copy: offsets and views taken from it hold until the string changes,
    // which is why Complete gathers its edits first.
    const std::string& text;
    std::vector<size_t> offsets;  // by object number; 0: none
    size_t xref = 0;
    size_t entries = 0;  // the first entry of the table
    unsigned count = 0;

    // The object's text from "N 0 obj" to its "endobj".
    std::string_view Object(unsigned n) const {
        // Offset 0 marks a free or unknown object. From the empty view After and Reference go on
        // to give 0, so callers need no check at each link.
        if (n >= offsets.size() || offsets[n] == 0) return {};
        const size_t end = text.find("endobj", offsets[n]);
        if (end == std::string::npos) return {};
        return std::string_view(text).substr(offsets[n], end - offsets[n]);
    }
};

bool ReadTable(Pdf& pdf) {
    const std::string& t = pdf.text;
    const size_t startxref = t.rfind("startxref");
    if (startxref == std::string::npos) return false;
    pdf.xref = std::strtoull(t.c_str() + startxref + 9, nullptr, 10);
    if (pdf.xref >= t.size() || t.compare(pdf.xref, 5, "xref\n") != 0) return false;
    unsigned first = 0;
    int used = 0;
    if (std::sscanf(t.c_str() + pdf.xref + 5, "%u %u%n", &first, &pdf.count, &used) != 2 ||
        first != 0)
        return false;
    size_t entry = pdf.xref + 5 + static_cast<size_t>(used);
    while (entry < t.size() && (t[entry] == ' ' || t[entry] == '\r' || t[entry] == '\n')) ++entry;
    // Keeps the reads below inside the string when the file claims more entries than it has.
    if (entry + size_t{20} * pdf.count > startxref) return false;
    pdf.entries = entry;
    pdf.offsets.assign(pdf.count, 0);
    for (unsigned i = 0; i < pdf.count; ++i) {
        const size_t p = entry + size_t{20} * i;
        // An entry is ten digits of offset, a space, five of generation, a space, then n (in use)
        // or f (free) at byte 17. "0000000015 00000 n" gives 15; a free one stays 0.
        if (t[p + 17] == 'n') pdf.offsets[i] = std::strtoull(t.c_str() + p, nullptr, 10);
    }
    return true;
}

// What follows key (a name such as "/Length") in an object's dictionary, up to the next
// delimiter that ends it; empty when the key is not there.
std::string_view After(std::string_view object, std::string_view key) {
    for (size_t at = object.find(key); at != std::string_view::npos;
         at = object.find(key, at + 1)) {
        // The key must end here: a search for "/Length" passes over "/Length1 9000", since a digit
        // follows, and tries the next match.
        size_t p = at + key.size();
        if (p >= object.size() || (object[p] != ' ' && object[p] != '\n' && object[p] != '\r'))
            continue;
        while (p < object.size() && (object[p] == ' ' || object[p] == '\n' || object[p] == '\r'))
            ++p;
        // Starts one past the value's first character, so that a name keeps its own slash:
        // "/BaseFont /Abc" gives "/Abc".
        const size_t end = object.find_first_of("/>\n", p + 1);
        return object.substr(p, end == std::string_view::npos ? object.size() - p : end - p);
    }
    return {};
}

// "12 0 R" (or "[12 0 R]") as 12; 0 when it is no reference.
unsigned Reference(std::string_view value) {
    if (!value.empty() && value.front() == '[') value.remove_prefix(1);
    unsigned n = 0, generation = 0;
    char r = 0;
    const std::string v(value);
    return std::sscanf(v.c_str(), "%u %u %c", &n, &generation, &r) == 3 && r == 'R' ? n : 0;
}

// A number written in place or in an object of its own.
long long Number(const Pdf& pdf, std::string_view value) {
    // Takes both the reference Qt writes and the number SetExact puts in its place. An object "12
    // 0 obj\n345\n" is read from behind "obj", giving 345; a missing value gives -1, which
    // StreamOf refuses.
    if (const unsigned ref = Reference(value)) {
        std::string_view object = pdf.Object(ref);
        const size_t at = object.find("obj");
        if (at == std::string_view::npos) return -1;
        return std::strtoll(std::string(object.substr(at + 3)).c_str(), nullptr, 10);
    }
    return value.empty() ? -1 : std::strtoll(std::string(value).c_str(), nullptr, 10);
}

// The stream of an object: where its data begins in the file and how long it is.
bool StreamOf(const Pdf& pdf, unsigned n, size_t& at, size_t& length) {
    const std::string_view object = pdf.Object(n);
    // The dictionary is cut off here so that bytes of the stream cannot pass for a /Length entry.
    const size_t keyword = object.find(">>\nstream");
    if (keyword == std::string_view::npos) return false;
    const long long declared = Number(pdf, After(object.substr(0, keyword), "/Length"));
    at = pdf.offsets[n] + keyword + 9;
    if (pdf.text.compare(at, 2, "\r\n") == 0) {
        at += 2;
    } else if (pdf.text.compare(at, 1, "\n") == 0) {
        at += 1;
    } else {
        return false;
    }
    // GlyphCount copies this many bytes straight from the string, so the length must not reach
    // past its end.
    if (declared < 0 || at + static_cast<size_t>(declared) > pdf.text.size()) return false;
    length = static_cast<size_t>(declared);
    return true;
}

// How many glyphs the font program embedded for a descendant font holds.
unsigned GlyphCount(const Pdf& pdf, unsigned descendant) {
    // Follows descendant font, descriptor and font file. A broken link ends as reference 0, and
    // the resulting count of 0 makes Complete skip the font.
    const unsigned descriptor = Reference(After(pdf.Object(descendant), "/FontDescriptor"));
    const unsigned file = Reference(After(pdf.Object(descriptor), "/FontFile2"));
    size_t at = 0, length = 0;
    if (file == 0 || !StreamOf(pdf, file, at, length)) return 0;
    const std::string_view object = pdf.Object(file);
    QByteArray font(pdf.text.data() + at, static_cast<qsizetype>(length));
    if (object.find("/FlateDecode") != std::string_view::npos) {
        const long long plain = Number(pdf, After(object, "/Length1"));
        const auto hint = static_cast<quint32>(plain > 0 ? plain : 4 * font.size());
        // qUncompress expects the unpacked size as four big-endian bytes ahead of the zlib data,
        // which the PDF stream does not carry. Without /Length1, four times the packed size serves
        // as the estimate.
        QByteArray packed(4, '\0');
        packed[0] = static_cast<char>(hint >> 24);
        packed[1] = static_cast<char>(hint >> 16);
        packed[2] = static_cast<char>(hint >> 8);
        packed[3] = static_cast<char>(hint);
        font = qUncompress(packed + font);
    }
    const unsigned tables = Be16(font, 4);
    for (unsigned i = 0; i < tables; ++i) {
        // The font's table directory starts at byte 12 with 16 bytes a record: the tag first, the
        // table's offset at 8. "maxp" has the glyph count at its byte 4.
        const qsizetype record = 12 + 16 * static_cast<qsizetype>(i);
        if (font.mid(record, 4) != "maxp") continue;
        return Be16(font, static_cast<qsizetype>(Be32(font, record + 8)) + 4);
    }
    return 0;
}

// The codes a ToUnicode map gives a character to.
QSet<unsigned> Mapped(std::string_view cmap) {
    QSet<unsigned> mapped;
    // Reads the next <...> and moves p behind it. Stopping at an "e" makes it fail at "endbfrange"
    // or "endbfchar" instead of running on into the next section.
    auto hex = [&](size_t& p, unsigned& value) {
        while (p < cmap.size() && cmap[p] != '<' && cmap[p] != '[' && cmap[p] != 'e') ++p;
        if (p >= cmap.size() || cmap[p] != '<') return false;
        const size_t close = cmap.find('>', p);
        if (close == std::string_view::npos) return false;
        value = static_cast<unsigned>(
            std::strtoul(std::string(cmap.substr(p + 1, close - p - 1)).c_str(), nullptr, 16));
        p = close + 1;
        return true;
    };
    // A target is one <...> or a [...] list; its value does not matter here, only that p lands
    // behind it.
    auto skipTarget = [&](size_t& p) {
        while (p < cmap.size() && cmap[p] != '<' && cmap[p] != '[') ++p;
        if (p >= cmap.size()) return false;
        const size_t close = cmap.find(cmap[p] == '<' ? '>' : ']', p);
        if (close == std::string_view::npos) return false;
        p = close + 1;
        return true;
    };
    for (size_t at = cmap.find("beginbfrange"); at != std::string_view::npos;
         at = cmap.find("beginbfrange", at)) {
        size_t p = at + 12;
        const size_t end = cmap.find("endbfrange", p);
        unsigned lo = 0, hi = 0;
        // "<0003> <0005> <0041>" adds the codes 3, 4 and 5. The cap also ends the loop for an hi
        // of FFFFFFFF, which c could never exceed.
        while (p < end && hex(p, lo) && hex(p, hi) && skipTarget(p))
            for (unsigned c = lo; c <= hi && c < 0x10000; ++c) mapped.insert(c);
        at = end;
    }
    for (size_t at = cmap.find("beginbfchar"); at != std::string_view::npos;
         at = cmap.find("beginbfchar", at)) {
        size_t p = at + 11;
        const size_t end = cmap.find("endbfchar", p);
        unsigned code = 0;
        while (p < end && hex(p, code) && skipTarget(p)) mapped.insert(code);
        at = end;
    }
    return mapped;
}

// Needs characters above U+FFFF, as the subtraction below would wrap for lower ones; Complete
// passes no others.
std::string Entries(const std::vector<std::pair<unsigned, char32_t>>& chars) {
    std::string out;
    // A map's sections hold at most a hundred entries each.
    for (size_t i = 0; i < chars.size(); i += 100) {
        const size_t n = std::min<size_t>(100, chars.size() - i);
        out += std::to_string(n) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            // The target is written in UTF-16 as a surrogate pair: U+20BB7 leaves 0x10BB7, whose
            // upper bits 0x42 give D842 and lower ten bits 0x3B7 give DFB7.
            const char32_t c = chars[k].second - 0x10000;
            char line[32];
            std::snprintf(line, sizeof line, "<%04X> <%04X%04X>\n", chars[k].first,
                          static_cast<unsigned>(0xD800 + (c >> 10)),
                          static_cast<unsigned>(0xDC00 + (c & 0x3FF)));
            out += line;
        }
        out += "endbfchar\n";
    }
    return out;
}

// Positions count in the file as it was before any edit.
struct Edit {
    size_t at = 0;
    size_t length = 0;
    std::string text;
};

// Needs the edits in ascending order, as it stops at the first that does not lie before old. If
// 100 bytes at 500 become 130, offset 500 stays and 600 becomes 630.
size_t Moved(size_t old, const std::vector<Edit>& edits) {
    long long shift = 0;
    for (const Edit& e : edits) {
        if (e.at >= old) break;
        shift += static_cast<long long>(e.text.size()) - static_cast<long long>(e.length);
    }
    return static_cast<size_t>(static_cast<long long>(old) + shift);
}

}  // namespace

// Without this entry Note, NoteText and Complete do nothing for the device. Notes left from an
// earlier document are emptied, since they would upset the order of first use.
void CMyPdfWideText::Begin(const QPaintDevice* device) {
    const std::lock_guard lock(Lock());
    Notes()[device] = {};
}

void CMyPdfWideText::End(const QPaintDevice* device) {
    const std::lock_guard lock(Lock());
    Notes().erase(device);
}

// glyphs and wide run in parallel; a shorter wide counts as 0 for the rest. A glyph's first note
// is final, so a call that knows its character has to come before one that does not.
void CMyPdfWideText::Note(const QPaintDevice* device, const QRawFont& font,
                          const QList<quint32>& glyphs, const QList<char32_t>& wide) {
    const std::lock_guard lock(Lock());
    const auto notes = Notes().find(device);
    if (notes == Notes().end() || glyphs.isEmpty()) return;
    // Every glyph run on every page comes here: the face is found by its engine, which costs
    // no text, among the few a document uses.
    static std::vector<std::pair<QRawFont, std::string>> names;
    auto name = std::find_if(names.begin(), names.end(),
                             [&font](const auto& known) { return known.first == font; });
    if (name == names.end()) name = names.insert(names.end(), {font, PostScriptName(font)});
    FaceNotes& face = notes->second[name->second];
    const QSet<quint32>* reached = nullptr;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const quint32 g = glyphs[i];
        if (g == 0 || face.seen.contains(g)) continue;
        face.seen.insert(g);
        if (!reached) reached = &Reached(font, name->second);
        if (reached->contains(g)) continue;
        // A glyph without a known character is recorded too: leaving it out would shift the later
        // ones against the codes in Complete.
        face.unmapped.emplace_back(g, i < wide.size() ? wide[i] : 0);
    }
}

void CMyPdfWideText::NoteText(QPainter& painter, const QString& text) {
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isHighSurrogate(); })) return;
    {
        // Released before the layout, because Note takes the same lock below and would deadlock.
        const std::lock_guard lock(Lock());
        if (Notes().find(painter.device()) == Notes().end()) return;
    }
    QTextLayout layout(text, painter.font(), painter.device());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        // Which glyph stands for which character beyond U+FFFF, asked of the run's face.
        QList<char32_t> wide(glyphs.size(), 0);
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (!text.at(i).isHighSurrogate()) continue;
            // The pair is looked up alone. Where the layout chose another glyph, such as a
            // vertical form, nothing matches and the character stays 0.
            const QList<quint32> own = font.glyphIndexesForString(text.mid(i, 2));
            for (qsizetype g = 0; own.size() == 1 && g < glyphs.size(); ++g)
                if (glyphs[g] == own[0])
                    wide[g] = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
        }
        Note(painter.device(), font, glyphs, wide);
    }
}

// True means text was changed. The checks that can fail come before the first write, so false
// leaves it as it was.
bool CMyPdfWideText::Complete(const QPaintDevice* device, std::string& text) {
    DeviceNotes notes;
    {
        const std::lock_guard lock(Lock());
        const auto found = Notes().find(device);
        if (found == Notes().end()) return false;
        notes = found->second;
    }
    const bool any = std::any_of(notes.begin(), notes.end(), [](const auto& face) {
        return std::any_of(face.second.unmapped.begin(), face.second.unmapped.end(),
                           [](const auto& g) { return g.second != 0; });
    });
    if (!any) return false;
    Pdf pdf{text, {}, 0, 0, 0};
    if (!ReadTable(pdf)) return false;

    std::vector<Edit> edits;
    for (unsigned n = 1; n < pdf.count; ++n) {
        const std::string_view font = pdf.Object(n);
        if (font.find("/Subtype /Type0") == std::string_view::npos) continue;
        std::string_view base = After(font, "/BaseFont");
        if (!base.empty() && base.front() == '/') base.remove_prefix(1);
        const auto face = notes.find(std::string(base.substr(0, base.find_first_of(" \r"))));
        if (face == notes.end()) continue;
        const std::vector<std::pair<quint32, char32_t>>& unmapped = face->second.unmapped;
        const unsigned map = Reference(After(font, "/ToUnicode"));
        const unsigned glyphs = GlyphCount(pdf, Reference(After(font, "/DescendantFonts")));
        size_t at = 0, length = 0;
        if (map == 0 || glyphs == 0 || !StreamOf(pdf, map, at, length)) continue;
        const std::string_view cmap = std::string_view(text).substr(at, length);
        const QSet<unsigned> mapped = Mapped(cmap);
        std::vector<unsigned> codes;
        for (unsigned code = 1; code < glyphs; ++code)
            if (!mapped.contains(code)) codes.push_back(code);
        // Codes and notes are paired by position, both being in order of first use. With 6 glyphs
        // and the codes 1, 2 and 4 mapped, 3 and 5 take the first and second note. If the counts
        // differ the pairing would be wrong, so the font is left alone.
        if (codes.size() != unmapped.size()) continue;
        std::vector<std::pair<unsigned, char32_t>> chars;
        for (size_t i = 0; i < codes.size(); ++i)
            if (unmapped[i].second > 0xFFFF) chars.emplace_back(codes[i], unmapped[i].second);
        const size_t end = cmap.find("endcmap");
        if (chars.empty() || end == std::string_view::npos) continue;
        const std::string data =
            std::string(cmap.substr(0, end)) + Entries(chars) + std::string(cmap.substr(end));
        // The object anew, its length with it.
        const size_t begin = pdf.offsets[map];
        // Searched from behind the stream, whose bytes may hold the word. The edit stops short of
        // it, so the old "endobj" closes the new object.
        const size_t close = text.find("endobj", at + length);
        edits.push_back({begin, close - begin,
                         std::to_string(map) + " 0 obj\n<<\n/Length " +
                             std::to_string(data.size()) + "\n>>\nstream\n" + data +
                             "\nendstream\n"});
    }
    if (edits.empty()) return false;
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    // The table and startxref are overwritten at their old positions below, which requires the
    // edits to lie ahead of them.
    for (const Edit& e : edits)
        if (e.at > pdf.xref) return false;

    // Ten digits replace ten, so the table keeps its size and the old positions stay good
    // throughout the loop.
    for (unsigned i = 0; i < pdf.count; ++i) {
        if (pdf.offsets[i] == 0) continue;
        char offset[11];
        std::snprintf(offset, sizeof offset, "%010zu", Moved(pdf.offsets[i], edits));
        text.replace(pdf.entries + size_t{20} * i, 10, offset);
    }
    const size_t startxref = text.rfind("startxref");
    size_t numberEnd = startxref + 9;
    while (numberEnd < text.size() &&
           (text[numberEnd] == '\n' || text[numberEnd] == '\r' || text[numberEnd] == ' '))
        ++numberEnd;
    while (numberEnd < text.size() && text[numberEnd] >= '0' && text[numberEnd] <= '9') ++numberEnd;
    text.replace(startxref + 9, numberEnd - startxref - 9,
                 "\n" + std::to_string(Moved(pdf.xref, edits)));
    // Applied from the last to the first, so that a replacement does not shift the position of an
    // edit still to come.
    for (auto e = edits.rbegin(); e != edits.rend(); ++e) text.replace(e->at, e->length, e->text);
    return true;
}
