/*
 * A pipe that renders a camera's prepared visuals into a target. It sets fog constants on every
 * prepared shader, selects the stored technique, and draws the priorities in [m_minPriority,
 * m_maxPriority].
 */
#include <hgr/DefaultPipe.h>

#include <gr/Context.h>
#include <gr/Shader.h>
#include <hgr/Camera.h>
#include <hgr/Scene.h>

#include <cstring>

namespace hgr {

DefaultPipe::DefaultPipe(PipeSetup* setup, const lang::String& technique, int minPriority, int maxPriority)
    : Pipe(setup), m_minPriority(minPriority), m_maxPriority(maxPriority) {
    // The technique name is cut to the buffer size and is always null-terminated.
    std::strncpy(m_technique, technique.c_str(), sizeof(m_technique) - 1);
    m_technique[sizeof(m_technique) - 1] = 0;
}

void DefaultPipe::render(gr::Texture* target, gr::Context* context, Scene* scene, Camera* camera) {
    math::float4 range(0, 0, 0, 0);
    math::float4 color(0, 0, 0, 0);
    if (scene->fogType() == Scene::FOG_LINEAR) {
        const float start = scene->fogStart();
        const float end = scene->fogEnd();
        // For example, start 10 and end 50 give (10, 50, 0.025, 0). When fog is not linear, both
        // vectors stay zero, including the colour's alpha.
        range = math::float4(start, end, 1.f / (end - start), 0);
        color = math::float4(scene->fogColor().x, scene->fogColor().y, scene->fogColor().z, 1);
    }
    PipeSetup* prepared = setup();
    for (gr::Shader* shader : prepared->shaders()) {
        shader->setVector("FOG_RANGE", range);
        shader->setVector("FOG_COLOR", color);
    }
    context->setRenderTarget(target);
    prepared->setTechnique(m_technique);
    camera->render(context, m_minPriority, m_maxPriority, prepared->visuals(), prepared->priorities(),
                   prepared->lightSorter());
}

} // namespace hgr
