#ifndef GR_DESTRUCTORCALL_H
#define GR_DESTRUCTORCALL_H

#include <lang/Debug.h>
#include <lang/Throwable.h>

#include <exception>

namespace gr {

/**
 * Makes the closing call of a scope object's destructor. Its exception
 * propagates, unless another one has started unwinding since the scope
 * object was made (more uncaught exceptions than `uncaught`): a second
 * exception would terminate the program, so it is reported and dropped.
 */
template <class F>
void destructorCall(int uncaught, const char* what, F call) {
    if (std::uncaught_exceptions() <= uncaught) {
        call();
        return;
    }
    try {
        call();
    } catch (const lang::Throwable& e) {
        lang::Debug::printf("%s failed while unwinding: %s\n", what, e.getMessage().format().c_str());
    } catch (const std::exception& e) {
        lang::Debug::printf("%s failed while unwinding: %s\n", what, e.what());
    } catch (...) {
        lang::Debug::printf("%s failed while unwinding\n", what);
    }
}

} // namespace gr

#endif
