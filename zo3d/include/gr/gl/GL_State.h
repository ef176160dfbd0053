#ifndef GR_GL_STATE_H
#define GR_GL_STATE_H

#include <gr/Rect.h>
#include <lang/String.h>

#include <cstdint>

namespace gr {

/**
 * OpenGL pipeline state of the OpenGL 2.0 back end. Each pass owns one, set
 * from the pass's properties and applied by begin. The process-wide
 * sm_current mirrors what was last sent to OpenGL: whoever changes a mirrored
 * item goes through its setter here, which calls OpenGL only when the value
 * differs. Only the thread that has the context current touches it.
 */
class GL_State {
public:
    uint8_t m_enableCulling;
    uint16_t m_cullFace;
    uint8_t m_enableDepthTest;
    uint8_t m_enableDepthMask;
    uint16_t m_depthFunc;
    uint8_t m_enableBlending;
    uint16_t m_blendEquation;
    uint16_t m_blendFuncSrc;
    uint16_t m_blendFuncDst;
    uint32_t m_program;
    uint32_t m_textures[8];  // bound to GL_TEXTURE_2D on units 0-7
    uint32_t m_activeTexture;
    float m_lineWidth;
    Rect m_viewport;  // (x, y, x + w, y + h)
    Rect m_scissor;   // (x, y, x + w, y + h)
    float m_clearColor[4];

    static GL_State sm_current;

    GL_State();

    /**
     * Sets one field from a pass property; the field keeps its value on failure.
     * @return The parsed value.
     * @exception GraphicsException "Unsupported key" or "Unsupported value".
     */
    int parse(const lang::String& key, const lang::String& value);

    /** Sends this pass state through sm_current: only what differs, or all nine items when forced. */
    void begin(bool force);
    void end() {}

    /** sm_current becomes the defaults without telling OpenGL. */
    static void reset();

    /**
     * Makes a fresh context and the mirror agree: sm_current becomes the
     * defaults and every mirrored item is sent, for the units the driver has
     * (up to 8). The viewport and scissor keep values no request produces.
     */
    static void sync();

    /** OpenGL unbinds a deleted texture from every unit; so does the mirror, without a call. */
    static void forgetTexture(uint32_t name);

    // Cached setters of sm_current: each calls OpenGL only on a change.
    static void setViewport(int x, int y, int width, int height);
    static void setScissor(int x, int y, int width, int height);
    static void setClearColor(float r, float g, float b, float a);
    static void setDepthMask(bool enabled);
    /** @exception GraphicsException "Texture unit {0} out of range" outside 0..7. */
    static void setActiveTexture(int unit);
    /** Makes the unit active first. @exception GraphicsException for a unit outside 0..7. */
    static void bindTexture(int unit, uint32_t texture);
    static void setLineWidth(float width);
    static void useProgram(uint32_t program);
};

/** Exactly "TRUE" or "FALSE". @exception GraphicsException "Unsupported value". */
bool parseBoolean(const lang::String& value);

/**
 * The value at the index of the first name equal to value; names ends with null.
 * @exception GraphicsException "Unsupported value".
 */
uint16_t parseValue(const lang::String& value, const char* const* names, const uint16_t* values);

extern const char* const CullFaceStrings[];
extern const uint16_t CullFaceValues[];
extern const char* const DepthFuncStrings[];
extern const uint16_t DepthFuncValues[];
extern const char* const BlendEquationStrings[];
extern const uint16_t BlendEquationValues[];
extern const char* const BlendFuncSrcStrings[];
extern const uint16_t BlendFuncSrcValues[];
extern const char* const BlendFuncDstStrings[];
extern const uint16_t BlendFuncDstValues[];

} // namespace gr

#endif
