#ifndef ZO_TESTS_STUBBACKENDCONTEXT_H
#define ZO_TESTS_STUBBACKENDCONTEXT_H

#include "StubContext.h"

#include <gr/BackEndContext.h>
#include <gr/SortBuffer.h>
#include <lang/Array.h>

#include <vector>

/**
 * The stub context as the context of back-end device objects: it counts
 * batch flushes, keeps the sort inputs and lists the textures that asked
 * to be removed. Statistics and texture shadowing are the stub context's.
 */
class StubBackEndContext : public StubContext, public gr::BackEndContext {
public:
    int flushes = 0;
    math::float4x4 sortWorldTransform = math::float4x4(1.0f);
    math::float4 sortCameraPosition = math::float4(0, 0, 0, 0);
    lang::Array<math::float4x4> sortBones;
    gr::SortBuffer sortBuffer;
    std::vector<gr::Texture*> removedTextures;

    void flushBatch() override { ++flushes; }
    void setSortWorldTransform(const math::float4x4& tm) override { sortWorldTransform = tm; }
    void setSortCameraPosition(const math::float4& position) override { sortCameraPosition = position; }
    void setSortBones(math::float4x4* const* matrices, int count) override {
        sortBones.resize(count);
        for (int i = 0; i < count; ++i)
            sortBones[i] = *matrices[i];
    }

    const math::float4& getSortCameraPosition() const override { return sortCameraPosition; }
    const math::float4x4& getSortWorldTransform() const override { return sortWorldTransform; }
    const math::float4x4* getSortBones() const override { return sortBones.begin(); }
    int getSortBoneCount() const override { return sortBones.size(); }
    gr::SortBuffer& getSortBuffer() override { return sortBuffer; }
    gr::Context::Statistics& renderStatistics() override { return statistics(); }
    bool textureShadowing() const override { return isTextureShadowingEnabled(); }
    void removeTexture(gr::Texture* texture) override { removedTextures.push_back(texture); }
};

#endif
