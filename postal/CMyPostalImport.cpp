#include "CMyPostalImport.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "Collation.h"
#include "FileSystem.h"
#include "SideBySide.h"
#include "Sjis.h"

namespace {

constexpr size_t kMaxPath = 260;
// The record part of YubinS.dat that a lookup can take (its address buffer).
constexpr size_t kMaxRecordPart = 511;

const char8_t* const kPrefectures[CMyPostalImport::kPrefectureCount] = {
    u8"北海道", u8"青森県",   u8"岩手県", u8"宮城県",   u8"秋田県", u8"山形県", u8"福島県",
    u8"茨城県", u8"栃木県",   u8"群馬県", u8"埼玉県",   u8"千葉県", u8"東京都", u8"神奈川県",
    u8"新潟県", u8"富山県",   u8"石川県", u8"福井県",   u8"山梨県", u8"長野県", u8"岐阜県",
    u8"静岡県", u8"愛知県",   u8"三重県", u8"滋賀県",   u8"京都府", u8"大阪府", u8"兵庫県",
    u8"奈良県", u8"和歌山県", u8"鳥取県", u8"島根県",   u8"岡山県", u8"広島県", u8"山口県",
    u8"徳島県", u8"香川県",   u8"愛媛県", u8"高知県",   u8"福岡県", u8"佐賀県", u8"長崎県",
    u8"熊本県", u8"大分県",   u8"宮崎県", u8"鹿児島県", u8"沖縄県",
};

const std::vector<std::string>& PrefectureTable() {
    static const std::vector<std::string> table = [] {
        std::vector<std::string> t;
        for (const char8_t* name : kPrefectures) t.push_back(Sjis(std::u8string_view(name)));
        return t;
    }();
    return table;
}

void PutInt32(std::string& out, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF),
                           static_cast<char>((v >> 24) & 0xFF)};
    out.append(bytes, 4);
}

void AppendText(std::string& out, std::string_view text) {
    out.append(text);
    out.push_back('\0');
}

// More "（" than "）": the town name goes on in the next line of the file.
bool HasUnclosedParenthesis(std::string_view town) {
    int depth = 0;
    for (size_t i = 0; i < town.size();) {
        const size_t len = CharLength(town.data() + i, town.size() - i);
        if (len == 2 && static_cast<unsigned char>(town[i]) == 0x81) {
            const auto trail = static_cast<unsigned char>(town[i + 1]);
            if (trail == 0x69) ++depth;
            if (trail == 0x6A) --depth;
        }
        i += len;
    }
    return depth > 0;
}

// True when tail is what city ends with, cut at a character boundary of city.
bool IsCityEnding(std::string_view city, std::string_view tail) {
    if (tail.empty() || tail.size() > city.size()) return false;
    for (size_t i = 0; i <= city.size() - tail.size();) {
        if (i == city.size() - tail.size()) return city.substr(i) == tail;
        i += CharLength(city.data() + i, city.size() - i);
    }
    return false;
}

// The national file's notes in the town column: "以下に掲載がない場合" (no town listed) and
// "<city>の次に番地がくる場合" (the number follows the city). They are not part of an address.
bool IsTownPlaceholder(std::string_view town, std::string_view city) {
    static const std::string none = Sjis(u8"以下に掲載がない場合");
    static const std::string follows = Sjis(u8"の次に番地がくる場合");
    if (town == none) return true;
    if (town.size() <= follows.size() || town.substr(town.size() - follows.size()) != follows)
        return false;
    const std::string_view head = town.substr(0, town.size() - follows.size());
    // The note ends on a character boundary of the town text, never inside a character.
    size_t i = 0;
    while (i < head.size()) i += CharLength(town.data() + i, town.size() - i);
    return i == head.size() && IsCityEnding(city, head);
}

// Equal texts. Rows of one city share their city's bytes, so most texts compared are the same
// bytes, which needs no reading of them.
bool SameText(std::string_view a, std::string_view b) {
    return (a.data() == b.data() && a.size() == b.size()) || a == b;
}

size_t RecordPartSize(const std::string_view* f) {
    return f[4].size() + 1 + f[5].size() + f[6].size() + 1 + f[1].size() + 1 + f[2].size() +
           f[3].size() + 1;
}

// The 3rd to the 9th comma-separated field of a line into fields (the rest of the line is
// not read), quotes dropped wherever they stand, LFs not counted; tooLong when a field passes
// kMaxField bytes. lineLength counts the bytes other than LF.
void SplitLine(std::string_view line, std::string* fields, int& lineLength, bool& tooLong) {
    for (int k = 0; k < 7; ++k) fields[k].clear();
    int fieldNo = 1;
    bool split = false;
    for (const char c : line) {
        if (c == '\n') continue;
        ++lineLength;
        if (split || c == '"') continue;
        if (c == ',') {
            if (fieldNo == 9) {
                split = true;
            } else {
                ++fieldNo;
            }
            continue;
        }
        if (fieldNo >= 3) {
            std::string& f = fields[fieldNo - 3];
            if (f.size() == static_cast<size_t>(CMyPostalImport::kMaxField)) {
                tooLong = true;
            } else {
                f.push_back(c);
            }
        }
    }
}

