/*
 * Reads the lists of prefectures, cities and towns that a postal browser offers, filtered by a
 * kana row. Prefectures and cities come from line files through ReadAreas; towns need an index
 * entry, which points into a data file of NUL-ended texts. Paths come from postal_, so the lists
 * follow the folder chosen there. ChoiceTowns builds the same kind of town list from rows already
 * looked up, without reading files.
 */
#include "CMyPostalAreas.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ByteOrder.h"
#include "CMyKana.h"
#include "CMyLine.h"
#include "CMyPostal.h"
#include "FileSystem.h"

namespace {

// Part part (0 the first) of a line of NUL-separated texts; "" when the line has fewer.
std::string Part(const char* p, int length, int part) {
    // In the five bytes "1", NUL, "a", NUL, "b", part 2 starts at byte 4 and runs to the end of
    // the line, as no NUL follows; part 3 is "".
    if (!p) return std::string();
    int start = 0;
    for (int k = 0; k < part; ++k) {
        const void* nul = std::memchr(p + start, '\0', static_cast<size_t>(length - start));
        if (!nul) return std::string();
        start = static_cast<int>(static_cast<const char*>(nul) - p) + 1;
        if (start > length) return std::string();
    }
    const void* end = std::memchr(p + start, '\0', static_cast<size_t>(length - start));
    const int stop = end ? static_cast<int>(static_cast<const char*>(end) - p) : length;
    return std::string(p + start, static_cast<size_t>(stop - start));
}

}  // namespace

bool CMyPostalAreas::ReadPrefectures(int kanaRow, std::vector<Area>& out) const {
    return ReadAreas("todo.dat", kanaRow, out);
}

bool CMyPostalAreas::ReadCities(int prefecture, int kanaRow, std::vector<Area>& out) const {
    char name[32];
    std::snprintf(name, sizeof name, "sityo%d.dat", prefecture);
    return ReadAreas(name, kanaRow, out);
}

bool CMyPostalAreas::ReadAreas(const std::string& name, int kanaRow, std::vector<Area>& out) const {
    out.clear();
    CMyLine lines(2048);
    if (lines.ReadLines(postal_.PostalFilePath(name)) < 0) return false;
    for (int i = 0; i < lines.Count(); ++i) {
        const char* p = lines.Get(i);
        const int length = lines.Length(i);
        Area area;
        area.reading = Part(p, length, 3);
        // Tested on the reading before the other parts are taken, so skipped lines cost little.
        if (!CMyKana::InKanaRow(kanaRow, area.reading.c_str())) continue;
        // A missing or non-numeric first part gives 0.
        area.number = std::atoi(Part(p, length, 0).c_str());
        area.name = Part(p, length, 2);
        out.push_back(std::move(area));
    }
    return true;
}

CMyPostalAreas::TownsResult CMyPostalAreas::ReadTowns(int prefecture, int city, int kanaRow,
                                                      std::vector<Town>& out) const {
    out.clear();
    char name[32];
    std::snprintf(name, sizeof name, "tyo%d.idx", prefecture);
    auto idx = Fs().OpenRead(postal_.PostalFilePath(name));
    if (!idx) return TownsResult::kNoFile;
    // Each city has 8 bytes, the offset and the row count of its towns. Cities count from 1, so
    // city 3 is read at byte 16, and a number below 1 is turned away before it could make a
    // negative position.
    unsigned char entry[8];
    if (city < 1 || !idx->Seek(8 * static_cast<int64_t>(city - 1)) || idx->Read(entry, 8) != 8)
        return TownsResult::kNoCity;
    const int64_t offset = GetLe32(entry);
    const int64_t count = GetLe32(entry + 4);
    std::snprintf(name, sizeof name, "tyo%d.dat", prefecture);
    std::string data;
    if (!ReadWholeFile(postal_.PostalFilePath(name), data)) return TownsResult::kNoFile;
    if (offset < 0 || offset > static_cast<int64_t>(data.size())) return TownsResult::kNoFile;
    size_t pos = static_cast<size_t>(offset);
    // Takes the text up to the next NUL and moves pos past it; a text without its NUL counts as
    // the end of the data.
    auto next = [&](std::string& text) {
        const size_t nul = data.find('\0', pos);
        if (nul == std::string::npos) return false;
        text.assign(data, pos, nul - pos);
        pos = nul + 1;
        return true;
    };
    std::string code, town, reading;
    for (int64_t i = 0; i < count; ++i) {
        // All three texts are taken before the kana test, because skipping one would shift every
        // later row. Data that ends early keeps the rows already read, and the result is still
        // kRead.
        if (!next(code) || !next(town) || !next(reading)) break;
        if (!CMyKana::InKanaRow(kanaRow, reading.c_str())) continue;
        // "9291406" is shown as "929-1406"; a code of three characters or fewer stays as it is.
        const std::string shown = code.size() > 3 ? code.substr(0, 3) + "-" + code.substr(3) : code;
        out.push_back(Town{shown, town, reading});
    }
    return TownsResult::kRead;
}

void CMyPostalAreas::ChoiceTowns(const std::vector<PostalAddress>& rows, int kanaRow,
                                 std::vector<Town>& out, std::vector<int>& rowOf) {
    out.clear();
    rowOf.clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        const PostalAddress& row = rows[i];
        const size_t space = row.reading.find(' ');
        // Drops the part before the first space, so the kana row is matched against what follows
        // it; a reading without a space is used whole.
        const std::string reading =
            space == std::string::npos ? row.reading : row.reading.substr(space + 1);
        if (!CMyKana::InKanaRow(kanaRow, reading.c_str())) continue;
        out.push_back({row.code, row.cityAndTown, reading});
        // Keeps out and rowOf in step: if row 1 of three is filtered out, rowOf holds 0 and 2, and
        // the second town shown leads back to row 2.
        rowOf.push_back(static_cast<int>(i));
    }
}
