/*
 * Scene-graph nodes kept in an intrusive tree: each node points to its parent, its first child and
 * its previous and next siblings, and holds a local transform. Linking pushes a node to the front
 * of its new parent's child list after detaching it from any old parent. Destruction detaches the
 * node and unlinks its children one at a time. Printing, enabling and the name and id lookups walk
 * a subtree in pre-order through next(), and world transforms are rebuilt by walking up the parent
 * chain on each call.
 */
#include <hgr/Node.h>

#include "VectorOps.h"

#include <lang/Array.h>
#include <lang/Debug.h>
#include <lang/Exception.h>

#include <string>

namespace hgr {

Node::Node()
    : m_tm(1), m_flags(NODE_ENABLED), m_tmIndex(-1), m_parent(nullptr), m_previous(nullptr), m_userData(nullptr),
      m_id(0) {}

// The copy takes the transform, flags, transform index and name, but starts unlinked with no user
// data and id 0. Children are cloned through the virtual clone(), so each copy keeps its child's
// own type.
Node::Node(const Node& other)
    : lang::Object(), m_tm(other.m_tm), m_flags(other.m_flags), m_tmIndex(other.m_tmIndex), m_parent(nullptr),
      m_previous(nullptr), m_name(other.m_name), m_userData(nullptr), m_id(0) {
    // Each clone becomes the first child, so cloning from the last keeps the order.
    lang::Array<const Node*> children;
    for (const Node* child = other.m_child; child; child = child->m_next)
        children.add(child);
    // Children A, B, C are cloned in the order C, B, A, and the new child list grows [C'], then
    // [B', C'], then [A', B', C'].
    for (int i = children.size() - 1; i >= 0; --i) {
        // A clone() that returns null leaves that child out of the copy.
        if (Node* copy = children[i]->clone())
            copy->linkTo(this);
    }
}

Node::~Node() {
    if (m_parent) {
        // Dying already: the parent's reference must not reach zero again.
        addReference();
        detach();
    }
    // One child at a time: the next sibling moves up to m_child before the
    // child goes, so a long sibling chain never recurses.
    while (m_child)
        m_child->unlink();
}

Node* Node::clone() const {
    return new Node(*this);
}

void Node::printHierarchy() const {
    lang::Debug::printf("%s\n", std::string(57, '-').c_str());
    for (const Node* node = this; node; node = node->next(this)) {
        // depth() counts from the true root, so a subtree printed from an inner node starts
        // indented by that node's full depth.
        const std::string indent(size_t(node->depth()) * 4, ' ');
        lang::Debug::printf("%s%s\n", indent.c_str(), node->m_name.c_str());
    }
}

// Nothing is cached: ancestors' transforms are multiplied on the left, nearest first, so for
// parent P and grandparent G the result is G * P * m_tm.
math::float3x4 Node::worldTransform() const {
    math::float3x4 world = m_tm;
    for (const Node* node = m_parent; node; node = node->m_parent)
        world = node->m_tm * world;
    return world;
}

void Node::lookAt(const math::float3& target, const math::float3& up) {
    // The new local transform is the wanted world transform seen from the parent, which is why the
    // parent's world transform is inverted; a node without a parent uses identity.
    const math::float3x4 parentInverse = m_parent ? m_parent->worldTransform().inverse() : math::float3x4(1);
    const math::float3x4 world = worldTransform();
    const math::float3 eye = column(world, 3);
    const math::float3 d = target - eye;
    // A target closer than 1e-5 units to the eye (squared distance below 1e-10) gives no usable
    // direction, so the transform is left unchanged.
    if (dot(d, d) < 1e-10f)
        return;
    math::float3x3 rotation;
    rotation.generateOrthonormalBasisFromZ(normalize0(d), up);
    // The rotation's Z axis points at the target, and the eye keeps its world position.
    m_tm = parentInverse * math::float3x4(rotation, eye);
}

void Node::lookAt(const Node* target, const math::float3& up) {
    const math::float3x4 world = target->worldTransform();
    lookAt(column(world, 3), up);
}

void Node::linkTo(Node* parent) {
    // Linking to null, to the node itself or to one of its own descendants would break the tree or
    // close a cycle, so each of these throws.
    if (!parent || parent == this || parent->hasParent(this))
        throw lang::Exception(lang::Format("Cannot link node \"{0}\" to \"{1}\".", m_name,
                                           parent ? parent->m_name : lang::String()));
    // Keeps the node alive through the relink, since detaching may drop the link that held it.
    lang::Ptr<Node> self(this);
    detach();
    // Prepends the node, so it becomes its new parent's first child.
    m_next = parent->m_child;
    if (m_next)
        m_next->m_previous = this;
    parent->m_child = this;
    m_parent = parent;
}

void Node::unlink() {
    lang::Ptr<Node> self(this);
    detach();
}

// Splices the node out of its sibling list, and a first child hands m_child on to its next
// sibling. A node without a parent is left untouched.
void Node::detach() {
    if (!m_parent)
        return;
    if (m_previous)
        m_previous->m_next = m_next;
    else
        m_parent->m_child = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
    m_next = nullptr;
    m_previous = nullptr;
    m_parent = nullptr;
}

bool Node::hasParent(const Node* node) const {
    for (const Node* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        if (ancestor == node)
            return true;
    }
    return false;
}

Node* Node::root() const {
    const Node* node = this;
    while (node->m_parent)
        node = node->m_parent;
    return const_cast<Node*>(node);
}

int Node::depth() const {
    int depth = 0;
    for (const Node* node = m_parent; node; node = node->m_parent)
        ++depth;
    return depth;
}

// Pre-order step limited to root's subtree: the first child, else the next sibling of the nearest
// node up to but not including root. With R holding A (child A1) and B, A1 climbs to A and returns
// B, and B climbs to R and returns null. Root's own siblings are never visited.
Node* Node::next(const Node* root) const {
    if (m_child)
        return m_child;
    for (const Node* node = this; node != root; node = node->m_parent) {
        if (node->m_next)
            return node->m_next;
        // Ends the walk at a top node when root is not an ancestor of this node.
        if (!node->m_parent)
            return nullptr;
    }
    return nullptr;
}

void Node::setEnabled(bool enabled) {
    setFlag(NODE_ENABLED, enabled);
}

// Covers this node and all of its descendants, but not its siblings.
void Node::setEnabledHierarchy(bool enabled) {
    for (Node* node = this; node; node = node->next(this))
        node->setEnabled(enabled);
}

Node* Node::findFrom(Node* start, const lang::String& name) {
    for (Node* node = start; node; node = node->next(start)) {
        if (node->m_name == name)
            return node;
    }
    return nullptr;
}

Node* Node::findNodeByNameFromSubtree(const lang::String& name) {
    return findFrom(this, name);
}

// Searches the whole tree this node belongs to, starting at its root, and returns null when the
// name is absent; the get variants throw instead.
Node* Node::findNodeByName(const lang::String& name) const {
    return findFrom(root(), name);
}

Node* Node::getNodeByNameFromSubtree(const lang::String& name) {
    if (Node* node = findNodeByNameFromSubtree(name))
        return node;
    throw lang::Exception(lang::Format("Node named \"{0}\" not found in scene \"{1}\".", name, m_name));
}

Node* Node::getNodeByName(const lang::String& name) const {
    if (Node* node = findNodeByName(name))
        return node;
    throw lang::Exception(lang::Format("Node named \"{0}\" not found in scene \"{1}\".", name, root()->m_name));
}

// Unlike the name lookups, this never returns null: a missing id throws.
Node* Node::find(int id) const {
    Node* top = root();
    for (Node* node = top; node; node = node->next(top)) {
        if (node->m_id == id)
            return node;
    }
    throw lang::Exception(lang::Format("Node with id \"{0}\" not found in scene \"{1}\".", id, top->m_name));
}

} // namespace hgr
