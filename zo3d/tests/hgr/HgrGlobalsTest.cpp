/*
 * Exercises hgr::Globals through its slot in lang::GlobalStorage. DefaultResourceManager::set
 * installs a manager into a holder, get makes one over the first context it is asked with when the
 * slot has none, cleanup removes the holder and releases its manager, and init puts in a fresh
 * holder. The fixture calls cleanup before and after each test, so each test starts with an empty
 * slot. CountedManager reports its destruction through a counter owned by the test, which
 * separates a released reference from a deleted manager.
 */
#include "FakeContext.h"

#include <hgr/DefaultResourceManager.h>
#include <hgr/Globals.h>
#include <lang/GlobalStorage.h>

#include <gtest/gtest.h>

using hgr::DefaultResourceManager;
using hgr::Globals;

namespace {

// Reads the slot directly, so the tests can see whether a holder exists without calling into
// Globals.
hgr::Globals* slot0() {
    return lang::GlobalStorage::sm_instance.m_hgrGlobals;
}

/** A manager that counts its deaths. */
class CountedManager : public DefaultResourceManager {
public:
    // m_deaths points at a counter that must outlive the manager; the destructor increments it, so
    // the test sees when the manager is actually deleted.
    CountedManager(gr::Context* context, int* deaths) : DefaultResourceManager(context), m_deaths(deaths) {}
    ~CountedManager() override { ++*m_deaths; }

private:
    int* m_deaths;
};

class HgrGlobals : public ::testing::Test {
protected:
    // The context stays held for the whole test, so its reference count can be compared before and
    // after a manager is made and released.
    lang::Ptr<FakeContext> context = new FakeContext;
    int deaths = 0;

    // Cleanup on both sides means a holder left by another test, or by a failed assertion, cannot
    // carry over.
    void SetUp() override { Globals::cleanup(); }
    void TearDown() override { Globals::cleanup(); }
};

TEST_F(HgrGlobals, ShellStartAndShutdown) {
    const int references = context->references();
    ASSERT_EQ(nullptr, slot0());
    auto* manager = new CountedManager(context, &deaths);
    DefaultResourceManager::set(manager);
    ASSERT_NE(nullptr, slot0());
    EXPECT_EQ(manager, slot0()->m_resourceManager.ptr());
    // One reference means only the holder owns the manager, since the test keeps a raw pointer;
    // that is why cleanup deleting it shows as deaths == 1.
    EXPECT_EQ(1, manager->references());
    EXPECT_EQ(references + 1, context->references());
    // With a manager installed, get returns it even when given no context.
    EXPECT_EQ(manager, DefaultResourceManager::get(nullptr));
    Globals::cleanup();
    EXPECT_EQ(nullptr, slot0());
    EXPECT_EQ(1, deaths);
    EXPECT_EQ(references, context->references());
}

TEST_F(HgrGlobals, GetInstallsOneOverTheFirstContextAsked) {
    lang::Ptr<FakeContext> other = new FakeContext;
    const int references = context->references(), otherReferences = other->references();
    hgr::ResourceManager* first = DefaultResourceManager::get(context);
    // A second get returns the same manager whatever context it is passed, and takes no reference
    // on the other context.
    EXPECT_EQ(first, DefaultResourceManager::get(other));
    EXPECT_EQ(references + 1, context->references());
    EXPECT_EQ(otherReferences, other->references());
    Globals::cleanup();
    EXPECT_EQ(references, context->references());
    // After cleanup, the next get makes a new manager over the context given this time.
    DefaultResourceManager::get(other);
    EXPECT_EQ(otherReferences + 1, other->references());
    EXPECT_EQ(references, context->references());
}

TEST_F(HgrGlobals, SetReplacesAndNullUninstalls) {
    int laterDeaths = 0;
    lang::Ptr<CountedManager> kept = new CountedManager(context, &deaths);
    DefaultResourceManager::set(kept);
    // Two references: the test's Ptr and the holder's.
    EXPECT_EQ(2, kept->references());
    // Replacing the manager releases the holder's reference on kept without deleting it, since the
    // test still holds one.
    DefaultResourceManager::set(new CountedManager(context, &laterDeaths));
    EXPECT_EQ(1, kept->references());
    Globals* holder = slot0();
    // set(nullptr) deletes the replacement, which nothing else owned, but keeps the same holder in
    // the slot.
    DefaultResourceManager::set(nullptr);
    EXPECT_EQ(1, laterDeaths);
    EXPECT_EQ(holder, slot0());
    EXPECT_EQ(nullptr, slot0()->m_resourceManager.ptr());
    hgr::ResourceManager* fresh = DefaultResourceManager::get(context);
    // An empty holder makes get build a new manager rather than bring back kept; deaths stays 0
    // because kept is still held by the test.
    EXPECT_NE(kept.ptr(), fresh);
    EXPECT_EQ(0, deaths);
}

TEST_F(HgrGlobals, InitReplacesTheHolderAndReleasesItsManager) {
    Globals* first = Globals::init();
    EXPECT_EQ(first, slot0());
    DefaultResourceManager::set(new CountedManager(context, &deaths));
    EXPECT_EQ(first, slot0());
    // A second init replaces the holder: the old holder's manager is deleted, and the new holder
    // starts without one.
    Globals* second = Globals::init();
    EXPECT_EQ(second, slot0());
    EXPECT_EQ(nullptr, second->m_resourceManager.ptr());
    EXPECT_EQ(1, deaths);
    // Cleanup on an already empty slot leaves it null.
    Globals::init();
    Globals::cleanup();
    Globals::cleanup();
    EXPECT_EQ(nullptr, slot0());
}

} // namespace
