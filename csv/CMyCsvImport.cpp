#include "CMyCsvImport.h"

#include <cstring>
#include <memory>
#include <vector>

#include "AddressBookFields.h"
#include "CMyCSV.h"
#include "CMyCsvMapping.h"
#include "CMyCsvText.h"
#include "CMyNewYearRecord.h"
#include "CsvDate.h"
#include "CsvPath.h"
#include "FileSystem.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

const char* const kMajorList = "kiv_ms01.nms";
const char* const kMinorList = "kiv_ms02.nms";
constexpr size_t kHeaderBytes = 1000;
constexpr size_t kMaxNameBytes = 80;

}  // namespace

// The wait cursor from the confirmation to the last message; every failure message is shown
// after it has gone, so the user never reads a warning under an hourglass.
class CMyCsvImport::Hourglass {
  public:
    Hourglass() { Messages().BeginWait(); }
    ~Hourglass() { End(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
    void End() {
        if (on_) Messages().EndWait();
        on_ = false;
    }

  private:
    bool on_ = true;
};

namespace {

void Warn(CMyCsvImport::Hourglass& cursor, std::vector<MessageBoxRequest>& notices,
          const std::string& text) {
    cursor.End();
    notices.push_back(WarningRequest(text));
}

bool IsDateColumn(const char* name) {
    static const std::string birthday = FieldName(BookField::kBirthday);
    static const std::string entered = FieldName(BookField::kRegistered);
    static const std::string changed = FieldName(BookField::kUpdated);
    return birthday == name || entered == name || changed == name;
}

// The main window selects a category tab with a condition that holds the category value in
// quotes; wildcards and quotes in the value would change what that condition selects.
bool HasBadCategoryChar(const char* text) {
    for (const char* p = text; *p; p += CharLength(p)) {
        if (CharLength(p) == 2) continue;
        if (std::strchr("*%&?\\\"'", *p)) return true;
    }
    return false;
}

// The own-format file as it was read: its header names are the book's fields.
class FileRows : public ICsvRows {
  public:
    explicit FileRows(const CMyCSV& csv) : csv_(csv) {}
    int FieldCount() const override { return csv_.FieldCount(); }
    const char* FieldName(int column) const override { return csv_.FieldName(column); }
    int RowCount() const override { return csv_.RowCount(); }
    const char* Cell(int row, int column) const override { return csv_.Cell(row, column); }
    std::string Where(int row) const override { return std::to_string(row + 2) + Sjis(u8"行目"); }

  private:
    const CMyCSV& csv_;
};

// Columns of rows that name a field db lacks but a book may gain when first used (連名１ …):
// importing such a file adds them.
int AddFieldsOfColumns(CMyDB& db, const ICsvRows& rows) {
    for (int col = 0; col < rows.FieldCount(); ++col) {
        BookField id{};
        if (db.FieldIndex(rows.FieldName(col)) >= 0 || !FindBookField(rows.FieldName(col), id) ||
            FieldInfo(id).inEveryBook)
            continue;
        const int rc = EnsureBookField(db, id);
        if (rc != 0) return rc;
    }
    return 0;
}

bool InList(const CMyLine& list, const char* value) {
    for (int i = 0; i < list.Count(); ++i)
        if (std::strcmp(list.GetText(i), value) == 0) return true;
    return false;
}

}  // namespace

CMyCsvImport::CMyCsvImport(ICsvHost& host, CMyDB& book) : host_(host), book_(book) {}

int CMyCsvImport::Run(std::string& path) {
    return Import(path, nullptr);
}

int CMyCsvImport::RunAndSave(std::string& path, const std::string& bookPath) {
    return Import(path, &bookPath);
}

bool CMyCsvImport::WriteCategoryLists() {
    return !(majorChanged_ && major_.WriteLines(host_.UserFile(kMajorList)) < 0) &&
           !(minorChanged_ && minor_.WriteLines(host_.UserFile(kMinorList)) < 0);
}

// The book and the changed lists are all written beside their files first, so a full disk
// or a failed write changes nothing. Then the lists take their places (a category too many
// harms nobody) and the book's rename is the one step that makes the import happen: a stop at
// any point before it leaves the book as it was, and a second try adds nothing twice.
int CMyCsvImport::SaveTogether(const std::string& bookPath, std::string& message) {
    struct Pending {
        std::string temp;
        std::string target;
    };
    std::vector<Pending> lists;
    const Pending book{TemporaryPathFor(bookPath), bookPath};
    const auto drop = [&] {
        for (const Pending& p : lists) Fs().Remove(p.temp);
        Fs().Remove(book.temp);
    };
    if (book_.Save(book.temp) != 0) {
        drop();
        message = Sjis(u8"保存に失敗しました。");
        return kBookNotSaved;
    }
    const struct {
        bool changed;
        const CMyLine& list;
        const char* name;
    } changed[] = {{majorChanged_, major_, kMajorList}, {minorChanged_, minor_, kMinorList}};
    for (const auto& c : changed) {
        if (!c.changed) continue;
        const std::string target = host_.UserFile(c.name);
        lists.push_back({TemporaryPathFor(target), target});
        if (c.list.WriteLines(lists.back().temp) < 0) {
            drop();
            message = Sjis(u8"データの保存に失敗しました。");
            return kListNotSaved;
        }
    }
    for (const Pending& p : lists) {
        if (!Fs().Rename(p.temp, p.target)) {
            drop();
            message = Sjis(u8"データの保存に失敗しました。");
            return kListNotSaved;
        }
    }
    if (!Fs().Rename(book.temp, book.target)) {
        drop();
        message = Sjis(u8"保存に失敗しました。");
        return kBookNotSaved;
    }
    // The contacts are in the book now; a retry would add them twice. What may be missing is
    // only the guarantee that the renames outlive a power cut.
    const size_t slash = bookPath.rfind('/');
    if (slash != std::string::npos && !Fs().SyncDirectory(bookPath.substr(0, slash)))
        message = Sjis(
            u8"保存しましたが、フォルダへの書き込みを確定できませんでした。"
            u8"停電などで今回の取り込みが失われることがあります。");
    return kImported;
}

int CMyCsvImport::Import(std::string& path, const std::string* bookPath) {
    added_ = 0;
    skipped_ = 0;
    detected_ = CsvEncoding::kAuto;
    notices_.clear();
    if (path.empty()) {
        notices_.push_back(WarningRequest(Sjis(u8"ファイルの場所を入力して下さい。")));
        return kEmptyPath;
    }
    path = ResolveCsvPath(host_, path);
    if (path.empty() || !Fs().Exists(path) || Fs().IsDirectory(path)) {
        // Where it was looked for: a bare name is a file of the documents folder.
        notices_.push_back(WarningRequest(Sjis(u8"ファイルが見つかりません。") +
                                          (path.empty() ? "" : "\n" + path)));
        return kNoFile;
    }
    if (Answer(ask, YesNoRequest(Sjis(u8"データを取り込みます。よろしいですか？"))) !=
        MsgResult::Yes)
        return kDeclined;
    // Characters registered as 外字 on the first reading come in as their codes on the second.
    const int result = ImportFile(path, bookPath);
    return result == kRegistered ? ImportFile(path, bookPath) : result;
}

int CMyCsvImport::ImportFile(const std::string& path, const std::string* bookPath) {
    Hourglass cursor;
    CMyCsvText text;
    switch (text.Load(path, encoding)) {
        case 0:
            break;
        case 3:
            Warn(cursor, notices_, Sjis(u8"メモリが不足しています。"));
            return kNotLoaded;
        default:
            Warn(cursor, notices_, Sjis(u8"ファイルオープンに失敗しました。"));
            return kNotLoaded;
    }
    detected_ = text.Encoding();
    // A mapped file names its columns in another program's words.
    const std::string headerFailure =
        mapping
            ? std::string()
            : CheckHeader(std::string_view(text.Text()).substr(0, kHeaderBytes), text.Separator());
    if (!headerFailure.empty()) {
        Warn(cursor, notices_, headerFailure);
        return kBadHeader;
    }

    CMyCSV csv;
    csv.SetSeparator(text.Separator());
    // A Shift-JIS file is read again by the reader rather than held twice.
    const bool converted = text.Encoding() != CsvEncoding::kShiftJis;
    const std::vector<CMyCsvText::Unmappable> found = text.UnmappableChars();
    int loaded = 0;
    if (converted) {
        const std::string sjis = text.TakeText();
        loaded = csv.LoadText(sjis, true);
    } else {
        text.ReleaseText();
        loaded = csv.Load(path, true);
    }
    switch (loaded) {
        case 0:
            break;
        case 2:
            Warn(cursor, notices_, Sjis(u8"データがありません。"));
            return kNotLoaded;
        case 3:
            Warn(cursor, notices_, Sjis(u8"メモリが不足しています。"));
            return kNotLoaded;
        default:
            Warn(cursor, notices_, Sjis(u8"オープンに失敗しました。"));
            return kNotLoaded;
    }

    int badLine = 0;
    int badColumn = 0;
    if (csv.FindUnusableChar(badLine, badColumn)) {
        Warn(cursor, notices_,
             std::to_string(badLine) + Sjis(u8"行目の") + std::to_string(badColumn) +
                 Sjis(u8"列目に使用出来ない文字があります。"));
        return kInvalidRow;
    }
    std::vector<UnmappableChar> unmappable;
    for (const CMyCsvText::Unmappable& u : found) {
        if (u.line < 2 || u.column > csv.FieldCount()) continue;
        // A column the mapping leaves out brings nothing in, so nothing of it is lost.
        if (mapping && mapping->TargetOf(u.column - 1) == CMyCsvMapping::Skip()) continue;
        unmappable.push_back({u.line - 2, std::to_string(u.line) + Sjis(u8"行目"),
                              csv.FieldName(u.column - 1), u.utf8});
    }
    if (mapping) {
        const CMyImportRows rows = mapping->Apply(csv);
        csv.Clear();
        return ImportRows(rows, unmappable, cursor, bookPath, &path);
    }
    // The file is let go as its rows go into the book, so the two are not held side by side
    // nor the file while the book is written.
    const auto taken = [&csv](int rows) {
        if (rows >= csv.RowCount()) {
            csv.Clear();
        } else {
            csv.ReleaseRowsBefore(rows);
        }
    };
    return ImportRows(FileRows(csv), unmappable, cursor, bookPath, &path, taken);
}

int CMyCsvImport::RunRows(const ICsvRows& rows, const std::vector<UnmappableChar>& unmappable,
                          const std::string* bookPath) {
    added_ = 0;
    skipped_ = 0;
    notices_.clear();
    Hourglass cursor;
    return ImportRows(rows, unmappable, cursor, bookPath, nullptr);
}

int CMyCsvImport::ImportRows(const ICsvRows& rows, const std::vector<UnmappableChar>& unmappable,
                             Hourglass& cursor, const std::string* bookPath,
                             const std::string* path, const std::function<void(int)>& rowsTaken) {
    std::vector<bool> skip(static_cast<size_t>(rows.RowCount()), false);
    if (!unmappable.empty()) {
        cursor.End();
        const UnmappableChoice choice =
            chooseUnmappable ? chooseUnmappable(unmappable) : CMyUnmappable::Ask(unmappable, ask);
        if (choice == UnmappableChoice::kCancel) return kUnmappable;
        if (choice == UnmappableChoice::kRegister) {
            std::string message;
            if (!CMyUnmappable::Register(unmappable, message)) {
                notices_.push_back(WarningRequest(message));
                return kUnmappable;
            }
            return kRegistered;
        }
        skip = CMyUnmappable::SkippedRows(unmappable, rows.RowCount(), choice);
    }

    majorChanged_ = false;
    minorChanged_ = false;
    if (!ReadCategoryList(kMajorList, major_) || !ReadCategoryList(kMinorList, minor_)) {
        Warn(cursor, notices_, Sjis(u8"ファイルオープンに失敗しました。"));
        return kNotLoaded;
    }

    std::vector<BadDate> badDates;
    const std::string rowFailure = Validate(rows, skip, badDates);
    if (!rowFailure.empty()) {
        Warn(cursor, notices_, rowFailure);
        return kInvalidRow;
    }
    if (!badDates.empty()) {
        cursor.End();
        std::string list;
        for (size_t i = 0; i < badDates.size() && i < 20; ++i) {
            const BadDate& d = badDates[i];
            list += rows.Where(d.row) + Sjis(u8"：[") + rows.FieldName(d.column) + "] " +
                    rows.Cell(d.row, d.column) + "\n";
        }
        if (badDates.size() > 20)
            list += Sjis(u8"ほか") + std::to_string(badDates.size() - 20) + Sjis(u8"件\n");
        if (Answer(ask, YesNoRequest(Sjis(u8"日付として読めない値があります。\n") + list +
                                         Sjis(u8"\nこれらの日付を空にして取り込みますか？"),
                                     MsgResult::No)) != MsgResult::Yes) {
            return kInvalidRow;
        }
    }

    // The window saves the book at exit: its lists go first, so that no record ever names a
    // category the lists lack. A caller that saves at once writes them after the book.
    if (!bookPath) {
        if (!WriteCategoryLists()) {
            Warn(cursor, notices_, Sjis(u8"データの保存に失敗しました。"));
            return kListNotSaved;
        }
        if ((majorChanged_ || minorChanged_) && categoriesChanged) categoriesChanged();
    }

    if (AddFieldsOfColumns(book_, rows) != 0) {
        Warn(cursor, notices_, Sjis(u8"メモリが不足しています。"));
        return kNotLoaded;
    }
    AddRows(rows, skip, badDates, rowsTaken);
    if (bookPath) {
        std::string message;
        const int saved = SaveTogether(*bookPath, message);
        if (!message.empty()) Warn(cursor, notices_, message);
        if (saved != kImported) return saved;
        if ((majorChanged_ || minorChanged_) && categoriesChanged) categoriesChanged();
    }
    if (listChanged) listChanged();
    if (path) host_.SetRecentPath(1, *path);
    cursor.End();
    notices_.push_back(
        {Sjis(u8"正常にインポートされました。"), Sjis(u8"住所録"), MsgIcon::Information});
    return kImported;
}

// The names of the first line must all be fields of the open book, before the file is read
// as a whole. Only the first 1000 bytes are looked at.
std::string CMyCsvImport::CheckHeader(std::string_view bytes, char separator) const {
    const size_t got = bytes.size();
    std::string failure;
    std::string name;
    bool ended = false;
    if (got == 0) failure = Sjis(u8"データがありません。");
    for (size_t i = 0; i < got && failure.empty(); ++i) {
        const char c = bytes[i];
        if (c == separator || c == '\r' || c == '\n') {
            ended = true;
            bool known = false;
            for (int f = 0; f < book_.FieldCount() && !known; ++f)
                known = !name.empty() && name == book_.FieldDefs()[f].name;
            // A field the book gains when first used is known before the book holds it.
            BookField id{};
            known = known || (!name.empty() && FindBookField(name, id) &&
                              !FieldInfo(id).inEveryBook && FieldName(id) == name);
            if (!known) {
                failure = Sjis(u8"フィールド「") + name + Sjis(u8"」は対象外のデータです。");
                break;
            }
            name.clear();
            if (c != separator) break;
            continue;
        }
        if (c == '"') continue;
        // A lead byte takes the byte after it along, when that byte was read at all.
        const size_t take = (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < got) ? 2 : 1;
        if (name.size() + take > kMaxNameBytes) {
            failure = Sjis(u8"ヘッダサイズがオーバーしました。");
            break;
        }
        name.append(bytes.data() + i, take);
        i += take - 1;
    }
    if (failure.empty() && !ended) failure = Sjis(u8"不正なヘッダー情報です。");
    return failure;
}

// A missing list is an empty one; a list that exists but cannot be read must not be replaced
// by the few new names of this file.
bool CMyCsvImport::ReadCategoryList(const char* name, CMyLine& list) const {
    const std::string path = host_.UserFile(name);
    const int rc = list.ReadLines(path);
    if (rc >= 0) return true;
    list.Clear();
    return rc == -1 && !Fs().Exists(path);
}

std::string CMyCsvImport::Validate(const ICsvRows& rows, const std::vector<bool>& skip,
                                   std::vector<BadDate>& badDates) {
    CMyDB scratch;
    if (setAddressBookFields) {
        setAddressBookFields(scratch);
    } else {
        CMyField fields;
        for (int f = 0; f < book_.FieldCount(); ++f) fields.Add(book_.FieldDefs()[f]);
        scratch.SetFields(fields);
    }
    AddFieldsOfColumns(scratch, rows);
    scratch.NewRecord();
    // What each column is, worked out once for the whole file.
    const std::string major = FieldName(BookField::kMajor);
    const std::string minor = FieldName(BookField::kMinor);
    std::vector<int> field(static_cast<size_t>(rows.FieldCount()));
    const std::string newYear = FieldName(BookField::kNewYearRecord);
    std::vector<char> isDate(field.size()), isMajor(field.size()), isMinor(field.size());
    std::vector<char> isNewYear(field.size());
    for (size_t col = 0; col < field.size(); ++col) {
        const char* name = rows.FieldName(static_cast<int>(col));
        field[col] = scratch.FieldIndex(name);
        isDate[col] = IsDateColumn(name);
        isMajor[col] = major == name;
        isMinor[col] = minor == name;
        isNewYear[col] = newYear == name;
    }
    for (int row = 0; row < rows.RowCount(); ++row) {
        if (skip[static_cast<size_t>(row)]) continue;
        for (int col = 0; col < rows.FieldCount(); ++col) {
            const auto c = static_cast<size_t>(col);
            const char* name = rows.FieldName(col);
            const char* cell = rows.Cell(row, col);
            // A date is checked in the form it is stored in: "1989年1月8日" fits the field
            // once it reads 1989/01/08.
            std::string date;
            if (*cell && isDate[c] && field[c] >= 0) {
                date = ReadImportDate(host_, cell);
                if (date.empty()) {
                    badDates.push_back({row, col});
                    continue;
                }
            }
            std::string detail;
            bool failed = false;
            switch (field[c] < 0 ? 50 : scratch.SetValue(field[c], date.empty() ? cell : date)) {
                case 0:
                    break;
                case 50:
                    failed = true;
                    detail = Sjis(u8"\n該当のフィールド名は存在しません。");
                    break;
                case 100:
                    failed = true;
                    detail = Sjis(u8"\nサイズオーバーです。");
                    break;
                default:
                    failed = true;
                    break;
            }
            // A damaged record would read as marks nobody made: the file is refused instead.
            CMyNewYearRecord record;
            std::string damage;
            if (!failed && *cell && isNewYear[c] && !record.Read(cell, &damage)) {
                failed = true;
                detail = "\n" + damage;
            }
            if (!failed && *cell && (isMajor[c] || isMinor[c])) {
                CMyLine& list = isMajor[c] ? major_ : minor_;
                if (HasBadCategoryChar(cell)) {
                    failed = true;
                    detail = Sjis(u8"\n不正な文字が含まれています。");
                } else if (!InList(list, cell)) {
                    if (list.Count() >= kMaxCategories) {
                        failed = true;
                        detail = Sjis(u8"\n設定数が６４を超えました。");
                    } else {
                        list.Add(cell, static_cast<int>(std::strlen(cell)));
                        (isMajor[c] ? majorChanged_ : minorChanged_) = true;
                    }
                }
            }
            if (failed) {
                return Sjis(u8"取り込みに失敗しました。 ") + rows.Where(row) + Sjis(u8"：[") +
                       name + "]" + detail;
            }
        }
    }
    return std::string();
}

void CMyCsvImport::AddRows(const ICsvRows& rows, const std::vector<bool>& skip,
                           const std::vector<BadDate>& badDates,
                           const std::function<void(int)>& rowsTaken) {
    constexpr int kTakenStep = 4096;
    const int sender = book_.FieldIndex(FieldName(BookField::kSender));
    const int mark = book_.FieldIndex(FieldName(BookField::kPrint));
    const int title = book_.FieldIndex(FieldName(BookField::kHonorific));
    const std::string sama = Sjis(u8"様");
    std::vector<int> field(static_cast<size_t>(rows.FieldCount()));
    std::vector<char> isDate(field.size());
    bool hasTitle = false;
    for (size_t col = 0; col < field.size(); ++col) {
        field[col] = book_.FieldIndex(rows.FieldName(static_cast<int>(col)));
        isDate[col] = IsDateColumn(rows.FieldName(static_cast<int>(col)));
        hasTitle = hasTitle || (title >= 0 && field[col] == title);
    }
    size_t nextBad = 0;  // badDates are in row and column order
    for (int row = 0; row < rows.RowCount(); ++row) {
        if (skip[static_cast<size_t>(row)]) {
            ++skipped_;
            continue;
        }
        book_.NewRecord();
        book_.SetValue(sender, "0");
        book_.SetValue(mark, "1");
        bool ok = true;
        for (size_t col = 0; col < field.size() && ok; ++col) {
            std::string value = rows.Cell(row, static_cast<int>(col));
            if (nextBad < badDates.size() && badDates[nextBad].row == row &&
                badDates[nextBad].column == static_cast<int>(col)) {
                value.clear();  // the user agreed to leave it empty
                ++nextBad;
            } else if (!value.empty() && isDate[col]) {
                value = ReadImportDate(host_, value);
            }
            ok = field[col] >= 0 && book_.SetValue(field[col], value) == 0;
        }
        // The entry form gives a recipient 様; a file that never had the column means the same.
        if (ok && !hasTitle && title >= 0) {
            const char* kind = book_.BufferValue(sender);
            if (kind && std::strcmp(kind, "0") == 0) book_.SetValue(title, sama);
        }
        if (ok && book_.WriteRecord() == 0) {
            ++added_;
        } else {
            ++skipped_;
        }
        if (rowsTaken && (row + 1) % kTakenStep == 0) rowsTaken(row + 1);
    }
    if (rowsTaken) rowsTaken(rows.RowCount());
}
