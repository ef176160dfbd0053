/*
 * Tests the scene-graph node: pre-order walks bounded by a root, default fields and class-id bits,
 * cloning, and linking and unlinking in the sibling list. Further tests cover refused cyclic
 * links, searches by name and id, enabling a subtree, world transforms, lookAt, hierarchy printing
 * and tearing down a very wide tree. SmallTree is the shared fixture; linkTo puts a node first
 * among its siblings, so the children are linked in reverse to read k1, k2, k3. The utility
 * helpers turn the walk order and child names into string lists for comparison.
 */
#include "DebugCapture.h"
#include "SceneGraphTestUtil.h"

#include <hgr/Node.h>
#include <lang/Exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using hgr::Node;
using scenetest::expectNear;
using scenetest::names;
using scenetest::named;
using scenetest::walk;

namespace {

/** root with children k1, k2, k3 in that order and g1 under k1. */
struct SmallTree {
    lang::Ptr<Node> root = named("root");
    // Raw pointers: each child is kept alive by its parent's link, so all of them live as long as
    // root.
    Node* k1;
    Node* k2;
    Node* k3;
    Node* g1;

    SmallTree() {
        k3 = named("k3", root);
        k2 = named("k2", root);
        k1 = named("k1", root);
        g1 = named("g1", k1);
    }
};

} // namespace

