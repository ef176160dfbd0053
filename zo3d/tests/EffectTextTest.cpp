/*
 * Tests GL_EffectParser's text helpers directly, without a GL context. Covered are loading a file
 * into a NUL-terminated buffer, expanding #include lines in place, putting directive lines in
 * front of a shader source, locating an include name, and splitting text into tokens with line
 * numbers. Each test or case writes its files into its own TempFolder. expanded() chains
 * loadFileContent and parseIncludes and turns either exception type into text, so one table holds
 * results and errors alike.
 */
#include "../../zo-core/tests/TempFolder.h"

#include <gr/GraphicsException.h>
#include <gr/gl/GL_EffectParser.h>
#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

using gr::GL_EffectParser;

namespace {

std::string text(const lang::Array<char>& buffer) {
    EXPECT_GT(buffer.size(), 0);
    // Loaded buffers carry a closing NUL that is not part of the text, so it is checked and then
    // left out.
    EXPECT_EQ(buffer[buffer.size() - 1], 0) << "no NUL at the end";
    return std::string(buffer.begin(), buffer.size() - 1);
}

// What parseIncludes makes of the file top in a folder of files, or the error text.
std::string expanded(const std::map<std::string, std::string>& files, const std::string& top, TempFolder& folder) {
    for (const auto& file : files)
        folder.write(file.first, file.second);
    const std::string path = folder.path(top);
    try {
        lang::Array<char> buffer;
        GL_EffectParser::loadFileContent(path.c_str(), buffer);
        lang::Array<GL_EffectParser::SourceRun> runs;
        // parseIncludes rewrites the buffer in place, and only the resulting text is compared.
        GL_EffectParser::parseIncludes(buffer, path.c_str(), runs);
        return text(buffer);
    } catch (const gr::GraphicsException& e) {
        return "GraphicsException: " + std::string(e.getMessage().format().c_str());
    } catch (const io::IOException& e) {
        return "IOException: " + std::string(e.getMessage().format().c_str());
    }
}

std::string tokens(const std::string& input) {
    lang::Array<lang::String> tokens;
    lang::Array<int> lines;
    GL_EffectParser::tokenize(input.c_str(), tokens, lines);
    EXPECT_EQ(tokens.size(), lines.size());
    std::string out;
    for (int i = 0; i < tokens.size(); ++i)
        out += (i ? " " : "") + std::string(tokens[i].c_str()) + "@" + std::to_string(lines[i]);
    return out;
}

} // namespace

TEST(EffectText, Includes) {
    const std::string CYCLIC = "GraphicsException: File {top} contains cyclic dependencies ({name}) which are not supported!";
    const struct {
        const char* what;
        std::map<std::string, std::string> files;
        std::string expected;
        const char* name;
    } CASES[] = {
        {"no include", {{"e.fx", "a = b;\r\n"}}, "a = b;\r\n", nullptr},
        {"text around the directive", {{"e.fx", "x #include \"a.h\" dropped\nrest"}, {"a.h", "A\n"}}, "x A\n\nrest", nullptr},
        {"line ends at CR", {{"e.fx", "#include \"a.h\"\r\nrest"}, {"a.h", "A"}}, "A\r\nrest", nullptr},
        {"inside a GLSL comment", {{"e.fx", "// see #include \"a.h\"\nx"}, {"a.h", "A"}}, "// see A\nx", nullptr},
        {"include in included text",
         {{"e.fx", "1 #include \"a.h\"\n2"}, {"a.h", "[#include \"b.h\"]"}, {"b.h", "B"}},
         "1 [B\n2", nullptr},
        {"names resolve against the top file's folder",
         {{"e.fx", "#include \"inc/b.h\""}, {"inc/b.h", "#include \"c.h\""}, {"c.h", "top"}, {"inc/c.h", "nested"}},
         "top", nullptr},
        {"repeat", {{"e.fx", "#include \"a.h\"\n#include \"a.h\"\n"}, {"a.h", "A"}}, CYCLIC, "a.h"},
        {"self", {{"e.fx", "#include \"e.fx\"\n"}}, CYCLIC, "e.fx"},
        {"diamond",
         {{"e.fx", "#include \"b.h\"\n#include \"c.h\"\n"}, {"b.h", "#include \"d.h\""}, {"c.h", "#include \"d.h\""},
          {"d.h", "D"}},
         CYCLIC, "d.h"},
        {"quote on the next line", {{"e.fx", "#include \"a.h\n\""}, {"a.h", "A"}},
         "GraphicsException: File {top}: Malformed #include!", nullptr},
        {"closing quote after CR", {{"e.fx", "#include \"a.h\r\""}, {"a.h", "A"}},
         "GraphicsException: File {top}: Malformed #include!", nullptr},
        {"no quotes", {{"e.fx", "#include a.h\n"}, {"a.h", "A"}}, "GraphicsException: File {top}: Malformed #include!", nullptr},
        {"missing file", {{"e.fx", "#include \"none.h\"\n"}}, "IOException: Failed to open {dir}/none.h", nullptr},
    };
    for (const auto& c : CASES) {
        // A fresh folder per case keeps files from leaking between cases.
        TempFolder folder;
        std::string expected = c.expected;
        // Only the first occurrence of each key is replaced.
        auto put = [&](const std::string& key, const std::string& value) {
            const size_t at = expected.find(key);
            if (at != std::string::npos)
                expected.replace(at, key.size(), value);
        };
        put("{top}", folder.path("e.fx"));
        put("{dir}", folder.path());
        put("{name}", c.name ? c.name : "");
        EXPECT_EQ(expanded(c.files, "e.fx", folder), expected) << c.what;
    }
}

