#include <gr/GraphicsException.h>
#include <gr/gl/GL_EffectParser.h>
#include <gr/gl/GL_Shader.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>
#include <io/PathName.h>
#include <lang/UTFConverter.h>

#include <algorithm>
#include <cstring>

namespace gr {

namespace {

// Matched anywhere in the text; sizeof INCLUDE - 1 is its length without the NUL.
const char INCLUDE[] = "#include";

/** A few times the largest shipped effect or shader file (360 bytes). */
const int MAX_EFFECT_BYTES = 2 * 1024;

bool isPunctuation(char c) {
    return c == '#' || c == ';' || c == '=' || c == '{' || c == '}';
}

bool isDelimiter(char c) {
    // NUL counts as a delimiter, so a word at the very end of the text stops at the terminator.
    return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || isPunctuation(c);
}

bool isName(const lang::String& token) {
    // Only the first character is checked. Tokens are never empty, and a punctuation token such as
    // '{' or ';' fails the check.
    return !isDelimiter(token.charAt(0));
}

// Each byte one code point, so bytes of 128 and above become two UTF-8 bytes.
lang::String asciiText(const char* bytes, int size) {
    return lang::String(bytes, size, lang::UTFConverter(lang::UTFConverter::ENCODING_ASCII));
}

// A file name in the folder of the file at path.
lang::String besideFile(const lang::String& path, const lang::String& name) {
    return io::PathName(io::PathName(path).parent().toString(), name).toString();
}

using SourceRun = GL_EffectParser::SourceRun;

int lineBreaks(const char* begin, const char* end) {
    return int(std::count(begin, end, '\n'));
}

// The file, top or included, and its own line that a line of expanded text comes from.
SourceRun sourceOf(const lang::Array<SourceRun>& runs, const lang::String& top, int line) {
    SourceRun source = {line, top, line};
    for (const SourceRun& run : runs) {
        if (run.first > line)
            break;
        source = {line, run.path, run.line + line - run.first};
    }
    return source;
}

// The runs once line "at" of the text gives way to an included file of the given
// line breaks; what follows the directive on that line joins the file's last line.
lang::Array<SourceRun> spliced(const lang::Array<SourceRun>& runs, const lang::String& top, int at,
                               const lang::String& included, int breaks) {
    const SourceRun resumed = sourceOf(runs, top, at);
    lang::Array<SourceRun> out;
    for (const SourceRun& run : runs) {
        if (run.first < at)
            out.add(run);
    }
    out.add({at, included, 1});
    out.add({at + breaks + 1, resumed.path, resumed.line + 1});
    for (const SourceRun& run : runs) {
        if (run.first > at)
            out.add({run.first + breaks, run.path, run.line});
    }
    return out;
}

// An empty or cut effect parses into nothing to draw with.
bool drawsSomething(const GL_Shader& shader) {
    if (shader.techniques() == 0)
        return false;
    for (int i = 0; i < shader.techniques(); ++i) {
        if (shader.technique(i)->passes().size() == 0)
            return false;
    }
    return true;
}

/** One run of parse: the position in the tokens and what is being built. */
class EffectParser {
public:
    // Holds references to the caller's path, tokens, lines and runs, so it lives only for one
    // parse call. The first scope is the file's top level.
    EffectParser(const lang::String& path, const lang::Array<lang::String>& tokens, const lang::Array<int>& lines,
                 const lang::Array<SourceRun>& runs, GL_Shader* shader)
        : m_path(path), m_tokens(tokens), m_lines(lines), m_runs(runs), m_shader(shader), m_index(0), m_state(TOP),
          m_vertexShader(0), m_pixelShader(0) {
        m_scopes.add(lang::Array<lang::String>());
    }

    void run() {
        // Every handler advances m_index past what it consumed. A "#" starts a directive in any
        // state, so directives may sit at top level, in a technique or in a pass.
        while (m_index < m_tokens.size()) {
            const lang::String& current = m_tokens[m_index];
            if (current == "#")
                directive();
            else if (m_state == TOP)
                topLevel(current);
            else if (m_state == TECHNIQUE)
                techniqueBody(current);
            else if (current == "}")
                closePass();
            else
                passProperty();
        }
        // A technique or pass still open here means its closing brace never came.
        if (m_state != TOP)
            lang::throwError(GraphicsException(lang::Format("Unexpected EOF while parsing file")));
    }

private:
    enum State { TOP, TECHNIQUE, PASS };

    const lang::String& m_path;
    const lang::Array<lang::String>& m_tokens;
    const lang::Array<int>& m_lines;
    const lang::Array<SourceRun>& m_runs;
    GL_Shader* m_shader;
    int m_index;
    State m_state;
    // Directive lines of the file, the open technique and the open pass.
    lang::Array<lang::Array<lang::String> > m_scopes;
    lang::Ptr<GL_Technique> m_technique;
    lang::Ptr<GL_Pass> m_pass;
    unsigned m_vertexShader;
    unsigned m_pixelShader;

