/*
 * Shared input handling for the tool's commands: reading text files into tokenised lines, parsing
 * integers with range checks, and refusing names or strings that the data files cannot hold.
 * Problems are thrown as Refusal naming a file:line place, or as UsageError for the command line.
 * checkName only warns about names that read as numbers. All UTF-8 decoding goes through one
 * shared converter.
 */
#include "ToolInput.h"

#include <io/DataOutputStream.h>
#include <lang/Character.h>
#include <lang/UTFConverter.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace zo3dtool {

namespace {

const lang::UTFConverter UTF8(lang::UTFConverter::ENCODING_UTF8);

// White space beyond ASCII, which the manifest's tokens do not split at.
bool isUnicodeSpace(int c) {
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes one code point at a time so that multi-byte spaces such as U+3000 are found; checkName
// calls this only after validUtf8 has passed.
bool hasWhiteSpace(const std::string& text) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        int used = 0, codePoint = 0;
        UTF8.decode(p, end, &used, &codePoint);
        if (lang::Character::isWhitespace(codePoint) || isUnicodeSpace(codePoint))
            return true;
        p += used;
    }
    return false;
}

// What the script interpreter's tonumber accepts (decimal, hexadecimal, inf, nan).
bool readsAsNumber(const std::string& text) {
    // The whole string must parse: "12" and "0x1F" count as numbers, "12a" does not.
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == 0;
}

std::vector<std::string> tokensOf(const std::string& line) {
    std::vector<std::string> tokens;
    std::string token;
    // Everything from the first '#' is dropped, even inside a token. Splitting goes byte by byte,
    // so multi-byte spaces stay inside tokens and checkName refuses them separately.
    for (char c : line.substr(0, line.find('#'))) {
        if (lang::Character::isWhitespace(static_cast<unsigned char>(c))) {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty())
        tokens.push_back(token);
    return tokens;
}

} // namespace

bool decodeUtf8(const std::string& text, std::vector<int>* codePoints) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        int used = 0, codePoint = 0;
        // Stops at the first byte sequence that does not decode.
        if (!UTF8.decode(p, end, &used, &codePoint))
            return false;
        // A null codePoints only validates.
        if (codePoints)
            codePoints->push_back(codePoint);
        p += used;
    }
    return true;
}

bool validUtf8(const std::string& text) {
    return decodeUtf8(text, nullptr);
}

int intOption(const char* text, int least, int most) {
    char* end = nullptr;
    // errno is reset so that ERANGE can only come from this call.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || errno == ERANGE || v < least || v > most)
        throw UsageError();
    return static_cast<int>(v);
}

std::string location(const std::string& file, int line) {
    return file + ":" + std::to_string(line);
}

void warn(const std::string& where, const std::string& text) {
    std::fprintf(stderr, "%s: warning: %s\n", where.c_str(), text.c_str());
}

std::vector<TextLine> readTextLines(const std::string& file) {
    std::ifstream opened;
    if (file != "-") {
        opened.open(file, std::ios::binary);
        if (!opened)
            throw Refusal{file, "cannot be read"};
    }
    std::istream& in = file == "-" ? std::cin : opened;
    std::vector<TextLine> lines;
    std::string line;
    // Numbers count every line, blank or comment-only, so refusals point at the real line.
    for (int number = 1; std::getline(in, line); ++number) {
        if (!validUtf8(line))
            throw Refusal{location(file, number), "not UTF-8 text"};
        TextLine t{number, tokensOf(line)};
        if (!t.tokens.empty())
            lines.push_back(t);
    }
    return lines;
}

int int16Token(const std::string& token, const std::string& where) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(token.c_str(), &end, 10);
    if (end == token.c_str() || *end != 0 || errno == ERANGE)
        throw Refusal{where, "\"" + token + "\" is not an integer"};
    // The range the int16 fields written by writeShort can hold.
    if (v < -32768 || v > 32767)
        throw Refusal{where, token + " is outside -32768..32767"};
    return static_cast<int>(v);
}

void checkStringLength(const std::string& text, const std::string& where) {
    if (text.size() > static_cast<size_t>(io::DataOutputStream::MAX_UTF_LENGTH))
        throw Refusal{where, "text of " + std::to_string(text.size()) + " bytes, more than 32767"};
}

void checkName(const std::string& name, const std::string& where) {
    if (name.empty())
        throw Refusal{where, "empty name"};
    checkStringLength(name, where);
    if (!validUtf8(name))
        throw Refusal{where, "name is not UTF-8"};
    if (hasWhiteSpace(name) || name.find('#') != std::string::npos)
        throw Refusal{where, "name \"" + name + "\" holds white space or '#'"};
    // Only a warning: the name is still accepted.
    if (readsAsNumber(name))
        warn(where, "name \"" + name + "\" reads as a number in scripts, which take it for a position");
}

} // namespace zo3dtool
