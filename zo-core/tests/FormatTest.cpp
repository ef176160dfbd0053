/*
 * Tests lang::Format, which fills "{n}" placeholders, optionally with a spec after a comma, from
 * up to ten Formattable arguments. Number specs and the integer letters are checked against
 * snprintf output, so the printf table doubles as the reference for every spec. Other tests cover
 * backslash escapes, malformed patterns and their exception messages, writing into a fixed buffer,
 * texts longer than any internal buffer, and the argument-count limit of the array constructor.
 */
#include <lang/Format.h>
#include <lang/FormatException.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

using namespace lang;

namespace {

std::string text(const Format& f) {
    return f.format().c_str();
}

// 512 bytes holds the widest expected text, the 305 characters of 1e300 printed with three
// decimals.
std::string printfText(const char* conversion, double v) {
    char buf[512];
    std::snprintf(buf, sizeof(buf), conversion, v);
    return buf;
}

std::string printfInt(const char* conversion, int v) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), conversion, v);
    return buf;
}

TEST(Format, PlaceholdersEscapesAndLiterals) {
    const struct {
        Format format;
        const char* expected;
    } cases[] = {
        {Format("{1} and {0}", "a", "b"), "b and a"},
        {Format("\\{0}", 5), "{0}"},
        {Format("a\\\\b"), "a\\b"},
        {Format("\\q"), "q"},
        {Format("end\\"), "end"},
        {Format("open {"), "open {"},
        {Format("} alone"), "} alone"},
        {Format("{10}", 5, 7), "7"},
        {Format("x{0}y", Formattable()), "xy"},
        {Format("{0}{0}", "ab"), "abab"},
        {Format("Failed to read {0} bytes from {1}", 4096, "file.ntx"), "Failed to read 4096 bytes from file.ntx"},
        {Format("{0},{1},{2d},{3d}\n", 1.5, "s", 7.9, -7.9), "1.5,s,7,-7\n"},
    };
    // Among these cases, a '{' at the very end and a lone '}' stay literal, "\q" becomes "q", and
    // a trailing backslash is dropped. An empty Formattable prints nothing, and the d spec cuts
    // 7.9 and -7.9 toward zero to 7 and -7.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, text(c.format)) << c.format.pattern().c_str();
}

TEST(Format, MalformedPatternsThrowWithPosition) {
    const struct {
        Format format;
        const char* message;
    } cases[] = {
        {Format("{}"), "Failed to format \"{}\", argument index not found at 1"},
        {Format("{0"), "Failed to format \"{0\", '}' not found after 1"},
        {Format("{a}"), "Failed to format \"{a}\", digit expected at 1"},
        {Format("{3}", 1, 2), "Failed to format \"{3}\", invalid argument index at 1"},
    };
    // Every message names the pattern and the position where parsing stopped; a pattern that does
    // not throw is reported as a failure.
    for (const auto& c : cases) {
        try {
            c.format.format();
            ADD_FAILURE() << c.message;
        } catch (FormatException& e) {
            EXPECT_EQ(c.message, text(e.getMessage()));
        }
    }
}

TEST(Format, NumberSpecsMatchPrintf) {
    const double values[] = {0, 1, -1, 2.4, 3.14159, 7, 255, 1234567, -0.0005, 1e-7, 65535.5, 1e15};
    const struct {
        const char* suffix;
        const char* conversion;
    } formats[] = {
        {"", "%g"},
        {"0.00", "%01.2f"},
        {"#", "%.0f"},
        {"000", "%03.0f"},
        {"#.###", "%.3f"},
        {".0", "%.1f"},
        {"00000.0", "%05.1f"},
        {"12", "%g"},
    };
    for (const auto& s : formats) {
        for (double v : values) {
            // An empty suffix gives the bare "{0}"; otherwise "0.00" becomes "{0,0.00}", which
            // must print exactly what "%01.2f" prints.
            const std::string pattern = std::string("{0") + (*s.suffix ? "," : "") + s.suffix + "}";
            EXPECT_EQ(printfText(s.conversion, v), text(Format(pattern.c_str(), v))) << pattern << " of " << v;
        }
    }
}

