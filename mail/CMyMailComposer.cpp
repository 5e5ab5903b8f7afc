/*
 * Takes a composed mail from its checks to the report. Send validates the document, asks its
 * questions, connects a CMyMail, lends it with the line templates to the job runner, then saves
 * the document and reports the result. The messages collect in notices_, which Send clears at its
 * start, so the caller reads them after Send returns. Sender, recipients and job runner are set
 * beforehand and kept between sends. The order matters: what can be refused locally is refused
 * before a connection exists, and files are written only once the job has run.
 */
#include "CMyMailComposer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "AddressBookFields.h"
#include "CMyGaiji.h"
#include "CMyGlobal.h"
#include "CMyLine.h"
#include "CMyMail.h"
#include "CMyMailJob.h"
#include "CMyMailLog.h"
#include "CMyMailTemplate.h"
#include "CMyRec.h"
#include "Clock.h"
#include "FileSystem.h"
#include "JisX0208.h"
#include "MailFolder.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

// Offset of the first character of the user-defined area in text that the 外字 table has no
// entry for, or npos. A registered one goes out as its character (the message in UTF-8); one
// without an entry would reach the recipient as 〓, so the user mends it first.
size_t UserDefinedAt(const std::string& text) {
    // Steps by whole characters, so the second byte of a double-byte character is never tested as
    // a lead byte.
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text.data() + i, text.size() - i);
        if (n == 2 && IsUserDefinedLead(static_cast<unsigned char>(text[i])) &&
            Gaiji().CharOf(CMyGaiji::UserCodeAt(text, i)) == 0)
            return i;
        i += n;
    }
    return std::string::npos;
}

// Needs two bytes at the offset; UserDefinedAt guarantees them, since it reports only characters
// of length 2. Bytes F0 and 40 give "F0 40", five characters and the terminator in the buffer of
// 8.
std::string CodeOf(const std::string& text, size_t at) {
    char code[8];
    std::snprintf(code, sizeof code, "%02X %02X", static_cast<unsigned char>(text[at]),
                  static_cast<unsigned char>(text[at + 1]));
    return code;
}

std::string RefuseCharacter(const std::string& where, const std::string& text, size_t at) {
    return where + Sjis(u8"に、メールで送ることのできない外字（") + text.substr(at, 2) + "  " +
           CodeOf(text, at) + Sjis(u8"）があります。\n外字を使わない文字に直して下さい。");
}

// Exact comparison: the table's own lookup ignores case.
bool IsField(const CMyDB* table, const std::string& name) {
    // Without a table no name is a field, so in Send a body with a named placeholder is refused
    // here, before Prepare needs the table.
    if (!table) return false;
    for (int f = 0; f < table->FieldCount(); ++f)
        if (name == table->FieldDefs()[f].name) return true;
    // A field worked out from another (受取2027) is read like a stored one.
    return table->ValueIndex(name) >= table->FieldCount();
}

}  // namespace

std::string CMyMailComposer::MailFolder() const {
    return MailFolderIn(global_.Path().UserFile(""));
}

MessageBoxRequest CMyMailComposer::SaveFormMail(const MailDocument& doc) const {
    // An empty list and a single empty line both count as no text; an earlier FormMail.mlt then
    // stays as it is.
    if (doc.body.empty() || (doc.body.size() == 1 && doc.body[0].empty())) return {};
    MakeDirectories(MailFolder());
    std::string path = FormMailPath();
    std::string message;
    if (CMyMailFile::Save(path, 0, doc, message) != CMyMailFile::kOk)
        return WarningRequest(message);
    return {};
}

