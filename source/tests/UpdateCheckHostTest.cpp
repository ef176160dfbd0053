// The scripts' update-check functions: the version they send and the worker's lifetime.
#include "UpdateCheckPeer.h"
#include "support/GameLuaFixture.h"

#include <string>

namespace {

const std::string GOOD_REPLY = "HTTP/1.1 200 OK\r\nContent-Length: 36\r\n\r\nstatus=1&latest=2.0.0&url=http://x/&";

class UpdateCheckHostTest : public UpdateCheckPeerTest {};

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
        GameLuaFixture f;
        f.run(c.script);
        f.run("requestLatestVersionNumber()");
        f.run("checkForUpdates()"); // joins the request's worker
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
    GameLuaFixture f(true); // the frame plays rolling sounds
    f.run("objects.world = {} calls = 0; function update() end\n"
          "function latestVersionNumberReceived(latest, url) calls = calls + 1; got = latest .. ' ' .. url end\n"
          "requestLatestVersionNumber()\n"
          "checkForUpdates()");
    EXPECT_EQ(f.host->getNumber("calls"), 0.0f);
    f.host->update(1.0f / 60);
    f.host->update(1.0f / 60);
    EXPECT_EQ(f.host->getNumber("calls"), 1.0f);
    EXPECT_STREQ(f.host->getString("got").c_str(), "2.0.0 http://x/");
    peer.stop();
}

} // namespace
