/*
 * Reads and writes a category list as lines of text, and renames a category in the contact table.
 * Load and Save go through a CMyLine, while Rename walks the records and picks them with
 * EqualIgnoringCase. Rename changes the table only; the list file changes only through Save.
 */
#include "CMyCategoryList.h"

#include <cstring>

#include "CMyDB.h"
#include "CMyLine.h"
#include "Sjis.h"

std::vector<std::string> CMyCategoryList::Load(const std::string& path) {
    std::vector<std::string> names;
    CMyLine lines(1024);
    if (lines.ReadLines(path) < 0) return names;
    for (int i = 0; i < lines.Count(); ++i) names.emplace_back(lines.GetText(i));
    return names;
}

bool CMyCategoryList::Save(const std::string& path, const std::vector<std::string>& names) {
    CMyLine lines(1024);
    for (const std::string& n : names) {
        // One name that cannot be added ends the save before WriteLines, so the file is not
        // touched.
        if (lines.Add(n.data(), static_cast<int>(n.size())) != 1) return false;
    }
    return lines.WriteLines(path) >= 0;
}

namespace {

// One character folded: ASCII A-Z to a-z, full-width Ａ-Ｚ (0x8260-0x8279) to ａ-ｚ.
unsigned FoldedChar(const unsigned char* p, size_t n) {
    if (n == 1) return (p[0] >= 'A' && p[0] <= 'Z') ? p[0] + 32u : p[0];
    unsigned c = static_cast<unsigned>(p[0]) << 8 | p[1];
    // Ａ at 0x8260 becomes ａ at 0x8281.
    if (c >= 0x8260 && c <= 0x8279) c += 0x21;
    return c;
}

}  // namespace

bool CMyCategoryList::EqualIgnoringCase(const char* a, const std::string& b) {
    const size_t alen = std::strlen(a);
    // Folding never changes a character's length, so texts of different length cannot be equal,
    // and one index serves both.
    if (alen != b.size()) return false;
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    for (size_t i = 0; i < alen;) {
        const size_t na = CharLength(a + i, alen - i);
        const size_t nb = CharLength(b.data() + i, alen - i);
        if (na != nb || FoldedChar(pa + i, na) != FoldedChar(pb + i, nb)) return false;
        i += na;
    }
    return true;
}

int CMyCategoryList::Rename(CMyDB& table, const std::string& field, const std::string& oldName,
                            const std::string& newName) {
    const int index = table.FieldIndex(field);
    if (index < 0) return -1;
    int changed = 0;
    for (int r = 0; r < table.RecordCount(); ++r) {
        const char* bytes = table.RecordBytes(r);
        if (!bytes || (static_cast<unsigned char>(bytes[0]) & kRecordDeleted)) continue;
        const char* value = table.GetValue(index, r);
        if (!value || !EqualIgnoringCase(value, oldName)) continue;
        // Records already written keep the new name when a later one fails, so -1 does not mean an
        // unchanged table.
        if (table.ReadRecord(r) != 0 || table.SetValue(index, newName) != 0 ||
            table.WriteRecord() != 0)
            return -1;
        ++changed;
    }
    return changed;
}
