#ifndef LANG_FUNC0_H
#define LANG_FUNC0_H

#include <lang/FuncBase.h>

namespace lang {

/** A bound call of a plain function without arguments. */
template <class R>
class Func0 : public FuncBase {
public:
    typedef R (*Function)();

    explicit Func0(Function f) : m_f(f) {}

    void operator()() override { m_f(); }
    FuncBase* clone() const override { return new Func0(*this); }

private:
    Function m_f;
};

} // namespace lang

#endif
