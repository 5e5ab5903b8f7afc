/*
 * Finds which user-defined character codes the books hold, and merges another character table into
 * this one. Count scans one loaded book; OtherBooksCodes runs it over the other books on the disk
 * and remembers the results by file size and time. BookCodes hands the character table a function
 * that joins both sets whenever it is called. Import stands apart and works on tables, not on
 * books.
 */
#include "CMyGaijiUse.h"

#include <memory>
#include <set>
#include <vector>

#include "CMyDB.h"
#include "CMyGaiji.h"
#include "CMyPath.h"
#include "FileSystem.h"
#include "Sjis.h"

std::map<unsigned, int> CMyGaijiUse::Count(const CMyDB& book) {
    std::map<unsigned, int> uses;
    std::set<unsigned> seen;
    for (int r = 0; r < book.RecordCount(); ++r) {
        const char* bytes = book.RecordBytes(r);
        if (!bytes || (static_cast<unsigned char>(bytes[0]) & kRecordDeleted)) continue;
        // Cleared for each record, so a code found in several fields of one contact adds 1 and not
        // more.
        seen.clear();
        for (int f = 0; f < book.FieldCount(); ++f) {
            const char* v = book.GetValue(f, r);
            if (!v) continue;
            const std::string_view text(v);
            for (size_t i = 0; i < text.size();) {
                // Steps by whole characters, which keeps the second byte of one character from
                // being paired with the first byte of the next.
                const size_t n = CharLength(text.data() + i, text.size() - i);
                if (const unsigned code = n == 2 ? CMyGaiji::UserCodeAt(text, i) : 0)
                    seen.insert(code);
                i += n;
            }
        }
        for (const unsigned code : seen) ++uses[code];
    }
    return uses;
}

std::set<unsigned> CMyGaijiUse::OtherBooksCodes(const CMyPath& path, FileCodesCache& cache) {
    // Built here rather than through the path's own operations, which would report a folder
    // name too long for a path at every hand-out.
    const std::string& data = path.DataFolder();
    // Spelled the same way as the entries of books below, because the open book is skipped by
    // comparing the path text.
    const std::string open =
        path.UserName().empty() ? data + "kiv.ndb" : path.UserFolder() + "/kiv.ndb";
    std::vector<std::string> books{data + "kiv.ndb"};
    std::vector<DirEntry> entries;
    Fs().ListDirectory(data, entries);
    for (const DirEntry& e : entries) {
        if (e.isDirectory) books.push_back(data + e.name + "/kiv.ndb");
    }
    std::set<unsigned> codes;
    FileCodesCache seen;
    for (const std::string& book : books) {
        // A FIFO or device of that name would hold the hand-out up, and is no book anyway.
        if (book == open || book.size() >= static_cast<size_t>(CMyPath::kMaxPath) ||
            Fs().Kind(book) != FileKind::kRegular)
            continue;
        auto file = Fs().OpenRead(book);
        int64_t time = 0;
        if (!file || !Fs().ModifiedTime(book, time)) continue;
        // Size and time are taken before the file is loaded, so a change during loading shows
        // against the stored pair at the next call and the file is read again.
        const int64_t size = file->Size();
        file.reset();
        FileCodes known;
        if (const auto it = cache.find(book);
            it != cache.end() && it->second.size == size && it->second.time == time) {
            known = std::move(it->second);
        } else {
            // A table of its own, not the open book: a damaged file keeps the records before
            // the damage, an unreadable one none, and neither stops the hand-out.
            CMyDB table;
            table.Load(book);
            known = {size, time, {}};
            for (const auto& use : Count(table)) known.codes.insert(use.first);
        }
        codes.insert(known.codes.begin(), known.codes.end());
        seen.emplace(book, std::move(known));
    }
    // Keeps only the books met in this run, so entries of removed files drop out. It also replaces
    // the entries whose codes were moved out above.
    cache = std::move(seen);
    return codes;
}

CMyGaijiUse::BookCodes::BookCodes(const CMyDB& book, const CMyPath& installation) {
    // book and installation are captured by reference, so both must outlive this object. The cache
    // sits behind a shared_ptr because the lambda is not mutable but has to update it, and copies
    // of the lambda then share one cache.
    Gaiji().SetCodesInUse([&book, &installation, cache = std::make_shared<FileCodesCache>()] {
        std::set<unsigned> codes = OtherBooksCodes(installation, *cache);
        for (const auto& use : Count(book)) codes.insert(use.first);
        return codes;
    });
}

// Withdraws the function before the references it holds can dangle.
CMyGaijiUse::BookCodes::~BookCodes() {
    Gaiji().SetCodesInUse(nullptr);
}

bool CMyGaijiUse::Import(CMyGaiji& table, const std::string& path, std::string& text, int* added) {
    if (added) *added = 0;
    auto fail = [&](std::string why) {
        text = std::move(why);
        return false;
    };
    // A full table of every code is some 60 KB.
    constexpr int64_t kLimit = 1024 * 1024;
    auto in = Fs().OpenRead(path);
    if (!in) return fail(Sjis(u8"外字の表を読めません: ") + path);
    if (in->Size() > kLimit)
        return fail(Sjis(u8"ファイルが大きすぎるため取り込みません。") + "\n" + path);
    in.reset();
    // Loaded into a table of its own, so a damaged file is refused before table is touched.
    CMyGaiji other;
    if (!other.Load(path)) {
        if (other.DamagedLine() == 0) return fail(other.Error());
        return fail(Sjis(u8"外字の表が壊れているため取り込みません: ") + path + Sjis(u8"（") +
                    std::to_string(other.DamagedLine()) + Sjis(u8"行目）"));
    }
    CMyGaiji::MergeResult merged;
    std::string message;
    if (!table.Merge(other, merged, &message)) return fail(message);
    if (added) *added = merged.added;
    text = std::to_string(merged.added) + Sjis(u8"件の外字を取り込みました。");
    // Clashes do not make the import fail: the entries that fit are in by now, and the result
    // stays true.
    if (!merged.clashes.empty()) {
        text += "\n" + Sjis(u8"次の外字はこの表の外字と重なるため取り込みませんでした。\n") +
                CMyGaiji::ClashLines(merged);
    }
    return true;
}
