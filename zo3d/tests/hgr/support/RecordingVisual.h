#ifndef ZO_TESTS_HGR_RECORDINGVISUAL_H
#define ZO_TESTS_HGR_RECORDINGVISUAL_H

#include "FakeShader.h"

#include <hgr/Camera.h>
#include <lang/Exception.h>

#include <string>
#include <vector>

/**
 * A visual that draws nothing: each render appends "name@priority" to a
 * log shared by the visuals of a test, and it hands out its shaders.
 * `failing` makes render throw lang::Exception "render failed".
 */
class RecordingVisual : public hgr::Visual {
public:
    std::vector<std::string>* log = nullptr;
    std::vector<lang::Ptr<FakeShader>> shaders;
    bool failing = false;
    /** What the camera showed during the last render: lights near the visual, angle, X axis. */
    int lightsSeen = -1;
    float fovSeen = 0;
    float xAxisSeen = 0;

    Node* clone() const override { return new RecordingVisual(*this); }

    void render(gr::Context*, hgr::Camera* camera, int priority) override {
        if (log)
            log->push_back(std::string(name().c_str()) + "@" + std::to_string(priority));
        lightsSeen = camera->getLightsSortedByDistance(math::float3(0, 0, 0)).size();
        fovSeen = camera->frustum().fov();
        xAxisSeen = camera->transform().m[0][0];
        if (failing)
            throw lang::Exception(lang::Format("render failed"));
    }

    void getShaders(lang::Array<gr::Shader*>& out) override {
        for (FakeShader* shader : shaders)
            out.add(shader);
    }

    void computeBound() override {}
};

#endif
