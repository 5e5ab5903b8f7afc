// NorvelaProgram: the start-up and the life of the program's windows. The entry point takes the
// single-instance lock (TakeInstance), then CreateWindows makes the four long-lived windows in
// their order, main window first, and wires the main window to the windows of the other
// subsystems; the main window's close ends the message loop.
//
// The settings (CMyGlobal) and the open book (CMyAddressBook) are made here before any window
// and outlive them all: the main window is a view of the book, and the other windows borrow
// both. The windows live until the object is destroyed; the main window goes last, since the
// others also borrow its list and its peers.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CMyGaijiUse.h"

class QApplication;
class QWidget;
class SingleInstanceLock;
class TfrmMain;
class TfrmInput;
class TfrmMailSend;
class CMyPrintContext;
class CMyPrintDialogs;
class CMyPostal;
class CMyGlobal;
class CMyAddressBook;
class IMessageService;

class NorvelaProgram {
  public:
    NorvelaProgram();
    ~NorvelaProgram();
    NorvelaProgram(const NorvelaProgram&) = delete;
    NorvelaProgram& operator=(const NorvelaProgram&) = delete;

    // 0 when lock now guards this process; 1 after telling the user that another copy runs.
    static int TakeInstance(SingleInstanceLock& lock, const std::string& path);
    // The same with both locks of ProgramLock: the session's and the one inside dataFolder,
    // which every process working on that folder meets whatever its environment.
    static int TakeInstance(const std::string& dataFolder);
    // The application's title, the IPA faces for the Windows face names and the default font.
    static void SetupApplication(QApplication& app);

    // programFolder as for TfrmMain (empty: the executable's folder).
    void CreateWindows(const std::string& programFolder = {});
    // Shows the main window and runs the message loop until it closes; the exit code. SIGTERM,
    // SIGHUP and SIGINT, and the end of the session, close the program without questions.
    int Run(QApplication& app);
    // The close of a signal or of the session: the background jobs are stopped, then the main
    // window closes through its normal shutdown (book and settings saved) and the loop ends.
    // Messages go to stderr from here on, as nobody may be there to answer a box.
    void CloseWithoutQuestions();
    // A background job's stop, run first by CloseWithoutQuestions: it must cancel the job and
    // join its thread before the book is saved (the mail job walks the table). It runs on the
    // window thread, so a job that waits on a call into the window thread must be released by
    // the stop rather than waited for.
    void AddJobStop(std::function<void()> stop) { jobStops_.push_back(std::move(stop)); }

    TfrmMain* Main() const { return main_.get(); }
    TfrmInput* Input() const { return input_.get(); }
    QWidget* Search() const { return search_; }
    TfrmMailSend* MailSend() const { return mailSend_.get(); }
    // The current layout, the printer object and the renderer, made with the main window.
    CMyPrintContext* Printing() const { return printing_.get(); }

  private:
    void WirePeers();
    // The category editor of list 1 or 2 over the main window's book; afterwards the tabs,
    // the list and the entry form's boxes. The renames made.
    std::vector<std::pair<std::string, std::string>> EditCategories(TfrmMain& main, int list,
                                                                    QWidget* parent);

    std::unique_ptr<CMyGlobal> global_;
    std::unique_ptr<CMyAddressBook> book_;
    std::unique_ptr<TfrmMain> main_;
    // The codes of the open book, which registering a new 外字 passes over.
    std::unique_ptr<CMyGaijiUse::BookCodes> bookCodes_;
    std::unique_ptr<CMyPrintContext> printing_;
    std::unique_ptr<CMyPrintDialogs> printDialogs_;
    std::unique_ptr<CMyPostal> postal_;  // outlives the entry form
    std::unique_ptr<TfrmInput> input_;
    QWidget* search_ = nullptr;  // the search window, owned by the main window
    std::unique_ptr<TfrmMailSend> mailSend_;
    std::vector<std::function<void()>> jobStops_;
    std::unique_ptr<IMessageService> quiet_;
    IMessageService* previousMessages_ = nullptr;
    bool closingWithoutQuestions_ = false;
};
