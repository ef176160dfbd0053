/*
 * Checks io::PropertyParser, which reads "key = value" text into pairs, kept in text order for
 * iteration and sorted for lookup. Keys are lower-cased and lookups match exactly. The tests cover
 * the text format, line-numbered errors for a key without '=', and lookups among long keys with
 * shared prefixes and repeats. They also cover the typed getters for numbers, booleans and 2- to
 * 4-float vectors with their error messages, and a full particle description read from test data.
 * inTextOrder() flattens the iterator into std::string pairs, and message() turns any
 * lang::Exception into plain text.
 */
#include <io/IOException.h>
#include <io/PropertyParser.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TreePath.h"

using io::PropertyParser;
using lang::String;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Uses only begin(), end(), != and ++, the same operations the iterator test relies on.
Pairs inTextOrder(const PropertyParser& p) {
    Pairs pairs;
    for (PropertyParser::ConstIterator it = p.begin(); it != p.end(); ++it)
        pairs.emplace_back(it.key(), it.value());
    return pairs;
}

std::string message(const lang::Exception& e) {
    return e.getMessage().format().c_str();
}

// Keys are lower-cased for ASCII letters only (0xC9 is kept), values are trimmed of spaces and
// control whitespace, and "--" starts a comment to the end of the line, even inside a value. A ';'
// ends a pair as a newline does, and a key, its '=' and its value may sit on separate lines, so "a
// =\nb = 2" is one pair unless a ';' ends it first.
TEST(PropertyParser, TextFormat) {
    struct Case {
        std::string text;
        Pairs pairs;
    } cases[] = {
        {"Alpha = 1\nbeta=two words  \n", {{"alpha", "1"}, {"beta", "two words"}}},
        {"x = 5 -- five\ny = 6", {{"x", "5"}, {"y", "6"}}},
        {"x = a--b\n-- only a comment\ny=--\n", {{"x", "a"}, {"y", ""}}},
        {"-- header\n\nkey\n=\nvalue", {{"key", "value"}}},
        {"a =\nb = 2", {{"a", "b = 2"}}},
        {"a=1;b=2", {{"a", "1"}, {"b", "2"}}},
        {"a = ;b = 2", {{"a", ""}, {"b", "2"}}},
        {"a=1;\nb=2", {{"a", "1"}, {"b", "2"}}},
        {"v = 1 2 3 ; w = 4\r\n", {{"v", "1 2 3"}, {"w", "4"}}},
        {"= 5", {{"", "5"}}},
        {"K\xC9Y_Z = \xC9t\xC9\r\n\t \v\f", {{"k\xC9y_z", "\xC9t\xC9"}}},
        {std::string("k = 1\0m = 2", 11), {{"k", "1"}}},
        {"", {}},
        {"  \n -- nothing\n", {}},
    };
    for (const Case& c : cases) {
        String text;
        // assign() with an explicit size keeps the embedded NUL of the "k = 1\0m = 2" case, and
        // the pair after it is not read.
        text.assign(c.text.data(), c.text.size());
        const PropertyParser p(text, "set");
        EXPECT_EQ(c.pairs, inTextOrder(p)) << c.text;
        for (const auto& pair : c.pairs) {
            // Each expected key must be found by getString with the value the iterator showed; no
            // key repeats within these cases.
            ASSERT_NE(nullptr, p.getString(pair.first.c_str())) << pair.first;
            EXPECT_EQ(pair.second, p.getString(pair.first.c_str()));
        }
    }
}

TEST(PropertyParser, IteratorEnds) {
    // A default-built parser and one given only blank lines both have begin() equal to end().
    const PropertyParser empty;
    EXPECT_FALSE(empty.begin() != empty.end());
    const PropertyParser blank("\n\n", "blank");
    EXPECT_FALSE(blank.begin() != blank.end());

    const PropertyParser p("a = 1\nb = 2", "set");
    PropertyParser::ConstIterator it = p.begin();
    EXPECT_TRUE(it != p.end());
    EXPECT_STREQ("a", it.key());
    EXPECT_STREQ("1", it.value());
    ++it;
    EXPECT_STREQ("b", it.key());
    ++it;
    EXPECT_FALSE(it != p.end());
}

