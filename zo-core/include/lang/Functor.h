#ifndef LANG_FUNCTOR_H
#define LANG_FUNCTOR_H

#include <lang/Func0.h>
#include <lang/Func1.h>
#include <lang/Func2.h>

namespace lang {

/**
 * A copyable bound call, used as thread body and callback. Each copy owns a
 * clone of the bound call, so a copy handed to another thread shares nothing
 * with the original.
 */
class Functor {
public:
    template <class R>
    explicit Functor(R (*f)()) : m_f(new Func0<R>(f)) {}

    template <class R, class C, class T>
    Functor(R (C::*f)(), T* obj) : m_f(new Func1<R, C>(f, obj)) {}

    template <class R, class C, class T, class P, class A>
    Functor(R (C::*f)(P), T* obj, const A& arg) : m_f(new Func2<R, C, P>(f, obj, arg)) {}

    Functor(const Functor& other) : m_f(other.m_f->clone()) {}

    Functor& operator=(const Functor& other) {
        FuncBase* f = other.m_f->clone();
        delete m_f;
        m_f = f;
        return *this;
    }

    ~Functor() { delete m_f; }

    void operator()() { (*m_f)(); }

private:
    FuncBase* m_f;
};

} // namespace lang

#endif
