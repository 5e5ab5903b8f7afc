// CMyUnmappable: characters of an imported file that Shift-JIS cannot hold (𠮷, 鷗, 剝, emoji …)
// and what the user chose to do with them. Nothing an import brings in is dropped without a
// word: the import lists every such character with its row and field, and stores it only as
// the user decides here: as 外字 of the installation's table (CMyGaiji), as 〓, or not at all.
//
// Texts are Shift-JIS except the characters themselves, which are kept in UTF-8 because they
// have no Shift-JIS form.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Messages.h"

struct UnmappableChar {
    int row = 0;        // index of the imported row (a CSV data row, a vCard card)
    std::string where;  // where the user finds it: "3行目" of a file, "2件目" of vCards
    std::string field;  // the column's header name, or the address-book field (Shift-JIS)
    std::string utf8;   // the character itself
};

enum class UnmappableChoice {
    kRegister,  // register the characters as 外字 and read the source again
    kReplace,   // store 〓 in its place, as the Windows program's users know it
    kSkipRows,  // leave out every row that holds one
    kCancel,    // import nothing
};

class CMyUnmappable {
  public:
    // What stands in a value for a character that cannot be stored: 〓 (Shift-JIS 0x81AC).
    static const std::string& Substitute();

    // UTF-16 text to Shift-JIS, a character registered as 外字 (CMyGaiji) written as its code
    // and every other character without a Shift-JIS form replaced by
    // Substitute(); each such character is appended to bad (UTF-8) with its offset in text.
    // Unpaired surrogates count as such characters.
    struct Found {
        size_t offset = 0;
        std::string utf8;
    };
    static std::string Encode(std::u16string_view text, std::vector<Found>* bad);
    // The same for UTF-8 input; bytes that are no UTF-8 count as U+FFFD, which is listed too.
    static std::string EncodeUtf8(std::string_view utf8, std::vector<Found>* bad);

    // The list as the user reads it, one "3行目 [名前] U+20BB7" a line (Shift-JIS, so the
    // character is written by its code), at most maxLines lines and then
    // "ほか%d件".
    static std::string Report(const std::vector<UnmappableChar>& chars, size_t maxLines = 20);

    // Asks through the caller's ask. When one of the characters can be registered as 外字,
    // first "…外字として登録して取り込みますか？" (Yes registers, No asks the next question,
    // Cancel, the default, stops); then Yes stores 〓, No leaves the rows out, Cancel stops.
    // Without an ask, kCancel.
    static UnmappableChoice Ask(const std::vector<UnmappableChar>& chars, const AskFn& ask);

    // Whether c may become 外字 now: the table takes entries and c is a real character (not
    // the U+FFFD that stands for bytes of no character).
    static bool Registrable(std::string_view utf8);
    // Registers every registrable character of chars as 外字 (once each). False with message
    // (Shift-JIS) when the table refuses one (damaged, full, not writable) or none of them
    // could be registered; what was registered before stays.
    static bool Register(const std::vector<UnmappableChar>& chars, std::string& message);

    // The rows to leave out for a choice (an entry per imported row, true = left out).
    static std::vector<bool> SkippedRows(const std::vector<UnmappableChar>& chars, int rowCount,
                                         UnmappableChoice choice);
};

// A caller's way to choose (the windows ask, norvela-cli follows its options).
using UnmappableChooser = std::function<UnmappableChoice(const std::vector<UnmappableChar>&)>;
