/*
 * Pins the shader parameter enumeration to one list of names: the global name table,
 * Shader::toString and Shader::toParamType must agree with it at every index, and lookups by name
 * must match exactly, giving NONE for anything else.
 */
#include <gr/Shader.h>

#include <gtest/gtest.h>

#include <string>

using gr::Shader;

namespace {

// Indexed by ParamType value; its length is asserted equal to PARAM_COUNT, so a parameter added
// without its name here fails the first test.
const char* const NAMES[] = {
    "NONE",    "CAMERAP", "WORLDTM", "VIEWTM",  "VIEWTMINV", "VIEWPROJTM", "PROJTM",  "TOTALTM", "BONEWORLDTM",
    "TIME",    "LIGHTP0", "LIGHTP1", "LIGHTP2", "LIGHTP3",   "LIGHTP4",    "LIGHTP5", "LIGHTP6", "LIGHTP7",
    "LIGHTC0", "LIGHTC1", "LIGHTC2", "LIGHTC3", "LIGHTC4",   "LIGHTC5",    "LIGHTC6", "LIGHTC7",
};

} // namespace

TEST(ShaderInterface, ParameterNamesInOrder) {
    ASSERT_EQ(sizeof NAMES / sizeof NAMES[0], size_t(Shader::PARAM_COUNT));
    for (int i = 0; i < Shader::PARAM_COUNT; ++i) {
        EXPECT_STREQ(gr::PARAM_NAMES[i], NAMES[i]);
        EXPECT_STREQ(Shader::toString(Shader::ParamType(i)), NAMES[i]);
        EXPECT_EQ(Shader::toParamType(NAMES[i]), i) << NAMES[i];
    }
    EXPECT_EQ(Shader::LIGHTC7, 25);
    EXPECT_EQ(Shader::SORT_OUTSIDEIN, 4);
}

TEST(ShaderInterface, LookupsAreExact) {
    const struct {
        const char* name;
        Shader::ParamType type;
    } CASES[] = {
        {"LIGHTC7", Shader::LIGHTC7}, {"worldtm", Shader::NONE}, {"WORLDTM ", Shader::NONE},
        {"WORLD", Shader::NONE},      {"", Shader::NONE},        {"BASEMAP", Shader::NONE},
    };
    // Case, a trailing space, a prefix, the empty string and an unknown name all give NONE; only
    // the exact spelling matches.
    for (const auto& c : CASES)
        EXPECT_EQ(Shader::toParamType(c.name), c.type) << '"' << c.name << '"';
    // 26 is one past LIGHTC7; it and -1 both print "NONE".
    EXPECT_STREQ(Shader::toString(Shader::ParamType(26)), "NONE");
    EXPECT_STREQ(Shader::toString(Shader::ParamType(-1)), "NONE");
}
