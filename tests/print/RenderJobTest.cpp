// Whole runs into files: a New Year card PDF and its pictures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <filesystem>

#include "CMyNewYearBook.h"
#include "CMyNewYearFields.h"
#include "CMyRenderJob.h"
#include "CMyReplyCard.h"
#include "FileSystem.h"
#include "PrintFixtures.h"
#include "PrintLayout.h"

namespace {

class RenderJobTest : public testing::Test {
  protected:
    void SetUp() override {
        EnsureGuiApp();
        MakeDemoBook(db);
        request.userFolder = dir.File("user");
        std::filesystem::create_directories(request.userFolder);
        request.programFolder = NORVELA_BIN_DIR;
        request.layoutName = SJ(u8"年賀状");
        request.condition = CMyRenderJob::DefaultCondition();
        request.sortKeys = CMyRenderJob::DefaultSortKeys();
    }
    // NORVELA_KEEP_RENDER=folder keeps the files for a look.
    void Keep(const std::string& path) {
        if (const char* keep = std::getenv("NORVELA_KEEP_RENDER")) {
            std::filesystem::create_directories(keep);
            std::filesystem::copy(
                path, std::string(keep) + "/" + std::filesystem::path(path).filename().string(),
                std::filesystem::copy_options::overwrite_existing |
                    std::filesystem::copy_options::recursive);
        }
    }
    TempDir dir;
    CMyDB db;
    RenderRequest request;
    CMyRenderJob job;
};

TEST_F(RenderJobTest, NewYearCardsToPdfInSortOrder) {
    request.pdfPath = dir.File("nenga.pdf");
    ASSERT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), 0);
    EXPECT_EQ(job.Pages(), 3);
    Keep(request.pdfPath);
    const std::vector<PdfWord> words = PdfWords(request.pdfPath);
    // カナ order: ｻﾄｳ, ｽｽﾞｷ, ﾔﾏﾀﾞ; the unmarked contact and the sender get no page.
    auto pageOf = [&](const char8_t* text) {
        for (const PdfWord& w : words)
            if (w.text.find(Utf8(text)) != std::string::npos) return w.page;
        return 0;
    };
    EXPECT_EQ(pageOf(u8"530"), 0);  // digits go one per box
    int firstDigitPage = 0;
    for (const PdfWord& w : words)
        if (w.text == "5" && w.xMin > 40) firstDigitPage = firstDigitPage ? firstDigitPage : w.page;
    EXPECT_EQ(firstDigitPage, 1);
    EXPECT_EQ(pageOf(u8"印"), 0);
}

// A household in mourning gets no 年賀状 from a render either, as from a print run; other
// layouts still give it its card.
TEST_F(RenderJobTest, NewYearCardsLeaveOutTheHouseholdsInMourning) {
    ScopedMessageRecorder messages;
    const int year = CMyNewYearFields::CurrentYear();
    ASSERT_EQ(CMyNewYearBook::Mark(db, {1}, year, CMyNewYearRecord::kMourning, true).changed, 1);
    request.pdfPath = dir.File("nenga.pdf");
    ASSERT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), 0);
    EXPECT_EQ(job.Pages(), 2);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"喪中の1件を除きました。"));
    request.layoutName = SJ(u8"はがき");
    request.pdfPath = dir.File("plain.pdf");
    ASSERT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), 0);
    EXPECT_EQ(job.Pages(), 3);
    // With every recipient in mourning there is nothing to render.
    ASSERT_EQ(CMyNewYearBook::Mark(db, {0, 3}, year, CMyNewYearRecord::kMourning, true).changed, 2);
    request.layoutName = SJ(u8"年賀状");
    request.pdfPath = dir.File("none.pdf");
    EXPECT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), -1);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"印刷データがありません。"));
    EXPECT_FALSE(std::filesystem::exists(request.pdfPath));
}

TEST_F(RenderJobTest, PicturesAtTheDesignScaleAndAtAResolution) {
    request.pngFolder = dir.File("png");
    request.screen = true;
    ASSERT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), 0);
    EXPECT_EQ(job.Pages(), 3);
    QImage page(QString::fromStdString(request.pngFolder + "/page-001.png"));
    EXPECT_EQ(page.size(), QSize(320, 470));
    // The background's red postal-code boxes are on the screen picture.
    int red = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 140; x < 300; ++x) {
            const QRgb p = page.pixel(x, y);
            if (qRed(p) > 180 && qGreen(p) < 100) ++red;
        }
    EXPECT_GT(red, 50);
    Keep(request.pngFolder);

    request.pngFolder = dir.File("png300");
    request.screen = false;
    request.dpi = 150;
    ASSERT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), 0);
    QImage printed(QString::fromStdString(request.pngFolder + "/page-002.png"));
    EXPECT_EQ(printed.size(), QSize(590, 874));
    Keep(request.pngFolder);
}

