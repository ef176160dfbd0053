#ifndef ZO_TESTS_STUBBACKENDCONTEXT_H
#define ZO_TESTS_STUBBACKENDCONTEXT_H

#include "StubContext.h"

#include <gr/BackEndContext.h>
#include <lang/Array.h>

/**
 * The stub context as the context of back-end device objects: it counts
 * batch flushes and keeps the sort inputs.
 */
class StubBackEndContext : public StubContext, public gr::BackEndContext {
public:
    int flushes = 0;
    math::float4x4 sortWorldTransform = math::float4x4(1.0f);
    math::float4 sortCameraPosition = math::float4(0, 0, 0, 0);
    lang::Array<math::float4x4> sortBones;

    void flushBatch() override { ++flushes; }
    void setSortWorldTransform(const math::float4x4& tm) override { sortWorldTransform = tm; }
    void setSortCameraPosition(const math::float4& position) override { sortCameraPosition = position; }
    void setSortBones(math::float4x4* const* matrices, int count) override {
        sortBones.resize(count);
        for (int i = 0; i < count; ++i)
            sortBones[i] = *matrices[i];
    }
};

#endif
