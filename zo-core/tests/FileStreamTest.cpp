/*
 * Checks io::FileInputStream, io::FileOutputStream and their AppData counterparts against real
 * files in a TempFolder. Input streams open regular files, or bundle entries once a FileBundle is
 * installed, and keep reads, skips and seeks inside the size found at open. Output streams to
 * ordinary files write a temporary file beside the target and replace the target when closed, or
 * when destroyed outside unwinding. Devices and pipes are written in place. inChild forks so that
 * a file size limit or an abrupt exit hits only a child, and RootsReset puts back the process-wide
 * AppData roots.
 */
#include "IoTestUtil.h"
#include "TempFolder.h"

#include <io/AppDataInputStream.h>
#include <io/AppDataLock.h>
#include <io/AppDataOutputStream.h>
#include <io/ByteArrayInputStream.h>
#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <io/FileNotFoundException.h>
#include <io/FileOutputStream.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Byte i is i*7 mod 251. Since 251 is prime, no two bytes within 251 of each other match, so a
// read from a wrong offset shows up as wrong bytes.
std::string pattern(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>(i * 7 % 251);
    return s;
}

// Asks for n bytes and trims the string to the count read returns, so an empty result means
// nothing was left.
std::string readAll(io::InputStream& in, int n) {
    std::string s(n, 0);
    s.resize(in.read(&s[0], n));
    return s;
}

// Counts the entries at the top of the folder, which shows whether a temporary file was left
// behind.
int filesIn(const TempFolder& folder) {
    int n = 0;
    for (auto& entry : std::filesystem::directory_iterator(folder.path())) {
        (void)entry;
        ++n;
    }
    return n;
}

// Runs body in a child process and returns its exit status.
int inChild(const std::function<int()>& body) {
    // The child leaves with _exit, so the parent's atexit handlers and static destructors do not
    // run in it. A child ended by a signal reports -1.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct RootsReset {
    // The AppData roots are process-wide, so they go back to empty even when a test fails partway,
    // keeping later tests on the default.
    ~RootsReset() {
        io::AppDataInputStream::setRootPath("");
        io::AppDataOutputStream::setRootPath("");
    }
};

} // namespace

TEST(FileStreamTest, OpenFailuresNameTheFile) {
    TempFolder folder;
    const std::string longName = std::string(200, 'm') + "x";
    // "missing" is short and shown whole. The 201-character name is cut to "... " and its last 124
    // characters, while a name of exactly 128 is not cut.
    EXPECT_EQ("Failed to open missing", thrownMessage([] { io::FileInputStream in("missing"); }));
    EXPECT_EQ("Failed to open ... " + longName.substr(longName.size() - 124), thrownMessage([&] { io::FileInputStream in(longName.c_str()); }));
    const std::string exactly128(128, 'q');
    EXPECT_EQ("Failed to open " + exactly128, thrownMessage([&] { io::FileInputStream in(exactly128.c_str()); }));
}

