/*
 * Provides a shader that draws nothing, ignores every parameter and reports zero values, keeping
 * just a name and a sort mode. Tests set sortMode directly or through setSort, and sort() reads it
 * back, so sorting code can be driven without a device.
 */
#ifndef ZO_TESTS_STUBSHADER_H
#define ZO_TESTS_STUBSHADER_H

#include <gr/Shader.h>

/** A shader that draws nothing and keeps only its sort mode, which tests set. */
class StubShader : public gr::Shader {
public:
    /* Public so a test can set the mode without calling setSort; both write the same field. */
    SortType sortMode = SORT_NONE;

    /* The copy carries the sort mode and the name. */
    gr::Shader* clone() const override { return new StubShader(*this); }
    void setTechnique(const char*) override {}
    /* No technique is ever reported, so code that checks before setTechnique takes its fallback. */
    bool hasTechnique(const char*) override { return false; }
    void setTexture(ParamType, gr::BaseTexture*) override {}
    void setTexture(const char*, gr::BaseTexture*) override {}
    void setMatrix(ParamType, const math::float4x4&) override {}
    void setMatrix(const char*, const math::float4x4&) override {}
    void setMatrixArray(ParamType, math::float4x4**, int) override {}
    void setVector(ParamType, const math::float4&) override {}
    void setVector(const char*, const math::float4&) override {}
    void setFloat(ParamType, float) override {}
    void setFloat(const char*, float) override {}
    gr::BaseTexture* getTexture(const char*) override { return nullptr; }
    /* Parameter reads always return zeros, because the setters keep nothing. */
    math::float4x4 getMatrix(const char*) override { return math::float4x4(0.f); }
    math::float4 getVector(const char*) override { return math::float4(0, 0, 0, 0); }
    float getFloat(const char*) override { return 0; }
    int begin() override { return 0; }
    void beginPass(int) override {}
    void endPass() override {}
    void end() override {}
    void setName(const lang::String& name) override { m_name = name; }
    void setSort(SortType sort) override { sortMode = sort; }
    int priority() const override { return 0; }
    SortType sort() const override { return sortMode; }
    /* Always reports itself disabled. */
    bool enabled() const override { return false; }
    const lang::String& name() const override { return m_name; }

private:
    lang::String m_name;
};

#endif