TEST(PropertyParser, MissingEquals) {
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"a 1", "Missing \"a=<value>\" on line 1 of property set \"set\":\na 1"},
        {"\n\na 1", "Missing \"a=<value>\" on line 3 of property set \"set\":\n\n\na 1"},
        {"x = 1 -- one\n\n  Key", "Missing \"key=<value>\" on line 3 of property set \"set\":\nx = 1 \n\n  Key"},
        {"a=1;b", "Missing \"b=<value>\" on line 1 of property set \"set\":\na=1;b"},
        {"; x", "Missing \";=<value>\" on line 1 of property set \"set\":\n; x"},
    };
    // The message names the lower-cased key and the 1-based line, then echoes the text up to that
    // line with comments removed, as "x = 1 \n\n  Key" shows. A ';' does not start a new line, and
    // a leading ';' is itself taken as the key.
    for (const Case& c : cases) {
        try {
            PropertyParser p(c.text, "set");
            FAIL() << c.text;
        } catch (io::IOException& e) {
            EXPECT_EQ(c.expected, message(e));
        }
    }
}

TEST(PropertyParser, PairsReadBeforeASyntaxErrorAreSorted) {
    PropertyParser p;
    // reset() throws on the fourth line but leaves the three pairs read before it searchable;
    // omega, after the error, is never read.
    EXPECT_THROW(p.reset("zeta = 1\nmu = 3\nalpha = 2\nbroken\nomega = 4", "set"), io::IOException);
    EXPECT_STREQ("2", p.getString("alpha"));
    EXPECT_STREQ("3", p.getString("mu"));
    EXPECT_STREQ("1", p.getString("zeta"));
    EXPECT_EQ(nullptr, p.getString("omega"));
}

TEST(PropertyParser, LookupsAreExactOverSortedKeys) {
    // Long keys sharing their first 16 bytes and more, and one whose 16th byte is above 0x7F.
    const PropertyParser p("b = 1\nB = 2\nab = 3\na = 4\n\xE9 = 5\nz = 6\nAlpha = 7\n"
                           "emissionparticlesize = 8\nemissionparticlesizemax = 9\nemissionparticlesiz = 10\n"
                           "emissionparticle\xE9x = 11\nemissionparticle = 12",
                           "set");
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"b", "1"}, // the first of two equal keys in text order
        {"ab", "3"}, {"a", "4"}, {"\xE9", "5"}, {"z", "6"}, {"alpha", "7"},
        {"Alpha", nullptr}, {"B", nullptr}, {"", nullptr}, {"abc", nullptr}, {"\xE9\xE9", nullptr},
        {"emissionparticlesize", "8"}, {"emissionparticlesizemax", "9"}, {"emissionparticlesiz", "10"},
        {"emissionparticle\xE9x", "11"}, {"emissionparticle", "12"}, {"emissionparticlesizem", nullptr},
        {"emissionparticle\xE9", nullptr}, {"emissionparticles", nullptr}, {"emissionparticl", nullptr},
    };
    for (const Case& c : cases) {
        // hasKey and getString must agree. Stored keys are lower-case and the query is not
        // lowered, so "Alpha" and "B" miss, and prefixes or extensions of a stored key never
        // match.
        EXPECT_EQ(c.value != nullptr, p.hasKey(c.key)) << c.key;
        if (c.value)
            EXPECT_STREQ(c.value, p.getString(c.key)) << c.key;
        else
            EXPECT_EQ(nullptr, p.getString(c.key)) << c.key;
    }

    lang::Array<char> out;
    out.add('x');
    // get() leaves out untouched on a miss. On a hit it replaces the contents with the value and a
    // terminating 0, so the earlier 'x' is gone.
    EXPECT_FALSE(p.get("none", out));
    ASSERT_EQ(1, out.size());
    EXPECT_TRUE(p.get("alpha", out));
    ASSERT_EQ(2, out.size());
    EXPECT_EQ('7', out[0]);
    EXPECT_EQ(0, out[1]);
}

// Equal long keys at every place a search can meet them first: the first in text order answers.
TEST(PropertyParser, RepeatedLongKeysAnswerTheFirstInTextOrder) {
    // before adds 0 to 5 keys that share the 20-byte prefix and sort ahead of the repeats. repeats
    // writes 1 to 5 copies of one key with values 0, 1, 2 and so on, and two keys that sort after
    // them close the run.
    for (int before = 0; before < 6; ++before) {
        for (int repeats = 1; repeats < 6; ++repeats) {
            std::string text;
            for (int i = 0; i < before; ++i)
                text += "emissionparticlesize" + std::string(1, static_cast<char>('a' + i)) + " = x\n";
            for (int i = 0; i < repeats; ++i)
                text += "emissionparticlesizemax = " + std::to_string(i) + "\n";
            text += "emissionparticlesizemay = y\nemissionparticlesizemaz = z\n";
            const PropertyParser p(text.c_str(), "set");
            EXPECT_STREQ("0", p.getString("emissionparticlesizemax")) << text;
            // A prefix shared by every key must still miss.
            EXPECT_EQ(nullptr, p.getString("emissionparticlesizema")) << text;
        }
    }
}

