#ifndef LANG_HASH_H
#define LANG_HASH_H

#include <lang/String.h>

#include <type_traits>

namespace lang {

/** Hash functor of Hashtable: integer keys are their own hash. */
template <class T>
class Hash {
public:
    static_assert(std::is_integral<T>::value || std::is_enum<T>::value, "Hash needs an integer key or a specialisation");

    int operator()(const T& key) const { return static_cast<int>(key); }
};

/**
 * h = h * 31 + byte over every byte, each byte taken signed. Plain ASCII keys
 * hash as in Java; the sum wraps in unsigned arithmetic so overflow is defined.
 */
template <>
class Hash<String> {
public:
    int operator()(const String& key) const {
        const char* s = key.c_str();
        const int n = key.length();
        unsigned h = 0;
        int i = 0;
        // Four steps at once (31^4, 31^3, 31^2, 31): the same sum with a shorter dependency chain.
        for (; i + 4 <= n; i += 4)
            h = h * 923521u + byte(s[i]) * 29791u + byte(s[i + 1]) * 961u + byte(s[i + 2]) * 31u + byte(s[i + 3]);
        for (; i < n; ++i)
            h = h * 31u + byte(s[i]);
        return static_cast<int>(h);
    }

private:
    static unsigned byte(char c) { return static_cast<unsigned>(static_cast<signed char>(c)); }
};

} // namespace lang

#endif
