#ifndef ZO_TESTS_DEBUGCAPTURE_H
#define ZO_TESTS_DEBUGCAPTURE_H

#include <lang/Debug.h>

#include <string>
#include <vector>

/**
 * Collects the texts of lang::Debug::printf while it lives; one at a time.
 * The previous capture comes back on destruction.
 */
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();

    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    /** Each printf's text, in order; read it once the threads that print are done. */
    const std::vector<std::string>& lines() const;
    /** Forgets the lines collected so far. */
    void clear();

private:
    lang::Debug::Capture m_previous;
};

#endif
