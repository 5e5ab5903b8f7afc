/*
 * Checks the settings object and its path helper against real files in a temporary home folder. A
 * CMyGlobal picks its data folder when it is built; ReadSettings then settles the user and loads
 * the settings, the list columns and the layout names, with defaults for what is missing or
 * damaged. Setters change values in memory until WriteSettings stores them, so several tests write
 * with one object and read with a second. Texts are Shift-JIS in memory and in the files, and are
 * converted with U8 where a path goes to the file system. Message boxes are caught by a recorder
 * and counted.
 */
#include "CMyGlobal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "CMyProfile.h"
#include "CMyProtect.h"
#include "Clock.h"
#include "FileSystem.h"
#include "MailFolder.h"
#include "Messages.h"
#include "TestEnv.h"

namespace {

// The helpers give the paths the tests expect. program() and appData() end in a slash because file
// names are appended to them directly. The program's folder has to exist before a test puts a
// kiv.ini in it.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(program());
        SetFixedClock(2024, 6, 1);
    }
    void TearDown() override { ClearFixedClock(); }

    std::string program() const { return home_.dir().File("prog/"); }
    std::string dataHome() const { return home_.dir().path() + "/home/.local/share"; }
    std::string appData() const { return dataHome() + "/tavrin/kiv/"; }

    ScopedTestHome home_;
    ScopedMessageRecorder messages_;
};

// The user chosen when kiv.ini names none or a refused one.
std::string MainUser() {
    return SJ(u8"メインユーザー");
}

// ---- Folders ----------------------------------------------------------------------------

