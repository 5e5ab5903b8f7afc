#include "CMyAddressBook.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "AddressBookFields.h"
#include "CMyGlobal.h"
#include "CMySender.h"
#include "FileSystem.h"
#include "Sjis.h"

namespace {

// The main user keeps the data folder itself, which always exists; another user's folder is
// made on the first write.
void MakeUserFolder(CMyGlobal& global) {
    if (!global.Path().UserName().empty()) MakeDirectories(global.Path().UserFolder());
}

// True when text holds an at sign as a character of its own (not the second byte of a
// double-byte character).
bool HasAtSign(const char* text) {
    for (const char* p = text; p && *p;) {
        if (*p == '@') return true;
        p += CharLength(p);
    }
    return false;
}

void TellWarnings(const NoticeFn& tell, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) Tell(tell, WarningRequest(text));
}

}  // namespace

CMyAddressBook::CMyAddressBook(CMyGlobal& global) : global_(global) {
    rec_.Bind(&table_);
}

CMyAddressBook::~CMyAddressBook() {
    AbandonMonthlyCopies();
}

std::string CMyAddressBook::BookPath() const {
    return global_.Path().UserFile("kiv.ndb");
}

int CMyAddressBook::AddListener(Listener listener) {
    listeners_.emplace_back(++nextListener_, std::move(listener));
    return nextListener_;
}

void CMyAddressBook::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void CMyAddressBook::Notify(Change change) {
    for (const auto& [id, listener] : listeners_) listener(change);
}

int CMyAddressBook::ChangeTable(const std::function<int(CMyDB&)>& change, Rows rows) {
    Notify(Change::kAboutToChange);
    const int rc = change(table_);
    if (rows == Rows::kRefreshed) {
        rec_.Refresh();
    } else {
        rec_.Keep([](int) { return false; });  // no row may name a record of the old table
    }
    Notify(Change::kChanged);
    return rc;
}

BookLoad CMyAddressBook::Read(Rows rows) {
    BookLoad load;
    ChangeTable(
        [&](CMyDB& table) {
            load = LoadBook(table, BookPath());
            return load.code;
        },
        rows);
    return load;
}

CMyAddressBook::OpenResult CMyAddressBook::Open(Rows rows) {
    OpenResult result;
    result.load = Read(rows);
    const BookLoad& load = result.load;
    openedWhole_ = load.Writable();
    const std::string book = BookPath();
    if (load.state == BookLoad::kDamaged) {
        // The contacts before the damage are opened; the original is kept aside first, and the
        // user hears of both before anything can be saved over the file.
        const bool kept = KeepDamagedCopy(book);
        std::string text = Sjis(u8"住所録（kiv.ndb）は ") + std::to_string(load.damagedAt) +
                           Sjis(u8" バイト目から先が壊れていました。その前の ") +
                           std::to_string(load.recovered) + Sjis(u8" 件の宛名を読み込みました。");
        text += kept ? Sjis(u8"元のファイルは kiv_ndb.err として残しました。")
                     : Sjis(u8"元のファイルを kiv_ndb.err として残せませんでした。");
        result.message = WarningRequest(text);
    } else if (load.state != BookLoad::kWhole) {
        SetStandardFields();
        // A book that exists but cannot be read still holds the user's contacts: it is kept
        // aside before anything can be saved over it.
        if (load.state == BookLoad::kUnreadable) {
            result.message = WarningRequest(
                KeepDamagedCopy(book)
                    ? Sjis(u8"住所録（kiv.ndb）を読み込めませんでした。元のファイルは "
                           u8"kiv_ndb.err として残し、空の住所録で起動します。")
                    : Sjis(u8"住所録（kiv.ndb）を読み込めませんでした。空の住所録で起動します。"));
        }
    }
    return result;
}

bool CMyAddressBook::PrepareMonthlyCopies(const LocalDateTime& now) {
    // A book that did not load whole would push the last good copy out: the copies wait for
    // a start with a whole book.
    if (!openedWhole_) return false;
    const int ym = now.year * 100 + now.month;
    if (ym <= global_.BackYm()) return false;
    FinishMonthlyCopies();
    backYmBefore_ = global_.BackYm();
    global_.SetBackYm(ym);
    // Either copy may fail (no earlier copy, no book yet); the start goes on regardless.
    std::shared_ptr<IFile> lastCopy = Fs().OpenRead(global_.Path().UserFile("kiv_ndb.bak"));
    std::shared_ptr<IFile> book = Fs().OpenRead(BookPath());
    if (!lastCopy && !book) return true;
    stopCopies_ = false;
    copiesWhole_ = false;
    copiesDue_ = true;
    // bak moves on to bk1 first: a stop between the two leaves bk1 holding what bak still
    // holds, and the copies made again next time give the same result.
    copy_ = [this, lastCopy, book, older = global_.Path().UserFile("kiv_ndb.bk1"),
             last = global_.Path().UserFile("kiv_ndb.bak")] {
        const auto stop = [this] { return stopCopies_.load(); };
        if (lastCopy) CopyFileReplacing(*lastCopy, older, stop);
        if (book) CopyFileReplacing(*book, last, stop);
        // A copy that failed on its own (a full disk) is not redone each start; one that was
        // stopped is.
        copiesWhole_ = !stop();
    };
    return true;
}

