// CMyGaiji: the installation's 外字 table, user-defined Shift-JIS codes (F040-F9FC) standing for
// characters Shift-JIS has no code for, so books and files keep holding plain Shift-JIS.
//
// The table lives in the data folder as gaiji.tbl (docs/format/gaiji.md). Codes are handed out
// in order from F040, one after the highest code the table holds, and are never reassigned:
// a book may use a code long after the user forgot why. A damaged table is reported, its
// readable lines still show their characters, and it is never written over, so nothing it
// held can be handed out again; registering waits until the file is mended.
//
// The conversions here are what the windows and the exports use in place of the plain
// Shift-JIS ones: a registered code becomes its character, a code with no entry (a book from
// another installation) shows as 〓 and stays as it is in the book.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CMyGaiji {
  public:
    static constexpr unsigned kFirstCode = 0xF040;
    static constexpr unsigned kLastCode = 0xF9FC;
    static constexpr const char* kFileName = "gaiji.tbl";

    // A code of the user-defined area: lead F0-F9, trail 40-7E or 80-FC.
    static bool IsUserCode(unsigned code);
    // The code of the double-byte character at text[i], or 0 when it is none of the area's.
    static unsigned UserCodeAt(std::string_view text, size_t i);

    // Reads the table at path (a missing file is an empty table). False when the file cannot
    // be read or has a damaged line; Error() then holds the message (Shift-JIS).
    bool Load(const std::string& path);
    // Forgets everything (tests; a user switch loads again).
    void Clear();
    const std::string& Error() const { return error_; }
    // The first damaged line, 0 when none (or when the file could not be read at all).
    int DamagedLine() const { return damagedLine_; }
    bool Damaged() const { return damaged_; }
    const std::string& Path() const { return path_; }

    // The character of a code, 0 when the code has no entry.
    char32_t CharOf(unsigned code) const;
    // The code of a character, 0 when the table does not hold it.
    unsigned CodeOf(char32_t c) const;
    size_t Size() const;
    std::map<unsigned, char32_t> Entries() const;

    // The codes the open books hold, asked for before a code is handed out: one a book holds
    // without an entry (a book from another installation, shown as 〓) is passed over, so its
    // contacts do not take a character nobody chose for them. Unset (nothing to ask), or set
    // to nothing again when the book goes, by its owner. Called without any lock held.
    using CodesInUseFn = std::function<std::set<unsigned>()>;
    void SetCodesInUse(CodesInUseFn codesInUse);

    // Registers c under the next free code and writes the table; the code, or 0 with message
    // set (Shift-JIS) when the table is damaged, full or cannot be written. A character
    // already in the table returns its code.
    unsigned Register(char32_t c, std::string* message = nullptr);

    // Whether a character may be registered now: the table has a file and is not damaged.
    bool CanRegister() const;
    // A scalar the table may hold: a real character Shift-JIS has no code for.
    static bool Mappable(char32_t c);
    // The code c would get, which ToUtf8 shows as c until Register or Withdraw, so that a
    // question about c, a Shift-JIS text like every message, can show the character. 0 when c
    // cannot be registered now.
    unsigned Propose(char32_t c);
    void Withdraw();

    // How many user-defined codes sjis holds; unregistered receives how many of them the
    // table has no entry for (they show as 〓).
    size_t CountUserCodes(std::string_view sjis, size_t* unregistered = nullptr) const;

    // Shift-JIS to UTF-8 with the table applied.
    std::string ToUtf8(std::string_view sjis) const;
    // UTF-8 to Shift-JIS, the table's characters becoming their codes. As ::FromUtf8 otherwise:
    // false with badChar set to the first character neither Shift-JIS nor the table holds.
    bool FromUtf8(std::string_view utf8, std::string& out, std::string* badChar = nullptr) const;

    // Takes the entries of another installation's table (a backup's) that fit this one: the
    // code free here and the character not held under another code. An entry that clashes is
    // left out, as codes are never reassigned; the same entry twice is no clash. The table is
    // written when something was added. False with message set (Shift-JIS) when this table
    // cannot take entries or cannot be written; nothing is then added.
    struct MergeResult {
        int added = 0;
        std::vector<std::pair<unsigned, char32_t>> clashes;  // the other table's entries
    };
    bool Merge(const CMyGaiji& other, MergeResult& result, std::string* message = nullptr);
    // "F040 U+20BB7" lines of clashes, for the message that names them.
    static std::string ClashLines(const MergeResult& result);

    // The text a control gives back, edited, with the codes the table has no entry for put
    // back where the user left their 〓: shown looked like original, and every character of
    // edited that lines up with an unchanged one of it keeps original's bytes. A 〓 typed
    // anew stays 〓.
    std::string KeepUnregistered(std::string_view original, std::string_view edited) const;

  private:
    bool SaveLocked() const;
    // The code after the table's highest that no book holds, 0 when the area is full.
    unsigned NextFreeLocked(const std::set<unsigned>& inUse) const;
    std::set<unsigned> CodesInUse() const;

    mutable std::shared_mutex mutex_;
    std::map<unsigned, char32_t> byCode_;
    std::map<char32_t, unsigned> byChar_;
    std::string path_;
    std::string error_;
    bool damaged_ = false;
    int damagedLine_ = 0;
    unsigned proposedCode_ = 0;
    char32_t proposedChar_ = 0;
    CodesInUseFn codesInUse_;
    mutable std::mutex codesInUseMutex_;
};

// The table of this installation, loaded at start from the data folder.
CMyGaiji& Gaiji();
