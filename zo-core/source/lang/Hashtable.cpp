/*
 * Picks the next table size: the first listed prime above n, else (n + 129403) forced odd.
 */
#include <lang/Hashtable.h>

namespace lang {

int Hashtable_getLargerInt(int n) {
    static const int PRIMES[] = {37, 67, 131, 257, 521, 1031, 2053, 4099, 8209, 16411, 32771, 65543, 129403};
    for (int prime : PRIMES) {
        if (prime > n)
            return prime;
    }
    return (n + 129403) | 1;
}

} // namespace lang
