#ifndef LANG_FUNC2_H
#define LANG_FUNC2_H

#include <lang/FuncBase.h>

#include <type_traits>

namespace lang {

/**
 * A bound call of a member function with one argument, stored by value so
 * every clone owns its own copy; the object is not owned.
 */
template <class R, class C, class P>
class Func2 : public FuncBase {
public:
    typedef R (C::*Method)(P);
    typedef std::decay_t<P> Arg;

    Func2(Method f, C* obj, const Arg& arg) : m_f(f), m_obj(obj), m_arg(arg) {}

    void operator()() override { (m_obj->*m_f)(m_arg); }
    FuncBase* clone() const override { return new Func2(*this); }

private:
    Method m_f;
    C* m_obj;
    Arg m_arg;
};

} // namespace lang

#endif