// SplitLine for the lines of the national file (every line but the first begins with the LF
// of the line before, and a field is quoted whole or not at all): the fields are views of the
// line. False, with nothing decided, for any other line, which SplitLine then takes.
bool SplitPlainLine(std::string_view line, std::string_view* fields, int& lineLength,
                    bool& tooLong) {
    if (!line.empty() && line.front() == '\n') line.remove_prefix(1);
    if (line.find('\n') != std::string_view::npos) return false;
    std::string_view rest = line;
    for (int fieldNo = 1; fieldNo <= 9; ++fieldNo) {
        const size_t comma = rest.find(',');
        std::string_view field = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (fieldNo < 3) continue;
        if (field.find('"') != std::string_view::npos) {
            if (field.size() < 2 || field.front() != '"' || field.back() != '"') return false;
            field = field.substr(1, field.size() - 2);
            if (field.find('"') != std::string_view::npos) return false;
        }
        if (field.size() > static_cast<size_t>(CMyPostalImport::kMaxField)) {
            tooLong = true;
            field = field.substr(0, static_cast<size_t>(CMyPostalImport::kMaxField));
        }
        fields[fieldNo - 3] = field;
    }
    lineLength = static_cast<int>(line.size());
    return true;
}

// Threads for work split in many more parts than there are cores: the parts are small, so a
// thread the machine holds up leaves little for the others to wait for.
size_t Threads() {
    return std::max(1u, std::thread::hardware_concurrency());
}

// The first byte of text that is not Shift-JIS or is a NUL, asked of slices side by side; npos
// when there is none. A slice begins after an LF, which no double-byte character holds, so
// each begins on a character.
size_t FirstNonSjis(std::string_view text) {
    const size_t slices = std::clamp<size_t>(text.size() >> 18, 1, 64);
    std::vector<size_t> cut = {0};
    for (size_t s = 1; s < slices; ++s) {
        const size_t lf = text.find('\n', text.size() * s / slices);
        if (lf == std::string_view::npos) break;
        if (lf + 1 > cut.back()) cut.push_back(lf + 1);
    }
    cut.push_back(text.size());
    std::vector<size_t> found(cut.size() - 1, std::string_view::npos);
    SideBySide(found.size(), Threads(), [&](size_t i) {
        const std::string_view slice = text.substr(cut[i], cut[i + 1] - cut[i]);
        const size_t at = std::min(FindNonSjis(slice), slice.find('\0'));
        if (at != std::string_view::npos) found[i] = cut[i] + at;
    });
    return *std::min_element(found.begin(), found.end());
}

// A line of the file split into the fields the import takes: views of the line, or of the
// caller's scratch texts for a line SplitPlainLine leaves to SplitLine (owned).
struct LineFields {
    std::string_view field[7];
    int length = 0;  // bytes other than LF
    bool tooLong = false;
    bool owned = false;
};

void SplitAnyLine(std::string_view text, LineFields& line, std::string* scratch) {
    line = LineFields();
    if (SplitPlainLine(text, line.field, line.length, line.tooLong)) return;
    line = LineFields();
    SplitLine(text, scratch, line.length, line.tooLong);
    for (int k = 0; k < 7; ++k) line.field[k] = scratch[k];
    line.owned = true;
}

std::string ParentFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

// Removes a folder the import made and the files in it. False when something stays.
bool RemoveTree(const std::string& folder) {
    if (!Fs().IsDirectory(folder)) return !Fs().Exists(folder);
    std::vector<DirEntry> entries;
    if (!Fs().ListDirectory(folder, entries)) return false;
    bool ok = true;
    std::vector<std::string> files;
    for (const DirEntry& e : entries) {
        const std::string path = folder + "/" + e.name;
        if (e.isDirectory)
            ok = RemoveTree(path) && ok;
        else
            files.push_back(path);
    }
    ok = Fs().RemoveFiles(files) && ok;
    return Fs().RemoveDirectory(folder) && ok;
}

}  // namespace

const std::string& CMyPostalImport::PrefectureName(int n) {
    static const std::string empty;
    if (n < 0 || n >= kPrefectureCount) return empty;
    return PrefectureTable()[static_cast<size_t>(n)];
}

int CMyPostalImport::PrefectureNumber(const std::string& name) {
    const auto& table = PrefectureTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == name) return static_cast<int>(i);
    return -1;
}

std::string CMyPostalImport::ResolvePath(const std::string& text,
                                         const std::string& documentFolder) {
    std::string path = text;
    if (text.find('/') == std::string::npos) {
        if (documentFolder.size() + text.size() >= kMaxPath) {
            path = text.size() < kMaxPath ? text : std::string();
        } else {
            path = text.empty() ? documentFolder : documentFolder + "/" + text;
        }
    }
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (path.find('.', nameStart) == std::string::npos) {
        if (!Fs().Exists(path + ".CSV") && Fs().Exists(path + ".csv")) {
            path += ".csv";
        } else {
            path += ".CSV";
        }
    }
    return path;
}

