#ifndef LANG_DEBUG_H
#define LANG_DEBUG_H

namespace lang {

/** Diagnostics channel of the engine. Silent in the shipped configuration. */
class Debug {
public:
    static void printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

    /** The path from the start of its last folder name on: "a/b/c/file" gives "c/file". */
    static const char* stripSourceFilename(const char* path);
};

} // namespace lang

#endif
