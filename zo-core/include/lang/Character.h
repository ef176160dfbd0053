/*
 * Static ASCII tests on int code values, each a fixed range check; isLetter and isLetterOrDigit
 * combine the narrower tests.
 */
#ifndef LANG_CHARACTER_H
#define LANG_CHARACTER_H

namespace lang {

/** ASCII character classes; values outside 0..127 belong to no class. */
class Character {
public:
    static bool isDigit(int c) { return c >= '0' && c <= '9'; }
    // Tab through carriage return, 9 to 13, counts as white space along with the space.
    static bool isWhitespace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool isUpperCase(int c) { return c >= 'A' && c <= 'Z'; }
    static bool isLowerCase(int c) { return c >= 'a' && c <= 'z'; }
    static bool isLetter(int c) { return isUpperCase(c) || isLowerCase(c); }
    static bool isLetterOrDigit(int c) { return isLetter(c) || isDigit(c); }
};

} // namespace lang

#endif
