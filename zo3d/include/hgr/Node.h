#ifndef HGR_NODE_H
#define HGR_NODE_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <math/float3x4.h>

#include <cstdint>

namespace hgr {

/**
 * Element of the scene graph: a named, counted object with a local
 * transform, a flag word (enabled bit, class id, light type, bound space) and
 * tree links. A parent holds its first child and each child its next
 * sibling, so holding a root keeps the whole tree alive; the parent and
 * previous links are plain pointers that only linkTo and unlink change.
 *
 * Node kinds are told apart by classId(), never by run-time type information.
 */
class Node : public lang::Object {
public:
    enum NodeClassId {
        NODE_DEFAULT = 0x00,
        NODE_CAMERA = 0x10,
        NODE_CONSOLE = 0x20,
        NODE_DUMMY = 0x30,
        NODE_LIGHT = 0x40,
        NODE_SCENE = 0x50,
        NODE_LINES = 0x60,
        NODE_MESH = 0x70,
        NODE_VISUAL = 0x80,
        NODE_PARTICLESYSTEM = 0x90,
    };

    enum Flags {
        NODE_ENABLED = 0x0001,
        NODE_LIGHTTYPE = 0x000C,
        NODE_CLASS = 0x01F0,
        NODE_WORLDSPACEBOUND = 0x0200,
    };

    /** Opaque application data; the node never owns or frees it. */
    class UserData {};

    Node();
    /** A deep copy of the subtree: same name, transform and flags; no links, no user data, id 0. */
    Node(const Node& other);
    ~Node() override;

    Node& operator=(const Node&) = delete;

    /** A new copy made by the copy constructor of the node's own class. */
    virtual Node* clone() const;
    /** A rule, then each node of the subtree indented four spaces per ancestor, through lang::Debug. */
    virtual void printHierarchy() const;

    void setTransform(const math::float3x4& tm) { m_tm = tm; }
    void setRotation(const math::float3x3& rotation) { m_tm.setRotation(rotation); }
    void setPosition(const math::float3& position) { m_tm.setTranslation(position); }
    const math::float3x4& transform() const { return m_tm; }
    /** T(root) * ... * T(parent) * T(this), computed afresh. */
    math::float3x4 worldTransform() const;

    /** Turns the node so its +Z points at target; keeps the world position, drops the scale. */
    void lookAt(const math::float3& target, const math::float3& up = math::float3(0, 1, 0));
    void lookAt(const Node* target, const math::float3& up = math::float3(0, 1, 0));

    /**
     * Makes the node the first child of parent. A null parent, the node
     * itself or one of its descendants throws lang::Exception and changes nothing.
     */
    void linkTo(Node* parent);
    /** Removes the node from its parent; this drops the parent's reference. */
    void unlink();

    /** True for an ancestor at any level; false for the node itself and for null. */
    bool hasParent(const Node* node) const;
    Node* parent() const { return m_parent; }
    Node* firstChild() const { return m_child; }
    Node* nextSibling() const { return m_next; }
    Node* root() const;
    int depth() const;
    /** The next node in pre-order within root's subtree; null root walks on into the following branches. */
    Node* next(const Node* root) const;

    void setEnabled(bool enabled);
    void setEnabledHierarchy(bool enabled);
    bool enabled() const { return (m_flags & NODE_ENABLED) != 0; }
    void setClassId(NodeClassId id) { m_flags = uint16_t((m_flags & ~NODE_CLASS) | id); }
    NodeClassId classId() const { return NodeClassId(m_flags & NODE_CLASS); }
    int flags() const { return m_flags; }

    void setName(const lang::String& name) { m_name = name; }
    const lang::String& name() const { return m_name; }
    void setID(int id) { m_id = id; }
    int id() const { return m_id; }
    void setUserData(UserData* data) { m_userData = data; }
    UserData* userData() const { return m_userData; }

    /** Index of this node's entry in the transform cache of the camera that cached it last; -1 before. */
    int transformIndex() const { return m_tmIndex; }
    void setTransformIndex(int index) { m_tmIndex = index; }

    Node* findNodeByNameFromSubtree(const lang::String& name);
    Node* findNodeByName(const lang::String& name) const;
    /** Like findNodeByNameFromSubtree; a miss throws lang::Exception naming this node. */
    Node* getNodeByNameFromSubtree(const lang::String& name);
    /** Like findNodeByName; a miss throws lang::Exception naming the root. */
    Node* getNodeByName(const lang::String& name) const;
    /** The first node of the whole tree with that id; a miss throws lang::Exception. */
    Node* find(int id) const;

protected:
    // Takes a file's flag bits into the node.
    friend class SceneInputStream;

    void setFlag(int mask, bool on) { m_flags = uint16_t(on ? (m_flags | mask) : (m_flags & ~mask)); }
    void setFlagBits(int mask, int value) { m_flags = uint16_t((m_flags & ~mask) | (value & mask)); }

private:
    math::float3x4 m_tm;
    uint16_t m_flags;
    // An int, not 16 bits: large trees would wrap to negative cache indices.
    int m_tmIndex;
    Node* m_parent;
    lang::Ptr<Node> m_child;
    lang::Ptr<Node> m_next;
    Node* m_previous;
    lang::String m_name;
    UserData* m_userData;
    int m_id;

    /** Takes the node out of its sibling list; the caller keeps it alive. */
    void detach();
    static Node* findFrom(Node* start, const lang::String& name);
};

} // namespace hgr

#endif
