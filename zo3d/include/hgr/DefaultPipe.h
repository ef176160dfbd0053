#ifndef HGR_DEFAULTPIPE_H
#define HGR_DEFAULTPIPE_H

#include <hgr/Pipe.h>
#include <lang/String.h>

namespace hgr {

/** Draws a priority range with one technique and the scene's linear fog. */
class DefaultPipe : public Pipe {
public:
    /** The technique name is cut to 31 bytes. */
    DefaultPipe(PipeSetup* setup, const lang::String& technique, int minPriority, int maxPriority);

    void setMinPriority(int priority) { m_minPriority = priority; }
    void setMaxPriority(int priority) { m_maxPriority = priority; }
    const char* technique() const { return m_technique; }

    void render(gr::Texture* target, gr::Context* context, Scene* scene, Camera* camera) override;

private:
    char m_technique[32];
    int m_minPriority;
    int m_maxPriority;
};

} // namespace hgr

#endif