int CMyPostalImport::Run(const std::string& csvPath, const std::string& dataFolder,
                         const Progress& progress, const Confirm& confirm) {
    csvPath_ = csvPath;
    if (!Fs().Exists(csvPath) || Fs().IsDirectory(csvPath)) return kPostalImportNotFound;
    if (progress) progress(Stage::Reading, 0);
    const int loaded = Load(csvPath, progress);
    if (loaded != kPostalImportOk) return loaded;
    const std::string question = ShrinkQuestion(InstalledRowCount(dataFolder));
    if (!question.empty() && !(confirm && confirm(question))) return kPostalImportDeclined;
    if (progress) progress(Stage::Writing, RowCount());
    const int written = Write(dataFolder);
    if (written == kPostalImportOk && progress) progress(Stage::Done, RowCount());
    return written;
}

int CMyPostalImport::Load(const std::string& csvPath, const Progress& progress) {
    pool_.reset();
    fileSize_ = 0;
    rows_.clear();
    order_.clear();
    errorLine_ = 0;
    try {
        // The table of the readings' keys is made while the file is read and split.
        std::jthread keysReady;
        try {
            keysReady = std::jthread(PrepareReadingSortKeys);
        } catch (const std::system_error&) {
            // No thread to spare: the first key makes the table.
        }
        if (!ReadPool(csvPath)) {
            pool_.reset();
            return kPostalImportReadFailed;
        }
        const int parsed = Parse();
        if (parsed != kPostalImportOk) {
            pool_.reset();
            rows_.clear();
            return parsed;
        }
        if (rows_.empty()) return kPostalImportNoData;
        if (progress) progress(Stage::Sorting, RowCount());
        if (keysReady.joinable()) keysReady.join();
        SortRows();
    } catch (const std::bad_alloc&) {
        pool_.reset();
        rows_.clear();
        order_.clear();
        return kPostalImportReadFailed;
    }
    if (Get(rows_[order_[0]], kCode).size() != 7) return kPostalImportBadData;
    return kPostalImportOk;
}

int CMyPostalImport::InstalledRowCount(const std::string& dataFolder) {
    std::string folder = dataFolder + "yubin";
    if (!Fs().Exists(folder)) folder += ".old";
    auto idx = Fs().OpenRead(folder + "/YubinS.idx");
    unsigned char head[4];
    if (!idx || idx->Read(head, 4) != 4) return 0;
    const auto count = static_cast<int32_t>(
        static_cast<uint32_t>(head[0]) | static_cast<uint32_t>(head[1]) << 8 |
        static_cast<uint32_t>(head[2]) << 16 | static_cast<uint32_t>(head[3]) << 24);
    // A count the file cannot hold is a damaged index, not a set worth keeping.
    const int64_t size = idx->Size();
    if (count <= 0 || size < 4 + int64_t{12} * count) return 0;
    return count;
}

std::string CMyPostalImport::ShrinkQuestion(int currentRows) const {
    if (int64_t{RowCount()} * 10 >= int64_t{currentRows} * 9) return std::string();
    return Sjis(u8"現在の郵便番号データ（") + std::to_string(currentRows) +
           Sjis(u8"件）より少ない ") + std::to_string(RowCount()) +
           Sjis(u8"件のデータです。置き換えますか？");
}

bool CMyPostalImport::ReadPool(const std::string& csvPath) {
    auto file = Fs().OpenRead(csvPath);
    if (!file) return false;
    const int64_t size = file->Size();
    // Rows point into the pool with 32-bit offsets, and the room is twice the file.
    if (size < 0 || size > (int64_t{UINT32_MAX} - 64) / 3) return false;
    const auto n = static_cast<size_t>(size);
    // One block, read at once: the file is neither copied nor grown step by step. The room's
    // pages are only touched where a text is put.
    pool_.reset(new char[3 * n + 1]);
    size_t got = 0;
    while (got < n) {
        const int64_t read = file->Read(pool_.get() + got, n - got);
        if (read < 0) return false;
        if (read == 0) break;
        got += static_cast<size_t>(read);
    }
    char probe = 0;
    if (got == n && file->Read(&probe, 1) != 0) return false;  // grew while read
    fileSize_ = got;
    return true;
}

// What one slice of the file gave, for Parse to join in the order of the file.
struct CMyPostalImport::SliceRows {
    std::vector<Row> rows;  // taken, in the order of the file
    // The slice's last row, taken when the next line after the slice is read.
    bool hasPending = false;
    Row pending;
    int lines = 0;                  // lines read
    int stop = kPostalImportOk;     // the result that stopped the slice, if any
    int errorLine = 0;              // its line in the slice, 1-based
    bool endedByEmptyLine = false;  // an empty line ends the reading of the file
};

