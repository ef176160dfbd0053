// Saved files that attack the game, failed saves said on stderr, and two games over one
// best-score file: each as the game's own loading and saving path meets it.
#include "WriteRightDropped.h"
#include "support/GameLuaFixture.h"
#include "support/LockHolder.h"

#include "../../zo3d/tests/support/OrChainText.h"

#include <io/AppDataOutputStream.h>
#include <lang/EndRequest.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/** The host gone, the files made in place of its settings, then a new host reading them at start. */
void restartOver(GameLuaFixture& f, const std::function<void()>& makeFiles) {
    f.host.reset();
    std::filesystem::remove(f.user.path("settings.lua"));
    makeFiles();
    f.host.reset(new GameLua(&f.app, f.resources.get(), f.lua, &f.context));
}

/** The program told to end at once (as by a signal) while it lives. */
struct EndRequested {
    EndRequested() { lang::EndRequest::set(); }
    ~EndRequested() { lang::EndRequest::clear(); }
};

/**
 * A few hundred bytes that make 99,405 names of three letters (none a keyword nor a number such
 * as "nan"): compiled, the text that names each passes the memory cap.
 */
std::string manyNamesText() {
    const std::string letters = "ABCDEFGHJKLMOPQRSTUVWXYZbcdghjklmopqrstuvwxyz";
    std::string list = "'0','1'";
    for (char c : letters)
        list += std::string(",'") + c + "'";
    return "local t = ... local l = {" + list +
           "} for i = 3, 47 do for j = 1, 47 do for k = 1, 47 do t[l[i] .. l[j] .. l[k]] = 1 end end end";
}

/**
 * A few hundred bytes that make the 65,000 finite float numbers whose bits are equal modulo
 * 65535 (2^23 is 128 and a sign 32768 that way): compiled, the text that holds them takes
 * seconds, each number colliding with those before in the compiler's table of constants.
 */
std::string collidingNumbersText() {
    return "x = {} local n, p, s = 0, 2 ^ -126, 1 "
           "for e = 1, 254 do for sign = 0, 1 do local m = (1000 - 128 * e - sign * 32768) % 65535 "
           "while m < 8388608 do n = n + 1 x[n] = s * p * (1 + m / 8388608) m = m + 65535 end "
           "s = -s end p = p * 2 end";
}

