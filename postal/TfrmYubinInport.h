// TfrmYubinInport: the modal window that imports the national postal-code CSV.
//
// The user names the downloaded CSV (typed, or chosen with cmd_FileName) and presses
// cmd_Inport; CMyPostalImport writes the postal files into the data folder's "yubin". Every
// outcome is told through the message service: a warning ("注意") for a failure, the box
// "正常にインポートされました。" with the caption "住所録" for success. After a success the
// path is remembered (recent path 3) and the lookups of the given CMyPostal read the data
// folder. The window keeps no state between imports.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

class CMyGlobal;
class CMyPostal;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmYubinInport : public QDialog {
    Q_OBJECT

  public:
    // What the window needs from the settings of the program.
    struct Context {
        std::string documentFolder;               // the documents folder, without a trailing '/'
        std::string dataFolder;                   // the data folder, ending with '/'
        std::string downloadPage;                 // address shown in txt_Post
        std::function<std::string()> recentPath;  // remembered path 3
        std::function<void(const std::string&)> setRecentPath;  // remember path 3
    };

    // postal must outlive the window.
    TfrmYubinInport(CMyPostal& postal, Context context, QWidget* parent = nullptr);
    // The program's form: folders, remembered path 3 and the download page of the settings
    // object; postal's lookups read the data folder after a successful import.
    TfrmYubinInport(CMyGlobal& global, CMyPostal& postal, QWidget* parent = nullptr);
    static Context ContextOf(CMyGlobal& global);

    // Replaceable for tests: the file dialog (returns the chosen file or an empty text) and the
    // shell's "open" of the download page.
    std::function<QString(const QString& folder)> chooseFile;
    std::function<void(const QString& url)> openUrl;

    QLineEdit* txt_Path = nullptr;
    QPushButton* cmd_FileName = nullptr;
    QLineEdit* txt_Post = nullptr;
    QPushButton* cmd_Inport = nullptr;
    QPushButton* cmd_Close = nullptr;

    void cmd_InportClick();
    void cmd_FileNameClick();
    void txt_PostClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CMyPostal& postal_;
    Context context_;
};
