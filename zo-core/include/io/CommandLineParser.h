#ifndef IO_COMMANDLINEPARSER_H
#define IO_COMMANDLINEPARSER_H

namespace lang {
class String;
}

namespace io {

/**
 * Option queries over a borrowed argument vector. Entry 0 (the program's
 * name) never matches; options are compared byte for byte, dashes included.
 */
class CommandLineParser {
public:
    CommandLineParser(int argc, const char* const* argv) : m_argc(argc), m_argv(argv) {}

    int argc() const { return m_argc; }
    const char* getArgv(int i) const { return m_argv[i]; }

    bool hasOption(const char* option) const;

    /**
     * The argument after the first occurrence of option; false, and value
     * untouched, when the option is absent or last.
     */
    bool getString(const char* option, lang::String* value) const;

    /**
     * As getString, read as a decimal integer (text after the digits is ignored).
     * @exception lang::Exception when the argument has no digits or lies outside the int range.
     */
    bool getInt(const char* option, int* value) const;

private:
    int m_argc;
    const char* const* m_argv;

    /** Index of the argument following the first occurrence of option, or -1. */
    int findValue(const char* option) const;
};

} // namespace io

#endif
