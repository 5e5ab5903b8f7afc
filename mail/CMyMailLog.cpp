/*
 * Writes, reads back and archives the record of a mail job. Create puts the heading and any
 * carried deliveries into list.log and keeps it open; Write then adds lines to it and to written_,
 * the copy in memory that AppendToMonth later puts in the month file. ReadPrevious parses a
 * list.log left by an earlier job and must run before Create replaces it. It tells lines apart by
 * their TABs and fixed wording, so the line builders at the end and the parser have to change
 * together.
 */
#include "CMyMailLog.h"

#include <algorithm>
#include <cstdio>

#include "Sjis.h"

namespace {

// A pattern may use fewer than six numbers, since printf ignores surplus arguments; text beyond 63
// characters would be cut.
std::string Fmt(const char* pattern, int a, int b, int c, int d, int e, int f) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b, c, d, e, f);
    return text;
}

// A server's reply ends in CR LF and may hold several lines; in a log line it is one line.
std::string OneLine(const std::string& reply) {
    // Clean turns the closing CR LF into two spaces, which the loop then drops: "250 OK\r\n"
    // becomes "250 OK".
    std::string out = CMyMailLog::Clean(reply);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

bool StartsWith(const std::string& s, const std::string& p) {
    return s.compare(0, p.size(), p) == 0;
}

}  // namespace

CMyMailLog::CMyMailLog(std::string folder) : folder_(std::move(folder)) {}

std::string CMyMailLog::MonthPath(const LocalDateTime& when) const {
    char name[32];
    // March 2024 gives "/list202403.log".
    std::snprintf(name, sizeof name, "/list%04d%02d.log", when.year, when.month);
    return folder_ + name;
}

// Replacing single bytes cannot split a Shift-JIS character, because a second byte is never below
// 0x40.
std::string CMyMailLog::Clean(const std::string& field) {
    std::string out = field;
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return out;
}

bool CMyMailLog::Create(const std::string& start) {
    list_.reset();
    written_ = start;
    // Written beside and renamed over: a stop while a resumed job copies the earlier
    // deliveries forward must not leave a list.log that knows only some of them.
    if (!MakeDirectories(folder_) || !WriteFileAtomic(ListPath(), start)) return false;
    // Opened only after the rename, so that the appended lines go to the new file.
    list_ = Fs().OpenAppend(ListPath());
    return list_ != nullptr;
}

bool CMyMailLog::Write(const std::string& line) {
    written_ += line;
    if (!list_) return false;
    if (!list_->Write(line.data(), line.size())) {
        // After one failed write the file is given up, so every later Write returns false until
        // Create succeeds again.
        list_->Close();
        list_.reset();
        return false;
    }
    return true;
}

bool CMyMailLog::CanWrite() const {
    if (!MakeDirectories(folder_)) return false;
    const std::string probe = folder_ + "/list.chk";
    auto f = Fs().Create(probe);
    if (!f) return false;
    // As much as a heading and a few lines: a folder with no room left refuses it.
    const std::string bytes(4096, ' ');
    // Synced as well as written, since a full disk may show itself only when the data is flushed.
    const bool ok = f->Write(bytes.data(), bytes.size()) && f->Sync();
    // Close and Remove stand outside the && chain so that they run even when the write failed.
    const bool closed = f->Close();
    const bool removed = Fs().Remove(probe);
    return ok && closed && removed;
}

void CMyMailLog::Close() {
    if (!list_) return;
    list_->Sync();
    list_->Close();
    list_.reset();
}

void CMyMailLog::AppendToMonth(const LocalDateTime& when) {
    AppendToMonth(when, written_);
}

void CMyMailLog::AppendToMonth(const LocalDateTime& when, const std::string& text) {
    auto f = Fs().OpenAppend(MonthPath(when));
    if (!f) return;
    f->Write(text.data(), text.size());
    f->Sync();
    f->Close();
}

void CMyMailLog::PrependMailLog(const std::string& line) {
    const std::string temp = folder_ + "/mail.tmp";
    std::string old;
    // An existing log that cannot be read ends the attempt, as going on would replace the history
    // with a single line.
    if (Fs().Exists(MailLogPath()) && !ReadWholeFile(MailLogPath(), old)) return;
    auto f = Fs().Create(temp);
    if (!f) return;
    const bool ok = f->Write(line.data(), line.size()) && f->Write(old.data(), old.size()) &&
                    f->Sync() && f->Close();
    if (!ok || !Fs().Rename(temp, MailLogPath())) {
        // A failed write or sync skips the Close in the chain above, so the file is closed here
        // before it is removed.
        f->Close();
        Fs().Remove(temp);
    }
}

