#ifndef LANG_FUNCBASE_H
#define LANG_FUNCBASE_H

namespace lang {

/** A bound call: a function with its bound object and arguments. */
class FuncBase {
public:
    /** Performs the stored call. */
    virtual void operator()() = 0;
    /** A new heap copy of the same concrete type holding copies of the function and arguments. */
    virtual FuncBase* clone() const = 0;
    virtual ~FuncBase() = default;
};

} // namespace lang

#endif