    // True when the tokens after the current one number at least n.
    bool has(int n) const { return m_index + n < m_tokens.size(); }
    const lang::String& token(int offset) const { return m_tokens[m_index + offset]; }

    template <class... Args>
    [[noreturn]] void fail(const char* pattern, const Args&... args) const {
        // Patterns take the source line as {0} and the extra arguments from {1}. A line from an
        // included file gets "File <path>:" in front.
        const SourceRun source = sourceOf(m_runs, m_path, m_lines[m_index]);
        const lang::Format message(pattern, double(source.line), args...);
        if (source.path == m_path)
            lang::throwError(GraphicsException(message));
        lang::throwError(GraphicsException(lang::Format("File {0}: {1}", source.path, message.format())));
    }

    void topLevel(const lang::String& current) {
        if (current == "}")
            fail("Line {0,d}: Unexpected '{1}' encountered", current);
        // The technique is added to the shader before any of its passes are parsed.
        if (current == "technique") {
            openBlock("Line {0,d}: Unexpected EOF while parsing 'technique'",
                      "Line {0,d}: Malformed or missing name '{1}' for 'technique'");
            m_technique = new GL_Technique(token(1));
            m_shader->addTechnique(m_technique);
            enter(TECHNIQUE);
            return;
        }
        // Anything else at top level must be a NAME = VALUE ; shader property, which consumes four
        // tokens.
        checkProperty("Line {0,d}: Unexpected EOF while parsing property");
        m_shader->addProperty(current, token(2));
        m_index += 4;
    }

    void techniqueBody(const lang::String& current) {
        if (current == "}") {
            leave(TOP);
            return;
        }
        // Inside a technique only pass blocks and the closing brace are allowed.
        if (current != "pass")
            fail("Line {0,d}: Unexpected token '{1}', expecting 'pass'", current);
        openBlock("Line {0,d}: Unexpected EOF while parsing 'pass'", "Line {0,d}: Malformed or missing name '{1}' for 'pass'");
        m_pass = new GL_Pass(token(1));
        m_technique->passes().add(m_pass);
        enter(PASS);
    }

    // Checks "<keyword> NAME {".
    void openBlock(const char* eofMessage, const char* nameMessage) const {
        if (!has(2))
            fail(eofMessage);
        if (!isName(token(1)))
            fail(nameMessage, token(1));
        if (token(2) != "{")
            fail("Line {0,d}: Expected '{1}' instead of: {2}", "{", token(2));
    }

    // Each block gets its own scope, so directives inside it are dropped again by leave. The
    // keyword, name and brace tokens are consumed.
    void enter(State state) {
        m_scopes.add(lang::Array<lang::String>());
        m_state = state;
        m_index += 3;
    }

    void leave(State state) {
        m_scopes.remove(m_scopes.size() - 1);
        m_state = state;
        ++m_index;
    }

    void closePass() {
        // Both stages must be set within this pass. The ids are cleared after linking, so the next
        // pass cannot reuse them.
        if (!m_vertexShader)
            fail("Line {0,d}: Pass missing vertex shader!");
        if (!m_pixelShader)
            fail("Line {0,d}: Pass missing pixel shader!");
        GL_Shader_Platform* program = m_pass->platform();
        program->createShaderProgram(m_vertexShader, m_pixelShader);
        m_pass->getState().m_program = program->getProgramObject();
        m_vertexShader = m_pixelShader = 0;
        leave(TECHNIQUE);
    }

    // Checks "NAME = VALUE ;".
    void checkProperty(const char* eofMessage) const {
        if (!has(3))
            fail(eofMessage);
        if (!isName(token(0)))
            fail("Line {0,d}: Malformed name '{1}' for property!", token(0));
        if (token(1) != "=")
            fail("Line {0,d}: Malformed property! Expecting '=' instead of {1}", token(1));
        if (!isName(token(2)))
            fail("Line {0,d}: Malformed value '{1}' for property!", token(2));
        if (token(3) != ";")
            fail("Line {0,d}: Malformed property! Expecting ';' instead of {1}", token(3));
    }

