#ifndef GR_BACKENDCONTEXT_H
#define GR_BACKENDCONTEXT_H

#include <math/float4.h>
#include <math/float4x4.h>

namespace gr {

/**
 * What the device objects of a back end need from the context that created
 * them. Both OpenGL contexts implement it; shaders and primitives keep a
 * plain pointer to it.
 */
class BackEndContext {
public:
    virtual ~BackEndContext() = default;

    /** Draws the quads the 2D batcher has collected, before a shader draws something else. */
    virtual void flushBatch() = 0;

    /**
     * Inputs of triangle sorting, written by the shaders of a sorting mode:
     * the last shader that set them decides what the next sorted draw uses.
     */
    virtual void setSortWorldTransform(const math::float4x4& tm) = 0;
    virtual void setSortCameraPosition(const math::float4& position) = 0;
    /** Copies count matrices, each given by its own pointer. */
    virtual void setSortBones(math::float4x4* const* matrices, int count) = 0;
};

} // namespace gr

#endif