TEST(Format, IntegerSpecsMatchPrintfAndSaturate) {
    const double values[] = {0, 255, -1, 3.99, -3.99, 1e10, -1e10, NAN, INFINITY};
    // The expected ints for each value: fractions cut toward zero, 1e10 and infinity clamp to
    // INT_MAX, -1e10 clamps to INT_MIN, and NaN becomes 0.
    const int truncated[] = {0, 255, -1, 3, -3, INT_MAX, INT_MIN, 0, INT_MAX};
    const char* letters[] = {"d", "i", "x", "X"};
    for (const char* letter : letters) {
        // The count 9 matches the length of both values and truncated.
        for (int i = 0; i < 9; ++i) {
            const std::string pattern = std::string("{0,") + letter + "}";
            const std::string conversion = std::string("%") + letter;
            EXPECT_EQ(printfInt(conversion.c_str(), truncated[i]), text(Format(pattern.c_str(), values[i])))
                << pattern << " of " << values[i];
        }
    }
}

TEST(Format, LongNumbersAreNotCut) {
    EXPECT_EQ(printfText("%01.3f", 1e300), text(Format("{0,0.000}", 1e300)));
    // The spec carries forty zeros after the point, so the result must keep all forty decimals of
    // 1/3.
    EXPECT_EQ(printfText("%.40f", 1.0 / 3), text(Format("{0,.0000000000000000000000000000000000000000}", 1.0 / 3)));
}

TEST(Format, BufferLimits) {
    char buf[8];
    EXPECT_EQ(5, Format("abcdef").format(buf, 4));
    // Capacity 4 leaves room for three characters and the terminator.
    EXPECT_STREQ("abc", buf);
    // A placeholder's text counts in full even when cut.
    EXPECT_EQ(12, Format("a{0}", "0123456789").format(buf, 4));
    EXPECT_STREQ("a01", buf);
    EXPECT_EQ(1, Format("abc").format(buf, 0));
}

// Lengths around the first buffer and far past it, as literal text and as an argument with text after it.
TEST(Format, LongTextsAreWhole) {
    for (int length : {511, 512, 513, 1000, 5000}) {
        const std::string literal(length, 'x');
        EXPECT_EQ(literal, text(Format(literal.c_str()))) << length;
        const std::string path(length, 'p');
        EXPECT_EQ("Cannot use \"" + path + "\": 7 bytes. The game plays without saving.",
                  text(Format("Cannot use \"{0}\": {1} bytes. The game plays without saving.", path.c_str(), 7)))
            << length;
        // Here the long text comes from the argument and the literal follows it, so both parts
        // must survive together.
        EXPECT_EQ(path + literal, text(Format(("{0}" + literal).c_str(), path.c_str()))) << length;
    }
}

TEST(Format, ArrayConstructorKeepsAtMostTenArguments) {
    Formattable args[12];
    for (int i = 0; i < 12; ++i)
        args[i] = Formattable(i);
    // Twelve arguments are offered but only ten are kept, while a count of two keeps just two.
    EXPECT_EQ(10, Format("p", 12, args).arguments());
    EXPECT_EQ(2, Format("p", 2, args).arguments());
    // Since args[i] holds i, "{9}" must print the last kept argument.
    EXPECT_EQ("9", text(Format("{9}", 12, args)));
    const Format copy = Format("{0}", "kept");
    EXPECT_EQ(Formattable::VALUE_STRING, copy.getArgument(0).type());
    // Slots the pattern never filled report VALUE_NONE.
    EXPECT_EQ(Formattable::VALUE_NONE, copy.getArgument(1).type());
}

} // namespace
