#ifndef ZO_TESTS_HGR_SCENEFILEWRITER_H
#define ZO_TESTS_HGR_SCENEFILEWRITER_H

#include <gr/Context.h>
#include <gr/Primitive.h>
#include <gr/Shader.h>
#include <hgr/Node.h>
#include <hgr/TransformAnimation.h>
#include <hgr/UserPropertySet.h>
#include <lang/Ptr.h>
#include <math/float3.h>
#include <math/float4.h>

#include <string>
#include <utility>
#include <vector>

/**
 * The tests' whole-file converter: the scene content below written as one
 * scene file through hgr::SceneOutputStream, with the fog, the section
 * counts, the check ids and the texture and material records around it.
 */
namespace scenefile {

struct Texture {
    std::string name;
    int type; // 0 a 2D texture, 1 a cube texture
};

struct Material {
    std::string name;
    std::string file;
    lang::Ptr<gr::Shader> shader; // what the primitives of this material use
    int flags = 0;
    std::vector<std::pair<std::string, int>> textures;
    std::vector<std::pair<std::string, math::float4>> vectors;
    std::vector<std::pair<std::string, float>> floats;
};

struct Content {
    gr::Context::PlatformType platform = gr::Context::PLATFORM_GL2;
    int fogType = 0;
    float fogStart = 0;
    float fogEnd = 1000;
    math::float3 fogColor{1, 1, 1};
    std::vector<Texture> textures;
    std::vector<Material> materials;
    std::vector<lang::Ptr<gr::Primitive>> primitives;
    /** Parentless roots and their subtrees; the writer sorts the nodes into their sections. */
    std::vector<lang::Ptr<hgr::Node>> roots;
    std::vector<std::pair<std::string, lang::Ptr<hgr::TransformAnimation>>> animations;
    lang::Ptr<hgr::UserPropertySet> properties;
};

/** The file's bytes. */
std::string write(const Content& content);
/** The nodes in file order: meshes, cameras, lights, dummies, line sets, plain nodes, each in pre-order. */
std::vector<hgr::Node*> fileOrder(const Content& content);

/** A V3_32 triangle list primitive of those positions (and indices), using shader. */
lang::Ptr<gr::Primitive> triangles(gr::Context* context, gr::Shader* shader, const std::vector<math::float3>& positions,
                                   const std::vector<int>& indices = {});

} // namespace scenefile

#endif
