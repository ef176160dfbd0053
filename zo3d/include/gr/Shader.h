#ifndef GR_SHADER_H
#define GR_SHADER_H

#include <gr/ContextObject.h>
#include <lang/String.h>
#include <math/float4.h>
#include <math/float4x4.h>

namespace gr {

class BaseTexture;

/**
 * An effect with named techniques of one or more passes and named
 * parameters. One draw: set parameters, n = begin(), then for each pass i
 * below n beginPass(i), draw, endPass(); finally end(), also when begin()
 * gave 0 or the draw threw.
 */
class Shader : public ContextObject {
public:
    /** Well-known parameters; each is stored and looked up under its name in PARAM_NAMES. */
    enum ParamType {
        NONE,
        CAMERAP,
        WORLDTM,
        VIEWTM,
        VIEWTMINV,
        VIEWPROJTM,
        PROJTM,
        TOTALTM,
        BONEWORLDTM,
        TIME,
        LIGHTP0,
        LIGHTP1,
        LIGHTP2,
        LIGHTP3,
        LIGHTP4,
        LIGHTP5,
        LIGHTP6,
        LIGHTP7,
        LIGHTC0,
        LIGHTC1,
        LIGHTC2,
        LIGHTC3,
        LIGHTC4,
        LIGHTC5,
        LIGHTC6,
        LIGHTC7,
        PARAM_COUNT
    };

    /** Order in which primitives drawn with the shader sort their triangles. */
    enum SortType {
        SORT_NONE,
        SORT_BACKTOFRONT,
        SORT_FRONTTOBACK,
        SORT_INSIDEOUT,
        SORT_OUTSIDEIN
    };

    Shader() : ContextObject(CLASSID_SHADER) {}

    /** The parameter's name; "NONE" for a value outside the enumeration. */
    static const char* toString(ParamType param);
    /** Exact, case-sensitive; NONE for a name not in the table. */
    static ParamType toParamType(const char* name);

    /** A copy with its own parameters and technique choice. */
    virtual Shader* clone() const = 0;
    virtual void setTechnique(const char* name) = 0;
    virtual bool hasTechnique(const char* name) = 0;

    virtual void setTexture(ParamType param, BaseTexture* texture) = 0;
    virtual void setTexture(const char* name, BaseTexture* texture) = 0;
    virtual void setMatrix(ParamType param, const math::float4x4& value) = 0;
    virtual void setMatrix(const char* name, const math::float4x4& value) = 0;
    /** matrices holds count pointers, each to one matrix. */
    virtual void setMatrixArray(ParamType param, math::float4x4** matrices, int count) = 0;
    virtual void setVector(ParamType param, const math::float4& value) = 0;
    virtual void setVector(const char* name, const math::float4& value) = 0;
    virtual void setFloat(ParamType param, float value) = 0;
    virtual void setFloat(const char* name, float value) = 0;

    virtual BaseTexture* getTexture(const char* name) = 0;
    virtual math::float4x4 getMatrix(const char* name) = 0;
    virtual math::float4 getVector(const char* name) = 0;
    virtual float getFloat(const char* name) = 0;

    /** The number of passes to draw; 0 draws nothing. */
    virtual int begin() = 0;
    /** Makes pass (below what begin() gave) current and applies the parameters. */
    virtual void beginPass(int pass) = 0;
    virtual void endPass() = 0;
    virtual void end() = 0;

    virtual void setName(const lang::String& name) = 0;
    virtual void setSort(SortType sort) = 0;
    /** Drawing order key. */
    virtual int priority() const = 0;
    virtual SortType sort() const = 0;
    /** False when the shader has nothing to draw with. */
    virtual bool enabled() const = 0;
    virtual const lang::String& name() const = 0;
};

/** The names of Shader::ParamType, in enumeration order. */
extern const char* const PARAM_NAMES[Shader::PARAM_COUNT];

} // namespace gr

#endif
