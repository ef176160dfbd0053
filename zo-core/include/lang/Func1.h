#ifndef LANG_FUNC1_H
#define LANG_FUNC1_H

#include <lang/FuncBase.h>

namespace lang {

/** A bound call of a member function without arguments; the object is not owned. */
template <class R, class C>
class Func1 : public FuncBase {
public:
    typedef R (C::*Method)();

    Func1(Method f, C* obj) : m_f(f), m_obj(obj) {}

    void operator()() override { (m_obj->*m_f)(); }
    FuncBase* clone() const override { return new Func1(*this); }

private:
    Method m_f;
    C* m_obj;
};

} // namespace lang

#endif