    void passProperty() {
        checkProperty("Line {0,d}: Unexpected EOF while parsing pass property");
        const lang::String& name = token(0);
        const bool vertex = name == "VertexShader";
        // The value is a file name resolved beside the effect. The directive lines of all open
        // scopes, outermost first, are prepended to its source before compiling.
        if (vertex || name == "PixelShader") {
            const lang::String path = besideFile(m_path, token(2));
            lang::Array<lang::String> lines;
            for (const lang::Array<lang::String>& scope : m_scopes) {
                for (const lang::String& line : scope)
                    lines.add(line);
            }
            lang::Array<char> source;
            GL_EffectParser::loadAndPreProcess(path, lines, source);
            GL_Shader_Platform* program = m_pass->platform();
            if (vertex) {
                m_vertexShader = GL_Shader_Platform::compileVertexShader(source, path);
                program->setVertexShader(m_vertexShader);
            } else {
                m_pixelShader = GL_Shader_Platform::compilePixelShader(source, path);
                program->setPixelShader(m_pixelShader);
            }
        } else {
            // Other pass properties are stored as name and value strings.
            m_pass->addProperty(name, token(2));
        }
        m_index += 4;
    }

    void directive() {
        const char* const eof = "Line {0,d}: Unexpected EOF while parsing pre-prosessor directive";
        if (!has(1))
            fail(eof);
        const lang::String& word = token(1);
        // These take exactly one word and are recorded as "#word argument" in the innermost scope,
        // so they reach the shaders compiled in that block.
        if (word == "define" || word == "pragma" || word == "version") {
            if (!has(2))
                fail(eof);
            m_scopes[m_scopes.size() - 1].add("#" + word + " " + token(2));
            // ENABLE_MOVEUV also gives the shader a zero TEX0_OFFSET vector.
            if (token(2) == "ENABLE_MOVEUV")
                m_shader->setVector("TEX0_OFFSET", math::float4(0, 0, 0, 0));
            m_index += 3;
        } else if (word == "ifdef") {
            if (!has(2))
                fail(eof);
            // A defined name continues past "# ifdef NAME". Otherwise tokens are skipped up to the
            // matching else or endif.
            if (defined(token(2)))
                m_index += 3;
            else
                skip(m_index + 3, true);
        } else if (word == "else") {
            // Reaching else means the ifdef branch was taken, so everything up to the matching
            // endif is skipped.
            skip(m_index + 2, false);
        } else if (word == "endif") {
            // The endif of a taken branch only consumes its two tokens.
            m_index += 2;
        } else {
            fail("Line {0,d}: Unsupported pre-prosessor directive {1}", word);
        }
    }

    // A "#define NAME" or "#pragma NAME" line of an open scope; both words are 7 bytes.
    bool defined(const lang::String& name) const {
        // "#define FOO" read from offset 8 gives "FOO". The search covers every open scope.
        const int ARGUMENT = 8;
        for (const lang::Array<lang::String>& scope : m_scopes) {
            for (const lang::String& line : scope) {
                if (std::strcmp(line.c_str() + ARGUMENT, name.c_str()) == 0)
                    return true;
            }
        }
        return false;
    }

