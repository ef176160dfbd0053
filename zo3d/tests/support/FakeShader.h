#ifndef ZO_TESTS_FAKESHADER_H
#define ZO_TESTS_FAKESHADER_H

#include <gr/BaseTexture.h>
#include <gr/Shader.h>
#include <lang/Ptr.h>

#include <map>
#include <set>
#include <string>
#include <vector>

/** One parameter's current value: the floats of a float, vector, matrix or matrix array, or a texture. */
struct FakeShaderValue {
    std::vector<float> floats;
    gr::BaseTexture* texture = nullptr;

    bool operator==(const FakeShaderValue& other) const {
        return floats == other.floats && texture == other.texture;
    }
};

/**
 * A shader that draws nothing and records everything: every setter (a
 * ParamType is stored under its name, as the real shaders do), the technique
 * and the begin/beginPass/endPass/end brackets, in order. Calls read like
 * `setFloat("ALPHA_FACTOR", 0.5)` for names and `setMatrix(WORLDTM, ...)`
 * for parameter types; values print with %g, matrices row by row.
 */
class FakeShader : public gr::Shader {
public:
    std::vector<std::string> calls;
    /** What begin() answers for a known technique. */
    int passes = 1;
    /** Known techniques; empty knows every name. An unknown current technique makes begin() answer 0. */
    std::set<std::string> techniques;
    /** Makes beginPass throw gr::GraphicsException "Pass failed: {0}". */
    bool failBeginPass = false;
    int priorityValue = 0;

    explicit FakeShader(const lang::String& name = "") : m_name(name) {}

    /** Current values by parameter name. */
    const std::map<std::string, FakeShaderValue>& values() const { return m_values; }
    const std::string& technique() const { return m_technique; }

    gr::Shader* clone() const override { return new FakeShader(*this); }
    void setTechnique(const char* name) override;
    bool hasTechnique(const char* name) override { return known(name); }
    void setTexture(ParamType param, gr::BaseTexture* texture) override;
    void setTexture(const char* name, gr::BaseTexture* texture) override;
    void setMatrix(ParamType param, const math::float4x4& value) override;
    void setMatrix(const char* name, const math::float4x4& value) override;
    void setMatrixArray(ParamType param, math::float4x4** matrices, int count) override;
    void setVector(ParamType param, const math::float4& value) override;
    void setVector(const char* name, const math::float4& value) override;
    void setFloat(ParamType param, float value) override;
    void setFloat(const char* name, float value) override;
    gr::BaseTexture* getTexture(const char* name) override;
    math::float4x4 getMatrix(const char* name) override;
    math::float4 getVector(const char* name) override;
    float getFloat(const char* name) override;
    int begin() override;
    void beginPass(int pass) override;
    void endPass() override { calls.push_back("endPass()"); }
    void end() override { calls.push_back("end()"); }
    void setName(const lang::String& name) override { m_name = name; }
    void setSort(SortType sort) override { m_sort = sort; }
    int priority() const override { return priorityValue; }
    SortType sort() const override { return m_sort; }
    bool enabled() const override { return true; }
    const lang::String& name() const override { return m_name; }

private:
    lang::String m_name;
    std::string m_technique;
    SortType m_sort = SORT_NONE;
    std::map<std::string, FakeShaderValue> m_values;

    bool known(const std::string& technique) const { return techniques.empty() || techniques.count(technique) > 0; }
    /** Stores the value and records `op(label, values)`. */
    void set(const char* op, const std::string& key, const std::string& label, FakeShaderValue value);
    std::vector<float> floatsOf(const char* name, size_t count) const;
};

#endif
