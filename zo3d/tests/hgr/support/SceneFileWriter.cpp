/*
 * Writes a test scene as one scene file. write emits the fog settings, then blocks for textures
 * with materials, primitives, six node sections, animations and user properties, each block led by
 * a check id that rises by one. fileOrder gathers nodes by walking every root's subtree and
 * regroups them by class in SECTIONS order. That same ordered list is given to every node writer
 * as the full node table. The materials' shaders go to the primitive writer and the primitives go
 * to the mesh writer. triangles builds a position-only primitive for such scenes.
 */
#include "SceneFileWriter.h"

#include <gr/ContextObject.h>
#include <hgr/Camera.h>
#include <hgr/Dummy.h>
#include <hgr/Light.h>
#include <hgr/Lines.h>
#include <hgr/Mesh.h>
#include <hgr/SceneOutputStream.h>
#include <io/ByteArrayOutputStream.h>


namespace scenefile {

namespace {

// Both write and fileOrder iterate this list, so sections and the node table agree; a node whose
// class is not listed is left out of the file.
const hgr::Node::NodeClassId SECTIONS[] = {hgr::Node::NODE_MESH, hgr::Node::NODE_CAMERA, hgr::Node::NODE_LIGHT,
                                           hgr::Node::NODE_DUMMY, hgr::Node::NODE_LINES, hgr::Node::NODE_DEFAULT};

lang::Array<hgr::Node*> ofClass(const std::vector<hgr::Node*>& nodes, hgr::Node::NodeClassId id) {
    lang::Array<hgr::Node*> out;
    for (hgr::Node* node : nodes) {
        if (node->classId() == id)
            out.add(node);
    }
    return out;
}

// The count comes first, then each node through the writer for its class; every writer gets the
// whole ordered list, not only this section.
void writeNodes(hgr::SceneOutputStream& out, const lang::Array<hgr::Node*>& section, const lang::Array<hgr::Node*>& all,
                const lang::Array<gr::Primitive*>& primitives) {
    out.writeInt(section.size());
    for (hgr::Node* node : section) {
        switch (node->classId()) {
        case hgr::Node::NODE_MESH:
            out.writeMesh(static_cast<hgr::Mesh*>(node), primitives, all);
            break;
        case hgr::Node::NODE_CAMERA:
            out.writeCamera(static_cast<hgr::Camera*>(node), all);
            break;
        case hgr::Node::NODE_LIGHT:
            out.writeLight(static_cast<hgr::Light*>(node), all);
            break;
        case hgr::Node::NODE_DUMMY:
            out.writeDummy(static_cast<hgr::Dummy*>(node), all);
            break;
        case hgr::Node::NODE_LINES:
            out.writeLines(static_cast<hgr::Lines*>(node), all);
            break;
        default:
            out.writeNode(node, all);
        }
    }
}

} // namespace

std::vector<hgr::Node*> fileOrder(const Content& content) {
    std::vector<hgr::Node*> walked;
    for (hgr::Node* root : content.roots) {
        // Collects each root's subtree, stopping when next(root) returns null.
        for (hgr::Node* node = root; node; node = node->next(root))
            walked.push_back(node);
    }
    std::vector<hgr::Node*> out;
    // The regrouping keeps walk order within a section. Roots [dummy D with child mesh M] give [M,
    // D].
    for (hgr::Node::NodeClassId id : SECTIONS) {
        for (hgr::Node* node : ofClass(walked, id))
            out.push_back(node);
    }
    return out;
}

std::string write(const Content& content) {
    io::ByteArrayOutputStream bytes(1024);
    hgr::SceneOutputStream out(&bytes, 0, content.platform, 0x12345);
    out.writeByte(content.fogType);
    out.writeFloat(content.fogStart);
    out.writeFloat(content.fogEnd);
    out.writeFloat3(content.fogColor);

    // Ids rise by one per block, ten in all: textures with materials, primitives, the six
    // sections, animations, and properties.
    int id = 0x12345600;
    out.writeInt(id++);
    out.writeInt(int(content.textures.size()));
    for (const Texture& texture : content.textures) {
        out.writeUTF(texture.name.c_str());
        out.writeInt(texture.type);
    }
    out.writeInt(int(content.materials.size()));
    lang::Array<gr::Shader*> shaders;
    for (const Material& material : content.materials) {
        out.writeUTF(material.name.c_str());
        out.writeUTF(material.file.c_str());
        out.writeInt(material.flags);
        // A material's parameter counts are written as single bytes, and texture parameter values
        // as shorts.
        out.writeByte(int(material.textures.size()));
        for (const auto& parameter : material.textures) {
            out.writeUTF(parameter.first.c_str());
            out.writeShort(parameter.second);
        }
        out.writeByte(int(material.vectors.size()));
        for (const auto& parameter : material.vectors) {
            out.writeUTF(parameter.first.c_str());
            out.writeFloat4(parameter.second);
        }
        out.writeByte(int(material.floats.size()));
        for (const auto& parameter : material.floats) {
            out.writeUTF(parameter.first.c_str());
            out.writeFloat(parameter.second);
        }
        // Collected in material order and passed with each primitive to writePrimitive.
        shaders.add(material.shader);
    }

    out.writeInt(id++);
    out.writeInt(int(content.primitives.size()));
    lang::Array<gr::Primitive*> primitives;
    for (gr::Primitive* primitive : content.primitives) {
        out.writePrimitive(primitive, shaders);
        primitives.add(primitive);
    }

    // The same ordered list feeds both the full node table and each section's selection, so
    // section contents follow fileOrder.
    const std::vector<hgr::Node*> ordered = fileOrder(content);
    lang::Array<hgr::Node*> all;
    for (hgr::Node* node : ordered)
        all.add(node);
    for (hgr::Node::NodeClassId section : SECTIONS) {
        out.writeInt(id++);
        writeNodes(out, ofClass(ordered, section), all, primitives);
    }

    out.writeInt(id++);
    out.writeInt(int(content.animations.size()));
    for (const auto& animation : content.animations) {
        out.writeUTF(animation.first.c_str());
        out.writeTransformAnimation(animation.second);
    }
    out.writeInt(id++);
    out.writeUserPropertySet(content.properties);
    const lang::Array<unsigned char>& written = bytes.toByteArray();
    return std::string(written.begin(), written.end());
}

// Creates a position-only V3_32 triangle list, then writes each position with w set to 1 while the
// write lock is held; the lock lasts until return.
lang::Ptr<gr::Primitive> triangles(gr::Context* context, gr::Shader* shader, const std::vector<math::float3>& positions,
                                   const std::vector<int>& indices) {
    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_32);
    lang::Ptr<gr::Primitive> primitive = context->createPrimitive(
        gr::Primitive::PRIM_TRIANGLES, format, int(positions.size()), int(indices.size()), gr::Context::UsageFlags(2));
    gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
    for (size_t i = 0; i < positions.size(); ++i) {
        const math::float4 p(positions[i].x, positions[i].y, positions[i].z, 1);
        primitive->setVertexPositions(int(i), &p, 1);
    }
    // With no indices, setIndices is skipped and the primitive stays non-indexed.
    if (!indices.empty())
        primitive->setIndices(0, indices.data(), int(indices.size()));
    primitive->setShader(shader);
    return primitive;
}

} // namespace scenefile
