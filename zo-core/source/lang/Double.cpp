/*
 * Parses a double through String::scanDouble; a nonzero error code goes out through err when
 * given, else is thrown as FormatException.
 */
#include <lang/Double.h>
#include <lang/FormatException.h>
#include <lang/String.h>

namespace lang {

double Double::parse(const char* text, const char** end, int* err) {
    int code = 0;
    const double v = String::scanDouble(text, end, &code);
    if (err)
        *err = code;
    else if (code != 0)
        throwError(FormatException(Format("Double::parse({0}) failed", text)));
    return v;
}

} // namespace lang
