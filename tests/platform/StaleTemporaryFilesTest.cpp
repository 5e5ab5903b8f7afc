// What a killed save leaves behind is cleared at the next start, and nothing else is.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "FileSystem.h"
#include "StaleTemporaryFiles.h"
#include "TestEnv.h"

namespace {

// The PID of a process that has ended.
long DeadPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(StaleTemporaryFiles, KilledSaveLeftoversAreRemovedAndLiveOnesKept) {
    TempDir dir;
    const std::string dead = std::to_string(DeadPid());
    const std::string user = dir.path() + "/user";
    std::filesystem::create_directories(user + "/mail/deeper");
    const std::string stale[] = {
        dir.File("userlist.dat.tmp" + dead + "_0"), user + "/kiv.ndb.tmp" + dead + "_12",
        user + "/mail/log.txt.tmp" + dead + "_3",
        user + "/kiv.ndb.tmp1_0",  // PID 1 runs, but it is no Norvela
    };
    const std::string kept[] = {
        user + "/mail/deeper/a.tmp" + dead + "_0",  // below the folders the program writes
        user + "/notes.tmp",
        user + "/kiv.ndb.tmp" + dead + "_x",
        user + "/kiv.ndb",
    };
    for (const auto& p : stale) WriteFileBytes(p, "x");
    for (const auto& p : kept) WriteFileBytes(p, "x");
    // A save of this process in progress keeps its temporary file.
    AtomicFile open(user + "/open.dat");
    ASSERT_TRUE(open.Open());

    EXPECT_EQ(RemoveStaleTemporaryFiles(dir.path() + "/"), 4);
    for (const auto& p : stale) EXPECT_FALSE(std::filesystem::exists(p)) << p;
    for (const auto& p : kept) EXPECT_TRUE(std::filesystem::exists(p)) << p;
    int left = 0;
    for (const auto& e : std::filesystem::directory_iterator(user)) {
        long pid = 0;
        if (IsAtomicTemporaryName(e.path().filename().string(), pid)) {
            ++left;
            EXPECT_EQ(pid, static_cast<long>(::getpid())) << "AtomicFile's own name is recognised";
        }
    }
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(open.Write("y") && open.Commit());
}

}  // namespace