CMyMailLog::Previous CMyMailLog::ReadPrevious() const {
    Previous p;
    if (!Fs().Exists(ListPath()) || !ReadWholeFile(ListPath(), p.text)) return p;
    p.found = true;
    // Lines end in CR LF; a lone CR or LF is part of a line, and a last line cut short by a
    // stop (no CR LF) is no line.
    std::vector<std::string> lines;
    for (size_t start = 0; start < p.text.size();) {
        const size_t end = p.text.find("\r\n", start);
        if (end == std::string::npos) break;
        lines.push_back(p.text.substr(start, end - start));
        start = end + 2;
    }
    const std::string o = Sjis(u8"　『");
    const std::string c = Sjis(u8"』■");
    // Without a heading the result has found and text set but no subject and no deliveries, so the
    // job archives the text and offers no resume.
    if (lines.empty() || !StartsWith(lines[0], Sjis(u8"■"))) return p;
    const size_t a = lines[0].find(o);
    // Searched from the end, so a subject that itself contains the closing marks is kept whole.
    const size_t b = lines[0].rfind(c);
    if (a != std::string::npos && b != std::string::npos && b >= a + o.size())
        p.subject = lines[0].substr(a + o.size(), b - a - o.size());
    const std::string canceledTail = Sjis(u8"通送信して処理を中断しました。");
    const std::string failedHead = Sjis(u8"送信に失敗しました。");
    const std::string completeTail = Sjis(u8"通を送信しました。");
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const size_t t1 = l.find('\t');
        if (t1 != std::string::npos) {
            // A sent line has exactly two fields: name and an address, which holds no space
            // or control byte (a cleaned CR LF or TAB, or a refusal's reply, would).
            const std::string address = l.substr(t1 + 1);
            const bool plain =
                !address.empty() && std::none_of(address.begin(), address.end(), [](char ch) {
                    // The cast matters where char is signed: bytes from 0x80 up would be negative
                    // there and count as control bytes.
                    return static_cast<unsigned char>(ch) <= ' ' || ch == 0x7f;
                });
            // A second TAB marks a duplicate, refused or stopped recipient, none of which was
            // delivered.
            if (plain && l.find('\t', t1 + 1) == std::string::npos)
                p.delivered.push_back({l.substr(0, t1), address});
            // A line with a TAB is never tested as a summary, so a recipient's name worded like
            // one cannot mark the job finished.
            continue;
        }
        const bool canceled =
            l.size() > canceledTail.size() &&
            l.compare(l.size() - canceledTail.size(), std::string::npos, canceledTail) == 0;
        // Tested before the complete wording, because a failed summary ends in the same words: 3
        // sent of 5 also closes with "3" and completeTail.
        if (canceled || StartsWith(l, failedHead)) {
            p.finished = true;
        } else if (l.size() > completeTail.size() &&
                   l.compare(l.size() - completeTail.size(), std::string::npos, completeTail) ==
                       0) {
            p.finished = true;
            p.complete = true;
        }
    }
    return p;
}

std::string CMyMailLog::Heading(const LocalDateTime& w, const std::string& subject) {
    const std::string when = Fmt("%04d", w.year, 0, 0, 0, 0, 0) + Sjis(u8"年") +
                             Fmt("%02d", w.month, 0, 0, 0, 0, 0) + Sjis(u8"月") +
                             Fmt("%02d", w.day, 0, 0, 0, 0, 0) + Sjis(u8"日 ") +
                             Fmt("%02d:%02d:%02d ", w.hour, w.minute, w.second, 0, 0, 0);
    // The subject is cleaned here, so the job compares the one read back with its own cleaned
    // subject.
    return Sjis(u8"■") + when + Sjis(u8"　『") + Clean(subject) + Sjis(u8"』■") + "\r\n";
}

// The one recipient line with a single TAB, which is how ReadPrevious recognises a delivery.
std::string CMyMailLog::SentLine(const std::string& name, const std::string& address) {
    return Clean(name) + "\t" + Clean(address) + "\r\n";
}

std::string CMyMailLog::DuplicateLine(const std::string& name, const std::string& address) {
    return Clean(name) + "\t" + Clean(address) + "\t" + Sjis(u8"メールアドレスが重複しています。") +
           "\r\n";
}

std::string CMyMailLog::RefusedLine(const std::string& name, const std::string& address,
                                    const std::string& reply, int code) {
    // A reply "550 No such user\r\n" with code -102 ends the line as "550 No such user(-102)".
    return Clean(name) + "\t" + Clean(address) + "\t" + OneLine(reply) + "(" +
           std::to_string(code) + ")\r\n";
}

std::string CMyMailLog::StopLine(const std::string& name, const std::string& address,
                                 const std::string& reply, int code) {
    return Clean(name) + "\t" + Clean(address) + "\t" + Sjis(u8"（処理中断）") + "(" +
           std::to_string(code) + ")" + OneLine(reply) + "\r\n";
}

// Holds no TAB and no summary wording, so ReadPrevious passes over it.
std::string CMyMailLog::ReconnectLine() {
    return Sjis(u8"再接続に失敗しました。") + "\r\n";
}

// The text must stay free of TABs and keep its wording, or ReadPrevious would take the job for one
// that was killed.
std::string CMyMailLog::Summary(bool canceled, bool failed, int recipients, int sent) {
    if (canceled) return std::to_string(sent) + Sjis(u8"通送信して処理を中断しました。");
    if (failed)
        return Sjis(u8"送信に失敗しました。") + std::to_string(recipients) + Sjis(u8"通中 ") +
               std::to_string(sent) + Sjis(u8"通を送信しました。");
    return std::to_string(sent) + Sjis(u8"通を送信しました。");
}

std::string CMyMailLog::MailLogLine(const LocalDateTime& w, const std::string& subject,
                                    const std::string& summary) {
    // The three TABs leave two empty fields between subject and summary.
    return Fmt("%04d/%02d/%02d %02d:%02d:%02d", w.year, w.month, w.day, w.hour, w.minute,
               w.second) +
           "\t" + Clean(subject) + "\t\t\t" + summary + "\r\n";
}
