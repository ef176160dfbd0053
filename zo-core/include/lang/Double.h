#ifndef LANG_DOUBLE_H
#define LANG_DOUBLE_H

namespace lang {

class Double {
public:
    static constexpr double MAX_VALUE = 1.7976931348623157e308;
    /** The smallest normal double. */
    static constexpr double MIN_VALUE = 2.2250738585072014e-308;

    /**
     * Parses a decimal number with String::scanDouble. With err given the
     * error code is stored there; without it a failure throws FormatException.
     */
    static double parse(const char* text, const char** end = nullptr, int* err = nullptr);
};

} // namespace lang

#endif