// One typed-getter failure: which getter to call, the property text, and the exact message
// expected for key "k".
struct Failure {
    const char* getter;
    const char* text;
    std::string expected;
};

TEST(PropertyParser, TypedGetterFailures) {
    // Missing keys give "no key" messages, and values that do not parse give "from" messages. For
    // ints, 2.5, 1e10, 2147483648, -2147483649 and ±1e400 all count as not integer. A vector fails
    // on its first bad component, and "kk" shows that lookups never answer for a shorter key.
    const Failure cases[] = {
        {"float", "", "Failed to parse number, no key k in \"set\""},
        {"float", "k = .x", "Failed to parse number k from \"set\""},
        {"float", "k = 1ex", "Failed to parse number k from \"set\""},
        {"int", "", "Failed to parse number, no key k in \"set\""},
        {"int", "k = .x", "Failed to parse integer k from \"set\""},
        {"int", "k = 2.5", "Failed to parse integer k from \"set\" (number is not integer)"},
        {"int", "k = 1e10", "Failed to parse integer k from \"set\" (number is not integer)"},
        {"int", "k = 2147483648", "Failed to parse integer k from \"set\" (number is not integer)"},
        {"int", "k = -2147483649", "Failed to parse integer k from \"set\" (number is not integer)"},
        {"int", "k = 1e400", "Failed to parse integer k from \"set\" (number is not integer)"},
        {"int", "k = -1e400", "Failed to parse integer k from \"set\" (number is not integer)"},
        {"bool", "", "Failed to parse boolean, no key k in \"set\""},
        {"bool", "k = on", "Failed to parse boolean k from \"set\""},
        {"bool", "k = truex", "Failed to parse boolean k from \"set\""},
        {"bool", "k =", "Failed to parse boolean k from \"set\""},
        {"float2", "", "Failed to parse number, no key k in \"set\""},
        {"float2", "k = .x 1", "Failed to parse 2-vector k from  \"set\""},
        {"float3", "k = 1 2 1ex", "Failed to parse 3-vector k from  \"set\""},
        {"float4", "k = 1 .x", "Failed to parse 4-vector k from  \"set\""},
        {"float4", "kk = 1 2 3 4", "Failed to parse number, no key k in \"set\""},
    };
    for (const Failure& c : cases) {
        const PropertyParser p(c.text, "set");
        const std::string getter = c.getter;
        try {
            // Only IOException is caught, so any other exception type fails the test rather than
            // passing as an expected failure.
            if (getter == "float")
                p.getFloat("k");
            else if (getter == "int")
                p.getInt("k");
            else if (getter == "bool")
                p.getBoolean("k");
            else if (getter == "float2")
                p.getFloat2("k");
            else if (getter == "float3")
                p.getFloat3("k");
            else
                p.getFloat4("k");
            // Reached only if the getter returned instead of throwing.
            FAIL() << c.getter << " " << c.text;
        } catch (io::IOException& e) {
            EXPECT_EQ(c.expected, message(e)) << c.text;
        }
    }
}

TEST(PropertyParser, TypedGetterValues) {
    // Values chosen to show what succeeds: "abc" reads as 0 both as a float and as an int, "1e3"
    // is accepted as the int 1000, and -2147483648 is in range. A vector takes its leading numbers
    // and drops any extra ones ("v2", "w"), and too few numbers leave the remaining components 0
    // ("v3").
    const PropertyParser p("n = 2.5\nabc = abc\ni = -42\nbig = -2147483648\ne = 1e3\n"
                           "v2 = 7 8 9\nv3 = 1 2\nv4 = -1 2.5e1 .5 4 5\nw = 1 2 3 4\n",
                           "set");
    EXPECT_EQ(2.5f, p.getFloat("n"));
    EXPECT_EQ(0.0f, p.getFloat("abc"));
    EXPECT_EQ(0, p.getInt("abc"));
    EXPECT_EQ(-42, p.getInt("i"));
    EXPECT_EQ(-2147483647 - 1, p.getInt("big"));
    EXPECT_EQ(1000, p.getInt("e"));

    const math::float2 v2 = p.getFloat2("v2");
    EXPECT_EQ(7.0f, v2.x);
    EXPECT_EQ(8.0f, v2.y);
    const math::float3 v3 = p.getFloat3("v3");
    EXPECT_EQ(1.0f, v3.x);
    EXPECT_EQ(2.0f, v3.y);
    EXPECT_EQ(0.0f, v3.z);
    const math::float3 w = p.getFloat3("w");
    EXPECT_EQ(3.0f, w.z);
    const math::float4 v4 = p.getFloat4("v4");
    EXPECT_EQ(-1.0f, v4.x);
    EXPECT_EQ(25.0f, v4.y);
    EXPECT_EQ(0.5f, v4.z);
    EXPECT_EQ(4.0f, v4.w);
}

