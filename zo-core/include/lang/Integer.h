#ifndef LANG_INTEGER_H
#define LANG_INTEGER_H

namespace lang {

class Integer {
public:
    static constexpr int MAX_VALUE = 2147483647;
    static constexpr int MIN_VALUE = -2147483647 - 1;

    /**
     * Base-10 conversion: optional white space and sign, then digits up to
     * the first other character. Out-of-range values clamp to the int range.
     * err is never written: callers set it to 0 themselves.
     */
    static int parse(const char* text, const char** end = nullptr, int* err = nullptr);
};

} // namespace lang

#endif
