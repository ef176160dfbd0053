// openURL against a fake xdg-open first on PATH.
#include <pf/Launcher.h>

#include "../../zo-core/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// PATH is saved at construction and restored in the destructor, because installFake and
// FailsWithoutXdgOpen overwrite it for the whole process. An unset PATH is saved as the empty
// string.
class SysLaunch : public ::testing::Test {
protected:
    SysLaunch() : m_path(std::getenv("PATH") ? std::getenv("PATH") : "") {}
    ~SysLaunch() override { setenv("PATH", m_path.c_str(), 1); }

    // A fake xdg-open on PATH that runs script (with $LOG its log file).
    void installFake(const std::string& script) {
        // The script gets a shebang line and a LOG assignment pointing at the fixture's log file,
        // followed by the given body.
        const std::string file = m_bin.write("bin/xdg-open", "#!/bin/sh\nLOG=" + log() + "\n" + script);
        chmod(file.c_str(), 0755);
        // The fake's folder is put in front of the saved PATH, so the fake is found before any
        // other xdg-open.
        setenv("PATH", (m_bin.path("bin") + ":" + m_path).c_str(), 1);
    }
    std::string log() const { return m_bin.path("log"); }
    std::string logText() const { return TempFolder::read(log()); }

    TempFolder m_bin;
    std::string m_path;
};

// Children of this process that have ended but were not reaped.
int zombieChildren() {
    int zombies = 0;
    DIR* proc = opendir("/proc");
    // Entries under /proc that are not processes have no stat file, so the extraction fails and
    // they are skipped. The four fields read are pid, name, state and parent pid.
    while (dirent* entry = readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string pid, name, state;
        int ppid = 0;
        // The name is in parentheses without spaces for the programs used here.
        if (stat >> pid >> name >> state >> ppid && ppid == getpid() && state == "Z")
            ++zombies;
    }
    closedir(proc);
    return zombies;
}

void waitForFile(const std::string& file) {
    // Polls every 10 ms for at most 500 rounds, about 5 seconds, then returns whether or not the
    // file appeared. A missing file then shows up as a failed comparison in the caller.
    for (int i = 0; i < 500 && access(file.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST_F(SysLaunch, HandsTheAddressOverAsOneArgument) {
    // The fake writes its argument count and then each argument on its own line into LOG.part,
    // then renames it, so waitForFile never sees a half-written log. The expected "1" followed by
    // the address shows that &, $ and parentheses reached it as one unexpanded argument.
    installFake("printf '%s\\n' \"$#\" \"$@\" >\"$LOG.part\"; mv \"$LOG.part\" \"$LOG\"\n");
    const char* url = "https://a.invalid/x?y=1&z=$(id)";
    ASSERT_TRUE(pf::Launcher().openURL(url));
    waitForFile(log());
    EXPECT_EQ(std::string("1\n") + url + "\n", logText());
}

TEST_F(SysLaunch, RefusedAddressesStartNothing) {
    installFake("touch \"$LOG\"\n");
    // Each refused address must return false. The 100 ms wait gives a wrongly started child time
    // to create the log, which must still be absent.
    for (const char* url : {"file:///etc/passwd", "-x", "http://a b", "javascript:alert(1)"})
        EXPECT_FALSE(pf::Launcher().openURL(url)) << url;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(0, access(log().c_str(), F_OK));
}

TEST_F(SysLaunch, FailsWithoutXdgOpen) {
    // PATH names only a folder that does not exist, so no xdg-open can be found and openURL must
    // return false.
    setenv("PATH", m_bin.path("nowhere").c_str(), 1);
    EXPECT_FALSE(pf::Launcher().openURL("http://x/"));
}

TEST_F(SysLaunch, ReturnsWhileTheBrowserRunsAndLeavesNoZombie) {
    const std::string fifo = m_bin.path("fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    installFake("read line <" + fifo + "\necho \"$line\" >\"$LOG.part\"; mv \"$LOG.part\" \"$LOG\"\n");
    // The fake blocks reading the FIFO, so getting true here shows that openURL does not wait for
    // the child to finish.
    ASSERT_TRUE(pf::Launcher().openURL("http://x/"));
    // openURL came back while the fake still waits for the FIFO: release it.
    const int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(8, write(fd, "release\n", 8));
    close(fd);
    waitForFile(log());
    EXPECT_EQ("release\n", logText());
    int zombies = 1;
    // Polls for up to 200 rounds of 10 ms, about 2 seconds, for the ended child to be reaped.
    for (int i = 0; i < 200 && (zombies = zombieChildren()) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(0, zombies);
}

} // namespace