TEST(PropertyParser, Booleans) {
    struct Case {
        const char* value;
        bool b;
    } cases[] = {{"enabled", true}, {"TRUE", true}, {"1", true}, {"Yes", true},
                 {"Disabled", false}, {"false", false}, {"0", false}, {"NO", false}};
    for (const Case& c : cases) {
        // Each word on the true and false lists must be accepted in any letter case.
        const PropertyParser p(String("b = ") + c.value, "set");
        EXPECT_EQ(c.b, p.getBoolean("b")) << c.value;
        EXPECT_STREQ(c.value, p.getString("b")); // lowering touched only the scratch copy
    }
}

TEST(PropertyParser, ParticleDescriptionRoundTrip) {
    // Read in binary mode so that the file's bytes, line endings included, reach the parser
    // unchanged.
    std::ifstream in(zotest::treePath(ZO_TEST_DATA_DIR "/particles.prs"), std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    const PropertyParser p(text.str().c_str(), "particles.prs");

    const std::pair<const char*, const char*> strings[] = {
        {"systemmaxemissions", "4"},
        {"systemlimitkill", "OLDEST"},
        {"systemrate", "CONSTANT 2"},
        {"systemstoptime", "CONSTANT -1"},
        {"systemlifetime", "RANGE 1 2.5"},
        {"emissionmaxparticles", "64"},
        {"emissionlimitkill", "RANDOM"},
        {"emissionrate", "RANGE 10 20"},
        {"emissionstoptime", "CONSTANT 0.5"},
        {"emissionlifetime", "CONSTANT 1.25"},
        {"emissionposition", "POINT 0 1 -2"},
        {"particlelifetime", "RANGE 0.5 1"},
        {"particlealignedtousernormal", "false"},
        {"particleusernormal", "0 1 0"},
        {"particleupdatealways", "FALSE"},
        {"particlestartposition", "SPHERE 0 0 0 1 4"},
        {"particlestartvelocity", "BOX -1 -1 -1 1 1 1"},
        {"particlestartsize", "CONSTANT 2"},
        {"particleendsize", "CONSTANT 0.25"},
        {"particlestartalpha", "CONSTANT 1"},
        {"particleendalpha", "CONSTANT 0"},
        {"particlestartcolor", "POINT 1 0.5 0.25"},
        {"particleendcolor", "POINT 0 0 0"},
        {"particlespriteelasticity", "CONSTANT 0"},
        {"particlespriterotation", "RANGE 0 360"},
        {"particlespritestartrotationspeed", "RANGE -90 90"},
        {"particlespriteendrotationspeed", "CONSTANT 0"},
        {"textureview", "CAMERAUP"},
        {"texturename", "smoke.png"},
        {"textureanimation", "LIFE"},
        {"shadername", "particle-add.fx"},
        {"textureframerate", "12.5"},
        {"textureframes", "16"},
        {"gravity", "-9.8"},
        {"wind", "0.5 0 -1.5"},
    };
    // 35 pairs and 35 distinct keys, all found below, mean the file holds no repeated or unlisted
    // keys.
    EXPECT_EQ(35u, inTextOrder(p).size());
    for (const auto& s : strings)
        EXPECT_STREQ(s.second, p.getString(s.first)) << s.first;

    EXPECT_EQ(4, p.getInt("systemmaxemissions"));
    EXPECT_EQ(64, p.getInt("emissionmaxparticles"));
    EXPECT_EQ(16, p.getInt("textureframes"));
    EXPECT_EQ(12.5f, p.getFloat("textureframerate"));
    EXPECT_EQ(-9.8f, p.getFloat("gravity"));
    // "FALSE" and "false" both read as false, while getString above keeps their original case.
    EXPECT_FALSE(p.getBoolean("particleupdatealways"));
    EXPECT_FALSE(p.getBoolean("particlealignedtousernormal"));
    const math::float3 wind = p.getFloat3("wind");
    EXPECT_EQ(0.5f, wind.x);
    EXPECT_EQ(0.0f, wind.y);
    EXPECT_EQ(-1.5f, wind.z);
    EXPECT_EQ(1.0f, p.getFloat3("particleusernormal").y);
}

} // namespace
