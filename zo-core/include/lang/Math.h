#ifndef LANG_MATH_H
#define LANG_MATH_H

namespace lang {

class Math {
public:
    static constexpr float PI = 3.14159274f;
    static constexpr float E = 2.71828175f;

    /** rand() scaled into [0, 1). */
    static float random();

    /** r x 2^-31 as a float below 1: values that round up to 1 give the float just below it. */
    static float unitFloat(int r);
};

} // namespace lang

#endif