// A 往復はがき goes through the printer twice: the 返信 face carries the sender's own address
// with 「行」 on its left card, the 往信 face each recipient on its right card, and neither
// carries the other's.
TEST_F(RenderJobTest, AReplyCardPrintsItsTwoFacesApart) {
    PrintLayout layout;
    SetBuiltInLayout(layout, 15);
    request.layoutName = SJ(u8"往復はがき");
    ASSERT_EQ(SaveLayoutFile(layout, LayoutFilePath(request.userFolder, request.layoutName)), 0);
    auto face = [&](int side) {
        request.cardSide = side;
        request.pdfPath = dir.File("reply" + std::to_string(side) + ".pdf");
        EXPECT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), 0);
        EXPECT_EQ(job.Pages(), 3);
        Keep(request.pdfPath);
        return PdfWords(request.pdfPath);
    };
    // Where on the first card the text shows: -1 nowhere, 0 the left card, 1 the right one.
    auto where = [](const std::vector<PdfWord>& words, const char8_t* text) {
        for (const PdfWord& w : words)
            if (w.page == 1 && w.text.find(Utf8(text)) != std::string::npos)
                return w.xMin < 100 ? 0 : 1;
        return -1;
    };
    const std::vector<PdfWord> reply = face(CMyReplyCard::kReply);
    EXPECT_EQ(where(reply, u8"行"), 0);
    EXPECT_EQ(where(reply, u8"高"), 0);   // 高橋　誠, the sender
    EXPECT_EQ(where(reply, u8"佐"), -1);  // 佐藤　花子, the first recipient
    const std::vector<PdfWord> outgoing = face(CMyReplyCard::kOutgoing);
    EXPECT_EQ(where(outgoing, u8"佐"), 1);
    EXPECT_EQ(where(outgoing, u8"行"), -1);
    EXPECT_EQ(where(outgoing, u8"高"), -1);
    // Both faces at once only where no face is chosen.
    const std::vector<PdfWord> whole = face(CMyReplyCard::kWholeCard);
    EXPECT_EQ(where(whole, u8"佐"), 1);
    EXPECT_EQ(where(whole, u8"行"), 0);
}

TEST_F(RenderJobTest, NothingToPrint) {
    ScopedMessageRecorder messages;
    request.condition = SJ(u8"名前='いない'");
    request.pdfPath = dir.File("none.pdf");
    EXPECT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), -1);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"印刷データがありません。"));
    EXPECT_FALSE(std::filesystem::exists(request.pdfPath));
}

}  // namespace

namespace {

// The PDF goes through the file layer: a full disk leaves the earlier file whole.
TEST_F(RenderJobTest, FailedPdfWriteKeepsTheEarlierFile) {
    request.pdfPath = dir.File("kept.pdf");
    WriteFileBytes(request.pdfPath, "earlier");
    ScopedMessageRecorder messages;
    messages.recorder.Answer(MsgResult::Yes);  // replace it
    {
        ScopedFaultyFileSystem faulty;
        faulty.fs.writeBudget = 1000;
        EXPECT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), -2);
    }
    EXPECT_EQ(ReadFileBytes(request.pdfPath), "earlier");
    EXPECT_EQ(messages.recorder.boxes.size(), 2u);
    EXPECT_NE(messages.recorder.LastTextUtf8().find(Utf8(u8"保存に失敗しました。")),
              std::string::npos);
}

// Damaged layouts of the user: paper 0x7fffffff square gave nine empty pages, an item scale of
// 3.2 took a minute and gigabytes for one screen page. Now the damaged part keeps its defaults,
// and a page too large to draw is a failure with a message.
TEST_F(RenderJobTest, DamagedLayoutsDrawBoundedPagesOrFail) {
    const struct {
        const char* name;
        void (*damage)(PrintLayout&);
        int result;
    } cases[] = {
        {"paper 0x7fffffff", [](PrintLayout& l) { l.PaperWidth = l.PaperHeight = 0x7fffffff; }, 0},
        {"item scale 3.2", [](PrintLayout& l) { l.Items[0].Font.ScaleX = 3.2; }, 0},
        {"a metre square at one pixel per 1/100 mm",
         [](PrintLayout& l) {
             l.PaperWidth = l.PaperHeight = 100000;
             for (LayoutItem& item : l.Items) item.Font.ScaleX = item.Font.ScaleY = 1.0;
         },
         -5},
        {"paper of no size", [](PrintLayout& l) { l.PaperWidth = 0; }, -5},
    };
    request.pngFolder = dir.File("png");
    request.screen = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(request.pngFolder);
        PrintLayout layout;
        SetBuiltInLayout(layout, 1);
        c.damage(layout);
        ASSERT_EQ(SaveLayoutFile(layout, LayoutFilePath(request.userFolder, request.layoutName)),
                  0);
        ScopedMessageRecorder messages;
        EXPECT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), c.result);
        if (c.result == 0) {
            EXPECT_EQ(job.Pages(), 3);
            QImage page(QString::fromStdString(request.pngFolder + "/page-001.png"));
            EXPECT_EQ(page.size(), QSize(320, 470));
        } else {
            EXPECT_EQ(messages.recorder.boxes.size(), 1u);
            EXPECT_FALSE(std::filesystem::exists(request.pngFolder + "/page-001.png"));
        }
    }
}