void CMyPostalImport::ParseSlice(size_t from, size_t to, char* room, SliceRows& out) const {
    const char* base = pool_.get();
    // Texts that are not in the file as the row takes them are put in the slice's room: at
    // most a line's bytes for the fields of a line quoted another way, and once more for the
    // joined name of a row, so the room of twice the slice's bytes never runs out.
    auto keep = [&room](std::string_view text) {
        if (!text.empty()) std::memcpy(room, text.data(), text.size());
        const std::string_view kept(room, text.size());
        room += text.size();
        return kept;
    };
    struct Pending {
        std::string_view field[7];
        std::string_view firstReading;
        std::string town;  // once joined, the town and its reading are these
        std::string reading;
        bool joined = false;
    } pending;
    bool havePending = false;
    // The row before's prefecture and city, whose bytes a row of the same city takes instead
    // of its own: the sort and the files then see one city's rows as one text without reading
    // it again.
    std::string_view before[7];
    auto toRow = [&]() {
        std::string_view f[7];
        for (int k = 0; k < 7; ++k) f[k] = pending.field[k];
        if (pending.joined) {
            f[kTown] = keep(pending.town);
            f[kTownReading] = keep(pending.reading);
        }
        for (int k : {kPrefReading, kCityReading, kPref, kCity}) {
            if (f[k] == before[k]) f[k] = before[k];
            before[k] = f[k];
        }
        const bool placeholder = IsTownPlaceholder(f[kTown], f[kCity]);
        Row row;
        for (int k = 0; k < 7; ++k) {
            if (f[k].empty() || (placeholder && (k == kTown || k == kTownReading))) continue;
            row.offset[k] = static_cast<uint32_t>(f[k].data() - base);
            row.length[k] = static_cast<uint16_t>(f[k].size());
        }
        return row;
    };
    auto take = [&] {
        if (out.rows.size() >= static_cast<size_t>(kMaxRows)) {
            out.stop = kPostalImportTooManyRows;
            return false;
        }
        out.rows.push_back(toRow());
        return true;
    };
    out.rows.reserve((to - from) / 96 + 16);
    std::string scratch[7];
    LineFields line;
    for (size_t pos = from; pos < to;) {
        // Bytes after the last CR do not make a line.
        const auto* cr = static_cast<const char*>(std::memchr(base + pos, '\r', to - pos));
        if (!cr) break;
        const std::string_view text(base + pos, static_cast<size_t>(cr - (base + pos)));
        pos = static_cast<size_t>(cr - base) + 1;
        ++out.lines;
        SplitAnyLine(text, line, scratch);
        if (line.length == 0) {
            if (havePending && !take()) return;
            havePending = false;
            out.endedByEmptyLine = true;
            return;
        }
        if (line.tooLong || line.length > kMaxLine) {
            out.stop = kPostalImportLineTooLong;
            out.errorLine = out.lines;
            return;
        }
        const std::string_view* fields = line.field;
        const std::string_view town = pending.joined ? pending.town : pending.field[kTown];
        if (havePending && fields[kCode] == pending.field[kCode] &&
            fields[kCity] == pending.field[kCity] && fields[kPref] == pending.field[kPref] &&
            HasUnclosedParenthesis(town)) {
            std::string joinedTown(town);
            joinedTown += fields[kTown];
            // Some editions repeat the whole reading on each continued line, others
            // continue it like the name.
            std::string reading(pending.joined ? pending.reading : pending.field[kTownReading]);
            if (fields[kTownReading] != pending.firstReading) reading += fields[kTownReading];
            std::string_view joined[7];
            for (int k = 0; k < 7; ++k) joined[k] = pending.field[k];
            joined[kTown] = joinedTown;
            joined[kTownReading] = reading;
            // A name too long for the browser or the lookup stays split as the file has it.
            if (joinedTown.size() <= static_cast<size_t>(kMaxField) &&
                reading.size() <= static_cast<size_t>(kMaxField) &&
                RecordPartSize(joined) <= kMaxRecordPart) {
                pending.town.swap(joinedTown);
                pending.reading.swap(reading);
                pending.joined = true;
                continue;
            }
        }
        if (havePending && !take()) return;
        for (int k = 0; k < 7; ++k) pending.field[k] = line.owned ? keep(fields[k]) : fields[k];
        pending.firstReading = pending.field[kTownReading];
        pending.joined = false;
        havePending = true;
    }
    if (havePending) {
        out.hasPending = true;
        out.pending = toRow();
    }
}

