/*
 * Keeps a two-way table between Shift-JIS user codes and Unicode characters, stores it as a text
 * file and converts text with it. byCode_ and byChar_ mirror each other: Load, Register and Merge
 * change both together under the exclusive lock, while lookups and conversions share the lock.
 * Register and Merge write the file at once and undo their additions when that fails. After a
 * damaged load the good entries still convert, but nothing can be added, so the file is not
 * overwritten. Propose sets a code aside for display until Register or Withdraw ends the proposal.
 */
#include "CMyGaiji.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <vector>

#include "FileSystem.h"
#include "Sjis.h"

namespace {

const char kHeader[] = "# Norvela gaiji table 1";
const char kUnknown[] = "\xE3\x80\x93";  // 〓
const char kUnknownSjis[] = "\x81\xAC";

// A value that cannot be encoded leaves the text as it was.
std::string AppendUtf8(std::string out, char32_t c) {
    char buf[4];
    int32_t n = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(buf), n, 4, static_cast<UChar32>(c), error);
    if (!error) out.append(buf, static_cast<size_t>(n));
    return out;
}

}  // namespace

// One Shift-JIS holds would make two spellings of the same name.
bool CMyGaiji::Mappable(char32_t c) {
    // Turns away ASCII, surrogates and values past the end of Unicode. Zero is among them, so it
    // can stand for "no character" elsewhere in this class.
    if (c < 0x80 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    std::string sjis;
    return !::FromUtf8(AppendUtf8({}, c), sjis);
}

namespace {

// Steps over values that are not valid double-byte codes: after F07E comes F080, and after F0FC
// comes F140. 0 means that the area is used up.
unsigned NextCode(unsigned code) {
    for (++code; code <= CMyGaiji::kLastCode; ++code) {
        if (CMyGaiji::IsUserCode(code)) return code;
    }
    return 0;
}

std::string DamageMessage(const std::string& path, int line) {
    char where[32];
    std::snprintf(where, sizeof where, "%d", line);
    return Sjis(u8"外字の表が壊れています: ") + path + Sjis(u8"（") + where +
           Sjis(u8"行目）。表はそのまま残し、外字の登録はできません。");
}

}  // namespace

// Ten lead bytes with 188 trail bytes each (40 to FC without 7F) give 1,880 codes.
bool CMyGaiji::IsUserCode(unsigned code) {
    const unsigned lead = code >> 8;
    const unsigned trail = code & 0xFF;
    return lead >= 0xF0 && lead <= 0xF9 && trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

// i must be the start of a character. A trail byte can itself lie between F0 and F9, so callers
// walk the text with CharLength and ask only about characters of two bytes. With fewer than two
// bytes left the answer is 0.
unsigned CMyGaiji::UserCodeAt(std::string_view text, size_t i) {
    if (i + 1 >= text.size()) return 0;
    const unsigned code =
        static_cast<unsigned char>(text[i]) << 8 | static_cast<unsigned char>(text[i + 1]);
    return IsUserCode(code) ? code : 0;
}

void CMyGaiji::Clear() {
    std::unique_lock lock(mutex_);
    byCode_.clear();
    byChar_.clear();
    path_.clear();
    error_.clear();
    damaged_ = false;
    damagedLine_ = 0;
    proposedCode_ = 0;
    proposedChar_ = 0;
}

bool CMyGaiji::Load(const std::string& path) {
    // Clear takes the lock itself, so it has to finish before this method locks; the mutex cannot
    // be taken twice by one thread.
    Clear();
    std::unique_lock lock(mutex_);
    path_ = path;
    // A missing file is an empty table, not an error. path_ is already set, so the first
    // registration creates the file.
    if (!Fs().Exists(path)) return true;
    std::string contents;
    if (!ReadWholeFile(path, contents)) {
        // Marked as damaged so that a later registration cannot replace a file that exists, but
        // could not be read, with a nearly empty one.
        damaged_ = true;
        error_ = Sjis(u8"外字の表を読めません: ") + path;
        return false;
    }
    int lineNo = 0;
    size_t pos = 0;
    while (pos < contents.size()) {
        size_t end = contents.find('\n', pos);
        if (end == std::string::npos) end = contents.size();
        std::string line = contents.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // "F040<TAB>U+20BB7" and, for a reader's eye only, the character itself.
        unsigned code = 0;
        unsigned long scalar = 0;
        int used = 0;
        // sscanf alone is too lenient: it skips leading blanks, and its tab matches any white
        // space. The added checks demand a hex digit first, a tab right after four characters, and
        // the end or another tab after the number. In "F040<TAB>U+20BB7<TAB>" used is 12, the
        // place of the second tab.
        const bool parsed =
            std::sscanf(line.c_str(), "%4X\tU+%lX%n", &code, &scalar, &used) == 2 &&
            line.size() > 4 && line[4] == '\t' &&
            std::isxdigit(static_cast<unsigned char>(line[0])) &&
            (static_cast<size_t>(used) == line.size() || line[static_cast<size_t>(used)] == '\t');
        // A scalar past U+10FFFF would wrap on the cast to one the table then wrongly holds.
        const auto c = scalar <= 0x10FFFF ? static_cast<char32_t>(scalar) : char32_t{0};
        // A code or a character seen before is refused as well, since a second entry would leave
        // the two maps disagreeing. The first one stays.
        if (!parsed || !IsUserCode(code) || !Mappable(c) || byCode_.count(code) ||
            byChar_.count(c)) {
            // The message names the first bad line only. Reading goes on, so the good lines after
            // it still convert existing text.
            if (!damaged_) {
                error_ = DamageMessage(path, lineNo);
                damagedLine_ = lineNo;
            }
            damaged_ = true;
            continue;
        }
        byCode_[code] = c;
        byChar_[c] = code;
    }
    return !damaged_;
}

char32_t CMyGaiji::CharOf(unsigned code) const {
    std::shared_lock lock(mutex_);
    const auto it = byCode_.find(code);
    return it == byCode_.end() ? 0 : it->second;
}

unsigned CMyGaiji::CodeOf(char32_t c) const {
    std::shared_lock lock(mutex_);
    const auto it = byChar_.find(c);
    return it == byChar_.end() ? 0 : it->second;
}

size_t CMyGaiji::Size() const {
    std::shared_lock lock(mutex_);
    return byCode_.size();
}

// Returns a copy, so the caller can go through it without holding the lock.
std::map<unsigned, char32_t> CMyGaiji::Entries() const {
    std::shared_lock lock(mutex_);
    return byCode_;
}

// The caller must hold mutex_. The whole table is written in code order, in the form that Load
// reads; the character after the second tab is ignored when loading.
bool CMyGaiji::SaveLocked() const {
    std::string text = std::string(kHeader) + "\n";
    for (const auto& [code, c] : byCode_) {
        char line[32];
        std::snprintf(line, sizeof line, "%04X\tU+%04lX\t", code, static_cast<unsigned long>(c));
        text += AppendUtf8(line, c) + "\n";
    }
    return WriteFileAtomic(path_, text);
}

bool CMyGaiji::CanRegister() const {
    std::shared_lock lock(mutex_);
    return !damaged_ && !path_.empty();
}

void CMyGaiji::SetCodesInUse(CodesInUseFn codesInUse) {
    const std::lock_guard lock(codesInUseMutex_);
    codesInUse_ = std::move(codesInUse);
}

// The callback runs under its own mutex and not under mutex_, so it may look things up in this
// table. Propose and Register therefore call it before they lock; it must not call SetCodesInUse.
std::set<unsigned> CMyGaiji::CodesInUse() const {
    const std::lock_guard lock(codesInUseMutex_);
    return codesInUse_ ? codesInUse_() : std::set<unsigned>{};
}

unsigned CMyGaiji::NextFreeLocked(const std::set<unsigned>& inUse) const {
    // Counts on from the highest registered code and does not fill gaps, so a code once removed
    // from the middle is not given to another character. With F040 and F045 registered and F046
    // found in use, the result is F047; 0 means that no code is left.
    unsigned code = byCode_.empty() ? kFirstCode : NextCode(byCode_.rbegin()->first);
    while (code != 0 && inUse.count(code)) code = NextCode(code);
    return code;
}

// Adds nothing to the table: the pair is held apart so that ToUtf8 can show the character under
// its coming code. Returns 0 when the character cannot be added or already has a code, and an
// earlier proposal is dropped either way.
unsigned CMyGaiji::Propose(char32_t c) {
    const std::set<unsigned> inUse = CodesInUse();
    std::unique_lock lock(mutex_);
    proposedCode_ = 0;
    if (damaged_ || path_.empty() || !Mappable(c) || byChar_.count(c)) return 0;
    proposedCode_ = NextFreeLocked(inUse);
    proposedChar_ = proposedCode_ ? c : 0;
    return proposedCode_;
}

void CMyGaiji::Withdraw() {
    std::unique_lock lock(mutex_);
    proposedCode_ = 0;
    proposedChar_ = 0;
}

// Returns the character's code, or 0 with the reason in message when one was passed. A character
// already in the table gets its existing code, even if the table is damaged.
unsigned CMyGaiji::Register(char32_t c, std::string* message) {
    if (CodeOf(c) != 0) return CodeOf(c);
    const std::set<unsigned> inUse = CodesInUse();
    std::unique_lock lock(mutex_);
    proposedCode_ = 0;
    proposedChar_ = 0;
    // Looked up again because another thread may have registered the character between the first
    // look and this lock.
    if (const auto it = byChar_.find(c); it != byChar_.end()) return it->second;
    auto fail = [&](std::string text) {
        if (message) *message = std::move(text);
        return 0u;
    };
    if (damaged_) return fail(error_);
    if (path_.empty()) return fail(Sjis(u8"外字の表がありません。"));
    if (!Mappable(c)) return fail(Sjis(u8"この文字は外字として登録できません。"));
    // Worked out afresh rather than taken from the proposal, as the table or the codes in use may
    // have changed since.
    const unsigned code = NextFreeLocked(inUse);
    if (code == 0) return fail(Sjis(u8"外字の表がいっぱいです。"));
    byCode_[code] = c;
    byChar_[c] = code;
    if (!SaveLocked()) {
        // Memory must not hold a pair the file lacks, or text saved with this code would lose its
        // character at the next start.
        byCode_.erase(code);
        byChar_.erase(c);
        return fail(Sjis(u8"外字の表を書き込めません: ") + path_);
    }
    return code;
}

bool CMyGaiji::Merge(const CMyGaiji& other, MergeResult& result, std::string* message) {
    result = {};
    // Copied before this table is locked, so the two locks are never held together; two tables
    // merging into each other cannot block one another, and a table can even be merged with
    // itself.
    const std::map<unsigned, char32_t> theirs = other.Entries();
    std::unique_lock lock(mutex_);
    auto fail = [&](std::string text) {
        if (message) *message = std::move(text);
        return false;
    };
    if (damaged_) return fail(error_);
    if (path_.empty()) return fail(Sjis(u8"外字の表がありません。"));
    std::vector<std::pair<unsigned, char32_t>> added;
    for (const auto& [code, c] : theirs) {
        const auto byCode = byCode_.find(code);
        const auto byChar = byChar_.find(c);
        // The same pair on both sides needs nothing. If F040 stands for different characters in
        // the two tables, or one character has two codes, the local entry stays and theirs is
        // listed as a clash. Clashes do not make the merge fail.
        if (byCode != byCode_.end() && byCode->second == c) continue;
        if (byCode != byCode_.end() || byChar != byChar_.end()) {
            result.clashes.emplace_back(code, c);
            continue;
        }
        byCode_[code] = c;
        byChar_[c] = code;
        added.emplace_back(code, c);
    }
    if (added.empty()) return true;
    if (!SaveLocked()) {
        // All or nothing: only the pairs added by this call are taken out again, which is why they
        // were noted.
        for (const auto& [code, c] : added) {
            byCode_.erase(code);
            byChar_.erase(c);
        }
        result.clashes.clear();
        return fail(Sjis(u8"外字の表を書き込めません: ") + path_);
    }
    result.added = static_cast<int>(added.size());
    return true;
}

std::string CMyGaiji::ClashLines(const MergeResult& result) {
    std::string text;
    for (const auto& [code, c] : result.clashes) {
        char line[32];
        std::snprintf(line, sizeof line, "%04X U+%04lX\n", code, static_cast<unsigned long>(c));
        text += line;
    }
    // Drops the last line break; without clashes the text is empty.
    if (!text.empty()) text.pop_back();
    return text;
}

size_t CMyGaiji::CountUserCodes(std::string_view sjis, size_t* unregistered) const {
    if (unregistered) *unregistered = 0;
    // Most texts hold no lead byte of the area at all: one quick pass says so.
    if (std::none_of(sjis.begin(), sjis.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0xF0 && static_cast<unsigned char>(c) <= 0xF9;
        }))
        return 0;
    size_t codes = 0;
    size_t unknown = 0;
    // Locked at the first user code that has to be looked up, so a plain count takes no lock.
    std::shared_lock lock(mutex_, std::defer_lock);
    for (size_t i = 0; i < sjis.size();) {
        const size_t n = CharLength(sjis.data() + i, sjis.size() - i);
        const unsigned code = n == 2 ? UserCodeAt(sjis, i) : 0;
        i += n;
        if (code == 0) continue;
        ++codes;
        if (!unregistered) continue;
        if (!lock.owns_lock()) lock.lock();
        if (!byCode_.count(code)) ++unknown;
    }
    if (unregistered) *unregistered = unknown;
    return codes;
}

// Ordinary text is gathered from run onward and converted in one piece when a user code or the end
// is reached. For "A", F040, "B" the code at 1 flushes "A" and adds its character, run becomes 3,
// and "B" follows at the end.
std::string CMyGaiji::ToUtf8(std::string_view sjis) const {
    std::string out;
    size_t run = 0;
    size_t i = 0;
    std::shared_lock lock(mutex_, std::defer_lock);
    while (i < sjis.size()) {
        const size_t n = CharLength(sjis.data() + i, sjis.size() - i);
        const unsigned code = n == 2 ? UserCodeAt(sjis, i) : 0;
        if (code == 0) {
            i += n;
            continue;
        }
        if (!lock.owns_lock()) lock.lock();
        out += ::ToUtf8(sjis.substr(run, i - run));
        const auto it = byCode_.find(code);
        if (it != byCode_.end()) {
            out += AppendUtf8({}, it->second);
        } else if (code == proposedCode_) {
            out += AppendUtf8({}, proposedChar_);
        } else {
            out += kUnknown;
        }
        i += 2;
        run = i;
    }
    // After a user code run is at least 2, so 0 means that none was found and the text converts in
    // one go.
    if (run == 0) return ::ToUtf8(sjis);
    out += ::ToUtf8(sjis.substr(run));
    return out;
}

bool CMyGaiji::FromUtf8(std::string_view utf8, std::string& out, std::string* badChar) const {
    // Most text needs no user code and is finished here without a lock. Only when this fails is
    // the text gone through for characters the table holds.
    if (::FromUtf8(utf8, out, badChar)) return true;
    std::shared_lock lock(mutex_);
    if (byChar_.empty()) return false;
    std::string result;
    std::string part;
    size_t run = 0;
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto n = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < n) {
        const int32_t start = i;
        UChar32 c = 0;
        // Malformed bytes give a negative value and match nothing; they stay in the current run,
        // whose conversion below decides on them.
        U8_NEXT(s, i, n, c);
        const auto it = c < 0 ? byChar_.end() : byChar_.find(static_cast<char32_t>(c));
        if (it == byChar_.end()) continue;
        // The run before the character must convert by itself. If it holds a character that is
        // neither in Shift-JIS nor in the table, the whole conversion fails with out empty.
        if (!::FromUtf8(utf8.substr(run, static_cast<size_t>(start) - run), part, badChar)) {
            out.clear();
            return false;
        }
        result += part;
        // Lead byte first, as Shift-JIS stores it: F040 becomes F0, then 40.
        result += static_cast<char>(it->second >> 8);
        result += static_cast<char>(it->second & 0xFF);
        run = static_cast<size_t>(i);
    }
    if (!::FromUtf8(utf8.substr(run), part, badChar)) {
        out.clear();
        return false;
    }
    out = result + part;
    return true;
}

