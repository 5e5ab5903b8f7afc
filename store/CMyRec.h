// CMyRec: a view of a table (CMyDB): the records that satisfy a filter written in the
// condition language, in the order of up to 10 sort keys, with a current row; plus a second,
// independent search condition that finds rows without changing the view.
//
// Several record sets may view one table at once; they share its current-record buffer and
// never own the table, which must outlive them. Row numbers are record numbers of the table;
// they stay valid until the table is reloaded, after which the owner calls SetFilter again.
//
// Condition texts are Shift-JIS, e.g. "宛名区分='0'  and カナ>='ｱ' and カナ<'ｶ'", in the
// language of CMyCondition, whose codes MakeSql and SetFilter return.
//
// A record set shows no message itself. What the user must hear of (a damaged record, memory
// that ran out, a search condition that cannot be made, the compile error -17) is left in
// Warnings for the caller to show: the windows as boxes, norvela-cli on stderr.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CMyDB.h"
#include "CMyLine.h"

class CMyRec {
  public:
    CMyRec();
    CMyRec(const CMyRec&) = delete;
    CMyRec& operator=(const CMyRec&) = delete;

    int Bind(CMyDB* table);
    CMyDB* Table() const { return table_; }

    int Count() const { return static_cast<int>(rows_.size()); }
    int Position() const { return position_; }
    int Eof() const { return eof_; }
    // Record number shown at row, or -1.
    int RecordAt(int row) const;
    // Record number of the current row, or -1.
    int CurrentRecord() const { return RecordAt(position_); }

    // Compiles text into the filter list; on success the result of Refresh, else the
    // negative MakeSql code with the rows unchanged and the filter list empty.
    int SetFilter(const char* text);
    int SetFilter(const std::string& text) { return SetFilter(text.c_str()); }
    // 0 (row 0 current), 202 no row qualifies, -1 a damaged record.
    int Refresh();
    // Drops the rows whose record keep refuses, in place: the order stays, row 0 becomes
    // current (none when no row is left). Refresh brings them back.
    void Keep(const std::function<bool(int record)>& keep);
    // 0, -6 no such field, -7 bad direction word.
    int SetSort(const char* keys, int sortNow);
    int SetSort(const std::string& keys, int sortNow) { return SetSort(keys.c_str(), sortNow); }
    void Sort();

    int GoTo(int row);
    int Next();
    int Prev();
    bool HasNext() const { return position_ + 1 < Count(); }
    bool HasPrev() const { return position_ > 0; }

    // The row found (now current) or -1.
    int Search(const char* text, bool forward);
    int Search(const std::string& text, bool forward) { return Search(text.c_str(), forward); }
    int SearchNext();
    int SearchPrev();
    // Definition of the field the last evaluation matched on, or null.
    const FieldDef* MatchedField() const;
    int MatchedFieldIndex() const { return matched_; }

    // The warnings (Shift-JIS, caption "注意") the last SetFilter, Refresh, SetSort with
    // sortNow, Sort, Search, SearchNext or SearchPrev left, in the order they arose; empty
    // when it left none.
    const std::vector<std::string>& Warnings() const { return warnings_; }

    int Fetch();
    int NewRecord();
    int SetValue(const char* name, const char* text);
    int SetValue(const std::string& name, const std::string& text) {
        return SetValue(name.c_str(), text.c_str());
    }
    int Write();
    const char* GetValue(const char* name) const;
    const char* GetValue(const std::string& name) const { return GetValue(name.c_str()); }
    const char* GetValueAt(int field) const;
    int Delete();

    // CMyCondition::Compile against the bound table's fields (text may be null); leaves no
    // warning.
    int MakeSql(const char* text, CMyLine& list);
    // Evaluates a compiled list on one record: 1 match, 0 no match, -1 unreadable field.
    int Matches(const CMyLine& list, int record);