int CMyPostalImport::Parse() {
    const char* base = pool_.get();
    const size_t size = fileSize_;
    // A file in another encoding (UTF-8) would install addresses no lookup can show; it is
    // refused before a single row is taken.
    const size_t bad = FirstNonSjis(std::string_view(base, size));
    if (bad != std::string_view::npos) {
        errorLine_ = 1 + static_cast<int>(std::count(base, base + bad, '\r'));
        return kPostalImportNotSjis;
    }
    // The file is read in slices side by side. A slice ends after a CR, which no double-byte
    // character holds, and only where the lines on either side have different codes: a town
    // name continues only on lines of its own code, so no row spans two slices.
    auto codeOf = [&](size_t from, size_t to) {
        std::string scratch[7];
        LineFields line;
        SplitAnyLine(std::string_view(base + from, to - from), line, scratch);
        return std::string(line.field[kCode]);
    };
    const size_t slices = std::clamp<size_t>(size >> 18, 1, 64);
    std::vector<size_t> cut = {0};
    for (size_t s = 1; s < slices; ++s) {
        size_t at = std::max(cut.back(), size * s / slices);
        size_t found = 0;
        for (;;) {
            const auto* cr = static_cast<const char*>(std::memchr(base + at, '\r', size - at));
            if (!cr) break;
            const size_t after = static_cast<size_t>(cr - base) + 1;
            const auto* next =
                static_cast<const char*>(std::memchr(base + after, '\r', size - after));
            if (!next) break;
            const auto* before =
                static_cast<const char*>(::memrchr(base, '\r', static_cast<size_t>(cr - base)));
            const size_t start = before ? static_cast<size_t>(before - base) + 1 : 0;
            if (after > cut.back() && codeOf(start, static_cast<size_t>(cr - base)) !=
                                          codeOf(after, static_cast<size_t>(next - base))) {
                found = after;
                break;
            }
            at = after;
        }
        if (found == 0) break;
        cut.push_back(found);
    }
    cut.push_back(size);
    std::vector<SliceRows> parts(cut.size() - 1);
    char* room = pool_.get() + size;
    SideBySide(parts.size(), Threads(),
               [&](size_t i) { ParseSlice(cut[i], cut[i + 1], room + 2 * cut[i], parts[i]); });

    // The slices joined as one reading of the file in order would have taken them.
    size_t total = 0;
    for (const SliceRows& part : parts) total += part.rows.size() + 1;
    rows_.reserve(std::min(total, static_cast<size_t>(kMaxRows) + 1));
    const auto limit = static_cast<size_t>(kMaxRows);
    int linesBefore = 0;
    const Row* pending = nullptr;
    for (const SliceRows& part : parts) {
        if (part.lines == 0) continue;
        if (pending) {
            // The row before a slice is taken when its first line is read, unless that line
            // is refused.
            if (part.stop == kPostalImportLineTooLong && part.errorLine == 1) {
                errorLine_ = linesBefore + 1;
                return kPostalImportLineTooLong;
            }
            if (rows_.size() >= limit) return kPostalImportTooManyRows;
            rows_.push_back(*pending);
            pending = nullptr;
        }
        if (rows_.size() + part.rows.size() > limit) return kPostalImportTooManyRows;
        rows_.insert(rows_.end(), part.rows.begin(), part.rows.end());
        if (part.stop != kPostalImportOk) {
            errorLine_ = linesBefore + part.errorLine;
            return part.stop;
        }
        if (part.endedByEmptyLine) return kPostalImportOk;
        if (part.hasPending) pending = &part.pending;
        linesBefore += part.lines;
    }
    if (pending) {
        if (rows_.size() >= limit) return kPostalImportTooManyRows;
        rows_.push_back(*pending);
    }
    return kPostalImportOk;
}

