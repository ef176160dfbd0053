#ifndef ZO_GAME_TESTS_UPDATECHECKPEER_H
#define ZO_GAME_TESTS_UPDATECHECKPEER_H

#include "../../zo-core/tests/PeerProcess.h"

#include <UpdateCheck.h>

#include <lang/Thread.h>
#include <net/HttpFileInputStream.h>

#include <gtest/gtest.h>

/** Update checks aimed at the loopback peer; the server settings come back afterwards. */
class UpdateCheckPeerTest : public ::testing::Test {
protected:
    void SetUp() override { UpdateCheck::setHostOverride("127.0.0.1"); }
    void TearDown() override {
        UpdateCheck::setHostOverride(nullptr);
        net::HttpFileInputStream::setPortOverride(80);
    }

    static void aim(const PeerProcess& peer) {
        ASSERT_GT(peer.port(), 0);
        net::HttpFileInputStream::setPortOverride(static_cast<unsigned short>(peer.port()));
    }

    /**
     * Polls take as the frames do until a reply comes or no worker is left
     * (at most boundMs); whether a reply came.
     */
    static bool settle(UpdateCheck& check, UpdateCheck::Reply* reply, long long boundMs = 40000) {
        const long long end = UpdateCheck::nowMs() + boundMs;
        while (check.busy() && UpdateCheck::nowMs() < end) {
            if (check.take(reply))
                return true;
            lang::Thread::sleep(1);
        }
        return check.take(reply);
    }
};

#endif
