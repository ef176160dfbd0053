// The scripts' update-check functions: the version they send, the hand-over in the frames and
// the worker's lifetime.
#include "UpdateCheckPeer.h"
#include "support/GameLuaFixture.h"

#include <string>

namespace {

const std::string GOOD_REPLY = "HTTP/1.1 200 OK\r\nContent-Length: 36\r\n\r\nstatus=1&latest=2.0.0&url=http://x/&";
/** Well below the 10 s a stalled receive takes to fail: a call that returns sooner did not wait for it. */
const long long NO_WAIT_MS = 5000;
// How long a worker let go may take to reach the peer on a loaded machine.
const int CONNECT_WAIT_MS = 30000;
const float FRAME = 1.0f / 60;
/** Callbacks that count; the frame plays rolling sounds, so the fixture needs audio. */
const char* const CALLBACKS = "objects.world = {} calls = 0 answers = ''\n"
                              "function update() end\n"
                              "function latestVersionNumberReceived(latest, url)\n"
                              "  calls = calls + 1 got = latest .. ' ' .. url end\n"
                              "function updateAvailable(flag) answers = answers .. _G.tostring(flag) .. ' ' end";

class UpdateCheckHostTest : public UpdateCheckPeerTest {
protected:
    /** Runs frames until the scripts got a reply, for at most 40 s. */
    static void framesUntilReply(GameLuaFixture& f) {
        const long long end = UpdateCheck::nowMs() + 40000;
        while (f.host->getNumber("calls") == 0.0f && UpdateCheck::nowMs() < end) {
            f.host->update(FRAME);
            lang::Thread::sleep(1);
        }
    }
};

TEST_F(UpdateCheckHostTest, VersionSent) {
    struct Case {
        const char* script;
        const char* version;
    } cases[] = {
        {"", "1.0.0"},
        {"gameVersionNumber = '2.1'", "2.1"},
        {"gameVersionNumber = 1.5", "1.5"},
        {"gameVersionNumber = true", "1.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        PeerProcess peer({"reply", PeerProcess::hex(GOOD_REPLY)});
        aim(peer);
        GameLuaFixture f(true);
        f.run(CALLBACKS);
        f.run(c.script);
        f.run("requestLatestVersionNumber()");
        framesUntilReply(f);
        const std::vector<std::string> requests = peer.stop();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0], std::string("GET /drm/checklatest.php?version=") + c.version +
                                   "&debugVersion=1.1.0 HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
                                   "User-Agent: \r\nConnection: close\r\n\r\n");
    }
}

TEST_F(UpdateCheckHostTest, ReplyReachesTheScriptsOnceInALaterFrame) {
    PeerProcess peer({"reply", PeerProcess::hex(GOOD_REPLY)});
    aim(peer);
    GameLuaFixture f(true);
    f.run(CALLBACKS);
    // The idle worker of checkForUpdates keeps the request's reply.
    f.run("requestLatestVersionNumber() checkForUpdates()");
    EXPECT_EQ(f.host->getNumber("calls"), 0.0f);
    framesUntilReply(f);
    f.host->update(FRAME);
    f.host->update(FRAME);
    EXPECT_EQ(f.host->getNumber("calls"), 1.0f);
    EXPECT_STREQ(f.host->getString("got").c_str(), "2.0.0 http://x/");
    EXPECT_STREQ(f.host->getString("answers").c_str(), "");
    peer.stop();
}

// A worker held by a silent server: the script functions, the frames and the host's end
// all go on without it.
TEST_F(UpdateCheckHostTest, NeitherScriptsNorFramesNorTheEndWaitForAStalledWorker) {
    PeerProcess peer({"--lifetime", "60", "silent"});
    aim(peer);
    const long long start = UpdateCheck::nowMs();
    {
        GameLuaFixture f(true);
        f.run(CALLBACKS);
        f.run("requestLatestVersionNumber() checkForUpdates() requestLatestVersionNumber()");
        f.host->update(FRAME);
        f.run("checkForUpdates()");
        f.host->update(FRAME);
        EXPECT_EQ(f.host->getNumber("calls"), 0.0f);
    }
    EXPECT_LT(UpdateCheck::nowMs() - start, NO_WAIT_MS);
    // The worker let go still asks once; closing its connection ends it, and the request
    // behind it never started.
    EXPECT_TRUE(peer.waitForRequest(CONNECT_WAIT_MS));
    const std::vector<std::string> requests = peer.stop();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].find("GET /drm/checklatest.php?version="), 0u) << requests[0];
}

// Nothing in the game sets the answer; once set, the next frame hands it over once.
TEST_F(UpdateCheckHostTest, UpdateAvailableReachesTheScriptsOncePerAnswer) {
    GameLuaFixture f(true);
    f.run(CALLBACKS);
    f.host->update(FRAME);
    f.host->setUpdateAvailable(true);
    EXPECT_STREQ(f.host->getString("answers").c_str(), "");
    f.host->update(FRAME);
    f.host->update(FRAME);
    f.host->setUpdateAvailable(false);
    f.host->update(FRAME);
    EXPECT_STREQ(f.host->getString("answers").c_str(), "true false ");
    EXPECT_EQ(f.host->getNumber("calls"), 0.0f);
}

} // namespace