// A PDF over an existing file replaced it unasked; over a device node (as root) it put a
// plain file in the node's place.
TEST_F(RenderJobTest, ExistingOutputIsReplacedOnlyWhenTheUserSaysYes) {
    ScopedMessageRecorder messages;
    request.pdfPath = dir.File("kept.pdf");
    WriteFileBytes(request.pdfPath, "earlier");
    EXPECT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages),
              -4);  // the question's default is No
    EXPECT_EQ(ReadFileBytes(request.pdfPath), "earlier");
    EXPECT_EQ(messages.recorder.LastTextUtf8(),
              Utf8(u8"既にファイルが存在します。上書きしてよろしいですか？"));
    messages.recorder.Answer(MsgResult::Yes);
    EXPECT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), 0);
    EXPECT_EQ(ReadFileBytes(request.pdfPath).substr(0, 5), "%PDF-");

    // Pictures: one question for the run, whatever number of pages it replaces.
    request.pdfPath.clear();
    request.pngFolder = dir.File("png");
    ASSERT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), 0);
    messages.recorder.Clear();
    messages.recorder.Answer(MsgResult::Yes);
    EXPECT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), 0);
    EXPECT_EQ(messages.recorder.boxes.size(), 1u);

    // Never over what is not a regular file, whatever the answer.
    ASSERT_EQ(::mkfifo(dir.File("fifo.pdf").c_str(), 0600), 0);
    request.pngFolder.clear();
    request.pdfPath = dir.File("fifo.pdf");
    messages.recorder.Clear();
    messages.recorder.Answer(MsgResult::Yes);
    EXPECT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), -2);
    EXPECT_EQ(messages.recorder.boxes.size(), 1u);
    EXPECT_NE(
        messages.recorder.LastTextUtf8().find(Utf8(u8"ファイルではないため、書き込めません。")),
        std::string::npos);
    EXPECT_TRUE(std::filesystem::is_fifo(request.pdfPath));
}

}  // namespace

#include "CMyGlobal.h"
#include "CMyPrintContext.h"

namespace {

TEST(CMyPrintContext, WiredToTheSettingsOfTheUser) {
    EnsureGuiApp();
    ScopedTestHome home;
    CMyGlobal global(std::string(NORVELA_BIN_DIR) + "/");
    global.ReadSettings(true);
    global.SetPrintKind(2);
    CMyDB db;
    MakeDemoBook(db);
    CMyPrintContext context(global, &db, ShowRequest, AskThroughMessages);
    EXPECT_EQ(context.Layout().PaperHeight, 14800);
    EXPECT_STREQ(context.Layout().BackImage, "repbk02.BMP");
    for (const LayoutItem& item : context.Layout().Items) EXPECT_EQ(item.Font.DrawInFrame, 1);
    EXPECT_EQ(context.BackImagePath(), std::string(NORVELA_BIN_DIR) + "/repbk02.BMP");
    EXPECT_EQ(context.Printer().PrintKind(), 2);

    // A layout saved under the user's first name is what the renderer then reads.
    SetBuiltInLayout(context.Layout(), 1);
    context.Layout().Items[48].Enabled = 1;
    ASSERT_EQ(context.SaveLayout(0), 0);
    SetBuiltInLayout(context.Layout(), 2);
    context.Renderer().LoadLayout(global.LayoutNames().GetText(0), 1);
    EXPECT_EQ(context.Layout().Items[48].Enabled, 1);
    EXPECT_EQ(context.Renderer().Background.Width(), 320);
    EXPECT_EQ(context.Renderer().LoadSender(), 0);
    EXPECT_EQ(U8(context.Renderer().Sender().Name), Utf8(u8"高橋　誠"));
    EXPECT_EQ(context.SaveLayout(global.LayoutNames().Count()), -1);
}

}  // namespace
