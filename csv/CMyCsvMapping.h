// CMyCsvMapping: which address-book field each column of a foreign CSV file fills, and the
// rows that result. Files of other programs name their columns in their own words (氏名,
// フリガナ, 〒, 住所, 電話番号, E-mail …); known names are mapped by AutoMap, every column can be
// set by hand, and a mapping can be saved under a name and chosen again.
//
// A column goes to one target: "（取り込まない）", a field of the book, or one of the joins and
// splits: 名前（姓）/名前（名） and カナ（姓）/カナ（名） are joined family first with a
// full-width space; 住所（都道府県＋住所１） is split by its leading prefecture name. Several
// columns for one field are joined in column order with a full-width space. Readings become
// half-width katakana; postal codes and telephone numbers lose 〒 and full-width digits.
//
// The texts (headers, targets, specs) are Shift-JIS.
#pragma once

#include <string>
#include <vector>

#include "CMyCSV.h"
#include "CMyDB.h"
#include "CMyImportRows.h"

class CMyCsvMapping {
  public:
    // The saved mappings' file in the user's folder.
    static constexpr const char* kSavedFile = "KivCsvMap.dat";

    // Every target in the order the window offers them; [0] is "（取り込まない）".
    static const std::vector<std::string>& Targets();
    static const std::string& Skip();

    // One column per header name, every column skipped.
    void Reset(const std::vector<std::string>& headers);
    void Reset(const CMyCSV& csv);
    // Each column whose header is a name other programs (or this one) write gets its field.
    void AutoMap();
    const std::vector<std::string>& Headers() const { return headers_; }
    const std::string& TargetOf(int column) const;
    // False (nothing changed) when target is none of Targets(); ASCII parentheses and "+"
    // are taken for their full-width forms.
    bool SetTarget(int column, const std::string& target);
    // True when some column goes somewhere.
    bool ImportsAnything() const;

    // "auto", or "COL=TARGET,COL=TARGET…" (a first item "auto" starts from AutoMap, otherwise
    // every unnamed column is skipped). false with the reason in error (Shift-JIS) for a
    // column the file lacks or a target that does not exist.
    bool Parse(const std::string& spec, std::string& error);

    // Saved mappings: the line file KivCsvMap.dat of the user's folder, one mapping a line,
    // "name TAB header TAB target TAB header TAB target …". Only non-skipped columns are kept.
    static std::vector<std::string> SavedNames(const std::string& path);
    // Applies the saved mapping by header name (columns it does not name are skipped); false
    // when there is none of that name.
    bool LoadSaved(const std::string& path, const std::string& name);
    // Adds or replaces the mapping of that name; false when the file could not be written.
    bool Save(const std::string& path, const std::string& name) const;

    // The rows to import: columns are the fields some column fills, in table order of the
    // address book; rows of the file from its second line, at most maxRows (all for -1).
    CMyImportRows Apply(const CMyCSV& csv, int maxRows = -1) const;

    // True when every header name is a field of book (the program's own files): such a file
    // is imported as it is, without a mapping.
    static bool IsOwnHeader(const CMyCSV& csv, const CMyDB& book);

  private:
    std::vector<std::string> headers_;
    std::vector<std::string> targets_;
};