void CMyPostalImport::SortRows() {
    // Rows sort by prefecture, city and town reading. The prefecture and city readings repeat
    // over thousands of rows: each distinct one is collated once and ranked, so most
    // comparisons are of two numbers, and only rows of the same city compare their town keys
    // (bytes, made once per row).
    struct Rank {
        std::unordered_map<std::string_view, uint32_t> ids;  // a text's number
        std::vector<std::string_view> texts;                 // by number
        std::vector<uint32_t> rankOf;                        // by number
        std::vector<uint32_t> idOfRow;
        // The file holds a city's rows together: the text of the row before is the likely one.
        void Add(std::string_view text) {
            if (idOfRow.empty() || !SameText(text, texts[idOfRow.back()])) {
                const auto [it, fresh] = ids.emplace(text, static_cast<uint32_t>(texts.size()));
                if (fresh) texts.push_back(text);
                idOfRow.push_back(it->second);
            } else {
                idOfRow.push_back(idOfRow.back());
            }
        }
        void Order() {
            std::vector<std::pair<std::string, uint32_t>> keyed;
            keyed.reserve(texts.size());
            for (uint32_t id = 0; id < texts.size(); ++id) {
                std::string key;
                AppendSortKey(key, texts[id].data(), texts[id].size(), true);
                keyed.emplace_back(std::move(key), id);
            }
            std::sort(keyed.begin(), keyed.end());
            rankOf.assign(texts.size(), 0);
            uint32_t rank = 0;
            for (size_t i = 0; i < keyed.size(); ++i) {
                if (i > 0 && keyed[i].first != keyed[i - 1].first) ++rank;
                rankOf[keyed[i].second] = rank;
            }
        }
        uint32_t RankOfRow(size_t row) const { return rankOf[idOfRow[row]]; }
    } prefs, cities;
    prefs.idOfRow.reserve(rows_.size());
    cities.idOfRow.reserve(rows_.size());
    for (const Row& row : rows_) {
        prefs.Add(Get(row, kPrefReading));
        cities.Add(Get(row, kCityReading));
    }
    prefs.Order();
    cities.Order();

    // The file holds a city's rows together: runs of rows of one prefecture and city reading
    // (a group), a few thousand of them.
    struct Run {
        uint64_t group;  // prefecture rank, then city rank
        uint32_t from;
        uint32_t to;
    };
    const size_t count = rows_.size();
    std::vector<Run> runs;
    for (size_t i = 0; i < count; ++i) {
        const uint64_t group = uint64_t{prefs.RankOfRow(i)} << 32 | cities.RankOfRow(i);
        if (runs.empty() || runs.back().group != group)
            runs.push_back({group, static_cast<uint32_t>(i), static_cast<uint32_t>(i)});
        ++runs.back().to;
    }
    // Stable, so the runs of one group keep the order of the file.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const Run& a, const Run& b) { return a.group < b.group; });
    std::vector<size_t> firstRun;  // of each group, and the end
    std::vector<size_t> firstRow;  // its place in the order
    size_t at = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        if (r == 0 || runs[r].group != runs[r - 1].group) {
            firstRun.push_back(r);
            firstRow.push_back(at);
        }
        at += runs[r].to - runs[r].from;
    }
    firstRun.push_back(runs.size());
    order_.resize(count);
    // Each group's rows are sorted by their town keys (bytes, made once per row), the groups
    // side by side (a collator each).
    SideBySide(firstRow.size(), Threads(), [&](size_t g) {
        uint32_t* out = order_.data() + firstRow[g];
        size_t n = 0;
        for (size_t r = firstRun[g]; r < firstRun[g + 1]; ++r)
            for (uint32_t row = runs[r].from; row < runs[r].to; ++row) out[n++] = row;
        if (n < 2) return;
        // The readings of the file are half-width kana, which have keys of their own made
        // without the collator; a group with any other reading is keyed by the collator
        // throughout, as the two kinds of key do not compare with each other.
        std::string keys;
        std::vector<uint32_t> start(n + 1);
        for (bool collator : {false, true}) {
            keys.clear();
            size_t j = 0;
            for (; j < n; ++j) {
                start[j] = static_cast<uint32_t>(keys.size());
                // No reading sorts first, as its key would.
                const std::string_view town = Get(rows_[out[j]], kTownReading);
                if (town.empty()) continue;
                if (collator) {
                    AppendSortKey(keys, town.data(), town.size(), true);
                } else if (!AppendReadingSortKey(keys, town.data(), town.size(), true)) {
                    break;
                }
            }
            if (j == n) break;
        }
        start[n] = static_cast<uint32_t>(keys.size());
        std::vector<std::pair<std::string_view, uint32_t>> keyed(n);
        for (size_t j = 0; j < n; ++j)
            keyed[j] = {std::string_view(keys).substr(start[j], start[j + 1] - start[j]), out[j]};
        // Stable, so rows that compare equal keep the order of the file.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t j = 0; j < n; ++j) out[j] = keyed[j].second;
    });
}

