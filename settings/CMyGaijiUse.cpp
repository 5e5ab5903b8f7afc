#include "CMyGaijiUse.h"

#include <set>

#include "CMyDB.h"
#include "CMyGaiji.h"
#include "FileSystem.h"
#include "Sjis.h"

std::map<unsigned, int> CMyGaijiUse::Count(const CMyDB& book) {
    std::map<unsigned, int> uses;
    std::set<unsigned> seen;
    for (int r = 0; r < book.RecordCount(); ++r) {
        const char* bytes = book.RecordBytes(r);
        if (!bytes || (static_cast<unsigned char>(bytes[0]) & kRecordDeleted)) continue;
        seen.clear();
        for (int f = 0; f < book.FieldCount(); ++f) {
            const char* v = book.GetValue(f, r);
            if (!v) continue;
            const std::string_view text(v);
            for (size_t i = 0; i < text.size();) {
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

CMyGaijiUse::BookCodes::BookCodes(const CMyDB& book) {
    Gaiji().SetCodesInUse([&book] {
        std::set<unsigned> codes;
        for (const auto& use : Count(book)) codes.insert(use.first);
        return codes;
    });
}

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
    if (!merged.clashes.empty()) {
        text += "\n" + Sjis(u8"次の外字はこの表の外字と重なるため取り込みませんでした。\n") +
                CMyGaiji::ClashLines(merged);
    }
    return true;
}
