#ifndef LANG_ENDREQUEST_H
#define LANG_ENDREQUEST_H

namespace lang {

/**
 * Whether the program has been asked to end at once (a signal, its display gone): a wait
 * for another program gives up then. Async-signal-safe; the platform layer sets it.
 */
class EndRequest {
public:
    static void set() noexcept;
    /** Takes the request back: a program that asks for an end one case at a time (a test). */
    static void clear() noexcept;
    static bool isSet() noexcept;
};

} // namespace lang

#endif
