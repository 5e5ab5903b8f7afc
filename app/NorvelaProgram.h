// NorvelaProgram: the start-up and the life of the program's windows. The entry point takes the
// single-instance lock (TakeInstance), then CreateWindows makes the four long-lived windows in
// their order, main window first, and wires the main window to the windows of the other
// subsystems; the main window's close ends the message loop.
//
// The windows made here live until the object is destroyed; the main window goes last, since
// the others borrow its objects.
#pragma once

#include <QString>
#include <memory>
#include <string>

class QApplication;
class QWidget;
class SingleInstanceLock;
class TfrmMain;
class TfrmInput;
class TfrmMailSend;
class CMyPrintContext;
class CMyPrintDialogs;

class NorvelaProgram {
  public:
    NorvelaProgram();
    ~NorvelaProgram();
    NorvelaProgram(const NorvelaProgram&) = delete;
    NorvelaProgram& operator=(const NorvelaProgram&) = delete;

    // 0 when lock now guards this process; 1 after telling the user that another copy runs.
    static int TakeInstance(SingleInstanceLock& lock, const std::string& path);
    // The application's title, the IPA faces for the Windows face names and the default font.
    static void SetupApplication(QApplication& app);

    // programFolder as for TfrmMain (empty: the executable's folder).
    void CreateWindows(const std::string& programFolder = {});
    // Shows the main window and runs the message loop until it closes; the exit code.
    int Run(QApplication& app);

    TfrmMain* Main() const { return main_.get(); }
    TfrmInput* Input() const { return input_.get(); }
    QWidget* Search() const { return search_; }
    TfrmMailSend* MailSend() const { return mailSend_.get(); }
    // The current layout, the printer object and the renderer, made with the main window.
    CMyPrintContext* Printing() const { return printing_.get(); }

  private:
    void WirePeers();

    std::unique_ptr<TfrmMain> main_;
    std::unique_ptr<CMyPrintContext> printing_;
    std::unique_ptr<CMyPrintDialogs> printDialogs_;
    std::unique_ptr<TfrmInput> input_;
    QWidget* search_ = nullptr;  // the search window, owned by the main window
    std::unique_ptr<TfrmMailSend> mailSend_;
};
