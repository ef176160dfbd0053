/*
 * Checks the option queries of io::CommandLineParser over fixed argument arrays. argc and getArgv
 * give back the raw array, and hasOption matches case and spelling exactly. getInt and getString
 * read the argument after the first match, and integer text that cannot be parsed makes getInt
 * throw instead of returning false.
 */
#include <io/CommandLineParser.h>
#include <lang/Exception.h>
#include <lang/String.h>

#include <gtest/gtest.h>

using io::CommandLineParser;
using lang::String;

namespace {

TEST(CommandLineParser, Queries) {
    const char* argv[] = {"prog", "-w", "640", "-h", " -48", "-w", "800", "-name", "tool", "-fs"};
    const CommandLineParser cl(10, argv);
    EXPECT_EQ(10, cl.argc());
    EXPECT_STREQ("-h", cl.getArgv(3));

    EXPECT_TRUE(cl.hasOption("-fs"));
    EXPECT_TRUE(cl.hasOption("-w"));
    // "prog" is argv[0]: hasOption does not match it, though it is in the array.
    EXPECT_FALSE(cl.hasOption("prog"));
    EXPECT_FALSE(cl.hasOption("-W"));

    int n = 7;
    EXPECT_TRUE(cl.getInt("-w", &n));
    EXPECT_EQ(640, n); // first occurrence wins
    EXPECT_TRUE(cl.getInt("-h", &n));
    // The leading space in " -48" is accepted by the integer parse.
    EXPECT_EQ(-48, n);
    n = 7;
    EXPECT_FALSE(cl.getInt("-fs", &n)); // last: no value
    EXPECT_FALSE(cl.getInt("prog", &n));
    // Neither failed getInt changes n, which still holds the 7 set before them.
    EXPECT_EQ(7, n);

    String s("unchanged");
    EXPECT_FALSE(cl.getString("-fs", &s));
    EXPECT_FALSE(cl.getString("-x", &s));
    EXPECT_EQ(String("unchanged"), s);
    EXPECT_TRUE(cl.getString("-name", &s));
    EXPECT_EQ(String("tool"), s);
    EXPECT_TRUE(cl.getString("-w", &s));
    EXPECT_EQ(String("640"), s);
}

TEST(CommandLineParser, IntegerArguments) {
    struct Case {
        const char* arg;
        bool ok;
        int value;
    } cases[] = {
        {"640px", true, 640},       {"+12", true, 12},       {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},                {"abc", false, 0},
        {"", false, 0},             {"-", false, 0},         {"99999999999", false, 0},
        {"2147483648", false, 0},   {"-2147483649", false, 0},
    };
    // Each case builds its own three-entry array, so -w is followed by the case text. A case
    // either returns true with the value, or throws lang::Exception with a message ending in the
    // raw argument and leaves n at 5.
    for (const Case& c : cases) {
        const char* argv[] = {"prog", "-w", c.arg};
        int n = 5;
        try {
            EXPECT_TRUE(CommandLineParser(3, argv).getInt("-w", &n));
            EXPECT_TRUE(c.ok) << c.arg;
            EXPECT_EQ(c.value, n);
        } catch (lang::Exception& e) {
            EXPECT_FALSE(c.ok) << c.arg;
            EXPECT_EQ(String("Failed to parse integer from command line argument -w, value was ") + c.arg,
                      e.getMessage().format());
            EXPECT_EQ(5, n);
        }
    }
}

} // namespace