    // Passes over a branch not taken, counting the bare words "ifdef" and
    // "endif"; an untaken #ifdef also ends at its "else".
    void skip(int from, bool elseEnds) {
        // depth counts nested ifdef and endif words. Only at depth zero does an endif, or an else
        // when elseEnds is set, stop the skip, leaving m_index just past it. Running off the end
        // leaves m_index at the token count, which ends run.
        int depth = 0;
        for (m_index = from; m_index < m_tokens.size(); ++m_index) {
            const lang::String& word = m_tokens[m_index];
            const bool endif = word == "endif";
            if (depth <= 0 && (endif || (elseEnds && word == "else"))) {
                ++m_index;
                return;
            }
            if (word == "ifdef")
                ++depth;
            else if (endif)
                --depth;
        }
    }
};

} // namespace

// The includes are expanded before tokenizing, so token lines refer to the expanded text and runs
// map them back to their files.
void GL_EffectParser::readEffect(const lang::String& name, const lang::String& path, GL_Shader* shader) {
    lang::Array<char> text;
    loadFileContent(path, text);
    lang::Array<SourceRun> runs;
    parseIncludes(text, path, runs);
    lang::Array<lang::String> tokens;
    lang::Array<int> lines;
    tokenize(text.begin(), tokens, lines);
    try {
        parse(path, tokens, lines, runs, shader);
        // A file that parses without error but yields no usable technique is an error too.
        if (!drawsSomething(*shader))
            lang::throwError(GraphicsException(lang::Format("No technique with a pass")));
    } catch (const lang::Exception& e) {
        // Any failure leaves the shader reset and rethrows with the effect path. The name and path
        // are set only on success.
        shader->reset();
        lang::throwError(
            GraphicsException(lang::Format("Error in effect: {0}\n\n{1}", path, e.getMessage().format())));
    }
    shader->setName(name);
    shader->setFilePath(path);
}

// The scope lines come first, one per line, then the file bytes with their NUL, so the result
// stays terminated for include expansion. The runs found here are not kept.
void GL_EffectParser::loadAndPreProcess(const lang::String& path, const lang::Array<lang::String>& lines,
                                        lang::Array<char>& out) {
    lang::Array<char> content;
    loadFileContent(path, content);
    out.clear();
    for (const lang::String& line : lines) {
        for (int i = 0; i < line.length(); ++i)
            out.add(line.charAt(i));
        out.add('\n');
    }
    for (char c : content)
        out.add(c);
    lang::Array<SourceRun> runs;
    parseIncludes(out, path, runs);
}

void GL_EffectParser::loadFileContent(const lang::String& path, lang::Array<char>& out) {
    io::FileInputStream in(path, MAX_EFFECT_BYTES);
    const int size = in.available();
    out.clear();
    // One extra zero byte terminates the text for strstr and the tokenizer, whatever the file
    // holds.
    out.resize(size + 1, 0);
    for (int done = 0; done < size;) {
        const int got = in.read(out.begin() + done, size - done);
        // A read of zero or fewer bytes before the reported size is reached throws instead of
        // looping forever.
        if (got <= 0)
            lang::throwError(io::IOException(lang::Format("Failed to read {1} bytes from {0}", path, double(size))));
        done += got;
    }
}

void GL_EffectParser::parseIncludes(lang::Array<char>& text, const lang::String& path, lang::Array<SourceRun>& runs) {
    runs.clear();
    lang::Array<lang::String> seen;
    // The top file's own name counts as seen from the start, and any name seen before throws. A
    // file included twice is rejected even without a cycle. Every name resolves beside the top
    // file, not beside the file that included it.
    seen.add(io::PathName(path).filename());
    lang::String name;
    int begin = 0;
    int lineEnd = 0;
    // Each pass searches again from the start of the text. The replaced directive is gone, so
    // includes inside included files are expanded in later passes.
    while (findIncludeFilename(text.begin(), path, name, &begin, &lineEnd)) {
        if (seen.indexOf(name) >= 0) {
            lang::throwError(GraphicsException(
                lang::Format("File {0} contains cyclic dependencies ({1}) which are not supported!", path, name)));
        }
        seen.add(name);
        const lang::String includedPath = besideFile(path, name);
        lang::Array<char> included;
        loadFileContent(includedPath, included);
        runs = spliced(runs, path, 1 + lineBreaks(text.begin(), text.begin() + begin), includedPath,
                       lineBreaks(included.begin(), included.end() - 1));
        // Replace the directive up to its line end by the file's bytes, without their NUL.
        lang::Array<char> joined;
        // Example: 100 bytes with NUL, a directive from 10 up to 30 and a 51-byte included buffer
        // give 100 - 20 + 50 = 130 bytes. The line break at lineEnd and the final NUL are kept.
        joined.resize(text.size() - (lineEnd - begin) + included.size() - 1);
        char* p = joined.begin();
        std::memcpy(p, text.begin(), begin);
        p += begin;
        std::memcpy(p, included.begin(), included.size() - 1);
        p += included.size() - 1;
        std::memcpy(p, text.begin() + lineEnd, text.size() - lineEnd);
        text = std::move(joined);
    }
}

bool GL_EffectParser::findIncludeFilename(const char* text, const lang::String& path, lang::String& name, int* begin,
                                          int* lineEnd) {
    const char* at = std::strstr(text, INCLUDE);
    if (!at)
        return false;
    const char* rest = at + sizeof INCLUDE - 1;
    // The directive ends at the first line break or at the NUL. Both quotes must lie before that
    // point, or the include is malformed.
    const char* end = rest + std::strcspn(rest, "\n\r");
    const char* open = std::strchr(rest, '"');
    const char* close = open && open < end ? std::strchr(open + 1, '"') : nullptr;
    if (!close || close >= end)
        lang::throwError(GraphicsException(lang::Format("File {0}: Malformed #include!", path)));
    name = asciiText(open + 1, int(close - open - 1));
    *begin = int(at - text);
    *lineEnd = int(end - text);
    return true;
}

void GL_EffectParser::tokenize(const char* text, lang::Array<lang::String>& tokens, lang::Array<int>& lines) {
    int line = 1;
    // Each token's line goes into lines at the same index, so "a=b;" yields a, =, b and ; all on
    // one line.
    for (const char* p = text; *p;) {
        if (isPunctuation(*p)) {
            tokens.add(asciiText(p, 1));
            lines.add(line);
            ++p;
        } else if (isDelimiter(*p)) {
            if (*p == '\n')
                ++line;
            ++p;
        } else {
            const char* start = p;
            while (!isDelimiter(*p))
                ++p;
            tokens.add(asciiText(start, int(p - start)));
            lines.add(line);
        }
    }
}

void GL_EffectParser::parse(const lang::String& path, const lang::Array<lang::String>& tokens,
                            const lang::Array<int>& lines, const lang::Array<SourceRun>& runs, GL_Shader* shader) {
    // The parser lives only for this call because it holds references to the arguments.
    EffectParser(path, tokens, lines, runs, shader).run();
}

} // namespace gr
