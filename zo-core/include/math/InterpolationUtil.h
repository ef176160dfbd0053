#ifndef MATH_INTERPOLATIONUTIL_H
#define MATH_INTERPOLATIONUTIL_H

namespace lang {
class String;
}

namespace math {

/** Key-frame lookup and Catmull-Rom blending for animations. */
class InterpolationUtil {
public:
    /** What happens past the last key. */
    enum BehaviourType : int {
        /** The key sequence loops. */
        REPEAT,
        /** The sequence plays forward, then backward, and so on. */
        OSCILLATE,
        /** After the end the first key holds, with fraction 0. */
        RESET,
        /** After the end the last key holds, with fraction 1. */
        STOP,
    };

    /**
     * The four key indices before, at, after and two after the frame
     * time * fps of a sequence of frameCount keys, and the fraction between
     * keys[1] and keys[2] stored through u when u is not null. Fewer than two
     * keys give indices 0 and fraction 0; an unknown behaviour leaves keys
     * unchanged and gives -1. Negative times wrap like positive ones.
     */
    static void getFrame(float time, BehaviourType behaviour, int frameCount, float fps, int* keys, float* u);

    /**
     * The n-component Catmull-Rom blend between p1 (u = 0) and p2 (u = 1)
     * with tangents (p2 - p0) / 2 and (p3 - p1) / 2. Writes nothing for n <= 0.
     */
    static void interpolateVectorCatmullRom(int n, float u, const float* p0, const float* p1, const float* p2,
                                            const float* p3, float* out);

    /** The behaviour's name, "INVALID" for an unknown value. */
    static lang::String toString(BehaviourType behaviour);
};

} // namespace math

#endif
