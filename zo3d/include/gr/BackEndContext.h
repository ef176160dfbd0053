#ifndef GR_BACKENDCONTEXT_H
#define GR_BACKENDCONTEXT_H

#include <gr/Context.h>
#include <math/float4.h>
#include <math/float4x4.h>

namespace gr {

class SortBuffer;
class Texture;

/**
 * What the device objects of a back end need from the context that created
 * them. Both OpenGL contexts implement it; shaders, textures and primitives
 * keep a plain pointer to it.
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

    /**
     * What sorted draws read: the camera position (x, y, z), the world
     * transform (the fixed-function context's current world matrix) and the
     * bone matrices (none in the fixed-function context).
     */
    virtual const math::float4& getSortCameraPosition() const = 0;
    virtual const math::float4x4& getSortWorldTransform() const = 0;
    virtual const math::float4x4* getSortBones() const = 0;
    virtual int getSortBoneCount() const = 0;
    /** Scratch memory of the sorts, kept for the context's life. */
    virtual SortBuffer& getSortBuffer() = 0;

    /** The counters that primitives add their draws to. */
    virtual Context::Statistics& renderStatistics() = 0;
    /** True when textures keep a copy of their uploads for restore. */
    virtual bool textureShadowing() const = 0;
    /** Called by a texture's destructor before its OpenGL objects go. */
    virtual void removeTexture(Texture* texture) = 0;
};

} // namespace gr

#endif
