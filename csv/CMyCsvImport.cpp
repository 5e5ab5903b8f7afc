#include "CMyCsvImport.h"

#include <cstring>
#include <memory>
#include <vector>

#include "CMyCSV.h"
#include "CsvPath.h"
#include "FileSystem.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

const char* const kMajorList = "kiv_ms01.nms";
const char* const kMinorList = "kiv_ms02.nms";
constexpr size_t kHeaderBytes = 1000;
constexpr size_t kMaxNameBytes = 80;

// The wait cursor from the confirmation to the last message; every failure message is shown
// after it has gone, so the user never reads a warning under an hourglass.
class Hourglass {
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

void Warn(Hourglass& cursor, const std::string& text) {
    cursor.End();
    ShowWarning(text);
}

bool IsDateColumn(const char* name) {
    static const std::string birthday = Sjis(u8"生年月日");
    static const std::string entered = Sjis(u8"登録日");
    static const std::string changed = Sjis(u8"更新日");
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

int CMyCsvImport::Import(std::string& path, const std::string* bookPath) {
    added_ = 0;
    skipped_ = 0;
    if (path.empty()) {
        ShowWarning(Sjis(u8"ファイルの場所を入力して下さい。"));
        return kEmptyPath;
    }
    path = ResolveCsvPath(host_, path);
    if (path.empty() || !Fs().Exists(path) || Fs().IsDirectory(path)) {
        ShowWarning(Sjis(u8"ファイルが見つかりません。"));
        return kNoFile;
    }
    if (!AskYesNo(Sjis(u8"データを取り込みます。よろしいですか？"))) return kDeclined;

    Hourglass cursor;
    const std::string headerFailure = CheckHeader(path);
    if (!headerFailure.empty()) {
        Warn(cursor, headerFailure);
        return kBadHeader;
    }

    CMyCSV csv;
    switch (csv.Load(path, true)) {
        case 0:
            break;
        case 2:
            Warn(cursor, Sjis(u8"データがありません。"));
            return kNotLoaded;
        case 3:
            Warn(cursor, Sjis(u8"メモリが不足しています。"));
            return kNotLoaded;
        default:
            Warn(cursor, Sjis(u8"オープンに失敗しました。"));
            return kNotLoaded;
    }

    int badLine = 0;
    int badColumn = 0;
    if (csv.FindUnusableChar(badLine, badColumn)) {
        Warn(cursor, std::to_string(badLine) + Sjis(u8"行目の") + std::to_string(badColumn) +
                         Sjis(u8"列目に使用出来ない文字があります。"));
        return kInvalidRow;
    }

    majorChanged_ = false;
    minorChanged_ = false;
    if (!ReadCategoryList(kMajorList, major_) || !ReadCategoryList(kMinorList, minor_)) {
        Warn(cursor, Sjis(u8"ファイルオープンに失敗しました。"));
        return kNotLoaded;
    }

    const std::string rowFailure = Validate(csv);
    if (!rowFailure.empty()) {
        Warn(cursor, rowFailure);
        return kInvalidRow;
    }

    // The window saves the book at exit: its lists go first, so that no record ever names a
    // category the lists lack. A caller that saves at once writes them after the book.
    if (!bookPath) {
        if (!WriteCategoryLists()) {
            Warn(cursor, Sjis(u8"データの保存に失敗しました。"));
            return kListNotSaved;
        }
        if ((majorChanged_ || minorChanged_) && categoriesChanged) categoriesChanged();
    }

    AddRows(csv);
    if (bookPath) {
        if (book_.Save(*bookPath) != 0) {
            Warn(cursor, Sjis(u8"保存に失敗しました。"));
            return kBookNotSaved;
        }
        if (!WriteCategoryLists()) {
            Warn(cursor, Sjis(u8"データの保存に失敗しました。"));
            return kListNotSaved;
        }
        if ((majorChanged_ || minorChanged_) && categoriesChanged) categoriesChanged();
    }
    if (listChanged) listChanged();
    host_.SetRecentPath(1, path);
    cursor.End();
    ShowMessage(Sjis(u8"正常にインポートされました。"), Sjis(u8"住所録"), MsgIcon::Information);
    return kImported;
}

// The names of the first line must all be fields of the open book, before the file is read
// as a whole. Only the first 1000 bytes are looked at.
std::string CMyCsvImport::CheckHeader(const std::string& path) const {
    std::unique_ptr<IFile> file = Fs().OpenRead(path);
    if (!file) return Sjis(u8"ファイルオープンに失敗しました。");
    char bytes[kHeaderBytes];
    size_t got = 0;
    while (got < kHeaderBytes) {
        const int64_t n = file->Read(bytes + got, kHeaderBytes - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    file->Close();

    std::string failure;
    std::string name;
    bool ended = false;
    if (got == 0) failure = Sjis(u8"データがありません。");
    for (size_t i = 0; i < got && failure.empty(); ++i) {
        const char c = bytes[i];
        if (c == ',' || c == '\r' || c == '\n') {
            ended = true;
            bool known = false;
            for (int f = 0; f < book_.FieldCount() && !known; ++f)
                known = !name.empty() && name == book_.FieldDefs()[f].name;
            if (!known) {
                failure = Sjis(u8"フィールド「") + name + Sjis(u8"」は対象外のデータです。");
                break;
            }
            name.clear();
            if (c != ',') break;
            continue;
        }
        if (c == '"') continue;
        // A lead byte takes the byte after it along, when that byte was read at all.
        const size_t take = (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < got) ? 2 : 1;
        if (name.size() + take > kMaxNameBytes) {
            failure = Sjis(u8"ヘッダサイズがオーバーしました。");
            break;
        }
        name.append(bytes + i, take);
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

std::string CMyCsvImport::Validate(const CMyCSV& csv) {
    CMyDB scratch;
    if (setAddressBookFields) {
        setAddressBookFields(scratch);
    } else {
        CMyField fields;
        for (int f = 0; f < book_.FieldCount(); ++f) fields.Add(book_.FieldDefs()[f]);
        scratch.SetFields(fields);
    }
    scratch.NewRecord();
    // What each column is, worked out once for the whole file.
    const std::string major = Sjis(u8"大分類");
    const std::string minor = Sjis(u8"小分類");
    std::vector<int> field(static_cast<size_t>(csv.FieldCount()));
    std::vector<char> isDate(field.size()), isMajor(field.size()), isMinor(field.size());
    for (size_t col = 0; col < field.size(); ++col) {
        const char* name = csv.FieldName(static_cast<int>(col));
        field[col] = scratch.FieldIndex(name);
        isDate[col] = IsDateColumn(name);
        isMajor[col] = major == name;
        isMinor[col] = minor == name;
    }
    for (int row = 0; row < csv.RowCount(); ++row) {
        for (int col = 0; col < csv.FieldCount(); ++col) {
            const auto c = static_cast<size_t>(col);
            const char* name = csv.FieldName(col);
            const char* cell = csv.Cell(row, col);
            std::string detail;
            bool failed = false;
            switch (field[c] < 0 ? 50 : scratch.SetValue(field[c], cell)) {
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
            if (!failed && *cell && isDate[c] && !host_.IsDate(cell)) {
                failed = true;
                detail = Sjis(u8"\n不正な日付です。");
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
                return Sjis(u8"取り込みに失敗しました。 ") + std::to_string(row + 2) +
                       Sjis(u8"行目：[") + name + "]" + detail;
            }
        }
    }
    return std::string();
}

void CMyCsvImport::AddRows(const CMyCSV& csv) {
    const int sender = book_.FieldIndex(Sjis(u8"宛名区分"));
    const int mark = book_.FieldIndex(Sjis(u8"印字区分"));
    std::vector<int> field(static_cast<size_t>(csv.FieldCount()));
    std::vector<char> isDate(field.size());
    for (size_t col = 0; col < field.size(); ++col) {
        field[col] = book_.FieldIndex(csv.FieldName(static_cast<int>(col)));
        isDate[col] = IsDateColumn(csv.FieldName(static_cast<int>(col)));
    }
    for (int row = 0; row < csv.RowCount(); ++row) {
        book_.NewRecord();
        book_.SetValue(sender, "0");
        book_.SetValue(mark, "1");
        bool ok = true;
        for (size_t col = 0; col < field.size() && ok; ++col) {
            std::string value = csv.Cell(row, static_cast<int>(col));
            if (!value.empty() && isDate[col]) value = host_.WesternDate(value);
            ok = field[col] >= 0 && book_.SetValue(field[col], value) == 0;
        }
        if (ok && book_.WriteRecord() == 0) {
            ++added_;
        } else {
            ++skipped_;
        }
    }
}