TEST_F(SettingsTest, DataFolderChoice) {
    // A kiv.ini beside the program makes the program's folder the data folder. Without it the
    // application data folder is used, and that choice stands even when nothing can be created
    // there; the object then reports the folder as unusable instead of moving elsewhere.
    const struct {
        const char* name;
        bool kivIniBesideProgram;
        bool failCreate;
        bool appDataExpected;
    } cases[] = {
        {"kiv.ini beside the program", true, false, false},
        {"application data folder", false, false, true},
        // Never the program's folder: the user's book is not there.
        {"unwritable application data folder", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have left this file behind, and it would decide the next case.
        std::filesystem::remove(program() + "kiv.ini");
        if (c.kivIniBesideProgram) WriteFileBytes(program() + "kiv.ini", "");
        // Put in place after kiv.ini is written and before CMyGlobal is built, so the failure
        // meets the choice of folder and not the test's own preparation.
        ScopedFaultyFileSystem faulty;
        faulty.fs.failCreate = c.failCreate;
        CMyGlobal g(program());
        EXPECT_EQ(g.Path().ProgramFolder(), program());
        EXPECT_EQ(g.Path().DataFolder(), c.appDataExpected ? appData() : program());
        EXPECT_EQ(g.Path().UserFolder(), g.Path().DataFolder());
        EXPECT_EQ(g.Path().DataFolderUsable(), !c.failCreate);
        if (c.failCreate) {
            // The message names the folder without its closing slash, hence the cut by one byte.
            EXPECT_EQ(U8(g.Path().DataFolderMessage()),
                      Utf8(u8"データフォルダに書き込めません: ") +
                          appData().substr(0, appData().size() - 1));
        }
        if (c.appDataExpected) {
            EXPECT_TRUE(std::filesystem::is_directory(appData()));
            // The folder is tested by making a trial file, which must not stay behind.
            EXPECT_FALSE(std::filesystem::exists(appData() + "make.chk"));
        }
        EXPECT_EQ(g.Path().DocumentFolder(), home_.home() + "/Documents");
    }
}

// Without an argument the program's folder is that of the running executable, which Linux links to
// from /proc/self/exe. The + 1 keeps the closing slash that the other folders have too.
TEST_F(SettingsTest, ProgramFolderIsTheFolderOfTheExecutable) {
    CMyGlobal g;
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(g.Path().ProgramFolder(), exe.substr(0, exe.rfind('/') + 1));
    EXPECT_EQ(g.Path().DataFolder(), appData());
}

// With the variables gone, data goes to .local/share under the home folder. Documents fall back to
// the home folder itself when there is no Documents folder, until user-dirs.dirs names one; its
// $HOME is replaced by the home folder.
TEST_F(SettingsTest, DataHomeDefaultsToLocalShareAndDocumentsToTheHomeFolder) {
    // Copied into strings, because the pointer from getenv need not outlive the unsetenv below.
    // The environment belongs to the whole process, so both values are put back at the end.
    const std::string savedData = std::getenv("XDG_DATA_HOME");
    const std::string savedDocs = std::getenv("XDG_DOCUMENTS_DIR");
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_DOCUMENTS_DIR");
    // Both folders are removed so that the fallbacks are met, not folders that exist already.
    std::filesystem::remove_all(home_.home() + "/.local");
    std::filesystem::remove_all(home_.home() + "/Documents");
    {
        CMyGlobal g(program());
        EXPECT_EQ(g.Path().DataFolder(), home_.home() + "/.local/share/tavrin/kiv/");
        EXPECT_EQ(g.Path().DocumentFolder(), home_.home());
    }
    WriteFileBytes(home_.home() + "/.config/user-dirs.dirs",
                   "# xdg\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(CMyGlobal(program()).Path().DocumentFolder(), home_.home() + "/Dokumente");
    ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", savedDocs.c_str(), 1);
}

// A named user's folder has no closing slash and UserFile adds one before the file name. For the
// empty user the folder is the data folder, which already ends in a slash, so none is added. A
// slash at the end of the result is dropped in both cases.
TEST_F(SettingsTest, UserFolderAndPathBuilding) {
    CMyGlobal g(program());
    const std::string data = g.Path().DataFolder();

    EXPECT_TRUE(g.Path().SetUser(MainUser()));
    EXPECT_EQ(g.Path().UserFolder(), data + MainUser());
    EXPECT_TRUE(std::filesystem::is_directory(U8(g.Path().UserFolder())));
    EXPECT_EQ(g.Path().UserFile("kiv.ndb"), data + MainUser() + "/kiv.ndb");
    EXPECT_EQ(g.Path().UserFile(""), data + MainUser());
    EXPECT_EQ(g.Path().UserFile("mail/"), data + MainUser() + "/mail");

    // The legacy main user: the data folder itself, a single '/' before the name.
    EXPECT_TRUE(g.Path().SetUser(""));
    EXPECT_EQ(g.Path().UserFolder(), data);
    EXPECT_EQ(g.Path().UserFile("kiv.ndb"), data + "kiv.ndb");
    EXPECT_EQ(g.Path().UserFile(""), data.substr(0, data.size() - 1));

    EXPECT_EQ(g.Path().DataFile("userlist.dat"), data + "userlist.dat");
    EXPECT_EQ(g.Path().ProgramFile("kiv.chm"), program() + "kiv.chm");
    EXPECT_EQ(g.Path().DocumentFile(""), g.Path().DocumentFolder());
    EXPECT_EQ(g.Path().DocumentFile("a.csv"), g.Path().DocumentFolder() + "/a.csv");
    EXPECT_TRUE(messages_.recorder.boxes.empty());

    // A user name longer than 30 bytes is cut on a character boundary.
    g.Path().SetUser(SJ(u8"あいうえおかきくけこさしすせそた"));
    // Sixteen characters of two bytes are 32 bytes; the first fifteen make exactly 30.
    EXPECT_EQ(g.Path().UserName(), SJ(u8"あいうえおかきくけこさしすせそ"));
}

// The lower-case folder wins when both exist, and it is also the answer when neither does. The
// capital form is used where it is the only one, so mail already stored there is still found. The
// cases need a file system that tells upper from lower case.
TEST(MailFolder, TheFolderThatExistsIsUsedAndMailOnlyWhenThereIsNone) {
    const struct {
        bool lower, windows;
        const char* used;
    } cases[] = {
        {false, false, "mail"}, {false, true, "Mail"}, {true, false, "mail"}, {true, true, "mail"}};
    for (const auto& c : cases) {
        TempDir user;
        if (c.lower) std::filesystem::create_directory(user.File("mail"));
        if (c.windows) std::filesystem::create_directory(user.File("Mail"));
        EXPECT_EQ(MailFolderIn(user.path()), user.File(c.used)) << c.lower << c.windows;
    }
}

// A full path may have 259 bytes at most. When it would be longer, UserFile answers with an empty
// text and DataFile with the bare name, and each refusal shows one box.
TEST_F(SettingsTest, TooLongPathIsRefusedWithItsMessage) {
    CMyGlobal g(program());
    g.SetReport(ShowRequest);
    const std::string longName(300, 'n');
    EXPECT_EQ(g.Path().UserFile(longName), "");
    // 259 less the folder's length would just fit, so one more byte makes 260.
    const std::string name(259 - g.Path().DataFolder().size() + 1,
                           'n');  // path of exactly 260 bytes
    EXPECT_EQ(g.Path().DataFile(name), name);
    ASSERT_EQ(messages_.recorder.boxes.size(), 2u);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"ファイル名が長すぎます。"));
    EXPECT_EQ(messages_.recorder.LastCaptionUtf8(), Utf8(u8"注意"));
    // The longest name that fits gives a path of 259 bytes and adds no third box.
    EXPECT_EQ(g.Path().DataFile(std::string(259 - g.Path().DataFolder().size(), 'n')).size(), 259u);
    EXPECT_EQ(messages_.recorder.boxes.size(), 2u);
}