long peakKilobytes() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(GameLuaHostileSaves, EachIsSetAsideOrRefusedWithALineAndGivesNothing) {
    const std::string kept = "Unreadable saved table settings.lua kept as settings.lua.unreadable: ";
    const std::string notScore = "it holds a last score that is not a whole number from 0 to 16777216";
    const struct {
        const char* name;
        std::function<void(GameLuaFixture&)> make; // writes settings.lua
        std::string line;                          // what stderr says, after the user folder's path where it is named
        bool moved;                                // the file itself is set aside, not copied
    } cases[] = {
        {"pattern bomb", [](GameLuaFixture& f) { f.writeSaved("settings.lua", "x = (\"a\"):rep(40):find((\"a*\"):rep(40) .. \"b\")"); },
         kept + "settings.lua:1: attempt to index a string value", false},
        {"repeat bomb", [](GameLuaFixture& f) { f.writeSaved("settings.lua", "a = 1 x = (\"x\"):rep(1e9)"); },
         kept + "settings.lua:1: attempt to index a string value", false},
        {"doubling", [](GameLuaFixture& f) { f.writeSaved("settings.lua", "a = 1 x = 'xxxxxxxx' for i = 1, 40 do x = x .. x end"); },
         kept + "not enough memory", false},
        {"endless loop", [](GameLuaFixture& f) { f.writeSaved("settings.lua", "a = 1 while true do end"); },
         kept + "instruction limit reached", false},
        {"key fill", [](GameLuaFixture& f) { f.writeSaved("settings.lua", "a = 1 local t = ... for i = 1, 1e9 do t['k' .. i] = i end"); },
         kept + "not enough memory", false},
        {"not a number", [](GameLuaFixture& f) { f.writeSaved("settings.lua", "a = 1 lastScore = 0/0"); },
         kept + "it holds a number that is not finite", false},
        {"infinite", [](GameLuaFixture& f) { f.writeSaved("settings.lua", "a = 1 lastScore = -1/0"); },
         kept + "it holds a number that is not finite", false},
        // The last score is shown as a whole number, as the best scores are.
        {"last score too high", [](GameLuaFixture& f) { f.writeSaved("settings.lua", "a = 1 lastScore = 1e30"); },
         kept + notScore, false},
        {"last score below 0", [](GameLuaFixture& f) { f.writeSaved("settings.lua", "a = 1 lastScore = -1"); },
         kept + notScore, false},
        {"last score in parts", [](GameLuaFixture& f) { f.writeSaved("settings.lua", "a = 1 lastScore = 70.5"); },
         kept + notScore, false},
        // Under the size of a saved file, each would grow past it when saved again.
        {"one string often", [](GameLuaFixture& f) {
             f.writeSaved("settings.lua", "local s = [[" + std::string(600000, 'a') + "]] local t = ... for i = 1, 100 do t[i] = s end");
         },
         kept + "it holds more than 1048576 bytes of strings", false},
        {"numbers", [](GameLuaFixture& f) { f.writeSaved("settings.lua", "local t = ... for i = 1, 99990 do t[i] = i end"); },
         kept + "saved again its text would pass 1048560 bytes, more than a saved table holds", false},
        {"line breaks", [](GameLuaFixture& f) { f.writeSaved("settings.lua", "s = [[\n" + std::string(600000, '\n') + "]]"); },
         kept + "saved again its text would pass 1048560 bytes, more than a saved table holds", false},
        {"huge", [](GameLuaFixture& f) { f.user.write("settings.lua", std::string((1 << 20) + 16, ' ')); },
         kept + "1048592 bytes, more than a saved table holds", true},
        {"sparse gigabyte", [](GameLuaFixture& f) { ASSERT_EQ(0, truncate(f.user.write("settings.lua", "").c_str(), 1L << 30)); },
         kept + "1073741824 bytes, more than a saved table holds", true},
        {"pipe", [](GameLuaFixture& f) { ASSERT_EQ(0, mkfifo(f.user.path("settings.lua").c_str(), 0600)); },
         "Saved table settings.lua not read: Failed to open USER/settings.lua: not a regular file", false},
        {"link to a pipe", [](GameLuaFixture& f) {
             ASSERT_EQ(0, mkfifo(f.user.path("pipe").c_str(), 0600));
             ASSERT_EQ(0, symlink("pipe", f.user.path("settings.lua").c_str()));
         },
         "Saved table settings.lua not read: Failed to open USER/settings.lua: not a regular file", false},
        {"folder", [](GameLuaFixture& f) { std::filesystem::create_directory(f.user.path("settings.lua")); },
         "Saved table settings.lua not read: Failed to open USER/settings.lua: not a regular file", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameLuaFixture f;
        struct stat before = {};
        const long peak = peakKilobytes();
        const GameLuaFixture::Reported r = f.report([&] {
            restartOver(f, [&] {
                c.make(f);
                stat(f.user.path("settings.lua").c_str(), &before);
            });
        });
        // The game's own memory grows by a few megabytes at most, far from what the text asks for.
        EXPECT_LT(peakKilobytes() - peak, 128 * 1024);
        EXPECT_EQ("true", f.eval("_G.next(settings) == nil"));
        std::string line = c.line;
        const size_t user = line.find("USER");
        if (user != std::string::npos)
            line.replace(user, 4, f.user.path());
        EXPECT_EQ(std::vector<std::string>{line + "\n"}, r.lines);
        EXPECT_EQ("", r.out);
        struct stat aside = {};
        if (c.moved) {
            ASSERT_EQ(0, stat(f.user.path("settings.lua.unreadable").c_str(), &aside));
            EXPECT_EQ(before.st_ino, aside.st_ino) << "renamed, not copied";
            EXPECT_FALSE(std::filesystem::exists(f.user.path("settings.lua")));
        }
    }
}

// A text of a few bytes whose every step copies a megabyte, or a megabyte of text that compiles
// for minutes: counted in steps, or not counted at all while compiled, each stalled the start and
// the merge at a win. Within seconds, however busy the machine, each is set aside.
TEST(GameLuaHostileSaves, ATextThatWouldTakeMinutesIsSetAsideWithinSeconds) {
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } texts[] = {
        {"copies", "local s=\"a\" for i=1,20 do s=s..s end for i=1,250000 do local u=s..i end", "not enough memory"},
        {"a chain of or", orChainText(1000000), "time limit reached"},
    };
    const struct {
        const char* file;
        std::function<void(GameLuaFixture&, const std::string&)> read;
        const char* after; // true at the next start
    } cases[] = {
        {"settings.lua", [](GameLuaFixture& f, const std::string& text) {
             restartOver(f, [&] { f.writeSaved("settings.lua", text); });
         },
         "_G.next(settings) == nil"},
        {"highscores.lua", [](GameLuaFixture& f, const std::string& text) {
             f.writeSaved("highscores.lua", text);
             f.run("highscores.Level1 = 10 saveLuaFile('highscores.lua', 'highscores', true)");
         },
         "highscores.Level1 == 10"},
    };
    for (const auto& t : texts) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(t.name) + " as " + c.file);
            GameLuaFixture f;
            const auto start = std::chrono::steady_clock::now();
            const GameLuaFixture::Reported r = f.report([&] { c.read(f, t.text); });
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
            EXPECT_EQ(std::vector<std::string>{"Unreadable saved table " + std::string(c.file) + " kept as " + c.file +
                                               ".unreadable: " + t.why + "\n"},
                      r.lines);
            EXPECT_EQ(GameLuaFixture::encrypted(t.text, GameLuaFixture::SAVE_KEY),
                      GameLuaFixture::fileBytes(f.user.path(std::string(c.file) + ".unreadable")));
            f.host.reset();
            f.host.reset(new GameLua(&f.app, f.resources.get(), f.lua, &f.context));
            EXPECT_EQ("true", f.eval(c.after));
        }
    }
}