// Data files are regular files: a pipe (with or without a writer), a device or a folder is
// refused at once, never waited on.
TEST(FileStreamTest, OnlyRegularFilesAreReadAndNoPipeIsWaitedOn) {
    TempFolder folder;
    ASSERT_EQ(0, mkfifo(folder.path("pipe").c_str(), 0600));
    ASSERT_EQ(0, symlink("pipe", folder.path("to-pipe").c_str()));
    ASSERT_EQ(0, symlink("/dev/zero", folder.path("to-device").c_str()));
    ASSERT_EQ(0, mkfifo(folder.path("written").c_str(), 0600));
    // Opening the FIFO read-write gives it a writer and leaves 5 bytes waiting in it, so even a
    // pipe that could be read is refused below.
    const int writer = open(folder.path("written").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_LE(0, writer);
    ASSERT_EQ(5, write(writer, "bytes", 5));
    std::filesystem::create_directory(folder.path("folder"));
    // Each of these is refused at open with the same message: a FIFO, a link to one, a link to a
    // device, or a folder.
    for (const char* name : {"written", "to-device", "folder", "to-pipe", "pipe"}) {
        const std::string path = folder.path(name);
        EXPECT_EQ("Failed to open " + path + ": not a regular file",
                  thrownMessage([&] { io::FileInputStream in(path.c_str()); }));
    }
    ::close(writer);
    // A link to a regular file is followed and read normally.
    ASSERT_EQ(0, symlink(folder.write("file", "bytes").c_str(), folder.path("to-file").c_str()));
    io::FileInputStream linked(folder.path("to-file").c_str());
    EXPECT_EQ("bytes", readAll(linked, 5));
}

TEST(FileStreamTest, PlainFile) {
    TempFolder folder;
    const std::string bytes = pattern(1000);
    const std::string file = folder.write("plain.bin", bytes);
    io::FileInputStream in(file.c_str());
    EXPECT_EQ(lang::String(file.c_str()), in.toString());
    EXPECT_EQ(1000, in.available());
    // Position after each step: 600, then 610, then 615 after the skip with 385 left, then 996
    // after the seek from the end, and 1000 after the last four bytes.
    EXPECT_EQ(bytes.substr(0, 600), readAll(in, 600));
    EXPECT_EQ(400, in.available());
    EXPECT_EQ(bytes.substr(600, 10), readAll(in, 10));
    EXPECT_EQ(5, in.skip(5));
    EXPECT_EQ(385, in.available());
    EXPECT_TRUE(in.seek(-4, io::InputStream::SEEKMODE_END));
    EXPECT_EQ(bytes.substr(996), readAll(in, 100));
    // A zero-length read and a read at end of file both give 0.
    EXPECT_EQ(0, in.read(nullptr, 0));
    EXPECT_EQ(0, readAll(in, 10).size());
    EXPECT_TRUE(in.seek(10, io::InputStream::SEEKMODE_SET));
    EXPECT_TRUE(in.seek(-3, io::InputStream::SEEKMODE_CUR));
    // Seek to 10, back 3 to 7, then read 3 bytes up to 10.
    EXPECT_EQ(bytes.substr(7, 3), readAll(in, 3));
    // A seek before the start and an unknown mode both return false and leave the position at 10,
    // so 990 bytes remain.
    EXPECT_FALSE(in.seek(-20, io::InputStream::SEEKMODE_SET));
    EXPECT_FALSE(in.seek(0, static_cast<io::InputStream::SeekMode>(7)));
    EXPECT_EQ(990, in.available());
}

TEST(FileStreamTest, FilesOver2GiBReportTheLargestInt) {
    RootsReset reset;
    TempFolder folder;
    io::AppDataInputStream::setRootPath(folder.path().c_str());
    const struct {
        uintmax_t size;
        int available;
    } cases[] = {{INT_MAX, INT_MAX}, {uintmax_t(INT_MAX) + 1, INT_MAX}, {(uintmax_t(1) << 32) + 5, INT_MAX}};
    for (const auto& c : cases) {
        const std::string file = folder.write("sparse.bin", "");
        // resize_file makes a sparse file of that size without writing its bytes.
        std::filesystem::resize_file(file, c.size);
        EXPECT_EQ(c.available, io::FileInputStream(file.c_str()).available()) << c.size;
        EXPECT_EQ(c.available, io::AppDataInputStream("sparse.bin").available()) << c.size;
    }
}

TEST(FileStreamTest, BundleEntry) {
    TempFolder folder;
    const std::string bytes = pattern(6000);
    const std::string bundleFile = folder.write("data.bnd", bytes);
    io::FileBundle bundle;
    bundle.addFile("img/a.png", bundleFile.c_str(), 5000, 100);
    // This entry points at a bundle file that does not exist.
    bundle.addFile("img/missing.png", folder.path("none.bnd").c_str(), 0, 10);
    BundleInstalled installed(&bundle);

    io::FileInputStream in("img/a.png");
    // An entry stream names itself by the entry, and its available, reads and seeks cover only the
    // 100 bytes from offset 5000.
    EXPECT_EQ(lang::String("img/a.png"), in.toString());
    EXPECT_EQ(100, in.available());
    EXPECT_EQ(bytes.substr(5000, 100), readAll(in, 150));
    EXPECT_EQ(0, readAll(in, 10).size());
    // SEEKMODE_SET and SEEKMODE_END count from the entry's own start and end.
    EXPECT_TRUE(in.seek(10, io::InputStream::SEEKMODE_SET));
    EXPECT_EQ(90, in.available());
    EXPECT_TRUE(in.seek(-4, io::InputStream::SEEKMODE_END));
    EXPECT_EQ(4, in.available());
    EXPECT_EQ(4, in.skip(10));
    EXPECT_EQ(0, in.available());

    // The failure names the entry, not the missing bundle file behind it.
    EXPECT_EQ("Failed to open img/missing.png", thrownMessage([] { io::FileInputStream missing("img/missing.png"); }));
}

// A file or bundle entry over the reader's bound is refused before a byte is read, naming it and
// the bound; the bound is the entry's, not that of the bundle holding it.
TEST(FileStreamTest, ABoundRefusesLargerFilesAndEntries) {
    TempFolder folder;
    const std::string bytes = pattern(100);
    const std::string bundleFile = folder.write("data.bnd", bytes);
    folder.write("fits.bin", bytes.substr(0, 10));
    folder.write("over.bin", bytes.substr(0, 11));
    io::FileBundle bundle;
    // Both entries lie inside the 100-byte bundle, so the bound of 10 below is checked against
    // each entry's own size.
    bundle.addFile("fits.png", bundleFile.c_str(), 50, 10);
    bundle.addFile("over.png", bundleFile.c_str(), 50, 11);
    BundleInstalled installed(&bundle);
    const struct {
        std::string name;
        std::string read; // empty: refused
    } cases[] = {
        {folder.path("fits.bin"), bytes.substr(0, 10)},
        {folder.path("over.bin"), ""},
        {"fits.png", bytes.substr(50, 10)},
        {"over.png", ""},
    };
    for (const auto& c : cases) {
        // A bound of 10 passed to the constructor admits 10 bytes and refuses 11, for a plain file
        // and an entry alike.
        if (c.read.empty()) {
            EXPECT_EQ("Failed to open " + c.name + ": too large, over 10 bytes",
                      thrownMessage([&] { io::FileInputStream in(c.name.c_str(), 10); }));
        } else {
            io::FileInputStream in(c.name.c_str(), 10);
            EXPECT_EQ(c.read, readAll(in, 20)) << c.name;
        }
    }
}

// A file that grows once opened and checked against its bound, by bytes written to it or grown
// sparse past 2 GiB: the stream reads, skips, seeks and counts only the bytes it had then.
TEST(FileStreamTest, AFileGrownAfterItsCheckIsReadNoFurther) {
    TempFolder folder;
    const std::string bytes = pattern(1000);
    const struct {
        const char* name;
        std::function<void(const std::string&)> grow;
    } cases[] = {
        {"written", [&](const std::string& file) { std::ofstream(file, std::ios::app) << bytes.substr(100); }},
        {"sparse", [](const std::string& file) { std::filesystem::resize_file(file, 3ULL << 30); }},
    };
    // Traced for a stream opened on 100 bytes: 60 are read, and the skip of 500 stops after 40.
    // Nothing more can be read, and seeks past 100 fail. A seek 10 from the end reads bytes 90 to
    // 99, and the ByteArrayInputStream made from position 0 holds the first 100 bytes only.
    const auto expectTheFirst100 = [&](io::FileInputStream& in) {
        ASSERT_EQ(100, in.available());
        EXPECT_EQ(bytes.substr(0, 60), readAll(in, 60));
        EXPECT_EQ(40, in.skip(500));
        EXPECT_EQ("", readAll(in, 10));
        EXPECT_FALSE(in.seek(1, io::InputStream::SEEKMODE_END));
        EXPECT_FALSE(in.seek(101, io::InputStream::SEEKMODE_SET));
        EXPECT_TRUE(in.seek(-10, io::InputStream::SEEKMODE_END));
        EXPECT_EQ(bytes.substr(90, 10), readAll(in, 1000));
        EXPECT_TRUE(in.seek(0, io::InputStream::SEEKMODE_SET));
        const io::ByteArrayInputStream whole(in);
        EXPECT_EQ(bytes.substr(0, 100), std::string(whole.data(), whole.available()));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.write("growing.bin", bytes.substr(0, 100));
        io::FileInputStream in(file.c_str(), 100);
        // The file grows after the constructor has checked its size against the bound of 100.
        c.grow(file);
        ASSERT_LT(100u, std::filesystem::file_size(file));
        expectTheFirst100(in);
    }
}

TEST(FileStreamTest, BundleEntryCannotBeLeft) {
    TempFolder folder;
    const std::string bytes = pattern(6000);
    io::FileBundle bundle;
    bundle.addFile("e", folder.write("data.bnd", bytes).c_str(), 5000, 100);
    BundleInstalled installed(&bundle);

    io::FileInputStream in("e");
    // From position 30, each refused seek would land outside 0 to 100: SET -1 and 101, CUR -31 and
    // 71, END 1 and -101, and mode 3 is unknown.
    EXPECT_TRUE(in.seek(30, io::InputStream::SEEKMODE_SET));
    struct Case {
        int offset;
        io::InputStream::SeekMode mode;
    } refused[] = {{-1, io::InputStream::SEEKMODE_SET},
                   {101, io::InputStream::SEEKMODE_SET},
                   {-31, io::InputStream::SEEKMODE_CUR},
                   {71, io::InputStream::SEEKMODE_CUR},
                   {1, io::InputStream::SEEKMODE_END},
                   {-101, io::InputStream::SEEKMODE_END},
                   {0, static_cast<io::InputStream::SeekMode>(3)}};
    for (const Case& c : refused) {
        EXPECT_FALSE(in.seek(c.offset, c.mode)) << c.offset << " " << c.mode;
        // A refused seek leaves the position at 30, so 70 bytes still remain.
        EXPECT_EQ(70, in.available());
    }
    EXPECT_EQ(bytes.substr(5030, 2), readAll(in, 2));
    // The read moved to 32. A skip of -500 goes back only to the entry's start and returns the -32
    // actually moved.
    EXPECT_EQ(-32, in.skip(-500));
    EXPECT_EQ(100, in.available());
    EXPECT_EQ(bytes.substr(5000, 100), readAll(in, 1000));
    // SEEKMODE_END with -100 lands exactly on the entry's first byte.
    EXPECT_TRUE(in.seek(-100, io::InputStream::SEEKMODE_END));
    EXPECT_EQ(100, in.available());
}

// Entries on and around the block boundaries, read in pieces smaller and larger than
// a block, and the same bytes through a plain file and through a device.
TEST(FileStreamTest, ReadsInPiecesGiveTheFileBytes) {
    TempFolder folder;
    const std::string bytes = pattern(20000);
    const std::string bundleFile = folder.write("data.bnd", bytes);
    const struct {
        int offset;
        int size;
    } entries[] = {{0, 20000}, {1, 100}, {4095, 2}, {4096, 9000}, {4097, 4096}, {8191, 11809}, {19999, 1}, {12000, 0}};
    // Piece sizes below, at and above 4096 make reads end inside, on and across those marks.
    const int pieces[] = {1, 7, 4095, 4096, 5000};
    for (const auto& e : entries) {
        io::FileBundle bundle;
        bundle.addFile("e", bundleFile.c_str(), e.offset, e.size);
        BundleInstalled installed(&bundle);
        for (int piece : pieces) {
            io::FileInputStream in("e");
            std::string got;
            // Reading until an empty piece must give exactly the entry's bytes.
            for (std::string s; !(s = readAll(in, piece)).empty();)
                got += s;
            EXPECT_EQ(bytes.substr(e.offset, e.size), got) << e.offset << " " << piece;
            // A seek halfway into the entry, for example 4500 for size 9000, then reads the rest
            // in one call.
            EXPECT_TRUE(in.seek(e.size / 2, io::InputStream::SEEKMODE_SET));
            EXPECT_EQ(bytes.substr(e.offset + e.size / 2, e.size - e.size / 2), readAll(in, e.size)) << e.offset;
        }
    }
    for (int piece : pieces) {
        io::FileInputStream in(bundleFile.c_str());
        // The same pieces on the plain file: after reading and skipping one piece each, the three
        // bytes come from offset 2 * piece, for example 8190 for a piece of 4095.
        EXPECT_EQ(bytes.substr(0, piece), readAll(in, piece));
        EXPECT_EQ(piece, in.skip(piece));
        EXPECT_EQ(bytes.substr(2 * piece, 3), readAll(in, 3)) << piece;
        // available counts what is left of the 20000 after those 2 * piece + 3 bytes.
        EXPECT_EQ(20000 - 2 * piece - 3, in.available()) << piece;
    }
}

TEST(FileStreamTest, OutputReplacesTheFileWhenDone) {
    TempFolder folder;
    const std::string file = folder.write("save.lua", "old contents");
    // The target's mode is set so the check at the end can see it kept through the replacement.
    chmod(file.c_str(), 0640);
    {
        io::FileOutputStream out(file.c_str());
        EXPECT_EQ(lang::String(file.c_str()), out.toString());
        out.write("new", 3);
        out.write(" bytes", 6);
        // Until close, the target keeps its old bytes.
        EXPECT_EQ("old contents", TempFolder::read(file));
        // The bytes wait beside the target under a name that holds the target's name.
        int temporaries = 0;
        for (auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            temporaries += name != "save.lua" && name.find("save.lua") != std::string::npos;
        }
        EXPECT_EQ(1, temporaries);
        // The folder holds the target and one temporary file.
        EXPECT_EQ(2, filesIn(folder));
        // close moves the temporary file over the target, leaving one file with the new bytes.
        out.close();
        EXPECT_EQ("new bytes", TempFolder::read(file));
        EXPECT_EQ(1, filesIn(folder));
        // A second close does nothing, but a write after it throws with the system's bad
        // descriptor error.
        out.close();
        EXPECT_EQ("Failed to write 4 bytes to " + file + ": Bad file descriptor", thrownMessage([&] { out.write("more", 4); }));
    }
    EXPECT_EQ("new bytes", TempFolder::read(file));
    EXPECT_EQ(1, filesIn(folder));
    struct stat st;
    ASSERT_EQ(0, stat(file.c_str(), &st));
    // The replaced file keeps the 0640 mode set before the save.
    EXPECT_EQ(0640u, st.st_mode & 07777);

    {
        io::FileOutputStream created(folder.path("new.txt").c_str());
        created.write("x", 1);
        // A zero-length write with a null pointer is accepted.
        created.write(nullptr, 0);
    }
    // Destroying the stream without a close still saves the written byte.
    EXPECT_EQ("x", TempFolder::read(folder.path("new.txt")));
    {
        io::FileOutputStream empty(folder.path("empty.txt").c_str());
    }
    // A stream destroyed with nothing written still leaves an empty file.
    EXPECT_EQ("", TempFolder::read(folder.path("empty.txt")));
    // Only save.lua, new.txt and empty.txt remain; no temporary file is left.
    EXPECT_EQ(3, filesIn(folder));
}

TEST(FileStreamTest, NegativeWriteSizeFailsTheSave) {
    TempFolder folder;
    const std::string file = folder.write("save.lua", "old");
    {
        io::FileOutputStream out(file.c_str());
        out.write("new", 3);
        // The write of -1 bytes throws with Invalid argument, and the stream's destruction then
        // drops the save. The old bytes stay and the temporary file is gone.
        EXPECT_EQ("Failed to write -1 bytes to " + file + ": Invalid argument", thrownMessage([&] { out.write("x", -1); }));
    }
    EXPECT_EQ("old", TempFolder::read(file));
    EXPECT_EQ(1, filesIn(folder));
}

// A save writes through a link to its target and never replaces the link; a
// link that cannot be resolved fails the save and changes nothing.
TEST(FileStreamTest, OutputFollowsLinksAndNeverReplacesThem) {
    RootsReset reset;
    TempFolder folder;
    io::AppDataOutputStream::setRootPath(folder.path().c_str());
    // dup then close gives a descriptor number that is not open at that moment, so the
    // /proc/self/fd link made from it points nowhere.
    int closedFd = dup(0);
    ASSERT_LE(0, closedFd);
    ::close(closedFd);
    struct Case {
        const char* name;
        std::string pointsTo;
        const char* saved; // what the link's target holds afterwards, null when it cannot be read
    } cases[] = {
        {"file", folder.write("target.txt", "old"), "new"},
        {"dangling", folder.path("gone/missing.txt"), nullptr},
        {"closed-fd", "/proc/self/fd/" + std::to_string(closedFd), nullptr},
    };
    // Each link is saved through both stream kinds, with names ending .file or .app so the two
    // links do not clash.
    for (const Case& c : cases) {
        for (const bool appData : {false, true}) {
            SCOPED_TRACE(c.name + std::string(appData ? " app data" : " file"));
            const std::string name = c.name + std::string(appData ? ".app" : ".file");
            const std::string link = folder.path(name);
            ASSERT_EQ(0, symlink(c.pointsTo.c_str(), link.c_str()));
            const int before = filesIn(folder);
            const auto save = [](auto&& out) {
                out.write("new", 3);
                out.close();
            };
            const std::string thrown = thrownMessage([&] {
                if (appData)
                    save(io::AppDataOutputStream(name.c_str()));
                else
                    save(io::FileOutputStream(link.c_str()));
            });
            // In every case the link stays a link to the same path, and no file is added to or
            // left in the folder.
            EXPECT_TRUE(std::filesystem::is_symlink(link));
            EXPECT_EQ(c.pointsTo, std::filesystem::read_symlink(link).string());
            EXPECT_EQ(before, filesIn(folder));
            if (c.saved) {
                EXPECT_EQ("(nothing thrown)", thrown);
                EXPECT_EQ(c.saved, TempFolder::read(c.pointsTo));
            } else {
                // An unresolvable link fails at save time with the link's own path in the message,
                // and its target is not created.
                EXPECT_EQ("Failed to save " + link + ": No such file or directory", thrown);
                EXPECT_FALSE(std::filesystem::exists(c.pointsTo));
            }
        }
    }
}

// A link into an open pipe, as /dev/stdout is, writes into the pipe.
TEST(FileStreamTest, OutputThroughALinkToAPipeIsInPlace) {
    TempFolder folder;
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    const std::string link = folder.path("out");
    // The link points at the pipe's write end through /proc/self/fd.
    ASSERT_EQ(0, symlink(("/proc/self/fd/" + std::to_string(fds[1])).c_str(), link.c_str()));
    {
        io::FileOutputStream out(link.c_str());
        out.write("piped", 5);
        out.close();
    }
    ::close(fds[1]);
    char got[16] = {};
    // The bytes arrive in the pipe, and the link is not replaced by a file.
    EXPECT_EQ(5, ::read(fds[0], got, sizeof(got)));
    ::close(fds[0]);
    EXPECT_STREQ("piped", got);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST(FileStreamTest, OutputKeepsTheOldFileWhenUnwinding) {
    TempFolder folder;
    const std::string file = folder.write("save.lua", "old contents");
    try {
        io::FileOutputStream out(file.c_str());
        out.write("half", 4);
        // The exception leaves the scope with the stream unclosed, and its destructor then
        // discards the temporary file instead of saving.
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ("old contents", TempFolder::read(file));
    EXPECT_EQ(1, filesIn(folder));
}

TEST(FileStreamTest, OutputKeepsTheOldFileAfterAFailedWrite) {
    TempFolder folder;
    const std::string file = folder.write("save.lua", "old contents");
    const int status = inChild([&] {
        // With SIGXFSZ ignored, writing past the 100-byte file size limit fails with File too
        // large instead of ending the child, so the message can be checked.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        io::FileOutputStream out(file.c_str());
        out.write("start", 5);
        const std::string big(1000, 'b');
        // The exit codes 2 and 3 tell the parent which message did not match.
        if (thrownMessage([&] { out.write(big.data(), 1000); }) != "Failed to write 1000 bytes to " + file + ": File too large")
            return 2;
        // After the failed write, close reports the save as failed with the same reason.
        if (thrownMessage([&] { out.close(); }) != "Failed to save " + file + ": File too large")
            return 3;
        return 0;
    });
    EXPECT_EQ(0, status);
    // The parent sees the old file and no temporary file left by the child.
    EXPECT_EQ("old contents", TempFolder::read(file));
    EXPECT_EQ(1, filesIn(folder));
}

TEST(FileStreamTest, OutputSurvivesACrashMidSave) {
    TempFolder folder;
    const std::string old = pattern(4000);
    const std::string file = folder.write("level.lua", old);
    const int status = inChild([&] {
        io::FileOutputStream out(file.c_str());
        out.write(old.data(), 2000);
        // _exit stops the child without running the stream's destructor, leaving the temporary
        // file as a crash would.
        _exit(7);
        return 0;
    });
    EXPECT_EQ(7, status);
    EXPECT_EQ(old, TempFolder::read(file));

    // The killed writer's temporary file stays until the next save of the same target.
    std::string leftover;
    for (auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().filename() != "level.lua")
            leftover = entry.path().filename().string();
    // The leftover is named level.lua.tmp, the writer's pid, '_' and more. deadPid is cut out of
    // that name.
    const size_t pidAt = std::strlen("level.lua.tmp");
    ASSERT_EQ("level.lua.tmp", leftover.substr(0, pidAt));
    const std::string deadPid = leftover.substr(pidAt, leftover.find('_') - pidAt);
    ASSERT_NE(std::to_string(getpid()), deadPid);
    // Names the next save must leave alone. They are the running process's own file and another
    // target's file. Others have a suffix after the pid that is missing, empty or not all digits,
    // a malformed or zero pid part, or a name not starting with the target's.
    const std::string kept[] = {"level.lua.tmp" + std::to_string(getpid()) + "_9", "other.lua.tmp" + deadPid + "_0",
                                "level.lua.tmp" + deadPid, "level.lua.tmp" + deadPid + "_", "level.lua.tmp" + deadPid + "_0x",
                                "level.lua.tmp+" + deadPid + "_0", "level.lua.tmp0_0", "xlevel.lua.tmp" + deadPid + "_0"};
    for (const std::string& name : kept)
        folder.write(name, "k");
    io::FileOutputStream out(file.c_str());
    out.write("new", 3);
    out.close();
    EXPECT_EQ("new", TempFolder::read(file));
    // The new save removed the dead writer's file and only that one; the folder holds the target
    // and the eight kept names.
    EXPECT_FALSE(std::filesystem::exists(folder.path(leftover)));
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(folder.path(name))) << name;
    EXPECT_EQ(1 + int(std::size(kept)), filesIn(folder));
}

TEST(FileStreamTest, CloseReportsASaveThatCannotBeCompleted) {
    RootsReset reset;
    TempFolder folder;
    io::AppDataOutputStream::setRootPath(folder.path().c_str());
    struct Case {
        const char* name;
        const char* oldFile; // where the old bytes are once the save is spoiled
        const char* reason;
        std::function<void(io::OutputStream&, const std::string& target)> spoil;
    } cases[] = {
        // The target turns into a non-empty folder, which the rename cannot replace.
        {"folder", "/inside", "Is a directory", [](io::OutputStream&, const std::string& target) {
             // Swapping the target for a non-empty folder after the writes makes the final rename
             // fail with Is a directory. The old bytes then sit in target/inside.
             std::filesystem::remove(target);
             std::filesystem::create_directory(target);
             std::ofstream(target + "/inside") << "old bytes";
         }},
        {"failed-write", "", "Invalid argument", [](io::OutputStream& out, const std::string&) { thrownMessage([&] { out.write("x", -1); }); }},
    };
    for (const Case& c : cases) {
        // Runs one spoiled save. When close throws, the temporary file is removed, a second close
        // is silent, and the old bytes stay where oldFile says.
        const auto expectFailedSave = [&](auto& out, const std::string& target) {
            SCOPED_TRACE(target);
            out.write("new", 3);
            c.spoil(out, target);
            const int before = filesIn(folder);
            EXPECT_EQ("Failed to save " + target + ": " + c.reason, thrownMessage([&] { out.close(); }));
            EXPECT_EQ(before - 1, filesIn(folder)) << "the temporary file is removed";
            EXPECT_EQ("(nothing thrown)", thrownMessage([&] { out.close(); }));
            EXPECT_EQ("old bytes", TempFolder::read(target + c.oldFile));
        };
        const std::string file = folder.write(c.name + std::string(".file"), "old bytes");
        io::FileOutputStream fileStream(file.c_str());
        expectFailedSave(fileStream, file);
        const std::string app = folder.write(c.name + std::string(".app"), "old bytes");
        // The AppData stream reaches the same kind of file through the root set above.
        io::AppDataOutputStream appStream((c.name + std::string(".app")).c_str());
        expectFailedSave(appStream, app);
    }
}

TEST(FileStreamTest, OutputToDevicesIsInPlace) {
    // /dev/full is written in place, so its error comes from the write itself.
    EXPECT_EQ("Failed to write 10 bytes to /dev/full: No space left on device", thrownMessage([] {
        io::FileOutputStream out("/dev/full");
        out.write("0123456789", 10);
    }));
    {
        io::FileOutputStream out("/dev/null");
        out.write("discarded", 9);
    }
    struct stat st;
    ASSERT_EQ(0, stat("/dev/null", &st));
    // /dev/null is still a character device afterwards, so the save wrote in place rather than
    // replacing it.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(FileStreamTest, OutputOpenFailure) {
    TempFolder folder;
    // The name is longer than 128 characters, yet the write-open message shows it whole, with the
    // system's reason appended.
    const std::string name = folder.path("no/such/folder/") + std::string(150, 'n');
    try {
        io::FileOutputStream out(name.c_str());
        FAIL();
    } catch (const io::FileNotFoundException& e) {
        EXPECT_EQ("Failed to open " + name + " for writing: No such file or directory", e.getMessage().format().c_str());
    }
}

TEST(AppDataStreamTest, RootsAreIndependentAndJoined) {
    RootsReset reset;
    TempFolder in;
    TempFolder out;
    in.write("settings.lua", "saved");
    io::AppDataInputStream::setRootPath(in.path().c_str());
    io::AppDataOutputStream::setRootPath(out.path().c_str());
    // A leading '/' on the name joins the root as though it were absent.
    for (const char* name : {"settings.lua", "/settings.lua"}) {
        io::AppDataInputStream stream(name);
        EXPECT_EQ(lang::String(in.path("settings.lua").c_str()), stream.toString());
        EXPECT_EQ("saved", readAll(stream, 100));
    }
    {
        io::AppDataOutputStream stream("/highscores.lua");
        EXPECT_EQ(lang::String(out.path("highscores.lua").c_str()), stream.toString());
        stream.write("score", 5);
    }
    EXPECT_EQ("score", TempFolder::read(out.path("highscores.lua")));
    // Writing uses the output root and leaves the input root alone.
    EXPECT_FALSE(std::filesystem::exists(in.path("highscores.lua")));
}

TEST(AppDataStreamTest, EmptyRootUsesTheNameUnchanged) {
    TempFolder folder;
    folder.write("settings.lua", "saved");
    // The name is relative to the working directory; with the root empty it is used as given.
    const std::string relative = std::filesystem::relative(folder.path("settings.lua")).string();
    io::AppDataInputStream stream(relative.c_str());
    EXPECT_EQ(lang::String(relative.c_str()), stream.toString());
    EXPECT_EQ("saved", readAll(stream, 100));
}

// The root is the system's own path of the folder: a '\\' there is part of a folder's name.
TEST(AppDataStreamTest, EveryPathKeepsTheRootAsItIs) {
    RootsReset reset;
    TempFolder folder;
    const std::string root = folder.path("a\\b");
    std::filesystem::create_directory(root);
    io::AppDataInputStream::setRootPath(root.c_str());
    io::AppDataOutputStream::setRootPath(root.c_str());
    std::string saved;
    EXPECT_EQ("(nothing thrown)", thrownMessage([&] {
        // "./settings.lua" written and "settings.lua" read reach the same file in the root.
        io::AppDataOutputStream out("./settings.lua");
        out.write("saved", 5);
        out.close();
        io::AppDataInputStream in("settings.lua");
        EXPECT_EQ(lang::String((root + "/settings.lua").c_str()), in.toString());
        saved = readAll(in, 100);
    }));
    EXPECT_EQ("saved", saved);
    EXPECT_TRUE(io::AppDataInputStream::exists("settings.lua"));
    EXPECT_TRUE(io::AppDataOutputStream::rename("settings.lua", "kept.lua"));
    // The lock makes highscores.lua.lock in the root.
    EXPECT_EQ("(nothing thrown)", thrownMessage([] { EXPECT_TRUE(io::AppDataLock("highscores.lua", 0).held()); }));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
        names.push_back(entry.path().lexically_relative(folder.path()).string());
    std::sort(names.begin(), names.end());
    // The listing shows the renamed save and the lock file, with nothing made outside the root.
    EXPECT_EQ((std::vector<std::string>{"a\\b", "a\\b/highscores.lua.lock", "a\\b/kept.lua"}), names);
}

TEST(AppDataStreamTest, InputMeasuresSeeksAndSkips) {
    RootsReset reset;
    TempFolder folder;
    const std::string bytes = pattern(50);
    folder.write("f.bin", bytes);
    io::AppDataInputStream::setRootPath(folder.path().c_str());
    io::AppDataInputStream in("f.bin");
    EXPECT_EQ(50, in.available());
    EXPECT_EQ(bytes.substr(0, 20), readAll(in, 20));
    EXPECT_EQ(30, in.available());
    EXPECT_TRUE(in.seek(-5, io::InputStream::SEEKMODE_END));
    EXPECT_EQ(5, in.available());
    EXPECT_TRUE(in.seek(1, io::InputStream::SEEKMODE_SET));
    // From position 1, the skip of 300 stops at the end and returns 49.
    EXPECT_EQ(49, in.skip(300));
    // A mode of -1 is refused like any unknown mode.
    EXPECT_FALSE(in.seek(0, static_cast<io::InputStream::SeekMode>(-1)));
}

TEST(AppDataStreamTest, Failures) {
    RootsReset reset;
    TempFolder folder;
    const std::string root = folder.path(std::string(140, 'r'));
    io::AppDataInputStream::setRootPath(root.c_str());
    const std::string full = root + "/settings.lua";
    // The joined path is over 128 characters, so the message keeps its last 124.
    EXPECT_EQ("Failed to open ... " + full.substr(full.size() - 124), thrownMessage([] { io::AppDataInputStream in("settings.lua"); }));

    io::AppDataOutputStream::setRootPath(root.c_str());
    try {
        io::AppDataOutputStream out("settings.lua");
        FAIL();
    } catch (const io::FileNotFoundException&) {
        // Through AppData, the write-open failure is an io::IOException but not a
        // FileNotFoundException, unlike FileOutputStream's.
        FAIL() << "a plain IOException is expected";
    } catch (const io::IOException& e) {
        EXPECT_EQ("Failed to open " + full + " for writing: No such file or directory", e.getMessage().format().c_str());
    }
    // The failed open does not create the missing root.
    EXPECT_FALSE(std::filesystem::exists(root));

    // With /dev as the root, "full" opens /dev/full and writes to it in place.
    io::AppDataOutputStream::setRootPath("/dev");
    EXPECT_EQ("Failed to write 10 bytes to /dev/full: No space left on device", thrownMessage([] {
        io::AppDataOutputStream out("full");
        out.write("0123456789", 10);
    }));
}

TEST(AppDataStreamTest, OutputKeepsTheOldFileWhenUnwinding) {
    RootsReset reset;
    TempFolder folder;
    folder.write("settings.lua", "old");
    io::AppDataOutputStream::setRootPath(folder.path().c_str());
    try {
        io::AppDataOutputStream out("settings.lua");
        out.write("partial", 7);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ("old", TempFolder::read(folder.path("settings.lua")));
    // Only the old file remains, so the temporary file was removed.
    EXPECT_EQ(1, filesIn(folder));
}

// Saves are regular files: a pipe with no writer, a device or a folder is refused at
// once, never waited on, and a pipe with no reader is never written.
TEST(AppDataStreamTest, OnlyRegularFilesAreReadAndNoPipeIsWaitedOn) {
    RootsReset reset;
    TempFolder folder;
    io::AppDataInputStream::setRootPath(folder.path().c_str());
    io::AppDataOutputStream::setRootPath(folder.path().c_str());
    ASSERT_EQ(0, mkfifo(folder.path("pipe").c_str(), 0600));
    ASSERT_EQ(0, symlink("pipe", folder.path("to-pipe").c_str()));
    ASSERT_EQ(0, symlink("/dev/zero", folder.path("to-device").c_str()));
    std::filesystem::create_directory(folder.path("folder"));
    folder.write("file", "bytes");
    ASSERT_EQ(0, symlink("file", folder.path("to-file").c_str()));
    for (const char* name : {"pipe", "to-pipe", "to-device", "folder"}) {
        // exists reports each of these, though opening them for reading is refused.
        EXPECT_TRUE(io::AppDataInputStream::exists(name)) << name;
        EXPECT_EQ("Failed to open " + folder.path(name) + ": not a regular file",
                  thrownMessage([&] { io::AppDataInputStream in(name); }));
    }
    io::AppDataInputStream linked("to-file");
    EXPECT_EQ(5, linked.available());
    EXPECT_FALSE(io::AppDataInputStream::exists("missing"));
    // Opening a FIFO with no reader for writing fails at once with No such device or address.
    EXPECT_EQ("Failed to open " + folder.path("pipe") + " for writing: No such device or address",
              thrownMessage([] { io::AppDataOutputStream out("pipe"); }));
    // Moved aside, never over another file.
    EXPECT_FALSE(io::AppDataOutputStream::rename("file", "folder"));
    // rename fails onto an existing name and succeeds onto a free one.
    EXPECT_TRUE(io::AppDataOutputStream::rename("file", "moved"));
    EXPECT_EQ("bytes", TempFolder::read(folder.path("moved")));
}
