// CMyAddressBook: the address book the program has open, without any window. It holds the
// current user's table (kiv.ndb), the record set over it, and the files kept beside it: the
// monthly copies (kiv_ndb.bak, kiv_ndb.bk1), the copy made before a clear (kiv_ndb.bk2) and
// the original of a damaged book (kiv_ndb.err). The main window shows it, the entry form
// edits its records, the user commands load and save it, the mail composer gathers its
// recipients from it and norvela-cli opens it alone.
//
// What a caller may rely on:
// - Table() and Rec() live as long as the book; the record set is bound to the table.
// - Whatever replaces the table's fields or records as a whole (Open, Clear, the user
//   commands' Load, ClearRecords, MakeEmpty, Change) is announced to every listener twice:
//   kAboutToChange before the table is touched, kChanged after the record set was refreshed.
//   A list over the book resets itself in between and never reads a table being replaced.
//   Edits of single records through Rec() are not announced.
// - Nothing here shows a message: each operation returns its result with the message for the
//   user (empty text when there is none), which the windows show as a box and norvela-cli on
//   stderr. A question is put to the caller's ConfirmFn; without one it is answered No.
// - The user's files follow global.Path() at each call, so a change of user needs no new book.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BookLoad.h"
#include "CMyDB.h"
#include "CMyRec.h"
#include "Clock.h"
#include "IOpenBook.h"
#include "Messages.h"

class CMyGlobal;

class CMyAddressBook : public IOpenBook {
  public:
    enum class Change { kAboutToChange, kChanged };
    using Listener = std::function<void(Change)>;

    // A result code and the message the caller shows (its text is empty when there is none).
    struct Result {
        int code = 0;
        MessageBoxRequest message;
        bool Ok() const { return code == 0; }
    };
    // Codes of Clear besides 0 and the save's.
    static constexpr int kNotConfirmed = -1;
    static constexpr int kNoSafetyCopy = -2;

    // What a mail run starts from (GatherMail).
    struct MailStart {
        // 0, kNoSender, kNoSenderAddress or kNoRecipients, with the message for the user.
        int code = 0;
        MessageBoxRequest message;
        // The recipients' SetFilter code (0 when someone was selected); below -1 the condition
        // was refused, which norvela-cli says in its own words.
        int filter = 0;
        std::string senderName, senderAddress;
    };
    static constexpr int kNoSender = -3;
    static constexpr int kNoSenderAddress = -4;
    static constexpr int kNoRecipients = -5;

    struct OpenResult {
        BookLoad load;
        // The warning about a damaged or unreadable book.
        MessageBoxRequest message;
    };

    // global is borrowed and must outlive the book.
    explicit CMyAddressBook(CMyGlobal& global);
    ~CMyAddressBook() override;
    CMyAddressBook(const CMyAddressBook&) = delete;
    CMyAddressBook& operator=(const CMyAddressBook&) = delete;

    CMyDB& Table() { return table_; }
    const CMyDB& Table() const { return table_; }
    CMyRec& Rec() { return rec_; }
    CMyGlobal& Global() { return global_; }
    // The current user's kiv.ndb.
    std::string BookPath() const;

    // Listeners are called in the order they were added; the id is for RemoveListener.
    int AddListener(Listener listener);
    void RemoveListener(int id);

    // What the record set holds once the table is replaced: the rows of its filter as it
    // stands, or none, for a caller that sets its own filter straight after and would throw
    // that pass over every record away (the main window at its start).
    enum class Rows { kRefreshed, kLeftEmpty };
    // Reads the current user's book as LoadBook judges it and changes no file: a damaged book
    // keeps the records before its damage, an unreadable one leaves the table without fields.
    // For callers that refuse a book that is not whole (norvela-cli).
    BookLoad Read(Rows rows = Rows::kRefreshed);
    // The program's start: Read, then a book that did not open whole is recovered. A damaged
    // book keeps the contacts before the damage, an unreadable or missing one starts empty
    // with the standard fields; the original of either is kept aside as kiv_ndb.err first,
    // and the warning says what happened.
    OpenResult Open(Rows rows = Rows::kRefreshed);
    // False after an Open that found the book damaged or unreadable: nothing may write over
    // the last good copies then.
    bool OpenedWhole() const { return openedWhole_; }
    // Once a month, after an Open that was whole (or new): kiv_ndb.bak moves on to
    // kiv_ndb.bk1 and kiv.ndb becomes kiv_ndb.bak, and the month is noted in the settings
    // ([BACK] YM, written with them). True when the month was due.
    // Both files are opened here, so the copies hold them as they are now; the copying itself
    // (a quarter of a gigabyte for a million contacts) waits for StartMonthlyCopies and then
    // goes on beside the caller until FinishMonthlyCopies, which whatever reads or replaces
    // the user's files calls first.
    bool PrepareMonthlyCopies(const LocalDateTime& now);
    // Starts the copying PrepareMonthlyCopies made ready (nothing when none is).
    void StartMonthlyCopies();
    // PrepareMonthlyCopies and StartMonthlyCopies at once.
    bool MonthlyCopies(const LocalDateTime& now);
    // Waits for the copies to be whole (made here when they were ready but not started).
    void FinishMonthlyCopies();
    // For the program's end: copies not yet whole are given up rather than waited for. The
    // earlier copies stay as they were, no temporary file is left, and the month is no longer
    // noted, so the next start makes them again (moving kiv_ndb.bak on to kiv_ndb.bk1 a
    // second time copies the same bytes).
    void AbandonMonthlyCopies();
    // Saves a book that holds contacts to kiv.ndb (the user's folder is made first); an empty
    // book is not written. The save is atomic: a failure leaves the file as it was.
    Result SaveBook();
    // Deletes every contact after confirm agreed: the book as it stands, unsaved changes
    // included, is kept first as kiv_ndb.bk2 (an empty book leaves the earlier copy alone),
    // and without that copy nothing is deleted. The emptied book is then saved.
    Result Clear(const ConfirmFn& confirm);
    // The sender and the recipients of a mail, gathered alike for the main window and
    // norvela-cli: the marked sender (CMySender), whose mail address must hold an at sign of
    // its own ("@" as the second byte of a double-byte character is none), and recipients
    // bound to the table, sorted by メール and カナ and narrowed by condition. The record
    // set's warnings go to tell as they arise.
    MailStart GatherMail(const std::string& condition, CMyRec& recipients, const NoticeFn& tell);
    // Installs the standard fields in an empty book.
    void SetStandardFields();
    // Runs change on the table as a replacement of the book (announced to the listeners);
    // change's result.
    int ChangeTable(const std::function<int(CMyDB&)>& change, Rows rows = Rows::kRefreshed);

    // IOpenBook, for the user and backup steps.
    int RecordCount() const override { return table_.RecordCount(); }
    int Save(const std::string& path) override;
    int Load(const std::string& path) override;
    void ClearRecords() override;
    void MakeEmpty() override { SetStandardFields(); }

  private:
    void Notify(Change change);

    CMyGlobal& global_;
    CMyDB table_;
    CMyRec rec_;
    bool openedWhole_ = true;
    std::thread copier_;
    // The copying made ready and not started yet; empty otherwise.
    std::function<void()> copy_;
    std::atomic<bool> stopCopies_{false};
    std::atomic<bool> copiesWhole_{false};
    bool copiesDue_ = false;  // prepared and neither finished nor given up
    int backYmBefore_ = 0;
    int nextListener_ = 0;
    std::vector<std::pair<int, Listener>> listeners_;
};