  private:
    struct SortKey {
        int field = -1;
        int flags = 0;   // bit 0 descending, bit 1 numeric
        int prefix = 0;  // 0 whole value, else 1..30 bytes
    };
    // A compiled condition decoded once, with the collation key of its text, so evaluating a
    // filter over every record neither decodes nor collates the constant again.
    struct Prepared {
        char kind = 'o';
        int field = 0;  // field, or for a group start the index after its end
        char op0 = 0;
        char op1 = 0;
        int type = 0;
        int32_t number = 0;
        std::string text;
        std::string key;
        // For "contains" without letters to fold: the bytes must occur somewhere in the
        // record for the term to hold, which one search over the whole record tells for every
        // such term at once (an extraction over all fields ORs twenty of them).
        int needle = -1;
        // A computed field's last two values and how they compared with text.
        mutable const char* seen[2] = {nullptr, nullptr};
        mutable int seenD[2] = {0, 0};
        // For a match on the whole value, its start or its end: the outcome depends on those
        // bytes alone, and in a book they repeat (family names, towns), so each is collated
        // once per filter. Bounded, so a book of all-different values costs no more memory.
        mutable std::unordered_map<std::string, bool> outcomes;
    };
    // The rank of each of a list of records under the sort keys: equal ranks for rows the
    // comparison finds equal, and rank order is the comparison's order (descending keys
    // included). Ranks run from 0 without gaps; the number of ranks is returned. whole: the
    // records are every record of the table, in record order.
    uint32_t RankRecords(const int* records, size_t n, int nkeys, std::vector<uint32_t>& rank,
                         bool whole) const;
    uint32_t RankWholeField(int field, std::vector<uint32_t>& keyRank) const;
    // The fields whose keys a whole-table order of the first nkeys sort keys collates.
    std::vector<int> WholeKeyFields(int nkeys) const;
    // Those fields when the order of the present sort keys is not at hand, else none: what the
    // sort after a refresh will collate if the view is large.
    std::vector<int> FieldsToRank();
    // The whole table in sort order, made once per key list and kept while no record is
    // added and no sorted value changes, so that a new filter derives its rows from it.
    bool OrderFresh(int nkeys);
    void MakeOrder(int nkeys);

    static void Prepare(const CMyLine& list, std::vector<Prepared>& out);
    const std::vector<Prepared>& PreparedFor(const CMyLine& list);
    int EvalRange(const std::vector<Prepared>& list, int begin, int end, int record, int& noted);
    // One term (no group) on one record: 1 holds, 0 does not, -1 unreadable.
    int TermHolds(const Prepared& c, int record);
    // Refresh's rows and marks for a filter that is one chain of terms joined by "and", the
    // form of every list the main window shows: each term over the records the terms before
    // it kept. False, with nothing changed, for any other filter.
    bool RefreshChain(int count);
    // The fields (bit per field) whose values hold the text of one of the needles' terms, read
    // from where the texts occur in the record; false for a record not laid out as this
    // program writes records, or a table of more than 64 fields.
    bool FieldsHolding(const std::vector<Prepared>& list, const std::vector<int>& needles,
                       int record, uint64_t& fields) const;
    int SearchFrom(int start, int step);
    bool RecordHas(const Prepared& c, int record);
    static bool TextMatches(const Prepared& c, const char* v);

    CMyDB* table_ = nullptr;
    std::vector<int> rows_;
    int position_ = -1;
    int eof_ = 1;
    SortKey keys_[11];
    std::vector<int> KeySignature(int nkeys) const;
    bool Fresh(const CMyDB::SortOrder& order, int nkeys) const;
    std::shared_ptr<const CMyDB::SortOrder> order_;
    CMyLine filter_{2048};
    CMyLine search_{2048};
    int matched_ = -1;
    std::vector<Prepared> filterPrep_;
    std::vector<Prepared> searchPrep_;
    std::vector<Prepared> otherPrep_;
    std::vector<signed char> recordHas_;  // per needle of the list being evaluated: -1 unknown
    bool filterDirty_ = true;
    bool searchDirty_ = true;
    std::vector<std::string> warnings_;
};