void CMyAddressBook::StartMonthlyCopies() {
    if (!copy_ || copier_.joinable()) return;
    std::function<void()> copy = std::move(copy_);
    copy_ = nullptr;
    try {
        copier_ = std::thread(copy);
    } catch (const std::system_error&) {
        copy();  // no thread to be had: the caller waits for the copies instead
    }
}

bool CMyAddressBook::MonthlyCopies(const LocalDateTime& now) {
    const bool due = PrepareMonthlyCopies(now);
    StartMonthlyCopies();
    return due;
}

void CMyAddressBook::FinishMonthlyCopies() {
    if (copy_) {
        std::function<void()> copy = std::move(copy_);
        copy_ = nullptr;
        copy();
    }
    if (copier_.joinable()) copier_.join();
    copiesDue_ = false;
}

void CMyAddressBook::AbandonMonthlyCopies() {
    copy_ = nullptr;
    stopCopies_ = true;
    if (copier_.joinable()) copier_.join();
    if (copiesDue_ && !copiesWhole_) global_.SetBackYm(backYmBefore_);
    copiesDue_ = false;
}

CMyAddressBook::Result CMyAddressBook::SaveBook() {
    Result result;
    if (table_.RecordCount() == 0) return result;
    MakeUserFolder(global_);
    result.code = table_.Save(BookPath());
    if (result.code != 0) result.message = WarningRequest(Sjis(u8"保存に失敗しました。"));
    return result;
}

CMyAddressBook::Result CMyAddressBook::Clear(const ConfirmFn& confirm) {
    Result result;
    const MessageBoxRequest question{Sjis(u8"全ての宛名の内容が削除されます。よろしいですか？"),
                                     Sjis(u8"確認"), MsgIcon::Warning, MsgButtons::YesNo,
                                     MsgResult::No};
    if (!Confirmed(confirm, question)) {
        result.code = kNotConfirmed;
        return result;
    }
    // The safety copy is the book as it stands now, unsaved changes included: a copy of the
    // file alone would miss what was entered since the last save.
    if (table_.RecordCount() > 0) {
        MakeUserFolder(global_);
        if (table_.Save(global_.Path().UserFile("kiv_ndb.bk2")) != 0) {
            result.code = kNoSafetyCopy;
            result.message = WarningRequest(
                Sjis(u8"控え（kiv_ndb.bk2）を作成できなかったため、削除を中止しました。"));
            return result;
        }
    }
    ClearRecords();
    // Unlike SaveBook, the empty book is written: it replaces the contacts just deleted.
    MakeUserFolder(global_);
    result.code = table_.Save(BookPath());
    if (result.code != 0) result.message = WarningRequest(Sjis(u8"保存に失敗しました。"));
    return result;
}

CMyAddressBook::MailStart CMyAddressBook::GatherMail(const std::string& condition,
                                                     CMyRec& recipients, const NoticeFn& tell) {
    MailStart start;
    const int senderRc = CMySender::Select(recipients, &table_);
    TellWarnings(tell, recipients.Warnings());
    if (senderRc != 0 || recipients.Count() == 0) {
        start.code = kNoSender;
        start.message = WarningRequest(Sjis(u8"差出人を設定して下さい。"));
        return start;
    }
    const char* name = recipients.GetValue(FieldName(BookField::kName));
    const char* mail = recipients.GetValue(FieldName(BookField::kMail));
    start.senderName = name ? name : "";
    start.senderAddress = mail ? mail : "";
    if (!HasAtSign(start.senderAddress.c_str())) {
        start.code = kNoSenderAddress;
        start.message = WarningRequest(Sjis(u8"差出人のメールアドレスを入力して下さい。"));
        return start;
    }
    recipients.SetSort(FieldList({BookField::kMail, BookField::kKana}), 0);
    start.filter = recipients.SetFilter(condition);
    TellWarnings(tell, recipients.Warnings());
    if (start.filter != 0) {
        start.code = kNoRecipients;
        start.message = WarningRequest(Sjis(u8"送信するメールがありません。"));
    }
    return start;
}

void CMyAddressBook::SetStandardFields() {
    ChangeTable([](CMyDB& table) { return ::SetAddressBookFields(table); });
}

int CMyAddressBook::Save(const std::string& path) {
    return table_.Save(path);
}

int CMyAddressBook::Load(const std::string& path) {
    return ChangeTable([&path](CMyDB& table) {
        const int rc = table.Load(path);
        // A file cut short before its field list loads without error but holds no book.
        return rc == 0 && table.FieldCount() == 0 ? 302 : rc;
    });
}

void CMyAddressBook::ClearRecords() {
    ChangeTable([](CMyDB& table) { return table.ClearRecords(); });
}