// FolderOf answers with the document folder when the path has no usable folder: a bare name, an
// empty text, a file directly under the root or a path that is too long. Doubled slashes before
// the file name are dropped together.
TEST_F(SettingsTest, FolderOfAndFileNameHelpers) {
    CMyGlobal g(program());
    const std::string docs = g.Path().DocumentFolder();
    // ソ is 83 5C and 表 is 95 5C: their second byte is the Windows separator, never a '/',
    // but the scans must still step over them whole. 2F never is a second byte.
    const std::string so = SJ(u8"ソ表");
    const struct {
        std::string path;
        std::string folder;
    } folders[] = {
        {"/home/a/b.csv", "/home/a"},
        {"/home/a//b.csv", "/home/a"},
        {"/home/" + so + "/" + so + ".csv", "/home/" + so},
        {"b.csv", docs},
        {"", docs},
        {"/b.csv", docs},
        {"/x/" + std::string(260, 'a'), docs},
    };
    for (const auto& c : folders) EXPECT_EQ(g.Path().FolderOf(c.path), c.folder) << c.path;

    EXPECT_EQ(CMyPath::FileNamePart("/a/b/c.txt"), 4u);
    EXPECT_EQ(CMyPath::FileNamePart("c.txt"), 0u);
    // A dot in a folder name does not count as an extension, so /a.b/file still gets one. An
    // extension that is there is changed only when replace is set, while a missing one is added
    // either way.
    const struct {
        std::string path;
        bool replace;
        std::string result;
    } extensions[] = {
        {"/a.b/file", false, "/a.b/file.csv"},
        {"/a.b/file.txt", false, "/a.b/file.txt"},
        {"/a.b/file.txt", true, "/a.b/file.csv"},
        {"/a/" + so, false, "/a/" + so + ".csv"},
        {"name", true, "name.csv"},
    };
    for (auto c : extensions) {
        // SetExtension changes its argument in place, so it works on a copy and the table's path
        // is still there for the failure text.
        std::string p = c.path;
        CMyPath::SetExtension(p, ".csv", c.replace);
        EXPECT_EQ(p, c.result) << c.path;
    }

    TempDir dir;
    WriteFileBytes(dir.File("f"), "x");
    EXPECT_TRUE(CMyPath::FileExists(dir.File("f")));
    // A folder does not count as a file, though the path exists.
    EXPECT_FALSE(CMyPath::FileExists(dir.path()));
    EXPECT_FALSE(CMyPath::FileExists(dir.File("none")));
    EXPECT_TRUE(CMyPath::IsWritableFolder(dir.path()));
    EXPECT_FALSE(std::filesystem::exists(dir.File("make.chk")));
    EXPECT_FALSE(CMyPath::IsWritableFolder(""));
    EXPECT_FALSE(CMyPath::IsWritableFolder(dir.File("missing")));
    EXPECT_FALSE(CMyPath::IsWritableFolder(std::string(250, 'a')));
}

// Runs through all 256 byte values. Of the printable ASCII signs only the parentheses, @, the
// underscore and the backquote are allowed beside letters and digits. Bytes from 0x80 up have to
// pass, since they make up the Japanese characters.
TEST_F(SettingsTest, UserNameCharacters) {
    for (int c = 0; c < 256; ++c) {
        const bool refused = (c >= 0x20 && c <= 0x2F && c != 0x28 && c != 0x29) ||
                             (c >= 0x3A && c <= 0x3F) || (c >= 0x5B && c <= 0x5E) ||
                             (c >= 0x7B && c <= 0x7E);
        EXPECT_EQ(CMyPath::IsNameChar(static_cast<unsigned char>(c)), !refused) << c;
    }
    // FindBadNameChar gives the first refused character, or 0 when there is none. It lets a space
    // through although IsNameChar refuses one, so the two tests are not interchangeable.
    EXPECT_EQ(CMyPath::FindBadNameChar("abc (1)_@"), 0);
    EXPECT_EQ(CMyPath::FindBadNameChar("a b"), 0);  // a space passes the final test
    EXPECT_EQ(CMyPath::FindBadNameChar("a/b"), '/');
    EXPECT_EQ(CMyPath::FindBadNameChar("a.b?"), '.');
    EXPECT_EQ(CMyPath::FindBadNameChar(SJ(u8"ソ表") + "x"), 0);  // 5C second bytes pass
    // Half-width katakana are single bytes, so the backslash after them is a character of its own
    // and is found, unlike the 5C inside ソ.
    EXPECT_EQ(CMyPath::FindBadNameChar(SJ(u8"ｱｲｳ") + "\\"), '\\');
}

// ---- Settings files ---------------------------------------------------------------------

TEST_F(SettingsTest, MissingFilesGiveTheDefaults) {
    CMyGlobal g(program());
    // No file exists yet, so what follows is the full set of defaults. The call also settles the
    // user, on which the place of the user's files depends.
    g.ReadSettings(true);
    EXPECT_EQ(g.Path().UserName(), MainUser());
    EXPECT_EQ(g.DataVer(), 190);
    EXPECT_TRUE(g.Wareki());
    EXPECT_TRUE(g.Furigana());
    EXPECT_FALSE(g.Full());
    EXPECT_EQ(g.Ritu(), 100);
    EXPECT_EQ(g.MailPortNo(), 25);
    EXPECT_EQ(g.MailTurn(), 80);
    EXPECT_EQ(g.MailTimeout(), 60);
    EXPECT_TRUE(g.MailFg(1) && g.MailFg(4));
    EXPECT_EQ(g.MailTls(), 0);
    EXPECT_EQ(g.MailCharset(), 0);
    EXPECT_EQ(g.HBackSu(), 3);
    EXPECT_EQ(g.HBackHindo(), 7);
    // A width of 0 marks a window place that was never stored; PlaceForm leaves such a window
    // alone.
    EXPECT_EQ(g.GetFormRect(0).width, 0);

    ASSERT_EQ(g.ListColumns().Count(), 6);
    EXPECT_EQ(g.ListColumns().Length(0), 36);
    // Column records are binary and may hold zero bytes, so the strings are built with an explicit
    // length.
    EXPECT_EQ(std::string(g.ListColumns().Get(4), 36),
              CMyGlobal::ListColumnRecord(SJ(u8"住所１"), 250));
    // The number 65 in four bytes, lowest byte first. The length of 4 is given because the text
    // would otherwise end at the first zero.
    EXPECT_EQ(std::string(g.ListColumns().Get(3), 4), std::string("\x41\0\0\0", 4));
    ASSERT_EQ(g.LayoutNames().Count(), 5);
    EXPECT_EQ(U8(g.LayoutNames().GetText(0)), Utf8(u8"年賀状"));
    EXPECT_EQ(U8(g.LayoutNames().GetText(4)), Utf8(u8"封筒(４号)(裏)"));
    EXPECT_TRUE(messages_.recorder.boxes.empty());
}

