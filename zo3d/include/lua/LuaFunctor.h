#ifndef LUA_LUAFUNCTOR_H
#define LUA_LUAFUNCTOR_H

#include <cstring>

namespace lua {

/**
 * Dispatch record of one registered member function: the object, then the
 * two words of the member-function pointer. Registration stores the words
 * as the closure's upvalues; dispatch reads them back.
 */
class LuaFunctor {
public:
    static const int WORDS = 3;

    LuaFunctor() : m_words{} {}

    template <class T, class M>
    LuaFunctor(T* object, M member) : m_words{object, nullptr, nullptr} {
        static_assert(sizeof(M) == 2 * sizeof(void*), "member-function pointers are two words here");
        std::memcpy(m_words + 1, &member, sizeof(M));
    }

    void* word(int i) const { return m_words[i]; }
    void setWord(int i, void* w) { m_words[i] = w; }

    template <class T>
    T* object() const { return static_cast<T*>(m_words[0]); }

    template <class M>
    M member() const {
        M member;
        std::memcpy(&member, m_words + 1, sizeof(M));
        return member;
    }

private:
    void* m_words[WORDS];
};

} // namespace lua

#endif
