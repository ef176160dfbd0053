#ifndef LANG_DEBUG_H
#define LANG_DEBUG_H

namespace lang {

/**
 * Diagnostics channel of the engine. Notes of its progress (printf) reach
 * only a capture function, which tests install. Warnings, lines saying that
 * something went wrong and the program carries on, reach the capture too and
 * standard error once the program shows them, as the game does.
 */
class Debug {
public:
    /** Receives each formatted text; it must not call printf itself. */
    typedef void (*Capture)(const char* text);

    /** Formats and hands the text to the capture function; without one it formats nothing. */
    static void printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

    /** Like printf, and writes the text to standard error while warnings are shown. */
    static void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));

    /** Whether warnings go to standard error from now on; off until a program asks. */
    static void showWarnings(bool show);

    /** Installs capture (null: silent again) and returns the one it replaces. */
    static Capture setCapture(Capture capture);

    /** The path from the start of its last folder name on: "a/b/c/file" gives "c/file". */
    static const char* stripSourceFilename(const char* path);
};

} // namespace lang

#endif
