#include <lang/Float.h>
#include <lang/Double.h>

namespace lang {

float Float::parse(const char* text, const char** end, int* err) {
    return static_cast<float>(Double::parse(text, end, err));
}

} // namespace lang
