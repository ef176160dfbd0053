#ifndef LANG_DEBUG_H
#define LANG_DEBUG_H

namespace lang {

/**
 * Diagnostics channel of the engine. Silent in the shipped configuration:
 * only a capture function, which tests install, receives the lines.
 */
class Debug {
public:
    /** Receives each formatted text; it must not call printf itself. */
    typedef void (*Capture)(const char* text);

    /** Formats and hands the text to the capture function; without one it formats nothing. */
    static void printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

    /** Installs capture (null: silent again) and returns the one it replaces. */
    static Capture setCapture(Capture capture);

    /** The path from the start of its last folder name on: "a/b/c/file" gives "c/file". */
    static const char* stripSourceFilename(const char* path);
};

} // namespace lang

#endif
