#ifndef GR_GL1_STATE_H
#define GR_GL1_STATE_H

#include <gr/Rect.h>
#include <lang/Hash.h>
#include <lang/Hashtable.h>
#include <math/float4x4.h>

#include <cstdint>

namespace gr {

/**
 * The fixed-function back end's mirror of the OpenGL state. sm_current is
 * what was last sent; sm_defaults the starting state. Whoever changes a
 * mirrored item goes through its setter here, which calls OpenGL only when
 * the value differs. Only the thread that has the context current touches
 * them.
 */
class GL1_State {
public:
    /** Capability to enabled; an absent key reads false. 2D texturing on unit n is under GL_TEXTURE_2D + n. */
    lang::Hashtable<unsigned int, bool, lang::Hash<unsigned int>> m_caps;
    math::float4x4 m_matrices[10]; // model-view, projection, then the texture matrices of units 0-7
    Rect m_viewport;               // (x, y, x + w, y + h)
    Rect m_scissor;                // (x, y, x + w, y + h)
    uint32_t m_clientActiveTexture;
    uint32_t m_activeTexture;
    uint32_t m_textures[8]; // bound to GL_TEXTURE_2D on units 0-7
    uint32_t m_blendFuncSrc;
    uint32_t m_blendFuncDst;
    uint32_t m_depthFunc; // 0 until the first request, which is always sent
    uint32_t m_frontFace;
    uint32_t m_glMatrixMode; // last sent with glMatrixMode
    uint32_t m_matrixMode;   // the slot loadMatrixf loads; callers set it first
    uint8_t m_vertexArrayEnabled;
    uint8_t m_normalArrayEnabled;
    uint8_t m_colorArrayEnabled;
    uint8_t m_texCoordArrayEnabled[8]; // per client unit
    uint32_t m_arrayBuffer;
    uint32_t m_elementArrayBuffer;
    float m_clearColor[4];
    float m_lineWidth;
    uint8_t m_depthMask;

    static GL1_State sm_current;
    static GL1_State sm_defaults;
    static const math::float4x4 IDENTITY;

    GL1_State();

    /**
     * Loads a row-major matrix into the slot m_matrixMode of sm_current
     * selects; OpenGL gets it transposed, and nothing when it is unchanged.
     */
    static void loadMatrixf(const float* matrix);

    /** Frees the capability tables of both records: every capability then reads false. */
    static void release();

    /**
     * Makes a fresh context and the mirror agree: both records become the
     * defaults and every mirrored item is sent, for the units the driver has
     * (up to 8). The viewport, scissor and depth function keep values no
     * request produces.
     */
    static void sync();

    /** OpenGL unbinds a deleted object everywhere; so does the mirror, without a call. */
    static void forgetTexture(uint32_t name);
    static void forgetBuffer(uint32_t name);

    // Cached setters of sm_current: each calls OpenGL only on a change.
    /** GL_TEXTURE_2D applies to the active unit; GL_TEXTURE_2D + n makes unit n active first. */
    static void setCapability(unsigned int cap, bool enabled);
    /** @exception GraphicsException "Texture unit {0} out of range" outside 0..7. */
    static void setActiveTexture(int unit);
    static void setClientActiveTexture(int unit);
    /** Makes the unit active first. */
    static void bindTexture(int unit, uint32_t texture);
    static void setBlendFunc(uint32_t src, uint32_t dst);
    static void setDepthFunc(uint32_t func);
    static void setDepthMask(bool enabled);
    static void setFrontFace(uint32_t face);
    static void setLineWidth(float width);
    static void setClearColor(float r, float g, float b, float a);
    static void setViewport(int x, int y, int width, int height);
    static void setScissor(int x, int y, int width, int height);
    /** GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, or GL_TEXTURE_COORD_ARRAY of the client active unit. */
    static void setClientState(uint32_t array, bool enabled);
    /** GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER. */
    static void bindBuffer(uint32_t target, uint32_t buffer);
};

} // namespace gr

#endif
