/*
 * Converts shader parameter types to their names and back through one table indexed by ParamType.
 */
#include <gr/Shader.h>

#include <cstring>

namespace gr {

const char* const PARAM_NAMES[Shader::PARAM_COUNT] = {
    "NONE",    "CAMERAP", "WORLDTM", "VIEWTM",  "VIEWTMINV", "VIEWPROJTM", "PROJTM",  "TOTALTM", "BONEWORLDTM",
    "TIME",    "LIGHTP0", "LIGHTP1", "LIGHTP2", "LIGHTP3",   "LIGHTP4",    "LIGHTP5", "LIGHTP6", "LIGHTP7",
    "LIGHTC0", "LIGHTC1", "LIGHTC2", "LIGHTC3", "LIGHTC4",   "LIGHTC5",    "LIGHTC6", "LIGHTC7",
};

const char* Shader::toString(ParamType param) {
    // Out-of-range values give "NONE" instead of indexing past the table.
    if (param < 0 || param >= PARAM_COUNT)
        return PARAM_NAMES[NONE];
    return PARAM_NAMES[param];
}

Shader::ParamType Shader::toParamType(const char* name) {
    // Linear search with an exact, case-sensitive comparison; an unknown name gives NONE, as does
    // "NONE" itself.
    for (int i = 0; i < PARAM_COUNT; ++i) {
        if (std::strcmp(PARAM_NAMES[i], name) == 0)
            return ParamType(i);
    }
    return NONE;
}

} // namespace gr