TEST(EffectText, DirectiveLinesGoFirst) {
    TempFolder folder;
    folder.write("v.glsl", "void main() {}\n#include \"x.glsl\"");
    folder.write("x.glsl", "// x");
    lang::Array<lang::String> lines;
    lines.add("#version 120");
    lines.add("#define FOO");
    lang::Array<char> out;
    GL_EffectParser::loadAndPreProcess(folder.path("v.glsl").c_str(), lines, out);
    // Each directive line gets an LF after it, and the file follows with its includes expanded.
    EXPECT_EQ(text(out), "#version 120\n#define FOO\nvoid main() {}\n// x");
}

TEST(EffectText, FindInclude) {
    lang::String name;
    int begin = -1;
    int end = -1;
    // A misspelt directive is not matched.
    EXPECT_FALSE(GL_EffectParser::findIncludeFilename("#includ \"a\"", "p", name, &begin, &end));
    ASSERT_TRUE(GL_EffectParser::findIncludeFilename("ab#include  \"\xE9.h\" x\ny", "p", name, &begin, &end));
    EXPECT_STREQ(name.c_str(), "\xC3\xA9.h");
    // begin is the offset of '#'. end, 19, is the offset of the LF, so the range spans the rest of
    // the line, trailing " x" included.
    EXPECT_EQ(begin, 2);
    EXPECT_EQ(end, 19);
}

TEST(EffectText, ShortReadFails) {
    TempFolder folder;
    const std::string bundle = folder.write("bundle", "0123456789");
    io::FileBundle index;
    // The entry reads 100 bytes from offset 4, but the 10-byte bundle has only 6 left there, so
    // the read comes up short.
    index.addFile("short.fx", bundle.c_str(), 4, 100);
    // The static bundle routes lookups by name through this index until it is cleared below.
    io::FileInputStream::sm_fileBundle = &index;
    lang::Array<char> out;
    try {
        GL_EffectParser::loadFileContent("short.fx", out);
        ADD_FAILURE() << "no exception";
    } catch (const io::IOException& e) {
        EXPECT_STREQ(e.getMessage().format().c_str(), "Failed to read 100 bytes from short.fx");
    }
    index.addFile("whole.fx", bundle.c_str(), 4, 6);
    // Offset 4 and length 6 select the bytes "456789", which fit.
    GL_EffectParser::loadFileContent("whole.fx", out);
    io::FileInputStream::sm_fileBundle = nullptr;
    EXPECT_EQ(text(out), "456789");
}

TEST(EffectText, Tokens) {
    const struct {
        std::string input;
        const char* expected;
    } CASES[] = {
        {"a=b;", "a@1 =@1 b@1 ;@1"},
        {"technique T{pass P{X=Y;}}", "technique@1 T@1 {@1 pass@1 P@1 {@1 X@1 =@1 Y@1 ;@1 }@1 }@1"},
        {"\n\n  x {\r\n\ty;\r\n}", "x@3 {@3 y@4 ;@4 }@5"},
        {"#define FOO 1\n#version 120", "#@1 define@1 FOO@1 1@1 #@2 version@2 120@2"},
        {"// no \"comments or quotes\"", "//@1 no@1 \"comments@1 or@1 quotes\"@1"},
        {"a\x01\x7F b\r\rc", "a\x01\x7F@1 b@1 c@1"},
        {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9@1"},
        {std::string("a\0b", 3), "a@1"},
        {"", ""},
    };
    for (const auto& c : CASES)
        EXPECT_EQ(tokens(c.input), c.expected) << c.input;
}
