#ifndef ZO3DTOOL_TOOLINPUT_H
#define ZO3DTOOL_TOOLINPUT_H

#include <string>
#include <vector>

namespace zo3dtool {

/** A refused input: main prints "where: reason" and exits 1 before any output is opened. */
struct Refusal {
    std::string where;
    std::string reason;
};

/** A wrong command line: main prints the usage and exits 2. */
struct UsageError {};

/** "file:line", the place a refusal or a warning names. */
std::string location(const std::string& file, int line);

/** Prints "where: warning: text" on standard error. */
void warn(const std::string& where, const std::string& text);

/** One line of a text input file, split at white space, comments ("#" to the line end) removed. */
struct TextLine {
    int number;
    std::vector<std::string> tokens;
};

/**
 * The non-empty lines of a UTF-8 text file ("-" reads standard input).
 * @exception Refusal for a file that cannot be read or a line that is not UTF-8.
 */
std::vector<TextLine> readTextLines(const std::string& file);

/** The token as an int16. @exception Refusal naming where otherwise. */
int int16Token(const std::string& token, const std::string& where);

/**
 * Refuses a name that a data file cannot hold or a manifest cannot give back: empty,
 * over 32767 bytes, not UTF-8, or with white space. Warns when scripts would read it
 * as a number, since their drawing calls then take it for a position.
 */
void checkName(const std::string& name, const std::string& where);

/** Whether text decodes as UTF-8 throughout. */
bool validUtf8(const std::string& text);

/** The code points of UTF-8 text; false when it does not decode throughout. */
bool decodeUtf8(const std::string& text, std::vector<int>* codePoints);

/** A command-line number in least..most. @exception UsageError otherwise. */
int intOption(const char* text, int least, int most);

/** Refuses a string over the 32767 bytes that a data file's int16 count can hold. */
void checkStringLength(const std::string& text, const std::string& where);

} // namespace zo3dtool

#endif