int CMyPostalImport::Write(const std::string& dataFolder) {
    if (rows_.empty()) return kPostalImportNoData;
    const std::string target = dataFolder + "yubin";
    const std::string fresh = target + ".new";
    const std::string old = target + ".old";
    if (dataFolder.size() + 32 >= kMaxPath) return kPostalImportWriteFailed;

    const size_t count = order_.size();
    std::vector<std::vector<uint32_t>> byPrefecture(kPrefectureCount);
    std::vector<size_t> at(count + 1);
    try {
        // Browse files: the rows of each of the 47 prefectures, in sorted order. Rows of one
        // prefecture follow each other, so its name is looked up only where it changes.
        std::unordered_map<std::string_view, int> numbers;
        std::string_view lastPref;
        int lastNumber = -1;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t r = order_[i];
            const std::string_view pref = Get(rows_[r], kPref);
            if (i == 0 || !SameText(pref, lastPref)) {
                auto it = numbers.find(pref);
                if (it == numbers.end())
                    it = numbers.emplace(pref, PrefectureNumber(std::string(pref))).first;
                lastPref = pref;
                lastNumber = it->second;
            }
            if (lastNumber >= 0) byPrefecture[static_cast<size_t>(lastNumber)].push_back(r);
        }
        // Each record's place in YubinS.dat follows from the lengths alone.
        for (size_t i = 0; i < count; ++i) {
            const Row& row = rows_[order_[i]];
            size_t size = 8 + 1 + 1 + 1 + 1;
            for (int k : {kPref, kCity, kTown, kPrefReading, kCityReading, kTownReading})
                size += row.length[k];
            at[i + 1] = at[i] + size;
        }
    } catch (const std::bad_alloc&) {
        return kPostalImportWriteFailed;
    }
    // Every record is found by its offset, a 32-bit number.
    if (at[count - 1] > static_cast<size_t>(INT32_MAX)) return kPostalImportWriteFailed;

    auto makeDat = [&](std::string& dat) {
        dat.resize(at[count]);
        // The records are put in place in a few slices side by side: this is the largest file.
        const size_t slices = std::clamp<size_t>(count / 8192, 1, 16);
        SideBySide(slices, std::min<size_t>(slices, 4), [&](size_t slice) {
            char* out = dat.data() + at[count * slice / slices];
            auto put = [&out](std::string_view text) {
                std::memcpy(out, text.data(), text.size());
                out += text.size();
            };
            auto putInt = [&out](size_t v) {
                for (int b = 0; b < 4; ++b) *out++ = static_cast<char>((v >> (8 * b)) & 0xFF);
            };
            for (size_t i = count * slice / slices; i < count * (slice + 1) / slices; ++i) {
                const Row& row = rows_[order_[i]];
                putInt(at[i + 1] - at[i]);
                putInt(8 + row.length[kPref] + 1 + row.length[kCity] + row.length[kTown] + 1);
                put(Get(row, kPref));
                *out++ = ' ';
                put(Get(row, kCity));
                put(Get(row, kTown));
                *out++ = '\0';
                put(Get(row, kPrefReading));
                *out++ = ' ';
                put(Get(row, kCityReading));
                put(Get(row, kTownReading));
                *out++ = '\0';
            }
        });
    };
    // The code index: every record's code and offset, in the order of the codes (as strncmp
    // over 8 bytes gives it), records of one code in sorted order.
    auto makeIdx = [&](std::string& idx) {
        struct Entry {
            uint64_t code;  // the 8 bytes as one big-endian number (zeros after a short code)
            uint32_t record;
        };
        // Filled in the order of the file, where the codes lie one after another, each at
        // its record's place in the sorted order.
        std::vector<uint32_t> place(count);
        for (size_t i = 0; i < count; ++i) place[order_[i]] = static_cast<uint32_t>(i);
        std::vector<Entry> entries(count);
        for (size_t r = 0; r < count; ++r) {
            const std::string_view code = Get(rows_[r], kCode);
            uint64_t v = 0;
            for (size_t b = 0; b < 8; ++b)
                v = v << 8 | (b < code.size() ? static_cast<unsigned char>(code[b]) : 0u);
            entries[place[r]] = {v, place[r]};
        }
        // A byte at a time from the last, each pass stable, so equal codes keep their order;
        // a byte that is the same in every code (the last, most of the leading digits) needs
        // no pass.
        std::vector<Entry> other(count);
        for (int shift = 0; shift < 64; shift += 8) {
            size_t place[257] = {};
            for (const Entry& e : entries) ++place[((e.code >> shift) & 0xFF) + 1];
            if (std::find(std::begin(place) + 1, std::end(place), count) != std::end(place))
                continue;
            for (size_t b = 1; b < 257; ++b) place[b] += place[b - 1];
            for (const Entry& e : entries) other[place[(e.code >> shift) & 0xFF]++] = e;
            entries.swap(other);
        }
        idx.reserve(4 + count * 12);
        PutInt32(idx, static_cast<int32_t>(count));
        for (const Entry& e : entries) {
            char code[8];
            for (int b = 0; b < 8; ++b) code[b] = static_cast<char>(e.code >> (56 - 8 * b));
            idx.append(code, 8);
            PutInt32(idx, static_cast<int32_t>(at[e.record]));
        }
    };
    auto makeTodo = [&](std::string& todo) {
        for (int n = 0; n < kPrefectureCount; ++n) {
            const auto& rows = byPrefecture[static_cast<size_t>(n)];
            if (rows.empty()) continue;
            const Row& first = rows_[rows.front()];
            AppendText(todo, std::to_string(n));
            AppendText(todo, Get(first, kCode));
            AppendText(todo, PrefectureName(n));
            AppendText(todo, Get(first, kPrefReading));
            todo += "\r\n";
        }
    };
    // The three browse files of a prefecture: its cities (sityo), their towns (tyo.dat) and
    // where each city's towns begin in tyo.dat and how many there are (tyo.idx).
    enum Browse { kCities, kTownIndex, kTowns };
    auto makeBrowse = [&](const std::vector<uint32_t>& rows, Browse kind, std::string& out) {
        std::string_view lastCity;
        int cityNumber = 0;
        int32_t cityOffset = 0;
        int32_t cityCount = 0;
        int32_t townBytes = 0;
        for (uint32_t r : rows) {
            const Row& row = rows_[r];
            const std::string_view city = Get(row, kCity);
            if (!SameText(city, lastCity)) {
                if (cityNumber > 0 && kind == kTownIndex) {
                    PutInt32(out, cityOffset);
                    PutInt32(out, cityCount);
                }
                cityOffset = townBytes;
                cityCount = 0;
                ++cityNumber;
                lastCity = city;
                if (kind == kCities) {
                    AppendText(out, std::to_string(cityNumber));
                    AppendText(out, Get(row, kCode));
                    AppendText(out, city);
                    AppendText(out, Get(row, kCityReading));
                    out += "\r\n";
                }
            }
            if (kind == kTowns) {
                AppendText(out, Get(row, kCode));
                AppendText(out, Get(row, kTown));
                AppendText(out, Get(row, kTownReading));
            }
            townBytes += static_cast<int32_t>(row.length[kCode] + row.length[kTown] +
                                              row.length[kTownReading] + 3);
            ++cityCount;
        }
        if (cityNumber > 0 && kind == kTownIndex) {
            PutInt32(out, cityOffset);
            PutInt32(out, cityCount);
        }
    };

    // The files of the set, the largest first.
    enum Kind { kDat, kIdx, kTodo, kBrowseFiles };
    std::vector<std::string> names = {"YubinS.dat", "YubinS.idx", "todo.dat"};
    for (size_t n = 0; n < kPrefectureCount; ++n) {
        const bool some = !byPrefecture[n].empty();
        for (const char* name : {"sityo%zu.dat", "tyo%zu.idx", "tyo%zu.dat"}) {
            char text[32];
            std::snprintf(text, sizeof text, name, n);
            names.emplace_back(some ? text : "");
        }
    }
    auto make = [&](size_t i, std::string& bytes) {
        switch (i) {
            case kDat:
                makeDat(bytes);
                break;
            case kIdx:
                makeIdx(bytes);
                break;
            case kTodo:
                makeTodo(bytes);
                break;
            default:
                makeBrowse(byPrefecture[(i - kBrowseFiles) / 3],
                           static_cast<Browse>((i - kBrowseFiles) % 3), bytes);
        }
    };
    // The new set goes beside the old one and takes its place only once it is complete.
    if (!RemoveTree(fresh) || !MakeDirectories(fresh)) return kPostalImportWriteFailed;
    bool written = false;
    try {
        written = Fs().WriteFileSet(fresh, names, make);
    } catch (const std::bad_alloc&) {
        written = false;
    }
    // The folder's entries go to the disk before the folder is swapped in.
    if (!written || !Fs().SyncDirectory(fresh)) {
        RemoveTree(fresh);
        return kPostalImportWriteFailed;
    }
    // An import cut short between its two renames left the earlier set as "yubin.old".
    if (!Fs().Exists(target) && Fs().IsDirectory(old)) Fs().Rename(old, target);
    RemoveTree(old);
    const bool hadOld = Fs().Exists(target);
    // One step where the file system can: "yubin" never goes missing, and "yubin.new" then
    // holds the earlier set.
    // The swap itself is made lasting by one sync of the folder that holds both.
    if (hadOld && Fs().Exchange(fresh, target)) {
        Fs().SyncDirectory(ParentFolder(target));
        RemoveTree(fresh);
        return kPostalImportOk;
    }
    if (hadOld && !Fs().Rename(target, old)) {
        RemoveTree(fresh);
        return kPostalImportWriteFailed;
    }
    if (!Fs().Rename(fresh, target)) {
        if (hadOld) Fs().Rename(old, target);
        RemoveTree(fresh);
        return kPostalImportWriteFailed;
    }
    Fs().SyncDirectory(ParentFolder(target));
    if (hadOld) RemoveTree(old);
    return kPostalImportOk;
}

