#ifndef ZO_GAME_TESTS_UPDATECHECKPEER_H
#define ZO_GAME_TESTS_UPDATECHECKPEER_H

#include "../../zo-core/tests/PeerProcess.h"

#include <UpdateCheck.h>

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
};

#endif