// A user-defined code without a 外字 entry has no character to send: refused before
// connecting, naming it and where it stands.
bool CMyMailComposer::CheckCharacters(const MailDocument& doc, const std::vector<int>& fields) {
    // Subject, sender name, body and recipients are tried in this order and the first hit ends the
    // check, so one call adds at most one notice.
    if (const size_t at = UserDefinedAt(doc.subject); at != std::string::npos) {
        Notice(RefuseCharacter(Sjis(u8"タイトル"), doc.subject, at));
        return false;
    }
    if (const size_t at = UserDefinedAt(senderName_); at != std::string::npos) {
        Notice(RefuseCharacter(Sjis(u8"差出人の名前"), senderName_, at));
        return false;
    }
    for (size_t i = 0; i < doc.body.size(); ++i) {
        if (const size_t at = UserDefinedAt(doc.body[i]); at != std::string::npos) {
            Notice(RefuseCharacter(Sjis(u8"本文") + std::to_string(i + 1) + Sjis(u8"行目"),
                                   doc.body[i], at));
            return false;
        }
    }
    CMyDB* table = recipients_->Table();
    const int nameField = table->FieldIndex(FieldName(BookField::kName));
    std::vector<int> checked = fields;
    // The name is checked even when no placeholder uses it, and goes first, so a bad name is
    // reported before the record's other fields. The find keeps it from being checked twice.
    if (nameField >= 0 && std::find(checked.begin(), checked.end(), nameField) == checked.end())
        checked.insert(checked.begin(), nameField);
    for (int row = 0; row < recipients_->Count(); ++row) {
        const int record = recipients_->RecordAt(row);
        for (int f : checked) {
            // Computed values (受取2027) are digits: no 外字 to look for, and no definition.
            if (f >= table->FieldCount()) continue;
            const char* v = table->GetValue(f, record);
            if (!v) continue;
            // Copied because GetValue is called again below for the name; the text quoted in the
            // notice then does not depend on the earlier pointer.
            const std::string value = v;
            if (const size_t at = UserDefinedAt(value); at != std::string::npos) {
                const char* name = nameField >= 0 ? table->GetValue(nameField, record) : nullptr;
                Notice(RefuseCharacter(Sjis(u8"宛先「") + (name ? name : "") + Sjis(u8"」の") +
                                           table->FieldDefs()[f].name,
                                       value, at));
                return false;
            }
        }
    }
    return true;
}

void CMyMailComposer::Notice(const std::string& text) {
    notices_.push_back(WarningRequest(text));
}

