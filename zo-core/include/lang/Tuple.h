#ifndef LANG_TUPLE_H
#define LANG_TUPLE_H

namespace lang {

/** A plain pair of values. */
template <class A, class B>
struct Tuple {
    A first;
    B second;

    Tuple() : first(), second() {}
    Tuple(const A& a, const B& b) : first(a), second(b) {}
};

} // namespace lang

#endif
