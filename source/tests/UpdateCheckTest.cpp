// The update check's worker against the loopback peer, one table of replies.
#include "UpdateCheckPeer.h"

#include <memory>
#include <string>
#include <vector>

namespace {

const std::string GOOD = "status=1&latest=2.0.0&url=http://x/&";
/** Well below the 10 s a stalled receive takes to fail: a call that returns sooner did not wait for it. */
const long long NO_WAIT_MS = 5000;
// How long a worker let go may take to reach the peer on a loaded machine.
const int CONNECT_WAIT_MS = 30000;

std::string reply(const std::string& body, const std::string& status = "200 OK") {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string unsized(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body;
}

/** A good body of exactly n bytes: the status value, which nothing reads, pads it. */
std::string bodyOfSize(size_t n) {
    const std::string frame = "status=&latest=2.0.0&url=http://x/&";
    return "status=" + std::string(n - frame.size(), '9') + "&latest=2.0.0&url=http://x/&";
}

/** A reply whose latest value is the text given. */
std::string latest(const std::string& version) {
    return reply("status=1&latest=" + version + "&url=http://x/&");
}

struct Outcome {
    bool received = false;
    std::string latest;
    std::string url;
    std::vector<std::string> requests;
};

class UpdateCheckTest : public UpdateCheckPeerTest {
protected:
    /** One request answered by a peer sending bytes; waits for the worker. */
    static Outcome ask(const std::string& bytes) {
        PeerProcess peer({"reply", PeerProcess::hex(bytes)});
        aim(peer);
        UpdateCheck check;
        check.request("1.0.0");
        Outcome out = settle(check);
        out.requests = peer.stop();
        return out;
    }

    /** What the frames get until the workers are done. */
    static Outcome settle(UpdateCheck& check) {
        Outcome out;
        UpdateCheck::Reply r;
        out.received = UpdateCheckPeerTest::settle(check, &r);
        out.latest = r.latest.c_str();
        out.url = r.url.c_str();
        return out;
    }

    static Outcome take(UpdateCheck& check) {
        Outcome out;
        UpdateCheck::Reply r;
        out.received = check.take(&r);
        out.latest = r.latest.c_str();
        out.url = r.url.c_str();
        return out;
    }
};

TEST_F(UpdateCheckTest, Replies) {
    struct Case {
        const char* name;
        std::string bytes;
        bool received;
        const char* latest;
        const char* url;
    } cases[] = {
        {"good", reply(GOOD), true, "2.0.0", "http://x/"},
        {"three parts", reply("status=1&latest=2.0.0&url=http://x/"), false, "", ""},
        {"empty body", reply(""), false, "", ""},
        {"url holding =", reply("status=1&latest=2&url=http://x/?a=b&"), true, "2", "http://x/?a"},
        {"latest without =", reply("status=1&latest&url=http://x/&"), true, "", "http://x/"},
        {"later parts overwrite", reply("latest=1&latest=3&url=&status"), true, "3", ""},
        {"other names only", reply("a=1&b=2&c=3&d=4"), true, "", ""},
        {"status 404", reply(GOOD, "404 Not Found"), false, "", ""},
        {"no length, read to close", unsized(GOOD), true, "2.0.0", "http://x/"},
        {"huge announced length",
         "HTTP/1.1 200 OK\r\nContent-Length: 2147483646\r\n\r\n0123456789", false, "", ""},
        {"4096 bytes", reply(bodyOfSize(4096)), true, "2.0.0", "http://x/"},
        {"4097 bytes", reply(bodyOfSize(4097)), false, "", ""},
        {"4097 bytes unsized", unsized(bodyOfSize(4097)), false, "", ""},
        {"4096 bytes unsized", unsized(bodyOfSize(4096)), true, "2.0.0", "http://x/"},
        {"short body", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n" + GOOD, false, "", ""},
        {"file url", reply("status=1&latest=2&url=file:///etc/passwd&"), false, "", ""},
        {"script url", reply("status=1&latest=2&url=javascript:alert(1)&"), false, "", ""},
        {"option url", reply("status=1&latest=2&url=-x&"), false, "", ""},
        {"url with space", reply("status=1&latest=2&url=http://a b/&"), false, "", ""},
        {"upper-case https", reply("status=1&latest=2&url=HTTPS://e.org/x&"), true, "2", "HTTPS://e.org/x"},
        // A peer's text is data: what the game cannot show as a version gives no result.
        {"capture in latest", reply("latest=2.%2.0&url=http://example.org/&x=1&y=2"), false, "", ""},
        {"percent in latest", latest("%"), false, "", ""},
        {"pattern in latest", latest("(.*)"), false, "", ""},
        {"letters in latest", latest("2.0-beta"), false, "", ""},
        {"control byte in latest", latest("2.\x01.0"), false, "", ""},
        {"NUL in latest", latest(std::string("2\0.0", 4)), false, "", ""},
        {"line break in latest", latest("2.0\r\n"), false, "", ""},
        {"32-character latest", latest(std::string(32, '1')), true, "11111111111111111111111111111111", "http://x/"},
        {"33-character latest", latest(std::string(33, '1')), false, "", ""},
        {"1024-byte url", reply("latest=2&url=http://" + std::string(1017, 'a') + "&x&y"), true, "2",
         nullptr},
        {"1025-byte url", reply("latest=2&url=http://" + std::string(1018, 'a') + "&x&y"), false, "", ""},
        {"control byte in url", reply("latest=2&url=http://x/\x1b[2J&x&y"), false, "", ""},
        {"empty names and values", reply("=&=&=&="), true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = ask(c.bytes);
        ASSERT_EQ(out.requests.size(), 1u);
        EXPECT_EQ(out.requests[0],
                  "GET /drm/checklatest.php?version=1.0.0&debugVersion=1.1.0 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                  "Accept: */*\r\nUser-Agent: \r\nConnection: close\r\n\r\n");
        EXPECT_EQ(out.received, c.received);
        EXPECT_EQ(out.latest, c.latest);
        if (c.url)
            EXPECT_EQ(out.url, c.url);
        else
            EXPECT_EQ(out.url.size(), UpdateCheck::MAX_URL);
    }
}

TEST_F(UpdateCheckTest, TwoRequestsGiveOneResult) {
    PeerProcess peer({"reply", PeerProcess::hex(reply(GOOD))});
    aim(peer);
    UpdateCheck check;
    check.request("1");
    check.request("2"); // waits for the first worker, whose result is dropped
    EXPECT_TRUE(settle(check).received);
    EXPECT_FALSE(settle(check).received);
    const std::vector<std::string> requests = peer.stop();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].find("GET /drm/checklatest.php?version=1&"), 0u);
    EXPECT_EQ(requests[1].find("GET /drm/checklatest.php?version=2&"), 0u);
}

// A worker held by a silent server holds up neither a new request, an idle worker, the
// frame's look for a result nor the end of the check.
TEST_F(UpdateCheckTest, NothingWaitsForAStalledWorker) {
    PeerProcess peer({"--lifetime", "60", "silent"});
    aim(peer);
    const long long start = UpdateCheck::nowMs();
    {
        UpdateCheck check;
        check.request("1");
        check.request("2");
        check.startIdle();
        EXPECT_FALSE(take(check).received);
        EXPECT_TRUE(check.busy());
    }
    EXPECT_LT(UpdateCheck::nowMs() - start, NO_WAIT_MS);
    // The worker let go still asks once, for the first request; closing its connection
    // ends it, and the second never started.
    EXPECT_TRUE(peer.waitForRequest(CONNECT_WAIT_MS));
    const std::vector<std::string> requests = peer.stop();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].find("GET /drm/checklatest.php?version=1&"), 0u) << requests[0];
}

TEST_F(UpdateCheckTest, NoResultWithoutServer) {
    // A port nobody listens on any more.
    unsigned short closedPort;
    {
        PeerProcess gone({"silent"});
        ASSERT_GT(gone.port(), 0);
        closedPort = static_cast<unsigned short>(gone.port());
        gone.stop();
    }
    net::HttpFileInputStream::setPortOverride(closedPort);
    UpdateCheck check;
    check.request("1.0.0");
    EXPECT_FALSE(settle(check).received);

    // No configured host: nothing leaves the machine.
    PeerProcess peer({"reply", PeerProcess::hex(reply(GOOD))});
    aim(peer);
    UpdateCheck::setHostOverride(nullptr);
    check.request("1.0.0");
    check.startIdle();
    EXPECT_FALSE(settle(check).received);
    EXPECT_TRUE(peer.stop().empty());
}

// The frame polls while the worker writes; the sanitizer tree runs this under TSan.
TEST_F(UpdateCheckTest, FramePollsWhileWorkerWrites) {
    PeerProcess peer({"reply", PeerProcess::hex(reply(GOOD))});
    aim(peer);
    UpdateCheck check;
    int received = 0;
    for (int round = 0; round < 5; ++round) {
        check.request("1.0.0");
        const long long end = UpdateCheck::nowMs() + 5000;
        Outcome out;
        while (!(out = take(check)).received && UpdateCheck::nowMs() < end) {
        }
        received += out.received;
        EXPECT_EQ(out.latest, "2.0.0");
    }
    EXPECT_EQ(received, 5);
    peer.stop();
}

} // namespace