// An empty NAME and a missing one differ: the first selects the data folder itself, the second the
// main user. Section and key are found in either case of letters. A name with dots or slashes
// could lead out of the data folder, so it is refused with a message and the main user is taken.
TEST_F(SettingsTest, UserNameFromKivIni) {
    const struct {
        const char8_t* ini;
        const char8_t* user;
        bool warned;
    } cases[] = {
        {u8"[USER]\r\nNAME=\r\n", u8"", false},  // the legacy main user
        {u8"[user]\r\nname=田中\r\n", u8"田中", false},
        {u8"[USER]\r\nVER=190\r\n", u8"メインユーザー", false},
        {u8"[USER]\r\nNAME=../../etc\r\n", u8"メインユーザー", true},
        {u8"[USER]\r\nNAME=..\r\n", u8"メインユーザー", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.ini));
        // The recorder lives as long as the test, so boxes of the previous case would be counted
        // again.
        messages_.recorder.Clear();
        std::filesystem::create_directories(appData());
        WriteFileBytes(appData() + "kiv.ini", SJ(c.ini));
        CMyGlobal g(program());
        g.SetReport(ShowRequest);
        g.ReadSettings(true);
        EXPECT_EQ(g.Path().UserName(), SJ(c.user));
        EXPECT_EQ(g.Path().UserFolder(), g.Path().DataFolder() + SJ(c.user));
        EXPECT_EQ(messages_.recorder.boxes.size(), c.warned ? 1u : 0u);
    }
}

