#ifndef GR_GL_TECHNIQUE_H
#define GR_GL_TECHNIQUE_H

#include <gr/gl/GL_Pass.h>
#include <lang/Array.h>

namespace gr {

/** A named list of passes, drawn in order. */
class GL_Technique : public lang::Object {
public:
    explicit GL_Technique(const lang::String& name) : m_name(name) {}
    /** Clones every pass: own render states, shared programs. */
    GL_Technique(const GL_Technique& other) : lang::Object(), m_name(other.m_name) {
        for (const lang::Ptr<GL_Pass>& pass : other.m_passes)
            m_passes.add(pass->clone());
    }

    GL_Technique& operator=(const GL_Technique&) = delete;

    const lang::String& name() const { return m_name; }
    lang::Array<lang::Ptr<GL_Pass> >& passes() { return m_passes; }

private:
    lang::String m_name;
    lang::Array<lang::Ptr<GL_Pass> > m_passes;
};

} // namespace gr

#endif
