#ifndef GR_GL_EFFECTPARSER_H
#define GR_GL_EFFECTPARSER_H

#include <lang/Array.h>
#include <lang/String.h>

namespace gr {

class GL_Shader;

/**
 * Reads effect files (".fx") into GL_Shader objects. An effect names its
 * GLSL files; both kinds of text may "#include" other files, named relative
 * to the folder of the file being read. Text buffers end with one NUL byte.
 */
class GL_EffectParser {
public:
    /** From line first of an expanded text on, its lines are those of the file at path from line on. */
    struct SourceRun {
        int first;
        lang::String path;
        int line;
    };

    /**
     * Fills shader from the effect file at path and names it. A parse error, or
     * an effect without a technique or with a technique without a pass (as an
     * empty or cut file gives), resets the shader and comes back as
     * "Error in effect: ..."; errors of
     * reading the effect file itself pass through as they are.
     */
    static void readEffect(const lang::String& name, const lang::String& path, GL_Shader* shader);

    /** The file's bytes with each of lines and a LF in front and its includes expanded. */
    static void loadAndPreProcess(const lang::String& path, const lang::Array<lang::String>& lines,
                                  lang::Array<char>& out);

    /** The file's bytes and a NUL. */
    static void loadFileContent(const lang::String& path, lang::Array<char>& out);

    /**
     * Replaces each "#include" up to its line end by the named file, again
     * and again from the top; a name can be included once per text. runs
     * tells the included lines apart, in order; lines before the first run
     * are those of path.
     */
    static void parseIncludes(lang::Array<char>& text, const lang::String& path, lang::Array<SourceRun>& runs);

    /**
     * Finds the first "#include" of text, anywhere, and the quoted name
     * behind it on the same line. False when there is none.
     * @param path names the text in the error message.
     */
    static bool findIncludeFilename(const char* text, const lang::String& path, lang::String& name, int* begin,
                                    int* lineEnd);

    /** Appends the tokens of text and the line of each. */
    static void tokenize(const char* text, lang::Array<lang::String>& tokens, lang::Array<int>& lines);

    /**
     * Builds the techniques, passes and programs of the tokens into shader.
     * An error on an included line names that file and its own line.
     */
    static void parse(const lang::String& path, const lang::Array<lang::String>& tokens,
                      const lang::Array<int>& lines, const lang::Array<SourceRun>& runs, GL_Shader* shader);
};

} // namespace gr

#endif