// Told to end as it starts (a signal), the game cuts its read of a saved text short however long
// the text takes to compile: the file is neither set aside nor saved over at the end.
TEST(GameLuaHostileSaves, ASavedTextReadAsTheGameEndsIsCutShortAndLeftAsItIs) {
    GameLuaFixture f;
    const EndRequested ending;
    std::string bytes;
    const GameLuaFixture::Reported r = f.report([&] {
        restartOver(f, [&] {
            bytes = GameLuaFixture::fileBytes(f.writeSaved("settings.lua", uncalledOrChainsText(50000)));
        });
    });
    EXPECT_EQ("true", f.eval("_G.next(settings) == nil"));
    f.host.reset();
    EXPECT_EQ(std::vector<std::string>{}, r.lines);
    EXPECT_TRUE(bytes == GameLuaFixture::fileBytes(f.user.path("settings.lua"))) << "the file saved over";
    EXPECT_FALSE(std::filesystem::exists(f.user.path("settings.lua.unreadable")));
}

// A full disk, a folder in the way, a dangling link, a folder no file can be made in. The alert says
// what was lost: the settings, and the last score they hold when they hold one.
TEST(GameLuaHostileSaves, EachFailedSaveIsOneLineWithItsReasonAndTheAlertSaysIt) {
    std::unique_ptr<WriteRightDropped> readOnly;
    const std::string lost = "The settings and the last score (1234) could not be saved: ";
    const struct {
        const char* name;
        const char* settings;
        std::function<std::string(GameLuaFixture&)> spoil; // returns the line
        std::string alert;                                  // before the line
    } cases[] = {
        {"full disk", "settings = {lastScore = 1234}", [](GameLuaFixture& f) {
             symlink("/dev/full", f.user.path("settings.lua").c_str());
             return "Failed to write 32 bytes to " + f.user.path("settings.lua") + ": No space left on device";
         }, lost},
        {"folder in the way", "settings = {lastScore = 1234}", [](GameLuaFixture& f) {
             std::filesystem::create_directory(f.user.path("settings.lua"));
             return "Failed to open " + f.user.path("settings.lua") + " for writing: Is a directory";
         }, lost},
        {"dangling link", "settings = {lastScore = 1234}", [](GameLuaFixture& f) {
             symlink("gone/settings.lua", f.user.path("settings.lua").c_str());
             return "Failed to save " + f.user.path("settings.lua") + ": No such file or directory";
         }, lost},
        {"read-only folder", "settings = {lastScore = 1234}", [&readOnly](GameLuaFixture& f) {
             mkdir(f.user.path("read-only").c_str(), 0555);
             io::AppDataOutputStream::setRootPath(f.user.path("read-only").c_str());
             readOnly.reset(new WriteRightDropped);
             return "Failed to open " + f.user.path("read-only/settings.lua") + " for writing: Permission denied";
         }, lost},
        {"no score", "settings = {}", [](GameLuaFixture& f) {
             std::filesystem::create_directory(f.user.path("settings.lua"));
             return "Failed to open " + f.user.path("settings.lua") + " for writing: Is a directory";
         }, "The settings could not be saved: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameLuaFixture f;
        f.run(c.settings);
        const std::string line = c.spoil(f);
        const GameLuaFixture::Reported r = f.report([&] { f.host.reset(); });
        readOnly.reset();
        io::AppDataOutputStream::setRootPath(f.user.path().c_str());
        EXPECT_EQ(std::vector<std::string>{line + "\n"}, r.lines);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(std::vector<std::string>{"Settings not saved|" + c.alert + line}, f.alerts);
    }
}

// Game A holds the lock at B's win and saves a higher score meanwhile: B's win goes on without
// a word and its scores land at B's end, A's kept. A holder that stays past the end's wait is said.
TEST(GameLuaHostileSaves, AScoreAHeldLockKeptBackLandsAtTheEndOrIsSaid) {
    for (const bool freed : {true, false}) {
        SCOPED_TRACE(freed ? "freed before the end" : "held past the end");
        GameLuaFixture f;
        LockHolder a(f.user.path("highscores.lua.lock"));
        const GameLuaFixture::Reported won = f.report([&] {
            f.run("highscores.Level1 = 5320 highscores.Level2 = 700 saveLuaFile('highscores.lua', 'highscores', true)");
        });
        EXPECT_EQ(std::vector<std::string>{}, won.lines);
        EXPECT_FALSE(std::filesystem::exists(f.user.path("highscores.lua")));
        f.writeSaved("highscores.lua", "Level1 = 5380");
        if (freed)
            a.release();
        const GameLuaFixture::Reported ended = f.report([&] { f.host.reset(); });
        a.release();
        restartOver(f, [] {});
        if (freed) {
            EXPECT_EQ(std::vector<std::string>{}, ended.lines);
            EXPECT_EQ("5380 700", f.eval("highscores.Level1 .. ' ' .. _G.tostring(highscores.Level2)"));
        } else {
            EXPECT_EQ(std::vector<std::string>{"Failed to save " + f.user.path("highscores.lua") +
                                               ": another program holds highscores.lua.lock\n"},
                      ended.lines);
            EXPECT_EQ("5380 nil", f.eval("highscores.Level1 .. ' ' .. _G.tostring(highscores.Level2)"));
        }
    }
}

// What stands where the lock file goes, or a folder no file can be made in: the save fails at
// once with one line naming the score file and the reason; a link's target is never made.
TEST(GameLuaHostileSaves, ALockFileThatCannotServeFailsTheSaveWithItsReason) {
    std::unique_ptr<WriteRightDropped> readOnly;
    const struct {
        const char* name;
        std::function<std::string(GameLuaFixture&)> spoil; // returns the folder saved to
        std::string reason;
    } cases[] = {
        {"folder", [](GameLuaFixture& f) {
             std::filesystem::create_directory(f.user.path("highscores.lua.lock"));
             return f.user.path();
         },
         "highscores.lua.lock is not a regular file"},
        {"pipe", [](GameLuaFixture& f) {
             mkfifo(f.user.path("highscores.lua.lock").c_str(), 0600);
             return f.user.path();
         },
         "highscores.lua.lock is not a regular file"},
        {"link to nothing", [](GameLuaFixture& f) {
             symlink("made", f.user.path("highscores.lua.lock").c_str());
             return f.user.path();
         },
         "highscores.lua.lock is a link"},
        {"link to a file", [](GameLuaFixture& f) {
             f.user.write("made", "");
             symlink("made", f.user.path("highscores.lua.lock").c_str());
             return f.user.path();
         },
         "highscores.lua.lock is a link"},
        {"read-only folder", [&readOnly](GameLuaFixture& f) {
             mkdir(f.user.path("read-only").c_str(), 0555);
             io::AppDataOutputStream::setRootPath(f.user.path("read-only").c_str());
             readOnly.reset(new WriteRightDropped);
             return f.user.path("read-only");
         },
         "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameLuaFixture f;
        const std::string folder = c.spoil(f);
        const bool linked = std::filesystem::exists(f.user.path("made"));
        std::string message;
        const GameLuaFixture::Reported r =
            f.report([&] { message = f.error("highscores.Level1 = 10 saveLuaFile('highscores.lua', 'highscores', true)"); });
        readOnly.reset();
        io::AppDataOutputStream::setRootPath(f.user.path().c_str());
        EXPECT_EQ("Failed to save " + folder + "/highscores.lua: " + c.reason, message);
        EXPECT_EQ(std::vector<std::string>{message + "\n"}, r.lines);
        EXPECT_EQ(linked, std::filesystem::exists(f.user.path("made")));
        EXPECT_FALSE(std::filesystem::exists(f.user.path("highscores.lua")));
    }
}

// A lock file another user made read-only: reading it is all a lock needs, the score is saved.
TEST(GameLuaHostileSaves, AReadOnlyLockFileLetsTheScoreBeSaved) {
    GameLuaFixture f;
    ASSERT_EQ(0, chmod(f.user.write("highscores.lua.lock", "").c_str(), 0444));
    {
        // Root writes any file: without that right it is refused as anyone else is.
        const WriteRightDropped dropped;
        EXPECT_EQ("", f.error("highscores.Level1 = 4200 saveLuaFile('highscores.lua', 'highscores', true)"));
    }
    f.host->setTable("t", f.host->loadPersistentFile("highscores.lua"));
    EXPECT_EQ("4200", f.eval("t.Level1"));
}

// Told once, as a failed save is: the same damaged file at the next start says nothing more.
// The alert and the line quote at most a line of what was read, its control bytes escaped.
TEST(GameLuaHostileSaves, DamagedBestScoresAreToldOnce) {
    const std::string notScore = "it holds a best score that is not a whole number from 0 to 16777216";
    const struct {
        std::string text;
        std::string why;
    } cases[] = {
        {"Level1 = 0/0", "it holds a number that is not finite"},
        {"Level1 = 1e30", notScore},
        {"Level1 = 16777218", notScore},
        {"Level1 = -1", notScore},
        {"Level1 = 5380.5", notScore},
        {"Level1 = 5380 x = 1 [[\x1b[2J" + std::string(1000000, 'a') + "]]",
         "highscores.lua:1: unexpected symbol near '[[\\27[2J" + std::string(200 - 50, 'a') + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        GameLuaFixture f;
        const GameLuaFixture::Reported r = f.report([&] { restartOver(f, [&] { f.writeSaved("highscores.lua", c.text); }); });
        EXPECT_EQ(std::vector<std::string>{"Best scores not read|The best scores in highscores.lua could not be read (" +
                                           c.why + "); it is kept as highscores.lua.unreadable in " + f.user.path() + "."},
                  f.alerts);
        EXPECT_EQ(std::vector<std::string>{"Unreadable saved table highscores.lua kept as highscores.lua.unreadable: " +
                                           c.why + "\n"},
                  r.lines);
        EXPECT_EQ("nil", f.eval("highscores.Level1"));
        restartOver(f, [] {});
        EXPECT_EQ(1u, f.alerts.size());
    }
}

// Tables whose text the next start would refuse: too long, or a few hundred bytes read within
// the bounds that write back a text passing them. The save fails with its line, the player is
// told, and the old file stays for the next start.
TEST(GameLuaHostileSaves, ATableThatWouldBeRefusedAtTheNextStartIsNotSaved) {
    const std::string kept = " Level1 = 5380 lastScore = 70";
    const std::string notReadBack = "its text would not be read back: ";
    const struct {
        const char* name;
        std::string saved;             // the file at start
        std::string grown;             // then run with T as the table read from it
        std::vector<std::string> whys; // the reason is one of these
    } contents[] = {
        {"too long", kept, "for i = 1, 99990 do T['Level' .. i] = i end",
         {"its text passes 1048560 bytes, more than a saved table holds"}},
        // Read back, the names take most of a second to pass the memory cap: on a busy machine
        // the time may be up first.
        {"names", manyNamesText() + kept, "", {notReadBack + "not enough memory", notReadBack + "time limit reached"}},
        {"colliding numbers", collidingNumbersText() + kept, "", {notReadBack + "time limit reached"}},
    };
    const struct {
        const char* table;
        std::function<std::string(GameLuaFixture&)> save; // returns what the player is told
    } cases[] = {
        {"settings", [](GameLuaFixture& f) {
             f.host.reset();
             return f.alerts.empty() ? std::string() : f.alerts.back();
         }},
        {"highscores", [](GameLuaFixture& f) {
             try {
                 f.run("saveLuaFile('highscores.lua', 'highscores', true)");
             } catch (const lang::Exception& e) {
                 return std::string(e.getMessage().format().c_str());
             }
             return std::string();
         }},
    };
    for (const auto& content : contents) {
        for (const auto& c : cases) {
            const std::string table = c.table;
            SCOPED_TRACE(content.name + (" as " + table));
            const std::string file = table + ".lua";
            GameLuaFixture f;
            restartOver(f, [&] { f.writeSaved(file, content.saved); });
            const std::string old = GameLuaFixture::fileBytes(f.user.path(file));
            f.run("local T = " + table + " " + content.grown);
            std::string told;
            const GameLuaFixture::Reported r = f.report([&] { told = c.save(f); });
            ASSERT_EQ(1u, r.lines.size());
            const std::string line = r.lines[0].substr(0, r.lines[0].size() - 1);
            EXPECT_EQ(1, std::count_if(content.whys.begin(), content.whys.end(), [&](const std::string& why) {
                          return line == "Failed to save " + f.user.path(file) + ": " + why;
                      })) << line;
            EXPECT_NE(std::string::npos, told.find(line)) << told;
            EXPECT_TRUE(old == GameLuaFixture::fileBytes(f.user.path(file))) << "the old file replaced";
            f.host.reset();
            f.host.reset(new GameLua(&f.app, f.resources.get(), f.lua, &f.context));
            EXPECT_EQ("5380 70", f.eval("_G.tostring(" + table + ".Level1) .. ' ' .. _G.tostring(" + table + ".lastScore)"));
        }
    }
}

// A pipe as the best scores at a win: the save fails at once with its reason, never waits.
TEST(GameLuaHostileSaves, APipeAsTheBestScoresFailsTheSaveWithoutWaiting) {
    GameLuaFixture f;
    ASSERT_EQ(0, mkfifo(f.user.path("highscores.lua").c_str(), 0600));
    std::string message;
    const GameLuaFixture::Reported r = f.report([&] {
        try {
            f.run("highscores.Level1 = 10 saveLuaFile('highscores.lua', 'highscores', true)");
        } catch (const lang::Exception& e) {
            message = e.getMessage().format().c_str();
        }
    });
    EXPECT_EQ("Failed to open " + f.user.path("highscores.lua") + " for writing: No such device or address", message);
    EXPECT_EQ(std::vector<std::string>{message + "\n"}, r.lines);
}

} // namespace