std::string CMyPostalImport::Message(int result) const {
    switch (result) {
        case kPostalImportOk:
            return Sjis(u8"正常にインポートされました。");
        case kPostalImportNotFound:
            // Where it was looked for: a bare name is a file of the documents folder.
            return Sjis(u8"郵便番号データが見つかりません。") +
                   (csvPath_.empty() ? std::string() : "\n" + csvPath_);
        case kPostalImportReadFailed:
            return Sjis(u8"読み込みに失敗しました。");
        case kPostalImportNoData:
            return Sjis(u8"データがありません。");
        case kPostalImportBadData:
            return Sjis(u8"郵便番号データが不正です。");
        case kPostalImportTooManyRows:
            return Sjis(u8"郵便番号データが150000件を超えているため、インポートできません。");
        case kPostalImportNotSjis: {
            char text[160];
            std::snprintf(
                text, sizeof text, "%s%d%s", Sjis(u8"郵便番号データの").c_str(), errorLine_,
                Sjis(u8"行目に使用出来ない文字があるため、インポートできません。").c_str());
            return text;
        }
        case kPostalImportDeclined:
            return Sjis(u8"郵便番号データは置き換えませんでした。");
        case kPostalImportLineTooLong: {
            char text[160];
            std::snprintf(text, sizeof text, "%s%d%s", Sjis(u8"郵便番号データの").c_str(),
                          errorLine_, Sjis(u8"行目が長すぎるため、インポートできません。").c_str());
            return text;
        }
        default:
            return Sjis(u8"郵便データ作成に失敗しました。");
    }
}

std::vector<std::string> CMyPostalImport::RowFields(int sortedIndex) const {
    std::vector<std::string> out;
    if (sortedIndex < 0 || static_cast<size_t>(sortedIndex) >= order_.size()) return out;
    const Row& row = rows_[order_[static_cast<size_t>(sortedIndex)]];
    for (int k = 0; k < 7; ++k) out.emplace_back(Get(row, k));
    return out;
}