TEST(HgrNode, WalksInPreOrderWithinTheRootsSubtree) {
    SmallTree t;
    // Each case walks from start and stays under root: starting at g1 with root k1 stops after g1,
    // since k2 lies outside k1's subtree.
    struct Case {
        Node* start;
        const Node* root;
        std::vector<std::string> expected;
    } cases[] = {
        {t.root, t.root, {"root", "k1", "g1", "k2", "k3"}},
        {t.k1, t.k1, {"k1", "g1"}},
        {t.g1, t.k1, {"g1"}},
        // A null root walks on into the following branches.
        {t.g1, nullptr, {"g1", "k2", "k3"}},
        {t.k3, t.k3, {"k3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, walk(c.start, c.root)) << c.start->name().c_str();
}

TEST(HgrNode, NewNodeDefaults) {
    lang::Ptr<Node> node = new Node;
    EXPECT_EQ(0x0001, node->flags());
    EXPECT_EQ(-1, node->transformIndex());
    EXPECT_EQ(0, node->id());
    EXPECT_EQ(nullptr, node->userData());
    EXPECT_EQ(0, node->name().length());
    expectNear(math::float3x4(1), node->transform());
}

TEST(HgrNode, ClassIdReplacesOnlyItsBits) {
    lang::Ptr<Node> node = new Node;
    // Disabling before two setClassId calls checks that each call replaces the previous id and
    // leaves the other flag bits as they were.
    node->setEnabled(false);
    node->setClassId(Node::NODE_LIGHT);
    node->setClassId(Node::NODE_MESH);
    EXPECT_EQ(0x0070, node->flags());
    EXPECT_EQ(Node::NODE_MESH, node->classId());
}

TEST(HgrNode, CloneCopiesTheSubtreeInOrderWithoutIdentity) {
    SmallTree t;
    Node::UserData data;
    t.root->setID(7);
    t.root->setUserData(&data);
    t.k2->setID(3);
    t.k2->setEnabled(false);
    t.k2->setPosition(math::float3(1, 2, 3));
    t.k1->linkTo(t.root); // still first
    // The clone copies names, order, enabled state and transforms but not ids or user data, and
    // the copy has no parent.
    lang::Ptr<Node> copy = t.root->clone();

    EXPECT_EQ(walk(t.root, t.root), walk(copy, copy));
    EXPECT_EQ(nullptr, copy->parent());
    // next(copy) keeps the walk inside the copy's subtree.
    for (Node* node = copy; node; node = node->next(copy)) {
        EXPECT_EQ(0, node->id());
        EXPECT_EQ(nullptr, node->userData());
    }
    Node* k2 = copy->getNodeByName("k2");
    EXPECT_NE(t.k2, k2);
    EXPECT_FALSE(k2->enabled());
    expectNear(t.k2->transform(), k2->transform());
}

TEST(HgrNode, LinkingTwiceToOneParentLeavesOneLinkFirst) {
    SmallTree t;
    t.k3->linkTo(t.root);
    // A second link to the same parent only moves the node to the front, with no duplicate entry,
    // so k3 precedes k1 and k2.
    t.k3->linkTo(t.root);
    EXPECT_EQ((std::vector<std::string>{"k3", "k1", "k2"}), names(t.root));
    EXPECT_EQ(t.root, t.k3->parent());
}

TEST(HgrNode, UnlinkRepairsTheSiblingList) {
    struct Case {
        const char* unlinked;
        std::vector<std::string> left;
    } cases[] = {
        {"k1", {"k2", "k3"}},
        {"k2", {"k1", "k3"}},
        {"k3", {"k1", "k2"}},
    };
    for (const Case& c : cases) {
        SmallTree t;
        // Held by a Ptr so that unlinking, which drops the parent's reference, does not destroy
        // the node.
        lang::Ptr<Node> kept = t.root->getNodeByName(c.unlinked);
        // Unlinking the first, middle or last child leaves the others in order and clears the
        // node's parent and next sibling.
        kept->unlink();
        EXPECT_EQ(c.left, names(t.root)) << c.unlinked;
        EXPECT_EQ(nullptr, kept->parent());
        EXPECT_EQ(nullptr, kept->nextSibling());
        // Relinked, the node leads again and the walk still ends.
        kept->linkTo(t.root);
        EXPECT_EQ(c.unlinked, names(t.root).front());
        // All five nodes are walked: a broken sibling link would loop or lose nodes.
        EXPECT_EQ(5u, walk(t.root, t.root).size());
    }
}

TEST(HgrNode, UnlinkReleasesANodeOnlyItsParentHeld) {
    lang::Ptr<Node> root = named("root");
    lang::Ptr<Node> watched = named("child", root);
    Node* child = watched;
    // Dropping the test's own reference leaves the parent's link as the only one.
    watched = nullptr;
    EXPECT_EQ(1, child->references());
    // Moving it under another parent keeps it alive.
    lang::Ptr<Node> other = named("other");
    // Relinking passes the single reference from root to other without freeing the node on the
    // way.
    child->linkTo(other);
    EXPECT_EQ(1, child->references());
    EXPECT_EQ(other, child->parent());
    EXPECT_EQ(nullptr, root->firstChild());
}

TEST(HgrNode, AncestryAndDepth) {
    SmallTree t;
    EXPECT_TRUE(t.g1->hasParent(t.root));
    EXPECT_TRUE(t.g1->hasParent(t.k1));
    // hasParent is false for the node itself and for null.
    EXPECT_FALSE(t.g1->hasParent(t.g1));
    EXPECT_FALSE(t.g1->hasParent(nullptr));
    EXPECT_FALSE(t.g1->hasParent(t.k2));
    EXPECT_EQ(0, t.root->depth());
    EXPECT_EQ(2, t.g1->depth());
    EXPECT_EQ(t.root.ptr(), t.g1->root());
    EXPECT_EQ(t.root.ptr(), t.root->root());
}

TEST(HgrNode, RefusesLinksThatWouldMakeACycle) {
    SmallTree t;
    struct Case {
        Node* node;
        Node* parent;
        const char* message;
    } cases[] = {
        {t.k1, nullptr, "Cannot link node \"k1\" to \"\"."},
        {t.k1, t.k1, "Cannot link node \"k1\" to \"k1\"."},
        {t.k1, t.g1, "Cannot link node \"k1\" to \"g1\"."},
        {t.root, t.g1, "Cannot link node \"root\" to \"g1\"."},
    };
    // Each refused link, to null, to itself or to its own descendant, throws a message naming both
    // nodes (an empty name for null) and leaves the tree unchanged.
    const std::vector<std::string> before = walk(t.root, t.root);
    for (const Case& c : cases) {
        try {
            c.node->linkTo(c.parent);
            ADD_FAILURE() << c.message;
        } catch (const lang::Exception& e) {
            EXPECT_STREQ(c.message, e.getMessage().format().c_str());
        }
        EXPECT_EQ(before, walk(t.root, t.root));
    }
    EXPECT_EQ(t.root.ptr(), t.k1->parent());
}

TEST(HgrNode, SearchesByNameAndId) {
    SmallTree t;
    t.k2->setID(42);
    EXPECT_EQ(t.g1, t.k1->findNodeByNameFromSubtree("g1"));
    // The FromSubtree searches look only under the node, while the plain ones search from the
    // tree's root, as the k3 results and the scene names in the messages show.
    EXPECT_EQ(nullptr, t.k1->findNodeByNameFromSubtree("k3"));
    EXPECT_EQ(t.k3, t.g1->findNodeByName("k3"));
    EXPECT_EQ(t.k3, t.k1->getNodeByName("k3"));
    EXPECT_EQ(nullptr, t.root->findNodeByName("k")); // whole names only
    // Searching by id from g1 also searches the whole tree and finds k2.
    EXPECT_EQ(t.k2, t.g1->find(42));

    struct Case {
        std::function<void()> search;
        const char* message;
    } cases[] = {
        {[&] { t.k1->getNodeByNameFromSubtree("k3"); }, "Node named \"k3\" not found in scene \"k1\"."},
        {[&] { t.k1->getNodeByName("k4"); }, "Node named \"k4\" not found in scene \"root\"."},
        {[&] { t.g1->find(5); }, "Node with id \"5\" not found in scene \"root\"."},
    };
    for (const Case& c : cases) {
        try {
            c.search();
            ADD_FAILURE() << c.message;
        } catch (const lang::Exception& e) {
            EXPECT_STREQ(c.message, e.getMessage().format().c_str());
        }
    }
}

TEST(HgrNode, EnablingAHierarchyStaysInTheSubtree) {
    SmallTree t;
    t.k1->setEnabledHierarchy(false);
    EXPECT_FALSE(t.k1->enabled());
    EXPECT_FALSE(t.g1->enabled());
    EXPECT_TRUE(t.k2->enabled());
    EXPECT_TRUE(t.root->enabled());
}

TEST(HgrNode, WorldTransformIsTheProductFromTheRoot) {
    SmallTree t;
    t.root->setTransform(math::float3x4(math::float3x3(math::float3(0, 0, 1), 1.5707964f), math::float3(1, 0, 0)));
    t.k1->setTransform(math::float3x4(math::float3x3(2), math::float3(0, 1, 0)));
    t.g1->setPosition(math::float3(1, 0, 0));
    // (1,0,0) scaled by 2 and moved to (2,1,0), turned a quarter about z to (-1,2,0), then moved by (1,0,0).
    const math::float3 p = t.g1->worldTransform().transform(math::float3(0, 0, 0));
    expectNear(math::float3(0, 2, 0), p);
}

TEST(HgrNode, LookAtKeepsThePositionAndAimsZ) {
    SmallTree t;
    t.k1->setTransform(math::float3x4(math::float3x3(math::float3(1, 0, 0), 0.5f), math::float3(0, 0, 3)));
    t.g1->setTransform(math::float3x4(math::float3x3(3), math::float3(1, 2, 0)));
    const math::float3x4 before = t.g1->worldTransform();
    const math::float3 eye = before.transform(math::float3(0, 0, 0));

    // Looking at its own position changes nothing.
    t.g1->lookAt(eye, math::float3(0, 1, 0));
    expectNear(before, t.g1->worldTransform());

    const math::float3 target(5, -1, 2);
    // Aiming at a point keeps the eye, turns local z toward the target and resets the scale of 3
    // to 1.
    t.g1->lookAt(target, math::float3(0, 1, 0));
    const math::float3x4 after = t.g1->worldTransform();
    expectNear(eye, after.transform(math::float3(0, 0, 0)));
    expectNear(math::normalize0(target - eye), after.rotate(math::float3(0, 0, 1)));
    expectNear(math::float3(1, 1, 1), after.scale());

    t.k3->setPosition(math::float3(-4, 0, 0));
    // The node overload aims at that node's world position, (-4,0,0) because root has an identity
    // transform.
    t.g1->lookAt(t.k3);
    expectNear(math::normalize0(math::float3(-4, 0, 0) - eye), t.g1->worldTransform().rotate(math::float3(0, 0, 1)));
}

TEST(HgrNode, PrintsTheHierarchyIndentedByWholeTreeDepth) {
    lang::Ptr<Node> root = named("n0");
    Node* deepest = root;
    // A chain n0 to n70, each the child of the one before.
    for (int i = 1; i <= 70; ++i)
        deepest = named(("n" + std::to_string(i)).c_str(), deepest);
    Node* start = deepest->parent()->parent(); // depth 68
    // leaf joins n68 after n69 did, so it comes first among n68's children.
    named("leaf", start);

    DebugCapture capture;
    start->printHierarchy();
    const std::vector<std::string>& lines = capture.lines();
    ASSERT_EQ(5u, lines.size());
    // A header of 57 dashes, then 4 spaces per depth in the whole tree rather than relative to
    // start: n68 gets 272 spaces.
    EXPECT_EQ(std::string(57, '-') + "\n", lines[0]);
    EXPECT_EQ(std::string(68 * 4, ' ') + "n68\n", lines[1]);
    EXPECT_EQ(std::string(69 * 4, ' ') + "leaf\n", lines[2]);
    EXPECT_EQ(std::string(69 * 4, ' ') + "n69\n", lines[3]);
    EXPECT_EQ(std::string(70 * 4, ' ') + "n70\n", lines[4]);
}

TEST(HgrNode, DestroysAHundredThousandChildrenOnAFlatStack) {
    int deaths = 0;
    struct Counted : Node {
        int* deaths;
        explicit Counted(int* d) : deaths(d) {}
        ~Counted() override { ++*deaths; }
    };
    lang::Ptr<Node> root = new Counted(&deaths);
    for (int i = 0; i < 100000; ++i)
        (new Counted(&deaths))->linkTo(root);
    // Releasing the root must destroy every node exactly once: 100000 children plus the root.
    root = nullptr;
    EXPECT_EQ(100001, deaths);
}
