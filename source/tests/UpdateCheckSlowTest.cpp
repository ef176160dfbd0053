// Servers that stall: the worker still ends within its bound and hands out nothing.
#include "UpdateCheckPeer.h"

#include <string>
#include <vector>

namespace {

const long long BOUND_MS = 40000;

std::string bytes(const std::string& text) {
    return PeerProcess::hex(text);
}

class UpdateCheckSlowTest : public UpdateCheckPeerTest {};

TEST_F(UpdateCheckSlowTest, StallingServersGiveNothingWithinTheBound) {
    // The header has no Content-Length, so the body ends only at close; the loop below adds the
    // good body as one argument per byte.
    std::vector<std::string> drip = {"--lifetime", "60", "pieces", "5",
                                     bytes("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")};
    for (char c : std::string("status=1&latest=2.0.0&url=http://x/&"))
        drip.push_back(bytes(std::string(1, c)));
    const std::vector<std::string> peers[] = {{"--lifetime", "60", "silent"}, drip};
    for (const std::vector<std::string>& args : peers) {
        // args[2] is the mode after the two lifetime arguments, so the trace names each peer.
        SCOPED_TRACE(args[2]);
        PeerProcess peer(args);
        aim(peer);
        UpdateCheck check;
        const long long start = UpdateCheck::nowMs();
        check.request("1.0.0");
        UpdateCheck::Reply reply;
        EXPECT_FALSE(settle(check, &reply, BOUND_MS));
        // settle can also stop at its bound; busy being false shows the worker itself ended, and
        // the next check shows it did so in time.
        EXPECT_FALSE(check.busy());
        EXPECT_LT(UpdateCheck::nowMs() - start, BOUND_MS);
        peer.stop();
    }
}

} // namespace
