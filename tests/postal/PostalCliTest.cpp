// norvela-cli postal import / lookup as a user runs them, and the postal members of CMyGlobal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <algorithm>

#include <cstdio>
#include <filesystem>

#include "CMyGlobal.h"
#include "CMyPostal.h"
#include "Messages.h"
#include "PostalFixtures.h"
#include "ProgramLock.h"
#include "SingleInstanceLock.h"
#include "TestEnv.h"

namespace {

struct CliRun {
    int exitCode = -1;
    std::string out;
};

// Runs norvela-cli in folder with the test's HOME and XDG folders; stdout only.
CliRun Cli(const std::string& folder, const std::string& args) {
    const std::string command = "cd '" + folder + "' && '" NORVELA_CLI "' " + args + " 2>/dev/null";
    CliRun r;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buf[512];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(PostalCliTest, ImportThenLookUpInTheUsersDataFolder) {
    ScopedTestHome home;
    const std::string work = home.dir().path() + "/work";
    std::filesystem::create_directories(work);
    // A bare name is a file of the current folder, as for every command-line tool; the
    // documents folder's file of the same name is not taken.
    WriteFileBytes(work + "/KEN_ALL.CSV", Csv(TwoPrefectures()));
    WriteFileBytes(home.dir().path() + "/home/Documents/KEN_ALL.CSV", "not postal data");

    const CliRun imported = Cli(work, "postal import KEN_ALL");
    EXPECT_EQ(imported.exitCode, 0);
    EXPECT_EQ(imported.out, Utf8(u8"正常にインポートされました。\n"));
    EXPECT_TRUE(std::filesystem::exists(home.home() + "/.local/share/tavrin/kiv/yubin/YubinS.idx"));

    const struct {
        const char* code;
        int exitCode;
        const char8_t* out;
    } lookups[] = {
        {"100-0001", 0, u8"東京都\t千代田区千代田\tﾄｳｷｮｳﾄ ﾁﾖﾀﾞｸﾁﾖﾀﾞ\n"},
        {"5420081", 0, u8"大阪府\t大阪市中央区南船場\tｵｵｻｶﾌ ｵｵｻｶｼﾁｭｳｵｳｸﾐﾅﾐｾﾝﾊﾞ\n"},
        {"100-0009", 1, u8""},
        {"100", 1, u8""},
    };
    for (const auto& l : lookups) {
        const CliRun r = Cli(work, std::string("postal lookup ") + l.code);
        EXPECT_EQ(r.exitCode, l.exitCode) << l.code;
        EXPECT_EQ(r.out, Utf8(l.out)) << l.code;
    }

    const CliRun missing = Cli(work, "postal import nothere.csv");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, Utf8(u8"郵便番号データが見つかりません。\n") + work + "/nothere.csv\n");
    EXPECT_EQ(Cli(work, "postal").exitCode, 2);
}

TEST(PostalCliTest, LookupChoosesTheImportedFilesAndTheSettingsKeepTheDownloadPage) {
    ScopedTestHome home;
    ScopedMessageRecorder messages;
    const std::string program = home.dir().path() + "/program/";
    std::filesystem::create_directories(program);
    {
        CMyGlobal global(program);
        CMyPostal postal(global.Path().DataFolder(), global.Path().ProgramFolder());
        postal.SelectPostalFolder();
        EXPECT_FALSE(postal.UsesDataFolder());  // nothing imported yet
        EXPECT_EQ(postal.FindPostalCode("100-0001"), nullptr);
        EXPECT_EQ(global.PostalPage(), kPostalDownloadPage);
        const std::string csv = home.dir().File("ken.csv");
        WriteFileBytes(csv, Csv(TwoPrefectures()));
        ASSERT_EQ(Cli(home.dir().path(), "postal import '" + csv + "'").exitCode, 0);
        postal.SelectPostalFolder();
        EXPECT_EQ(postal.PostalFilePath("todo.dat"), global.Path().DataFolder() + "yubin/todo.dat");
        const PostalIndexEntry* e = postal.FindPostalCode("160-0023");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(U8(postal.ReadPostalAddress(e->offset)), Utf8(u8"東京都 新宿区西新宿"));
        global.SetPostalPage("https://example.jp/zip");
        global.WriteSettings();
    }
    CMyGlobal again(program);
    CMyPostal postal(again.Path().DataFolder(), again.Path().ProgramFolder());
    postal.SelectPostalFolder();
    EXPECT_TRUE(postal.UsesDataFolder());
    again.ReadSettings(true);
    EXPECT_EQ(again.PostalPage(), "https://example.jp/zip");
}

// Two imports at once installed a mix of both sets: the second now meets the first's lock.
TEST(PostalCliTest, SecondPostalImportWhileOneRunsIsRefused) {
    ScopedTestHome home;
    const std::string csv = home.dir().File("ken.csv");
    WriteFileBytes(csv, Csv(TwoPrefectures()));
    {
        SingleInstanceLock running;  // as the first import holds it
        ASSERT_TRUE(running.Acquire(SingleInstanceLock::DefaultPath()));
        EXPECT_EQ(Cli(home.dir().path(), "postal import '" + csv + "'").exitCode, 1);
        EXPECT_FALSE(std::filesystem::exists(home.home() + "/.local/share/tavrin/kiv/yubin"));
    }
    EXPECT_EQ(Cli(home.dir().path(), "postal import '" + csv + "'").exitCode, 0);
}

// A data folder given with --data-folder has its own lock, met by an import of another session
// (here one without XDG_RUNTIME_DIR, as from cron) on that folder.
TEST(PostalCliTest, ImportIntoAGivenDataFolderMeetsThatFoldersLock) {
    ScopedTestHome home;
    const std::string csv = home.dir().File("ken.csv");
    WriteFileBytes(csv, Csv(TwoPrefectures()));
    const std::string shared = home.dir().File("shared");
    ASSERT_TRUE(ProgramLock::TakeDataFolder(shared + "/"));
    const std::string args = "postal import '" + csv + "' --data-folder '" + shared + "'";
    const std::string command = "env -u XDG_RUNTIME_DIR '" NORVELA_CLI "' " + args + " 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(shared + "/yubin"));
    ProgramLock::Release();
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(shared + "/yubin"));
}