int CMyMailComposer::Send(const MailDocument& doc, const ConfirmFn& confirm) {
    notices_.clear();
    if (!recipients_) {
        Notice(Sjis(u8"レコードがありません。"));
        return kNotSent;
    }
    if (global_.MailHost().empty()) {
        Notice(Sjis(u8"送信(SMTP)サーバーが設定されていません。"));
        return kNotSent;
    }
    if (recipients_->Count() == 0) {
        Notice(Sjis(u8"データがありません。"));
        return kNotSent;
    }
    CMyDB* table = recipients_->Table();
    CMyLine templates;
    bool wraps = false;
    const size_t turn = static_cast<size_t>(global_.MailTurn());
    for (size_t i = 0; i < doc.body.size(); ++i) {
        const std::string& line = doc.body[i];
        // Counted in bytes of the line as typed, before placeholders are filled in: 512 bytes
        // pass, 513 are refused.
        if (line.size() > kLineLimit) {
            Notice(Sjis(u8"桁数が長すぎます。"));
            return kNotSent;
        }
        // Widened kana take two columns in the mail, so the width is counted there.
        if (CMyMail::MailWidth(line) > turn) wraps = true;
        for (const std::string& name : CMyMailTemplate::Names(line)) {
            if (!name.empty() && !IsField(table, name)) {
                Notice(Sjis(u8"フィールド(") + name + Sjis(u8"）は存在しません。"));
                return kNotSent;
            }
        }
        // Only lines with a placeholder become templates, paired with their body index.
        // SetBodyLine below uses the same index, so the two must stay in step.
        if (CMyMailTemplate::HasPlaceholder(line))
            CMyMailTemplate::AddPair(templates, static_cast<int>(i), line);
    }
    CMyMailTemplate prepared;
    if (table) prepared.Prepare(templates, *table);
    // Prepare has to come first: it supplies the field list that limits the recipient check to
    // what the mail uses, plus the name.
    if (!table || !CheckCharacters(doc, prepared.Fields())) return kNotSent;
    if (wraps &&
        !Confirmed(
            confirm,
            MessageBoxRequest{Sjis(u8"指定文字数で折返しが発生します。\n送信してよろしいですか？"),
                              Sjis(u8"確認"), MsgIcon::Warning, MsgButtons::YesNo, MsgResult::Yes}))
        return kNotSent;
    if (!Confirmed(confirm, YesNoRequest(Sjis(u8"送信します。よろしいですか？")))) return kNotSent;

    // A job whose log cannot be written would mail people it cannot record: found out before
    // any connection is made.
    if (!CMyMailLog(MailFolder()).CanWrite()) {
        Notice(Sjis(u8"ログファイル作成に失敗しました。") + "\n" + MailFolder() + "/list.log");
        return kNotSent;
    }
    auto mail = std::make_unique<CMyMail>();
    // Must precede the SetBodyLine calls, because setting the width empties the body.
    mail->SetLineWidth(global_.MailTurn());
    mail->SetCharset(global_.MailCharset());
    for (size_t i = 0; i < doc.body.size(); ++i)
        mail->SetBodyLine(static_cast<int>(i), doc.body[i]);
    int result = CMyMailJob::kFailed;
    {
        WaitCursor wait;
        mail->SetHost(global_.MailHost());
        mail->SetPort(global_.MailPortNo());
        // Set before connecting, since the time-out also covers the connection and the TLS
        // handshake.
        mail->SetTimeout(global_.MailTimeout());
        mail->SetTlsMode(global_.MailTls());
        int rc = 0;
        // 0 connects without authentication; another value is passed on as the mode, where 2 means
        // CRAM-MD5 and the rest LOGIN.
        if (global_.MailSmtp() != 0) {
            mail->SetAuthUser(global_.MailUser());
            mail->SetAuthPassword(global_.MailPassword());
            rc = mail->ConnectAuth(global_.MailSmtp());
        } else {
            rc = mail->Connect();
        }
        // Nothing has been written yet and the job has not started, so this still counts as not
        // sent; the mail object is released on return.
        if (rc != 0) {
            Notice(mail->Warning());
            return kNotSent;
        }
        mail->SetFrom(senderAddress_, senderName_);
        mail->SetSubject(doc.subject);
        mail->SetPriority(doc.highPriority ? 1 : 3);
        recipients_->GoTo(0);
        // The runner only borrows the mail and the templates, which end with this call. Without a
        // runner the result is kFailed, and the steps below still follow.
        result = runJob_ ? runJob_(*mail, templates, *recipients_) : CMyMailJob::kFailed;
        mail->Disconnect();

        // Done whatever the job's result, so a canceled or partly failed run also leaves its
        // document behind.
        MakeDirectories(MailFolder());
        std::string prev = PrevMailPath();
        std::string message;
        // The dated file is copied from this one, so when the save fails no copy is attempted.
        // Neither failure changes the result returned.
        if (CMyMailFile::Save(prev, 0, doc, message) != CMyMailFile::kOk) {
            Notice(message);
        } else {
            const LocalDateTime n = Now();
            char name[40];
            // Zero-padded from year to second, so names sort by time; hour 9 is written 09. Two
            // sends within one second get the same name.
            std::snprintf(name, sizeof name, "/Sd%04d%02d%02d%02d%02d%02d.mlb", n.year, n.month,
                          n.day, n.hour, n.minute, n.second);
            if (!CopyFileReplacing(prev, MailFolder() + name))
                Notice(Sjis(u8"ファイルの保存に失敗しました。") + "\n" + MailFolder() + name);
        }
    }
    const std::string caption = Sjis(u8"メール送信");
    if (result == CMyMailJob::kComplete) {
        notices_.push_back({Sjis(u8"送信を完了しました。"), caption, MsgIcon::Information});
    } else if (result == CMyMailJob::kCanceled) {
        notices_.push_back({Sjis(u8"処理を中断しました。"), caption, MsgIcon::Information});
    } else {
        notices_.push_back({Sjis(u8"送信を完了しましたが、送信できなかったメールが存在します。\n"
                                 u8"送信ログを確認して下さい。"),
                            caption, MsgIcon::Warning});
    }
    return result;
}