// 190 is the data version of this program. Data marked 191 is newer: the user is warned and the
// number stays, so that writing does not lower it. Data marked 150 is older and is raised to 190
// without a message.
TEST_F(SettingsTest, DataVersion) {
    const struct {
        int stored;
        int written;
        bool message;
    } cases[] = {{191, 191, true}, {150, 190, false}, {190, 190, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        messages_.recorder.Clear();
        std::filesystem::create_directories(appData());
        WriteFileBytes(appData() + "kiv.ini",
                       "[USER]\r\nNAME=a\r\nVER=" + std::to_string(c.stored) + "\r\n");
        CMyGlobal g(program());
        g.SetReport(ShowRequest);
        g.ReadSettings(true);
        if (c.message) {
            ASSERT_EQ(messages_.recorder.boxes.size(), 1u);
            EXPECT_EQ(messages_.recorder.LastTextUtf8(),
                      Utf8(u8"古いバージョンのアプリケーションによる起動がされました。\n"
                           u8"上位データとの互換がない可能性があります。\n"
                           u8"最新バージョンのもので起動し直して下さい。"));
            EXPECT_EQ(messages_.recorder.LastCaptionUtf8(), Utf8(u8"注意"));
        } else {
            EXPECT_TRUE(messages_.recorder.boxes.empty());
        }
        EXPECT_EQ(g.WriteSettings(), 0);
        // The whole file is compared, so the user's name and the order of the keys have to survive
        // as well.
        EXPECT_EQ(ReadFileBytes(appData() + "kiv.ini"),
                  "[USER]\r\nNAME=a\r\nVER=" + std::to_string(c.written) + "\r\n");
    }
}

// Writes with one object and reads with another, so the values can only come from the files. Many
// of them differ from their defaults, such as 150 where 100 is the default, so that a key lost on
// the way would show.
TEST_F(SettingsTest, EveryKeyRoundTripsInTheTableOrder) {
    CMyGlobal g(program());
    g.ReadSettings(true);
    g.SetWareki(false);
    g.SetFurigana(false);
    g.SetFull(true);
    g.SetRitu(150);
    g.SetPrintKind(2);
    g.SetMailHost("smtp.example.jp");
    g.SetMailPortNo(-1);
    g.SetMailSmtp(2);
    g.SetMailUser(SJ(u8"山田"));
    g.SetMailPassword(SJ(u8"秘密pw"));
    g.SetMailTurn(72);
    g.SetMailTimeout(30);
    g.SetMailFg(2, false);
    g.SetMailFg(4, false);
    g.SetMailTls(2);
    g.SetMailCharset(1);
    g.SetBackYm(202405);
    g.SetBack2Ymd(20240501);
    g.SetHBackOn(1);
    g.SetHBackPath(SJ(u8"/media/バックアップ"));
    g.SetHBackSu(5);
    g.SetHBackHindo(31);
    g.SetHBackSuCu(4);
    g.SetHBackYmd(20240520);
    g.SetFormRect(0, 1, 2, 3, 4);
    g.SetFormRect(1, 5, 6, 7, 8);
    g.SetFormRect(2, -9, 10, 11, 12);
    // Window places are numbered 0 to 2, so this one is ignored and no FORM3 section appears in
    // the text below.
    g.SetFormRect(3, 99, 99, 99, 99);
    ASSERT_EQ(g.WriteSettings(), 0);

    const std::string text = ReadFileBytes(U8(g.Path().UserFile("KivUser.ini")));
    // The sealed password differs with each write, so it is taken out of the written file and put
    // into the expected text. Its prefix is checked on its own.
    std::string sealed;
    {
        CMyProfile p;
        p.Parse(text);
        sealed = p.GetString("MAIL", "PASSWORD");
    }
    EXPECT_EQ(sealed.rfind("NVS1:", 0), 0u);
    EXPECT_EQ(text,
              SJ(u8"[OPT]\r\nWAREKI=0\r\nFURIGANA=0\r\nFULL=1\r\nRITU=150\r\nPRINT_KIND=2\r\n"
                 u8"[MAIL]\r\nHOST=smtp.example.jp\r\nPORTNO=-1\r\nSMTP=2\r\nUSER=山田\r\n"
                 u8"PASSWORD=") +
                  sealed +
                  SJ(u8"\r\nTURN=72\r\nTIMEOUT=30\r\nFG1=1\r\nFG2=0\r\nFG3=1\r\nFG4=0\r\n"
                     u8"TLS=2\r\nCHARSET=1\r\n[BACK]\r\nYM=202405\r\n[BACK2]\r\nYMD=20240501\r\n"
                     u8"[HBACK]\r\nON=1\r\nPATH=/media/バックアップ\r\nSU=5\r\nHINDO=31\r\n"
                     u8"SU_CU=4\r\nYMD=20240520\r\n"
                     u8"[FORM0]\r\nLEFT=1\r\nTOP=2\r\nWIDTH=3\r\nHEIGHT=4\r\n"
                     u8"[FORM1]\r\nLEFT=5\r\nTOP=6\r\nWIDTH=7\r\nHEIGHT=8\r\n"
                     u8"[FORM2]\r\nLEFT=-9\r\nTOP=10\r\nWIDTH=11\r\nHEIGHT=12\r\n"));
    // The comparison above would hold whatever the password line contained, since that value came
    // from the same file. The plain text is therefore looked for separately.
    EXPECT_EQ(text.find(SJ(u8"秘密")), std::string::npos);

    CMyGlobal r(program());
    r.ReadSettings(true);
    EXPECT_FALSE(r.Wareki());
    EXPECT_FALSE(r.Furigana());
    EXPECT_TRUE(r.Full());
    EXPECT_EQ(r.Ritu(), 150);
    EXPECT_EQ(r.PrintKind(), 2);
    EXPECT_EQ(r.MailHost(), "smtp.example.jp");
    EXPECT_EQ(r.MailPortNo(), -1);
    EXPECT_EQ(r.MailSmtp(), 2);
    EXPECT_EQ(r.MailUser(), SJ(u8"山田"));
    EXPECT_EQ(r.MailPassword(), SJ(u8"秘密pw"));
    EXPECT_EQ(r.MailTurn(), 72);
    EXPECT_EQ(r.MailTimeout(), 30);
    EXPECT_TRUE(r.MailFg(1));
    EXPECT_FALSE(r.MailFg(2));
    EXPECT_TRUE(r.MailFg(3));
    EXPECT_FALSE(r.MailFg(4));
    EXPECT_EQ(r.MailTls(), 2);
    EXPECT_EQ(r.MailCharset(), 1);
    EXPECT_EQ(r.BackYm(), 202405);
    EXPECT_EQ(r.Back2Ymd(), 20240501);
    EXPECT_EQ(r.HBackOn(), 1);
    EXPECT_EQ(r.HBackPath(), SJ(u8"/media/バックアップ"));
    EXPECT_EQ(r.HBackSu(), 5);
    EXPECT_EQ(r.HBackHindo(), 31);
    EXPECT_EQ(r.HBackSuCu(), 4);
    EXPECT_EQ(r.HBackYmd(), 20240520);
    for (int f = 0; f < 3; ++f) {
        const FormRect a = g.GetFormRect(f), b = r.GetFormRect(f);
        EXPECT_EQ(std::vector<int>({a.left, a.top, a.width, a.height}),
                  std::vector<int>({b.left, b.top, b.width, b.height}));
    }
    // The list columns went out with the settings and come back from HyoList.dat.
    EXPECT_EQ(ReadFileBytes(U8(g.Path().UserFile("HyoList.dat"))).substr(0, 2), "LI");
    EXPECT_EQ(r.ListColumns().Count(), 6);
}

// The pacing keys are left out of the file while they hold their defaults, 100 and 60. Once a key
// has been written it stays, even when its value returns to the default, because leaving the old
// line in place would bring the old value back.
TEST_F(SettingsTest, MailPacingIsWrittenOnceItLeavesItsDefaults) {
    CMyGlobal g(program());
    g.ReadSettings(true);
    EXPECT_EQ(g.MailBatch(), 100);
    EXPECT_EQ(g.MailRest(), 60);
    ASSERT_EQ(g.WriteSettings(), 0);
    // Reads the file anew at each call, so each check sees the latest write.
    const auto written = [&] { return ReadFileBytes(U8(g.Path().UserFile("KivUser.ini"))); };
    EXPECT_EQ(written().find("BATCH="), std::string::npos) << "a file that never set them";
    EXPECT_EQ(written().find("REST="), std::string::npos);
    EXPECT_EQ(written().find("CHARSET="), std::string::npos);

    g.SetMailBatch(20);
    ASSERT_EQ(g.WriteSettings(), 0);
    // BATCH follows TLS directly and the next section follows BATCH, which also shows that REST,
    // still at its default, was not written.
    EXPECT_NE(written().find("TLS=0\r\nBATCH=20\r\n[BACK]"), std::string::npos) << written();
    g.SetMailBatch(100);  // back to the default: the key stays, with its value
    g.SetMailRest(0);
    ASSERT_EQ(g.WriteSettings(), 0);
    EXPECT_NE(written().find("BATCH=100\r\nREST=0\r\n"), std::string::npos) << written();
    CMyGlobal r(program());
    r.ReadSettings(true);
    EXPECT_EQ(r.MailBatch(), 100);
    EXPECT_EQ(r.MailRest(), 0);
}

TEST_F(SettingsTest, WindowsFileIsReadWholeAndKeepsItsOtherLines) {
    CMyGlobal g(program());
    // The first read settles the user and so the folder the test file is put in. The later read
    // with false loads that file for the same user.
    g.ReadSettings(true);
    const std::string original = ReadFileBytes(NORVELA_TEST_DATA "/data/KivUser_windows.ini");
    const std::string path = U8(g.Path().UserFile("KivUser.ini"));
    WriteFileBytes(path, original);
    g.ReadSettings(false);
    EXPECT_FALSE(g.Wareki());
    EXPECT_FALSE(g.Furigana());
    EXPECT_TRUE(g.Full());
    EXPECT_EQ(g.Ritu(), 120);
    EXPECT_EQ(g.PrintKind(), 2);
    EXPECT_EQ(g.GetFormRect(0).width, 800);
    EXPECT_EQ(g.MailHost(), "smtp.example.jp");
    EXPECT_EQ(g.MailUser(), SJ(u8"山田"));
    // The file spells this port in hexadecimal: 0x24B is 2 * 256 + 4 * 16 + 11 = 587.
    EXPECT_EQ(g.MailPortNo(), 587);
    EXPECT_EQ(g.MailSmtp(), 1);
    EXPECT_EQ(g.MailPassword(), "plain-secret");  // a plain stored password is used as it is
    EXPECT_EQ(g.MailTurn(), 72);
    EXPECT_EQ(g.MailTimeout(), 30);
    EXPECT_FALSE(g.MailFg(2));
    EXPECT_EQ(g.BackYm(), 202311);
    EXPECT_EQ(g.HBackOn(), 1);
    EXPECT_EQ(g.HBackPath(), SJ(u8"/media/バックアップ"));
    EXPECT_EQ(g.HBackSu(), 5);
    EXPECT_EQ(g.HBackHindo(), 31);
    EXPECT_EQ(g.HBackSuCu(), 2);
    EXPECT_EQ(g.HBackYmd(), 20231105);

    g.SetRitu(90);
    ASSERT_EQ(g.WriteSettings(), 0);
    const std::string written = ReadFileBytes(path);
    // Every line of the Windows file that holds no changed value is still there, in order.
    std::vector<std::string> kept;
    // Splits the file into lines without their line ends. This counts on the last line ending in
    // \r\n too.
    for (size_t pos = 0; pos < original.size();) {
        const size_t end = original.find("\r\n", pos);
        kept.push_back(original.substr(pos, end - pos));
        pos = end + 2;
    }
    // The search starts again from the last hit, so a line that had moved up in the file would not
    // be found.
    size_t at = 0;
    for (const auto& line : kept) {
        // The values this program changed or spells in its own form ($2 → 2, 0x24B → 587).
        bool rewritten = false;
        for (const char* key : {"RITU", "PASSWORD", "PRINT_KIND", "PORTNO"}) {
            rewritten = rewritten || line.rfind(key, 0) == 0;
        }
        if (rewritten) continue;
        const size_t found = written.find(line + "\r\n", at);
        ASSERT_NE(found, std::string::npos) << U8(line);
        at = found;
    }
    EXPECT_NE(written.find("RITU=90\r\n"), std::string::npos);
    // The password that was stored plainly must be gone once the file has been written.
    EXPECT_EQ(written.find("plain-secret"), std::string::npos);
    EXPECT_NE(written.find(SJ(u8"[表示]\r\nカラー=青\r\n")), std::string::npos);
    EXPECT_NE(written.find("FG4=0\r\nSignature="), std::string::npos);
    // Keys the Windows file lacks join the end of their own section.
    EXPECT_NE(written.find(SJ(u8"Signature=よろしくお願いします\r\nTLS=0\r\n[BACK]")),
              std::string::npos);

    // Written back protected, and read back to the same password.
    CMyGlobal r(program());
    r.ReadSettings(true);
    EXPECT_EQ(r.MailPassword(), "plain-secret");
}

// The first write of a password makes the key file. It holds 32 bytes, is open to its owner alone,
// and lies in a folder that only the owner may enter.
TEST_F(SettingsTest, PasswordKeyFileIsPrivate) {
    CMyGlobal g(program());
    g.ReadSettings(true);
    g.SetMailPassword("pw");
    ASSERT_EQ(g.WriteSettings(), 0);
    const std::string key = CMyProtect::KeyFilePath();
    struct stat st {};
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    // The mask removes the bits for the kind of file and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    ASSERT_EQ(::stat(key.substr(0, key.rfind('/')).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string first = ReadFileBytes(key);

    // Each write seals anew; the key stays the same.
    std::string a, b, plain;
    // The same password sealed twice gives two different texts, so sealed values cannot be
    // compared to find out whether a password changed.
    ASSERT_TRUE(CMyProtect::Protect("pw", a));
    ASSERT_TRUE(CMyProtect::Protect("pw", b));
    EXPECT_NE(a, b);
    EXPECT_EQ(ReadFileBytes(key), first);
    ASSERT_TRUE(CMyProtect::Unprotect(a, plain));
    EXPECT_EQ(plain, "pw");

    // A damaged or foreign value does not open; it is then the password itself.
    std::string damaged = a;
    // Swaps one character for another that is sure to differ. Prefix and length stay right, so the
    // content alone has to give the damage away.
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
    for (const std::string& bad : {damaged, std::string("NVS1:"), std::string("NVS1:!!"),
                                   std::string("NVS1:AAAA"), std::string("hunter2")}) {
        EXPECT_FALSE(CMyProtect::Unprotect(bad, plain)) << bad;
    }
    // Without the key the value cannot be opened any more (another account or machine).
    std::filesystem::remove(key);
    EXPECT_FALSE(CMyProtect::Unprotect(a, plain));
}

// When no key can be made, the password is neither written in plain form nor dropped in silence:
// the line in the file stays as it was and one box tells the user. The other settings are still
// written, so the result is 0.
TEST_F(SettingsTest, PasswordThatCannotBeProtectedIsNotWritten) {
    CMyGlobal g(program());
    g.SetReport(ShowRequest);
    g.ReadSettings(true);
    const std::string path = U8(g.Path().UserFile("KivUser.ini"));
    // The file is changed after it was read. That its old line survives shows that a write works
    // on what is in the file at that moment.
    WriteFileBytes(path, "[MAIL]\r\nPASSWORD=NVS1:old\r\n");
    // A file where the key folder should be: no key can be made.
    WriteFileBytes(home_.home() + "/.config/norvela", "");
    g.SetMailPassword("new-secret");
    EXPECT_EQ(g.WriteSettings(), 0);
    const std::string written = ReadFileBytes(path);
    EXPECT_EQ(written.find("new-secret"), std::string::npos);
    EXPECT_NE(written.find("PASSWORD=NVS1:old\r\n"), std::string::npos);
    ASSERT_EQ(messages_.recorder.boxes.size(), 1u);
    EXPECT_EQ(messages_.recorder.LastCaptionUtf8(), Utf8(u8"注意"));
}

// Texts longer than their field are cut, and a double-byte character that does not fit is dropped
// whole, as half of it would garble the text.
TEST_F(SettingsTest, LongStoredTextsAreCutOnACharacterBoundary) {
    CMyGlobal g(program());
    g.ReadSettings(true);
    const std::string kana = SJ(u8"あ");
    std::string host(50, 'h');
    host += kana;  // 52 bytes: the double-byte character does not fit in 51
    std::string user;
    for (int i = 0; i < 40; ++i) user += kana;
    WriteFileBytes(U8(g.Path().UserFile("KivUser.ini")),
                   "[MAIL]\r\nHOST=" + host + "\r\nUSER=" + user +
                       "\r\n[HBACK]\r\nPATH=" + std::string(400, 'p') + "\r\n");
    g.ReadSettings(false);
    EXPECT_EQ(g.MailHost(), std::string(50, 'h'));
    // 31 whole characters of the 40 given.
    EXPECT_EQ(g.MailUser().size(), 62u);
    EXPECT_EQ(g.HBackPath(), std::string(262, 'p'));
    g.SetMailPassword(std::string(49, 'x') + kana);
    // The character after the 49 letters would need two more bytes, so the text ends before it.
    EXPECT_EQ(g.MailPassword(), std::string(49, 'x'));
    // A line break ends the value; the rest would otherwise become a line of its own in the
    // settings file.
    g.SetMailHost("a\r\nb");
    EXPECT_EQ(g.MailHost(), "a");
}

// A failed rename leaves the earlier file untouched, so a write that breaks off costs the new
// values but not the old ones. The result is made of bits, so several failures fit in one number;
// here it is 1 + 2 + 4 = 7.
TEST_F(SettingsTest, FailedWritesKeepTheEarlierFiles) {
    CMyGlobal g(program());
    g.ReadSettings(true);
    ASSERT_EQ(g.WriteSettings(), 0);
    const std::string userIni = ReadFileBytes(U8(g.Path().UserFile("KivUser.ini")));
    g.SetRitu(200);
    {
        ScopedFaultyFileSystem faulty;
        faulty.fs.failRename = true;
        EXPECT_EQ(g.WriteSettings(), 1 | 2 | 4);
    }
    EXPECT_EQ(ReadFileBytes(U8(g.Path().UserFile("KivUser.ini"))), userIni);
}

TEST_F(SettingsTest, LayoutNamesAndListColumnsFromTheirFiles) {
    CMyGlobal g(program());
    g.ReadSettings(true);
    WriteFileBytes(U8(g.Path().UserFile("KivRepList.dat")), SJ(u8"年賀状\r\n自作\r\n"));
    CMyLine columns;
    const std::string rec = CMyGlobal::ListColumnRecord(SJ(u8"メール"), 150);
    columns.Add(rec.data(), static_cast<int>(rec.size()));
    ASSERT_EQ(columns.WriteList(g.Path().UserFile("HyoList.dat")), 1);
    // Reading again replaces the lists instead of adding to them: the five default names give way
    // to the two in the file.
    g.ReadSettings(false);
    ASSERT_EQ(g.LayoutNames().Count(), 2);
    EXPECT_EQ(U8(g.LayoutNames().GetText(1)), Utf8(u8"自作"));
    ASSERT_EQ(g.ListColumns().Count(), 1);

    // An empty list file and a damaged columns file give the defaults.
    WriteFileBytes(U8(g.Path().UserFile("KivRepList.dat")), "");
    WriteFileBytes(U8(g.Path().UserFile("HyoList.dat")), "XX");
    g.ReadSettings(false);
    EXPECT_EQ(g.LayoutNames().Count(), 5);
    EXPECT_EQ(g.ListColumns().Count(), 6);
}

// ---- Small operations -------------------------------------------------------------------

TEST_F(SettingsTest, RecentPaths) {
    CMyGlobal g(program());
    g.ReadSettings(true);
    EXPECT_EQ(g.GetRecentPath(1), "");
    // Slots run from 1 to 3 and slot n is the line after n line ends, so the first line is never
    // used. Setting slot 3 alone writes three empty lines before it.
    ASSERT_TRUE(g.SetRecentPath(3, "/home/ken_all.csv"));
    EXPECT_EQ(ReadFileBytes(U8(g.Path().UserFile("KivPath.dat"))),
              "\r\n\r\n\r\n/home/ken_all.csv\r\n");
    // The text is cut at the line break, as a second line would push the later slots down by one.
    ASSERT_TRUE(g.SetRecentPath(1, SJ(u8"/home/住所.csv") + "\r\nextra"));
    EXPECT_EQ(g.GetRecentPath(1), SJ(u8"/home/住所.csv"));
    EXPECT_EQ(g.GetRecentPath(2), "");
    EXPECT_EQ(g.GetRecentPath(3), "/home/ken_all.csv");
    // Slots outside 1 to 3 are refused on writing and give an empty text on reading.
    EXPECT_FALSE(g.SetRecentPath(0, "x"));
    EXPECT_FALSE(g.SetRecentPath(4, "x"));
    EXPECT_EQ(g.GetRecentPath(4), "");
    // A line longer than a path is cut to 259 bytes, on a character boundary.
    std::string path(258, 'p');
    // 258 bytes and a two-byte character make 260, one too many, so the character goes whole and
    // 258 bytes are left.
    path += SJ(u8"あ");
    ASSERT_TRUE(g.SetRecentPath(2, path));
    EXPECT_EQ(g.GetRecentPath(2), std::string(258, 'p'));
    // The limit holds for reading as well, since the file may have been written by something else.
    // Single-byte letters fill all 259 bytes.
    WriteFileBytes(U8(g.Path().UserFile("KivPath.dat")), "\r\n" + std::string(600, 'q') + "\r\n");
    EXPECT_EQ(g.GetRecentPath(1), std::string(259, 'q'));
}

// Notes each placement instead of moving a window, so a test can tell a window left alone from one
// that was placed.
class RecordingWindow : public IFormWindow {
  public:
    void SetFormBounds(int l, int t, int w, int h) override { calls.push_back({l, t, w, h}); }
    std::vector<std::vector<int>> calls;
};

// A place is used only when both width and height are set; a negative left edge is valid. A null
// window and the unknown form 3 are passed over, so one call remains at the end.
TEST_F(SettingsTest, PlaceForm) {
    CMyGlobal g(program());
    RecordingWindow w;
    g.SetFormRect(0, 10, 20, 0, 600);  // no width: left where the window system put it
    g.PlaceForm(0, &w);
    g.SetFormRect(1, 10, 20, 800, 0);
    g.PlaceForm(1, &w);
    EXPECT_TRUE(w.calls.empty());
    g.SetFormRect(2, -5, 20, 800, 600);
    g.PlaceForm(2, &w);
    g.PlaceForm(2, nullptr);
    g.PlaceForm(3, &w);
    EXPECT_EQ(w.calls, (std::vector<std::vector<int>>{{-5, 20, 800, 600}}));
}

// Values outside 10 to 255 are moved to the nearer end: 9 becomes 10 and 256 becomes 255. Very
// large ones are held at 255 too and do not wrap round.
TEST_F(SettingsTest, MailTurnIsKeptWithinItsRange) {
    CMyGlobal g(program());
    for (auto [in, out] : std::vector<std::pair<int, int>>{
             {9, 10}, {10, 10}, {-3, 10}, {80, 80}, {255, 255}, {256, 255}, {100000, 255}}) {
        g.SetMailTurn(in);
        EXPECT_EQ(g.MailTurn(), out) << in;
    }
}

}  // namespace
