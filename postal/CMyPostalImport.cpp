#include "CMyPostalImport.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string_view>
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
bool HasUnclosedParenthesis(const std::string& town) {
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
bool IsCityEnding(const std::string& city, std::string_view tail) {
    if (tail.empty() || tail.size() > city.size()) return false;
    for (size_t i = 0; i <= city.size() - tail.size();) {
        if (i == city.size() - tail.size()) return std::string_view(city).substr(i) == tail;
        i += CharLength(city.data() + i, city.size() - i);
    }
    return false;
}

// The national file's notes in the town column: "以下に掲載がない場合" (no town listed) and
// "<city>の次に番地がくる場合" (the number follows the city). They are not part of an address.
bool IsTownPlaceholder(const std::string& town, const std::string& city) {
    static const std::string none = Sjis(u8"以下に掲載がない場合");
    static const std::string follows = Sjis(u8"の次に番地がくる場合");
    if (town == none) return true;
    if (town.size() <= follows.size() ||
        town.compare(town.size() - follows.size(), follows.size(), follows) != 0) {
        return false;
    }
    const std::string_view head(town.data(), town.size() - follows.size());
    // The note ends on a character boundary of the town text, never inside a character.
    size_t i = 0;
    while (i < head.size()) i += CharLength(town.data() + i, town.size() - i);
    return i == head.size() && IsCityEnding(city, head);
}

size_t RecordPartSize(const std::string* f) {
    using F = size_t;
    return F{f[4].size()} + 1 + f[5].size() + f[6].size() + 1 + f[1].size() + 1 + f[2].size() +
           f[3].size() + 1;
}

// Writes every file of the set into folder and makes them lasting together (side by side,
// so the disk takes them in a few journal commits instead of one wait per file), then syncs
// the folder once, so that its entries are on the disk before it is swapped in.
bool WriteSet(const std::string& folder,
              const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::unique_ptr<IFile>> open;
    open.reserve(files.size());
    std::vector<std::pair<IFile*, std::string_view>> set;
    bool ok = true;
    for (const auto& [name, data] : files) {
        auto file = Fs().Create(folder + "/" + name);
        if (!file) {
            ok = false;
            break;
        }
        set.emplace_back(file.get(), data);
        open.push_back(std::move(file));
    }
    ok = ok && Fs().WriteAndSyncFiles(set);
    for (auto& file : open) ok = file->Close() && ok;
    return ok && Fs().SyncDirectory(folder);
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

// FindNonSjis of the whole file, asked of slices side by side. A slice begins after an LF,
// which no double-byte character holds, so each begins on a character.
size_t FirstNonSjis(const std::string& contents) {
    const size_t slices = std::clamp<size_t>(contents.size() >> 20, 1, 8);
    std::vector<size_t> cut = {0};
    for (size_t s = 1; s < slices; ++s) {
        const size_t lf = contents.find('\n', contents.size() * s / slices);
        if (lf == std::string::npos) break;
        if (lf + 1 > cut.back()) cut.push_back(lf + 1);
    }
    cut.push_back(contents.size());
    std::vector<size_t> found(cut.size() - 1, std::string::npos);
    SideBySide(found.size(), found.size(), [&](size_t i) {
        const size_t at =
            FindNonSjis(std::string_view(contents.data() + cut[i], cut[i + 1] - cut[i]));
        if (at != std::string_view::npos) found[i] = cut[i] + at;
    });
    return *std::min_element(found.begin(), found.end());
}

// A line of the file split into the fields the import takes.
struct SplitFields {
    std::string_view field[7];
    int length = 0;  // bytes other than LF
    bool tooLong = false;
};

// The lines of contents[from, to) (to just after a CR, or the end), split side by side in
// slices that each begin after a CR, which no double-byte character holds. The fields are
// views of contents, or of owned for the lines SplitPlainLine leaves to SplitLine.
std::vector<SplitFields> SplitLines(const std::string& contents, size_t from, size_t to,
                                    std::vector<std::deque<std::string>>& owned) {
    const size_t slices = std::clamp<size_t>((to - from) >> 19, 1, 8);
    std::vector<size_t> cut = {from};
    for (size_t s = 1; s < slices; ++s) {
        const size_t cr = contents.find('\r', from + (to - from) * s / slices);
        if (cr == std::string::npos || cr + 1 >= to) break;
        if (cr + 1 > cut.back()) cut.push_back(cr + 1);
    }
    cut.push_back(to);
    std::vector<std::vector<SplitFields>> lines(cut.size() - 1);
    std::vector<std::deque<std::string>> kept(cut.size() - 1);
    SideBySide(lines.size(), lines.size(), [&](size_t i) {
        lines[i].reserve((cut[i + 1] - cut[i]) / 96 + 16);
        for (size_t pos = cut[i];;) {
            // Bytes after the last CR do not make a line.
            const size_t cr = contents.find('\r', pos);
            if (cr == std::string::npos || cr >= cut[i + 1]) break;
            const std::string_view text(contents.data() + pos, cr - pos);
            pos = cr + 1;
            SplitFields& line = lines[i].emplace_back();
            if (SplitPlainLine(text, line.field, line.length, line.tooLong)) continue;
            line = SplitFields();
            std::string fields[7];
            SplitLine(text, fields, line.length, line.tooLong);
            for (int k = 0; k < 7; ++k) line.field[k] = kept[i].emplace_back(std::move(fields[k]));
        }
    });
    std::vector<SplitFields> all;
    size_t count = 0;
    for (const auto& slice : lines) count += slice.size();
    all.reserve(count);
    for (auto& slice : lines) all.insert(all.end(), slice.begin(), slice.end());
    owned = std::move(kept);  // the texts stay where they are
    return all;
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
    pool_.clear();
    rows_.clear();
    order_.clear();
    errorLine_ = 0;
    loadResult_ = kPostalImportOk;
    try {
        std::string contents;
        if (!ReadWholeFile(csvPath, contents)) return kPostalImportReadFailed;
        if (!Parse(contents)) {
            pool_.clear();
            rows_.clear();
            return loadResult_;
        }
        contents = std::string();
        if (rows_.empty()) return kPostalImportNoData;
        if (progress) progress(Stage::Sorting, RowCount());
        SortRows();
    } catch (const std::bad_alloc&) {
        pool_.clear();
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

bool CMyPostalImport::Parse(const std::string& contents) {
    // A file in another encoding (UTF-8) would install addresses no lookup can show; it is
    // refused before a single row is taken.
    const size_t bad = FirstNonSjis(contents);
    if (bad != std::string::npos || contents.find('\0') != std::string::npos) {
        const size_t at = std::min(bad, contents.find('\0'));
        errorLine_ =
            1 + static_cast<int>(std::count(contents.begin(),
                                            contents.begin() + static_cast<ptrdiff_t>(at), '\r'));
        loadResult_ = kPostalImportNotSjis;
        return false;
    }
    pool_.reserve(contents.size());
    rows_.reserve(contents.size() / 96 + 16);
    std::string pending[7];
    std::string pendingFirstReading;
    bool havePending = false;
    int line = 0;
    // A window of the file at a time is split (side by side), so the split lines never hold
    // much beside the file; joining continued lines and taking the rows goes in order.
    constexpr size_t kWindow = size_t{8} << 20;
    for (size_t pos = 0; pos < contents.size();) {
        size_t end = contents.size();
        if (end - pos > kWindow) {
            const size_t cr = contents.find('\r', pos + kWindow);
            if (cr != std::string::npos) end = cr + 1;
        }
        std::vector<std::deque<std::string>> owned;
        const std::vector<SplitFields> lines = SplitLines(contents, pos, end, owned);
        pos = end;
        for (const SplitFields& split : lines) {
            ++line;
            if (split.length == 0) return !havePending || AddRow(pending);
            if (split.tooLong || split.length > kMaxLine) {
                errorLine_ = line;
                loadResult_ = kPostalImportLineTooLong;
                return false;
            }
            const std::string_view* fields = split.field;
            if (havePending && fields[kCode] == pending[kCode] && fields[kCity] == pending[kCity] &&
                fields[kPref] == pending[kPref] && HasUnclosedParenthesis(pending[kTown])) {
                std::string town = pending[kTown];
                town += fields[kTown];
                // Some editions repeat the whole reading on each continued line, others
                // continue it like the name.
                std::string reading = pending[kTownReading];
                if (fields[kTownReading] != pendingFirstReading) reading += fields[kTownReading];
                std::string joined[7];
                for (int k = 0; k < 7; ++k) joined[k] = pending[k];
                joined[kTown] = town;
                joined[kTownReading] = reading;
                // A name too long for the browser or the lookup stays split as the file has it.
                if (town.size() <= static_cast<size_t>(kMaxField) &&
                    reading.size() <= static_cast<size_t>(kMaxField) &&
                    RecordPartSize(joined) <= kMaxRecordPart) {
                    pending[kTown].swap(town);
                    pending[kTownReading].swap(reading);
                    continue;
                }
            }
            if (havePending && !AddRow(pending)) return false;
            for (int k = 0; k < 7; ++k) pending[k].assign(fields[k]);
            pendingFirstReading = pending[kTownReading];
            havePending = true;
        }
    }
    return !havePending || AddRow(pending);
}

bool CMyPostalImport::AddRow(const std::string* fields) {
    if (rows_.size() >= static_cast<size_t>(kMaxRows)) {
        loadResult_ = kPostalImportTooManyRows;
        return false;
    }
    const bool placeholder = IsTownPlaceholder(fields[kTown], fields[kCity]);
    Row row;
    for (int k = 0; k < 7; ++k) {
        const bool empty = placeholder && (k == kTown || k == kTownReading);
        row.offset[k] = static_cast<uint32_t>(pool_.size());
        row.length[k] = empty ? 0 : static_cast<uint16_t>(fields[k].size());
        if (!empty) pool_.append(fields[k]);
        pool_.push_back('\0');
    }
    rows_.push_back(row);
    return true;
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
            if (idOfRow.empty() || text != texts[idOfRow.back()]) {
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

    // The town keys, made side by side in a few slices of the rows (a collator each).
    const size_t count = rows_.size();
    const size_t slices = std::clamp<size_t>(std::thread::hardware_concurrency(), 1,
                                             std::max<size_t>(count / 4096, 1));
    struct Slice {
        std::string keys;
        std::vector<uint32_t> start;
    };
    std::vector<Slice> made(std::min<size_t>(slices, 8));
    auto make = [&](size_t s) {
        const size_t from = count * s / made.size();
        const size_t to = count * (s + 1) / made.size();
        Slice& slice = made[s];
        slice.keys.reserve((to - from) * 24);
        slice.start.reserve(to - from + 1);
        for (size_t i = from; i < to; ++i) {
            slice.start.push_back(static_cast<uint32_t>(slice.keys.size()));
            const std::string_view town = Get(rows_[i], kTownReading);
            AppendSortKey(slice.keys, town.data(), town.size(), true);
        }
        slice.start.push_back(static_cast<uint32_t>(slice.keys.size()));
    };
    SideBySide(made.size(), made.size(), make);

    struct Item {
        uint64_t group;  // prefecture rank, then city rank
        std::string_view town;
        uint32_t row;
    };
    std::vector<Item> items(count);
    for (size_t s = 0, i = 0; s < made.size(); ++s) {
        const Slice& slice = made[s];
        for (size_t j = 0; j + 1 < slice.start.size(); ++j, ++i) {
            items[i].group = uint64_t{prefs.RankOfRow(i)} << 32 | cities.RankOfRow(i);
            items[i].town = std::string_view(slice.keys)
                                .substr(slice.start[j], slice.start[j + 1] - slice.start[j]);
            items[i].row = static_cast<uint32_t>(i);
        }
    }
    // A few thousand cities: the rows are dealt to their city in file order, and only each
    // city's rows are sorted by town.
    std::unordered_map<uint64_t, uint32_t> cityOf;
    std::vector<uint64_t> groups;
    std::vector<uint32_t> cityOfItem(count);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && items[i].group == items[i - 1].group) {
            cityOfItem[i] = cityOfItem[i - 1];
            continue;
        }
        const auto [it, fresh] =
            cityOf.emplace(items[i].group, static_cast<uint32_t>(groups.size()));
        if (fresh) groups.push_back(items[i].group);
        cityOfItem[i] = it->second;
    }
    std::vector<uint32_t> byRank(groups.size());
    for (uint32_t c = 0; c < byRank.size(); ++c) byRank[c] = c;
    std::sort(byRank.begin(), byRank.end(),
              [&](uint32_t a, uint32_t b) { return groups[a] < groups[b]; });
    std::vector<size_t> start(groups.size() + 1, 0);
    for (size_t i = 0; i < count; ++i) ++start[cityOfItem[i] + 1];
    std::vector<size_t> first(groups.size());
    size_t at = 0;
    for (const uint32_t c : byRank) {
        first[c] = at;
        at += start[c + 1];
    }
    std::vector<Item> sorted(count);
    std::vector<size_t> next = first;
    for (size_t i = 0; i < count; ++i) sorted[next[cityOfItem[i]]++] = items[i];
    for (const uint32_t c : byRank) {
        const auto from = sorted.begin() + static_cast<ptrdiff_t>(first[c]);
        // Stable, so rows that compare equal keep the order of the file.
        std::stable_sort(from, sorted.begin() + static_cast<ptrdiff_t>(next[c]),
                         [](const Item& a, const Item& b) { return a.town < b.town; });
    }
    order_.resize(count);
    for (size_t i = 0; i < count; ++i) order_[i] = sorted[i].row;
}

int CMyPostalImport::Write(const std::string& dataFolder) {
    if (rows_.empty()) return kPostalImportNoData;
    const std::string target = dataFolder + "yubin";
    const std::string fresh = target + ".new";
    const std::string old = target + ".old";
    if (dataFolder.size() + 32 >= kMaxPath) return kPostalImportWriteFailed;

    std::vector<std::pair<std::string, std::string>> files;
    try {
        // Browse files: the rows of each of the 47 prefectures, in sorted order.
        std::vector<std::vector<uint32_t>> byPrefecture(kPrefectureCount);
        std::unordered_map<std::string_view, int> numbers;
        for (uint32_t r : order_) {
            const std::string_view pref = Get(rows_[r], kPref);
            auto it = numbers.find(pref);
            if (it == numbers.end())
                it = numbers.emplace(pref, PrefectureNumber(std::string(pref))).first;
            if (it->second >= 0) byPrefecture[static_cast<size_t>(it->second)].push_back(r);
        }
        std::string todo;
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

        // The files are made side by side: YubinS.dat with its code index, and the three
        // browse files of each prefecture, each in its place of the set.
        std::vector<std::pair<std::string, std::string>> made(2 + 3 * kPrefectureCount);
        std::atomic<bool> tooBig{false};
        auto makeCodeFiles = [&] {
            struct Entry {
                char code[8];
                int32_t offset;
                // The code's bytes as one big-endian number, so that the sort compares numbers in
                // the order strncmp gives (the bytes after a code's end are zero).
                uint64_t order;
            };
            const size_t count = order_.size();
            // Each record's place in YubinS.dat follows from the lengths alone, so the records
            // are then written side by side.
            std::vector<size_t> at(count + 1);
            for (size_t i = 0; i < count; ++i) {
                const Row& row = rows_[order_[i]];
                size_t size = 8 + 1 + 1 + 1 + 1;
                for (int k : {kPref, kCity, kTown, kPrefReading, kCityReading, kTownReading})
                    size += row.length[k];
                at[i + 1] = at[i] + size;
            }
            // Every record is found by its offset, a 32-bit number.
            if (count > 0 && at[count - 1] > static_cast<size_t>(INT32_MAX)) {
                tooBig = true;
                return;
            }
            std::vector<Entry> entries(count);
            std::string dat(at[count], '\0');
            const size_t slices = std::clamp<size_t>(count / 8192, 1, 8);
            SideBySide(slices, slices, [&](size_t slice) {
                for (size_t i = count * slice / slices; i < count * (slice + 1) / slices; ++i) {
                    const Row& row = rows_[order_[i]];
                    const std::string_view code = Get(row, kCode);
                    Entry& e = entries[i];
                    std::memset(e.code, 0, 8);
                    std::memcpy(e.code, code.data(), std::min<size_t>(code.size(), 8));
                    e.order = 0;
                    for (const char c : e.code)
                        e.order = e.order << 8 | static_cast<unsigned char>(c);
                    e.offset = static_cast<int32_t>(at[i]);
                    char* out = dat.data() + at[i];
                    auto put = [&](std::string_view text) {
                        std::memcpy(out, text.data(), text.size());
                        out += text.size();
                    };
                    auto putInt = [&](size_t v) {
                        for (int b = 0; b < 4; ++b)
                            *out++ = static_cast<char>((v >> (8 * b)) & 0xFF);
                    };
                    const size_t lenA = Get(row, kPref).size() + 1 + Get(row, kCity).size() +
                                        Get(row, kTown).size();
                    putInt(at[i + 1] - at[i]);
                    putInt(8 + lenA + 1);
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
            std::stable_sort(entries.begin(), entries.end(),
                             [](const Entry& a, const Entry& b) { return a.order < b.order; });
            std::string idx;
            idx.reserve(4 + entries.size() * 12);
            PutInt32(idx, static_cast<int32_t>(entries.size()));
            for (const Entry& e : entries) {
                idx.append(e.code, 8);
                PutInt32(idx, e.offset);
            }
            made[0] = {"YubinS.dat", std::move(dat)};
            made[1] = {"YubinS.idx", std::move(idx)};
        };
        auto makeBrowseFiles = [&](int n) {
            const auto& rows = byPrefecture[static_cast<size_t>(n)];
            if (rows.empty()) return;
            const size_t slot = 2 + 3 * static_cast<size_t>(n);

            std::string sityo;
            std::string tyo;
            std::string tyoIdx;
            std::string_view lastCity;
            int cityNumber = 0;
            int32_t cityOffset = 0;
            int32_t cityCount = 0;
            for (uint32_t r : rows) {
                const Row& row = rows_[r];
                const std::string_view city = Get(row, kCity);
                if (city != lastCity) {
                    if (cityNumber > 0) {
                        PutInt32(tyoIdx, cityOffset);
                        PutInt32(tyoIdx, cityCount);
                    }
                    cityOffset = static_cast<int32_t>(tyo.size());
                    cityCount = 0;
                    ++cityNumber;
                    lastCity = city;
                    AppendText(sityo, std::to_string(cityNumber));
                    AppendText(sityo, Get(row, kCode));
                    AppendText(sityo, city);
                    AppendText(sityo, Get(row, kCityReading));
                    sityo += "\r\n";
                }
                AppendText(tyo, Get(row, kCode));
                AppendText(tyo, Get(row, kTown));
                AppendText(tyo, Get(row, kTownReading));
                ++cityCount;
            }
            if (cityNumber > 0) {
                PutInt32(tyoIdx, cityOffset);
                PutInt32(tyoIdx, cityCount);
            }
            char name[32];
            std::snprintf(name, sizeof name, "sityo%d.dat", n);
            made[slot] = {name, std::move(sityo)};
            std::snprintf(name, sizeof name, "tyo%d.idx", n);
            made[slot + 1] = {name, std::move(tyoIdx)};
            std::snprintf(name, sizeof name, "tyo%d.dat", n);
            made[slot + 2] = {name, std::move(tyo)};
        };
        SideBySide(1 + kPrefectureCount, std::thread::hardware_concurrency(), [&](size_t task) {
            if (task == 0)
                makeCodeFiles();
            else
                makeBrowseFiles(static_cast<int>(task) - 1);
        });
        if (tooBig) return kPostalImportWriteFailed;
        for (auto& file : made)
            if (!file.first.empty()) files.push_back(std::move(file));
        files.emplace_back("todo.dat", std::move(todo));
    } catch (const std::bad_alloc&) {
        return kPostalImportWriteFailed;
    }

    // The new set goes beside the old one and takes its place only once it is complete.
    if (!RemoveTree(fresh) || !MakeDirectories(fresh)) return kPostalImportWriteFailed;
    if (!WriteSet(fresh, files)) {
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
