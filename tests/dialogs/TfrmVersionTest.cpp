/*
 * Checks the version dialog: the texts it shows, and that its folder button hands the data folder
 * to the desktop as a file: link or, when the folder is gone, shows a message instead. The fixture
 * registers OpenedUrls as Qt's handler for file: links, so a click ends in its list and no file
 * manager starts.
 */
#include "TfrmVersion.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <filesystem>

#include "CMyGlobal.h"
#include "DialogTestEnv.h"
#include "Messages.h"
#include "TestEnv.h"

// Takes the place of the desktop's file manager for file: links.
class OpenedUrls : public QObject {
    Q_OBJECT
  public slots:
    // Qt calls this by the name given to setUrlHandler, so a new name here needs the same change
    // there; the compiler wouldn't notice the difference.
    void open(const QUrl& url) { urls.push_back(url); }

  public:
    std::vector<QUrl> urls;
};

namespace {

class VersionTest : public ::testing::Test {
  protected:
    VersionTest() {
        EnsureApplication();
        std::filesystem::create_directories(home_.dir().File("prog"));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened_, "open");
    }
    // The registration belongs to the process and points at opened_, so it has to go before that
    // member does.
    ~VersionTest() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    ScopedTestHome home_;
    ScopedMessageRecorder messages_;
    CMyGlobal global_{home_.dir().File("prog/")};
    OpenedUrls opened_;
};

TEST_F(VersionTest, ShowsNameVersionAndDataFolderAndOpensTheFolder) {
    // A Japanese user name in the path must reach the file manager intact.
    ASSERT_TRUE(global_.Path().SetUser(SJ(u8"山田")));
    TfrmVersion d(global_);
    d.show();
    EXPECT_EQ(d.windowTitle(), QU(u8"バージョン情報"));
    EXPECT_EQ(d.lbl_Name->text(), QStringLiteral("Norvela"));
    EXPECT_EQ(d.lbl_Version->text(), QU(u8"バージョン 0.1.0"));
    EXPECT_EQ(d.txt_DataFolder->text().toStdString(), U8(global_.Path().DataFolder()));
    EXPECT_TRUE(d.txt_DataFolder->isReadOnly());

    QTest::mouseClick(d.cmd_OpenFolder, Qt::LeftButton);
    ASSERT_EQ(opened_.urls.size(), 1u);
    EXPECT_EQ(opened_.urls[0].toLocalFile().toStdString(), U8(global_.Path().DataFolder()));
    EXPECT_TRUE(messages_.recorder.boxes.empty());

    QTest::mouseClick(d.cmd_Ok, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(VersionTest, AMissingDataFolderIsReported) {
    // Removed before the click, so the button finds no folder: no link goes out and the message
    // appears.
    std::filesystem::remove_all(U8(global_.Path().DataFolder()));
    TfrmVersion d(global_);
    QTest::mouseClick(d.cmd_OpenFolder, Qt::LeftButton);
    EXPECT_TRUE(opened_.urls.empty());
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"データフォルダが見つかりません。"));
    EXPECT_EQ(messages_.recorder.LastCaptionUtf8(), Utf8(u8"注意"));
}

}  // namespace

#include "TfrmVersionTest.moc"
