/*
 * Checks the intrusive reference count of lang::Object and the Ptr smart pointer that drives it.
 * It uses TrackedObject, which increments an int it is given when destroyed, so each test can
 * count deletions. release() alone never deletes, and a copied object starts its own count at
 * zero. A Ptr deletes its object only when the last Ptr lets go, including across self-assignment
 * and conversion to Ptr<Object>. The last test pins the starting state of the GlobalStorage
 * instance.
 */
#include <lang/GlobalStorage.h>
#include <lang/Object.h>
#include <lang/Ptr.h>

#include "TrackedObject.h"

#include <gtest/gtest.h>

using namespace lang;

namespace {

using Tracked = TrackedObject;

TEST(Object, ReleaseWithoutReferenceGoesNegativeAndKeepsObject) {
    int deaths = 0;
    Tracked* o = new Tracked(&deaths);
    // With no Ptr holding it, release() drops the count to -1 and leaves the object alive, so it
    // must still be deleted by hand.
    o->release();
    EXPECT_EQ(-1, o->references());
    EXPECT_EQ(0, deaths);
    delete o;
    EXPECT_EQ(1, deaths);
}

TEST(Object, CopyStartsAtZeroReferences) {
    int deaths = 0;
    Tracked a(&deaths);
    a.addReference();
    a.addReference();
    a.addReference();
    Tracked b(a);
    EXPECT_EQ(3, a.references());
    EXPECT_EQ(0, b.references());
}

TEST(Ptr, LastOwnerDeletesExactlyOnce) {
    int deaths = 0;
    Ptr<Tracked> first = new Tracked(&deaths);
    Ptr<Tracked> second = first;
    EXPECT_EQ(2, first->references());
    first = nullptr;
    EXPECT_EQ(0, deaths);
    EXPECT_EQ(1, second->references());
    second = nullptr;
    EXPECT_EQ(1, deaths);
}

TEST(Ptr, SelfAssignmentKeepsObjectAndCount) {
    int deaths = 0;
    Ptr<Tracked> p = new Tracked(&deaths);
    Ptr<Tracked> alias = p;
    p = p;
    p = alias;
    // Reassigning a Ptr its own object, whether from itself, from an alias or from its raw
    // pointer, must leave the count at 2 and delete nothing.
    p = p.ptr();
    EXPECT_EQ(0, deaths);
    EXPECT_EQ(2, p->references());
}

TEST(Ptr, ConvertsToBaseAndStaysOneWordWide) {
    int deaths = 0;
    Ptr<Tracked> derived = new Tracked(&deaths);
    Ptr<Object> base = derived;
    EXPECT_EQ(2, base->references());
    derived = nullptr;
    base = nullptr;
    EXPECT_EQ(1, deaths);
    static_assert(sizeof(Ptr<Object>) == sizeof(void*), "Ptr must be one pointer wide");
}

TEST(GlobalStorage, SlotsStartEmpty) {
    EXPECT_EQ(nullptr, GlobalStorage::sm_instance.m_hgrGlobals);
    EXPECT_EQ(nullptr, GlobalStorage::sm_instance.m_app);
}

} // namespace
