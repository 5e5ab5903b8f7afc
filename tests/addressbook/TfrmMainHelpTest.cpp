// ヘルプ opens the manual that lies among the program's files in the desktop's browser.
#include <QDesktopServices>
#include <QUrl>

#include "MainWindowFixture.h"

namespace {
// Stands in for the desktop's browser: Qt hands file URLs to its open slot, which collects them
// for the test. The slot is looked up by name, hence Q_OBJECT and the .moc include at the end. The
// test asks for help first without a manual and then with one.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};
}  // namespace

class HelpTest : public MainWindowFixture {
  protected:
    // The URL handler belongs to the whole process, so it is taken out here, where an ASSERT that
    // ends the test early cannot skip it.
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        MainWindowFixture::TearDown();
    }
};

TEST_F(HelpTest, HelpOpensTheInstalledManualAndSaysSoWhenThereIsNone) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    TfrmMain& w = Open();

    w.mnuHelpHelp->trigger();
    EXPECT_TRUE(catcher.opened.isEmpty());
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"実行に失敗しました。"));

    std::filesystem::create_directories(home_.dir().File("prog/manual"));
    WriteFileBytes(home_.dir().File("prog/manual/index.html"), "<html></html>");
    // Counted after the failed try, so that the second one can be shown to add no box.
    const size_t boxes = messages_.recorder.boxes.size();
    w.mnuHelpHelp->trigger();
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0].toLocalFile().toStdString(),
              home_.dir().File("prog/manual/index.html"));
    EXPECT_EQ(messages_.recorder.boxes.size(), boxes);
}

#include "TfrmMainHelpTest.moc"