// A code of several towns prints every one of them, one a line.
TEST(PostalCliTest, LookupPrintsEveryTownOfACode) {
    ScopedTestHome home;
    const std::string csv = home.dir().File("ken.csv");
    WriteFileBytes(csv, Csv(SharedCodes()));
    ASSERT_EQ(Cli(home.dir().path(), "postal import '" + csv + "'").exitCode, 0);
    const CliRun r = Cli(home.dir().path(), "postal lookup 9291406");
    EXPECT_EQ(r.exitCode, 0);
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(r.out.substr(at, nl - at));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         Utf8(u8"石川県\t羽咋郡宝達志水町下石\tｲｼｶﾜｹﾝ ﾊｸｲｸﾞﾝﾎｳﾀﾞﾂｼﾐｽﾞﾁｮｳｵﾘｲｼ"),
                         Utf8(u8"石川県\t羽咋郡宝達志水町散田\tｲｼｶﾜｹﾝ ﾊｸｲｸﾞﾝﾎｳﾀﾞﾂｼﾐｽﾞﾁｮｳｻﾝﾃﾞﾝ"),
                         Utf8(u8"石川県\t羽咋郡宝達志水町石坂\tｲｼｶﾜｹﾝ ﾊｸｲｸﾞﾝﾎｳﾀﾞﾂｼﾐｽﾞﾁｮｳｲｼｻﾞｶ")}));
}

// At a terminal nobody answers the question: a much smaller set needs --yes.
TEST(PostalCliTest, ShrunkenPostalSetNeedsYes) {
    ScopedTestHome home;
    const std::string all = home.dir().File("all.csv");
    const std::string one = home.dir().File("one.csv");
    WriteFileBytes(all, Csv(TwoPrefectures()));
    WriteFileBytes(one, Csv({TwoPrefectures()[1]}));
    ASSERT_EQ(Cli(home.dir().path(), "postal import '" + all + "'").exitCode, 0);
    const CliRun refused = Cli(home.dir().path(), "postal import '" + one + "'");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, Utf8(u8"郵便番号データは置き換えませんでした。\n"));
    EXPECT_EQ(Cli(home.dir().path(), "postal lookup 530-0001").exitCode, 0);
    EXPECT_EQ(Cli(home.dir().path(), "postal import --yes '" + one + "'").exitCode, 0);
    EXPECT_EQ(Cli(home.dir().path(), "postal lookup 530-0001").exitCode, 1);
}

}  // namespace
