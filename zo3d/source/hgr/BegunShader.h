#ifndef HGR_BEGUNSHADER_H
#define HGR_BEGUNSHADER_H

// The begin/end bracket the drawing visuals share; not part of the interface.

#include <gr/Primitive.h>
#include <gr/Shader.h>

namespace hgr {

/** A shader begun for its lifetime: end() follows on every exit, throws included. */
class BegunShader {
public:
    explicit BegunShader(gr::Shader* shader) : m_shader(shader), m_passes(shader->begin()) {}
    ~BegunShader() noexcept(false) { m_shader->end(); }

    BegunShader(const BegunShader&) = delete;
    BegunShader& operator=(const BegunShader&) = delete;

    int passes() const { return m_passes; }

    /** Every pass draws the primitive. */
    void drawPasses(gr::Primitive* primitive) {
        for (int pass = 0; pass < m_passes; ++pass) {
            m_shader->beginPass(pass);
            primitive->render();
            m_shader->endPass();
        }
    }

private:
    gr::Shader* m_shader;
    int m_passes;
};

} // namespace hgr

#endif