namespace {

// The pieces are views into text, which must outlive them.
std::vector<std::string_view> Characters(std::string_view text) {
    std::vector<std::string_view> out;
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text.data() + i, text.size() - i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

// Puts back the codes that the user saw as 〓. If F040 has no entry, "A", F040, "B" is shown as
// "A〓B"; edited to "A〓BC", it comes back as "A", F040, "BC". A 〓 that lines up with nothing in the
// shown text counts as typed and stays a 〓.
std::string CMyGaiji::KeepUnregistered(std::string_view original, std::string_view edited) const {
    const std::vector<std::string_view> before = Characters(original);
    std::vector<std::string_view> shown = before;
    bool any = false;
    {
        std::shared_lock lock(mutex_);
        for (std::string_view& c : shown) {
            const unsigned code = c.size() == 2 ? UserCodeAt(c, 0) : 0;
            // The proposed code is left out because ToUtf8 shows it as its character, not as 〓.
            if (code && !byCode_.count(code) && code != proposedCode_) {
                c = std::string_view(kUnknownSjis, 2);
                any = true;
            }
        }
    }
    if (!any) return std::string(edited);
    const std::vector<std::string_view> after = Characters(edited);
    // The characters of edited that line up with one of the text as shown: the ends the user
    // did not touch, and between them the longest common run of characters, so that a field
    // changed in two places still keeps the 〓 between them.
    std::vector<int> from(after.size(), -1);
    size_t head = 0;
    while (head < after.size() && head < shown.size() && after[head] == shown[head]) {
        from[head] = static_cast<int>(head);
        ++head;
    }
    size_t tail = 0;
    // Both limits leave out the head, so no character is matched from both ends: with "AA" shown
    // and "A" edited, the head takes one and the tail none.
    while (tail < after.size() - head && tail < shown.size() - head &&
           after[after.size() - 1 - tail] == shown[shown.size() - 1 - tail]) {
        from[after.size() - 1 - tail] = static_cast<int>(shown.size() - 1 - tail);
        ++tail;
    }
    const size_t n = shown.size() - head - tail;
    const size_t m = after.size() - head - tail;
    // Fields are short; a text too long for the table keeps only its untouched ends.
    if (n > 0 && m > 0 && n * m <= 1u << 22) {
        std::vector<unsigned> len((n + 1) * (m + 1), 0);
        // at(i, j) is the greatest number of characters that the rest of shown from i and the rest
        // of after from j have in common, in order but with gaps allowed. The extra row and column
        // stay 0 for an exhausted side, so filling runs from the end.
        auto at = [&](size_t i, size_t j) -> unsigned& { return len[i * (m + 1) + j]; };
        for (size_t i = n; i-- > 0;) {
            for (size_t j = m; j-- > 0;) {
                at(i, j) = shown[head + i] == after[head + j]
                               ? at(i + 1, j + 1) + 1
                               : std::max(at(i + 1, j), at(i, j + 1));
            }
        }
        // Walks forward along a best match, pairing equal characters and otherwise stepping past
        // the side whose loss costs nothing.
        for (size_t i = 0, j = 0; i < n && j < m;) {
            if (shown[head + i] == after[head + j]) {
                from[head + j] = static_cast<int>(head + i);
                ++i;
                ++j;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    std::string out;
    out.reserve(edited.size());
    for (size_t j = 0; j < after.size(); ++j) {
        // before and shown differ only where a 〓 was put, so taking the original changes just
        // those characters.
        out += from[j] >= 0 ? before[static_cast<size_t>(from[j])] : after[j];
    }
    return out;
}

// The one table the program shares, built at the first call; the language makes that safe when
// several threads call at once.
CMyGaiji& Gaiji() {
    static CMyGaiji table;
    return table;
}
