#include <math/InterpolationUtil.h>
#include <lang/String.h>
#include <cmath>

namespace math {

/** fmod(f, n) moved into [0, n): negative times wrap instead of giving negative keys. */
static float wrap(float f, int n)
{
    float m = std::fmod(f, static_cast<float>(n));
    if (m < 0.f)
        m += n;
    // -tiny + n can round up to n itself, which is 0 modulo n.
    return m < n ? m : 0.f;
}

/** The remainder of a by n in [0, n). */
static int positiveRemainder(int a, int n) { return (a % n + n) % n; }

void InterpolationUtil::getFrame(float time, BehaviourType behaviour, int frameCount, float fps, int* keys, float* u)
{
    const int n = frameCount;
    float fraction;
    if (n < 2) {
        keys[0] = keys[1] = keys[2] = keys[3] = 0;
        fraction = 0.f;
    } else if (behaviour < REPEAT || behaviour > STOP) {
        fraction = -1.f;
    } else {
        const float f = time * fps;
        const int k = static_cast<int>(f);
        switch (behaviour) {
        case REPEAT: {
            const float m = wrap(f, n);
            const int km = static_cast<int>(m);
            keys[0] = (n + km - 1) % n;
            keys[1] = km;
            keys[2] = (km + 1) % n;
            keys[3] = (km + 2) % n;
            fraction = m - std::floor(m);
            break;
        }
        case OSCILLATE: {
            const float m = wrap(f, 2 * n);
            fraction = m - std::floor(m);
            // The key of a negative time is the one below it, as for the fraction;
            // for f >= 0 this is the truncation.
            const int kf = static_cast<int>(std::floor(f));
            for (int i = 0; i < 4; ++i) {
                const int j = positiveRemainder(kf + 2 * n - 1 + i, 2 * n);
                keys[i] = j < n ? j : 2 * n - 1 - j;
            }
            break;
        }
        case RESET:
            fraction = k >= n ? 0.f : f - std::floor(f);
            for (int i = 0; i < 4; ++i) {
                const int j = k - 1 + i;
                keys[i] = j >= 0 && j < n ? j : 0;
            }
            break;
        default: // STOP
            fraction = k >= n ? 1.f : f - std::floor(f);
            for (int i = 0; i < 4; ++i) {
                const int j = k - 1 + i;
                keys[i] = j < 0 ? 0 : (j < n ? j : n - 1);
            }
            break;
        }
    }
    if (u)
        *u = fraction;
}

void InterpolationUtil::interpolateVectorCatmullRom(int n, float u, const float* p0, const float* p1,
                                                    const float* p2, const float* p3, float* out)
{
    // Cubic Hermite basis; at u = 0 and u = 1 the weights are exactly 1 and 0.
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h1 = 2.f * u3 - 3.f * u2 + 1.f;
    const float h2 = 3.f * u2 - 2.f * u3;
    const float h3 = u3 - 2.f * u2 + u;
    const float h4 = u3 - u2;
    for (int i = 0; i < n; ++i) {
        const float m1 = (p2[i] - p0[i]) * .5f;
        const float m2 = (p3[i] - p1[i]) * .5f;
        out[i] = p1[i] * h1 + p2[i] * h2 + m1 * h3 + m2 * h4;
    }
}

lang::String InterpolationUtil::toString(BehaviourType behaviour)
{
    static const char* const NAMES[] = {"REPEAT", "OSCILLATE", "RESET", "STOP"};
    return behaviour >= REPEAT && behaviour <= STOP ? NAMES[behaviour] : "INVALID";
}

} // namespace math
