#ifndef ZO_TESTS_NULLCONTEXT_H
#define ZO_TESTS_NULLCONTEXT_H

#include "FakePrimitive.h"
#include "FakeShader.h"
#include "ImageContext.h"

#include <lang/Ptr.h>

#include <vector>

/**
 * A headless rendering context for code that draws 2D content: the image
 * context's recording images, plus logged 2D fills, lines and pattern fills,
 * each line ending with the clip rectangle current at the call:
 *
 *     button uv 10 20 40 21 ... clip -32000 -32000 32000 32000
 *     fill ff00ff00 X Y W H clip L T R B
 *     line ff00ff00 X0 Y0 X1 Y1 WIDTH clip L T R B
 *     texturize IMAGE X Y W H P0 P1 P2 P3 clip L T R B
 *
 * With logRenderState(true) every line then also carries the whole 2D
 * state (" state M00 M01 M10 M11 TX TY SX SY OX OY ROTATION ALPHA").
 * createShader and getDynamicPrimitive hand out recording fakes, kept in
 * shaders and primitives; the platform type is settable.
 * Clears are counted here, presents by the context's presentCount();
 * reset(width, height) sets the size. With
 * logging off, draws are only counted (for tests that check something else,
 * and for benchmarks).
 */
class NullContext : public ImageContext {
public:
    int clears = 0;
    PlatformType platformType = PLATFORM_GL2;
    /** Shaders and dynamic primitives handed out, in order. */
    std::vector<lang::Ptr<FakeShader> > shaders;
    std::vector<lang::Ptr<FakePrimitive> > primitives;

    explicit NullContext(int width = 640, int height = 480);

    void setLogging(bool enabled) { drawLog().enabled = enabled; }
    void logRenderState(bool enabled) { drawLog().withState = enabled; }

    PlatformType platform() const override { return platformType; }
    /** A FakeShader named by the path. */
    gr::Shader* createShader(const lang::String& name, int flags) override;
    /** A new FakePrimitive of that size. */
    gr::Primitive* getDynamicPrimitive(gr::Primitive::PrimType type, const gr::VertexFormat& format, int vertices,
                                       int indices) override;

    void fillRect2D(unsigned int color, int x, int y, int width, int height) override;
    using ImageContext::drawLine2D;
    void drawLine2D(unsigned int color, int x0, int y0, int x1, int y1, int width) override;
    void texturizeRect2D(gr::Image* image, const math::float4& pattern, int x, int y, int width, int height) override;
    void clear(unsigned int, bool, bool, bool) override { ++clears; }
};

#endif
