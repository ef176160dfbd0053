#ifndef LANG_FLOAT_H
#define LANG_FLOAT_H

namespace lang {

class Float {
public:
    static constexpr float MAX_VALUE = 3.40282347e38f;
    /** The smallest normal float. */
    static constexpr float MIN_VALUE = 1.17549435e-38f;

    /** Double::parse narrowed to float. */
    static float parse(const char* text, const char** end = nullptr, int* err = nullptr);

    /**
     * Truncates toward zero, saturating where a plain cast is undefined: NaN
     * gives 0, values beyond the int range give INT_MIN or INT_MAX.
     */
    static int toIntSaturated(float value);
};

} // namespace lang

#endif
