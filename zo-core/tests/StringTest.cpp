/*
 * Pins down lang::String and the number helpers with gtest. It covers inline storage and capacity
 * growth, assign and append from the string's own buffer, clamping range operations, unsigned byte
 * comparison, searches, splitting, and ASCII-only trimming, case and character classes. Then come
 * the scanners scanString and scanDouble and the Double, Float and Integer parse functions. The
 * tests share no state, and tables of cases drive most checks, with the input text streamed into
 * each failure message.
 */
#include <lang/Array.h>
#include <lang/Character.h>
#include <lang/Double.h>
#include <lang/Float.h>
#include <lang/FormatException.h>
#include <lang/Integer.h>
#include <lang/String.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace lang;

namespace {

// Up to 15 bytes are stored inline. After that each growth multiplies the capacity by 1.5, rounded
// down: 15, 22, 33, 49, 73, 109.
TEST(String, InlineUpToFifteenBytesThenGrowsByHalf) {
    String s("123456789012345");
    EXPECT_EQ(15, s.capacity());
    s.append(1, 'x');
    EXPECT_EQ(22, s.capacity());

    String t;
    int capacities[] = {15, 22, 33, 49, 73, 109};
    int seen = 0;
    // seen advances each time the capacity changes. Reaching 100 characters takes five growths,
    // ending at 109.
    for (int i = 0; i < 100; ++i) {
        if (t.capacity() != capacities[seen])
            ++seen;
        ASSERT_EQ(capacities[seen], t.capacity()) << "at size " << i;
        t.append(1, 'a');
    }
    EXPECT_EQ(5, seen);
}

// Assigning a shorter value and erasing keep the heap capacity, and the terminating zero moves to
// the new length.
TEST(String, CapacityNeverShrinks) {
    String s("a text that certainly needs the heap");
    const int cap = s.capacity();
    s = "short";
    s.erase(0, 2);
    EXPECT_EQ(String("ort"), s);
    EXPECT_EQ(cap, s.capacity());
    EXPECT_EQ(0, s.c_str()[s.length()]);
}

// The source pointers point into the string's own buffer. Appending all 22 bytes to a string with
// capacity 22 forces a growth, and the result still repeats the text exactly.
TEST(String, AssignAndAppendFromItself) {
    String s("hello, wonderful world");
    s.append(s.c_str(), s.length());
    EXPECT_EQ(String("hello, wonderful worldhello, wonderful world"), s);

    String t("hello, wonderful world");
    t.assign(t.c_str() + 7, 9);
    EXPECT_EQ(String("wonderful"), t);

    String u("hello, wonderful world");
    u.assign(u, 7, 9);
    EXPECT_EQ(String("wonderful"), u);

    String v("abc");
    // An unsigned count of -1 means up to the end, so "bc" from position 1 is appended.
    v.append(v, 1, static_cast<unsigned>(-1));
    EXPECT_EQ(String("abcbc"), v);
}

// Counts are clamped to the source's end, and erase stops at the length. A null const char* adds
// nothing and constructs an empty string.
TEST(String, RangeOperationsClampToTheEnd) {
    String s;
    s.assign(String("abcdef"), 2, static_cast<unsigned>(-1));
    EXPECT_EQ(String("cdef"), s);
    s.append(String("xyz"), 1, 10);
    EXPECT_EQ(String("cdefyz"), s);
    s.erase(4, 100);
    EXPECT_EQ(String("cdef"), s);
    s.assign(3, '-');
    EXPECT_EQ(String("---"), s);
    EXPECT_EQ(String("ab"), String("a") + "b");
    EXPECT_EQ(String("ab"), "a" + String("b"));
    EXPECT_EQ(String("a"), String("a") + static_cast<const char*>(nullptr));
    EXPECT_EQ(String(""), String(nullptr));
    EXPECT_EQ(String(""), s.assign(nullptr, 0));
}

// Bytes compare as unsigned, so a byte of 0xC3 or above sorts after 'a'. On a common prefix the
// shorter string comes first. Embedded zero bytes count toward length and equality.
TEST(String, ComparesBytesUnsignedAndShorterFirst) {
    EXPECT_TRUE(String("ab") < String("abc"));
    EXPECT_TRUE(String("a") < String("\xc3\xa4"));
    EXPECT_FALSE(String("b") < String("a"));
    EXPECT_TRUE(String("x") == String("x"));
    String withNul;
    withNul.assign("a\0b", 3);
    EXPECT_FALSE(withNul == String("a"));
    EXPECT_EQ(3, withNul.length());
}

// An empty pattern gives -1 from indexOf, but lastIndexOf returns the start position, 5.
// lastIndexOf("one", 7) searches backwards from 7 and finds 0. regionMatches is false for a
// negative offset or for a region running past the end (9 + 3 > 11).
TEST(String, Searches) {
    const String s("one two one");
    EXPECT_EQ(0, s.indexOf("one"));
    EXPECT_EQ(8, s.indexOf("one", 1));
    EXPECT_EQ(-1, s.indexOf("three"));
    EXPECT_EQ(-1, s.indexOf(""));
    EXPECT_EQ(-1, String("").indexOf("a"));
    EXPECT_EQ(8, s.lastIndexOf("one"));
    EXPECT_EQ(0, s.lastIndexOf("one", 7));
    EXPECT_EQ(5, s.lastIndexOf("", 5));
    EXPECT_EQ(-1, s.lastIndexOf("zzz"));
    EXPECT_TRUE(s.regionMatches(4, String("a two b"), 2, 3));
    EXPECT_FALSE(s.regionMatches(-1, String("one"), 0, 3));
    EXPECT_FALSE(s.regionMatches(9, String("one"), 0, 3));
}

// An empty prefix never matches, while an empty suffix always does, even on an empty string.
TEST(String, StartsWithAndEndsWithTreatEmptyAsymmetrically) {
    EXPECT_TRUE(String("data/images").startsWith("data"));
    EXPECT_FALSE(String("data").startsWith(""));
    EXPECT_FALSE(String("").startsWith(""));
    EXPECT_FALSE(String("da").startsWith("data"));
    EXPECT_TRUE(String("file.png").endsWith(".png"));
    EXPECT_TRUE(String("file.png").endsWith(""));
    EXPECT_TRUE(String("").endsWith(""));
    EXPECT_FALSE(String("png").endsWith(".png"));
}

// get copies at most size - 1 bytes plus a terminator, and writes nothing when size is 0. getChars
// copies from index 1 up to but not including 3.
TEST(String, GetCopiesWithTerminatorAndWritesNothingForNoRoom) {
    char buf[4] = {'x', 'x', 'x', 'x'};
    String("abcdef").get(buf, 4);
    EXPECT_STREQ("abc", buf);
    buf[0] = 'x';
    String("abcdef").get(buf, 0);
    EXPECT_EQ('x', buf[0]);
    String("abcdef").getChars(1, 3, buf);
    EXPECT_EQ('b', buf[0]);
    EXPECT_EQ('c', buf[1]);
}

// Adjacent separators give empty pieces, and a trailing separator gives a trailing empty piece. An
// empty separator, or text without the separator, yields the whole text as one piece. Empty text
// yields one empty piece.
TEST(String, Split) {
    const struct {
        const char* text;
        const char* sep;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {"", ",", {""}},
        {"abc", "", {"abc"}},
        {"a::b::", "::", {"a", "b", ""}},
        {"no separator", ";", {"no separator"}},
    };
    for (const auto& c : cases) {
        Array<String> pieces = String(c.text).split(c.sep);
        ASSERT_EQ(static_cast<int>(c.pieces.size()), pieces.size()) << c.text;
        for (int i = 0; i < pieces.size(); ++i)
            EXPECT_STREQ(c.pieces[i].c_str(), pieces[i].c_str()) << c.text;
    }
}

// Only ASCII whitespace is trimmed and only ASCII letters change case. Multi-byte sequences pass
// through unchanged.
TEST(String, TrimReplaceAndCaseAreAsciiOnly) {
    EXPECT_EQ(String("x y"), String("  x y\n").trim());
    EXPECT_EQ(String(""), String(" \t\r\n").trim());
    EXPECT_EQ(String("\xc3\xa4"), String("\xc3\xa4").trim());
    EXPECT_EQ(String("a/b/c"), String("a\\b\\c").replace('\\', '/'));
    EXPECT_EQ(String("\xc3\xa4" "BC1"), String("\xc3\xa4" "bc1").toUpperCase());
    EXPECT_EQ(String("\xc3\x84" "bc"), String("\xc3\x84" "BC").toLowerCase());
}

// Classification covers ASCII only: '\v' counts as whitespace, while 0xA0 and 0xE4 are neither
// whitespace nor letters.
TEST(Character, AsciiClassesOnly) {
    EXPECT_TRUE(Character::isDigit('7'));
    EXPECT_TRUE(Character::isWhitespace('\v'));
    EXPECT_FALSE(Character::isWhitespace(0xa0));
    EXPECT_TRUE(Character::isLetter('q'));
    EXPECT_FALSE(Character::isLetter(0xe4));
    EXPECT_TRUE(Character::isUpperCase('Q'));
    EXPECT_FALSE(Character::isLowerCase('Q'));
    EXPECT_TRUE(Character::isLetterOrDigit('0'));
    EXPECT_FALSE(Character::isLetterOrDigit('_'));
}

// scanString skips leading whitespace and copies one word, truncated to fit the buffer with its
// terminator. end goes past the whole word, so "ab" into 2 bytes gives "a" and offset 4. Input of
// only whitespace returns 0 and an empty string.
TEST(String, ScanString) {
    char buf[2];
    const char* text = "  ab cd";
    const char* end = nullptr;
    EXPECT_EQ(1, String::scanString(text, buf, 2, &end));
    EXPECT_STREQ("a", buf);
    EXPECT_EQ(text + 4, end);
    char word[16];
    EXPECT_EQ(0, String::scanString("   ", word, 16, &end));
    EXPECT_STREQ("", word);
}

// Leading whitespace is skipped, and end stops at the first byte not used. Text with no number
// gives 0 and err 0, with end at the start. A point without digits, or an exponent letter followed
// by something else, sets a nonzero err and leaves end at that position. "2e+" is consumed whole
// and gives 0. 'd' works as an exponent letter, so "7d2" is 700.
TEST(String, ScanDouble) {
    const struct {
        const char* text;
        double value;
        int err;
        int endOffset;
    } cases[] = {
        {"  -12.5x", -12.5, 0, 7},
        {"3", 3, 0, 1},
        {"1e5", 100000, 0, 3},
        {"1.5E-2 ", 0.015, 0, 6},
        {"abc", 0, 0, 0},
        {".x", 0, 623, 1},
        {"2e+", 0, 0, 3},
        {"2ex", 0, 648, 2},
        {"1.", 1, 0, 2},
        {"-.5", -0.5, 0, 3},
        {"7d2", 700, 0, 3},
        {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        const char* end = nullptr;
        int err = -1;
        const double v = String::scanDouble(c.text, &end, &err);
        EXPECT_DOUBLE_EQ(c.value, v) << c.text;
        EXPECT_EQ(c.err, err) << c.text;
        EXPECT_EQ(c.endOffset, end - c.text) << c.text;
    }
}

// end lands just after each number, so passing it back in chains the parses. Once the input is
// used up the result is 0.
TEST(String, ScanDoubleChainsThroughEndPosition) {
    const char* p = "1 2";
    double values[3];
    for (double& v : values)
        v = String::scanDouble(p, &p, nullptr);
    EXPECT_EQ(1, values[0]);
    EXPECT_EQ(2, values[1]);
    EXPECT_EQ(0, values[2]);
}

// 400 nines overflow to -HUGE_VAL. Exponents outside the range saturate to infinity or 0, even
// when the exponent itself is too large for an int.
TEST(String, ScanDoubleOverflowsToInfinity) {
    const std::string nines = "-" + std::string(400, '9');
    EXPECT_EQ(-HUGE_VAL, String::scanDouble(nines.c_str(), nullptr, nullptr));
    EXPECT_EQ(HUGE_VAL, String::scanDouble("1e309", nullptr, nullptr));
    EXPECT_EQ(HUGE_VAL, String::scanDouble("1e99999999999999", nullptr, nullptr));
    EXPECT_EQ(0, String::scanDouble("1e-99999999999999", nullptr, nullptr));
}

// Well-formed numbers agree with strtod to within the rounding of the
// digit-by-digit accumulation. Known differences from strtod, by design:
// a point or exponent letter without digits (".x", "2ex") is an error rather
// than a shorter number, "2e" and "2e+" give 0, hexadecimal, "inf" and "nan"
// are not numbers, and a zero mantissa with an exponent past the double range
// gives infinity.
TEST(String, ScanDoubleAgreesWithStrtod) {
    const char* numbers[] = {"0", "-0", "42", "3.14159", "-2.5e10", "6.02214076e23", "1.602e-19",
                             "123456789012345678", "0.000001", "1e308", "2.2250738585072014e-308",
                             "0.1", "0.3333333333333333333333", "+17.25E+2", "9.999999999999999999999"};
    // Each result must lie within a relative 1e-14 of strtod's and keep its sign, so "-0" must
    // stay negative zero.
    for (const char* n : numbers) {
        const double expected = std::strtod(n, nullptr);
        const double v = String::scanDouble(n, nullptr, nullptr);
        EXPECT_NEAR(expected, v, std::fabs(expected) * 1e-14) << n;
        EXPECT_EQ(std::signbit(expected), std::signbit(v)) << n;
    }
}

// Without an err pointer, a format error throws FormatException carrying both the pattern and the
// formatted text. With one, the code is stored and 0 returned. Float::parse throws the same way
// and skips leading spaces.
TEST(Double, ParseThrowsWithoutErrorOutParameter) {
    try {
        Double::parse(".x");
        FAIL();
    } catch (FormatException& e) {
        EXPECT_EQ(String("Double::parse({0}) failed"), e.getMessage().pattern());
        EXPECT_EQ(String("Double::parse(.x) failed"), e.getMessage().format());
    }
    int err = 0;
    EXPECT_EQ(0, Double::parse("2ex", nullptr, &err));
    EXPECT_EQ(648, err);
    EXPECT_THROW(Float::parse("2ex"), FormatException);
    EXPECT_FLOAT_EQ(0.25f, Float::parse(" 0.25"));
}

// Out-of-range input clamps to MAX_VALUE or MIN_VALUE, still consumes every digit and leaves err
// at 0. Text with no digits gives 0, with end at the start.
TEST(Integer, ParseClampsAndStopsAtNonDigit) {
    const struct {
        const char* text;
        int value;
        int endOffset;
    } cases[] = {
        {" -42x", -42, 4},
        {"+7", 7, 2},
        {"99999999999", Integer::MAX_VALUE, 11},
        {"-99999999999999999999999", Integer::MIN_VALUE, 24},
        {"abc", 0, 0},
    };
    for (const auto& c : cases) {
        const char* end = nullptr;
        int err = 0;
        EXPECT_EQ(c.value, Integer::parse(c.text, &end, &err)) << c.text;
        EXPECT_EQ(c.endOffset, end - c.text) << c.text;
        EXPECT_EQ(0, err);
    }
}

// The floating MIN_VALUE constants match DBL_MIN and FLT_MIN, the smallest positive normalized
// values rather than the most negative ones.
TEST(Limits, NumberConstants) {
    EXPECT_EQ(2147483647, Integer::MAX_VALUE);
    EXPECT_EQ(-2147483647 - 1, Integer::MIN_VALUE);
    EXPECT_EQ(DBL_MAX, Double::MAX_VALUE);
    EXPECT_EQ(DBL_MIN, Double::MIN_VALUE);
    EXPECT_EQ(FLT_MAX, Float::MAX_VALUE);
    EXPECT_EQ(FLT_MIN, Float::MIN_VALUE);
}

} // namespace
