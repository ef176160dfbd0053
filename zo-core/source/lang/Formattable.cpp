#include <lang/Formattable.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace lang {

namespace {

// Integer conversions see a saturated value: NaN gives 0.
int toInt(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

// printf of one value into a string of whatever length it needs.
template <class T>
String print(const char* conversion, T value) {
    char small[32];
    const int len = std::snprintf(small, sizeof(small), conversion, value);
    if (len < static_cast<int>(sizeof(small)))
        return String(small);
    std::vector<char> big(len + 1);
    std::snprintf(big.data(), big.size(), conversion, value);
    return String(big.data());
}

int copyText(char* buf, int n, const String& text) {
    const int size = text.length();
    std::memcpy(buf, text.c_str(), std::min(size, n));
    if (size < n)
        buf[size] = 0;
    else if (n > 0)
        buf[n - 1] = 0;
    return size;
}

} // namespace

int Formattable::format(char* buf, int n, const String& pattern, int formatPos) const {
    switch (m_type) {
    case VALUE_NUMBER:
        return copyText(buf, n, formatNumber(pattern, formatPos));
    case VALUE_STRING:
        return copyText(buf, n, m_text);
    default:
        return 0;
    }
}

// Number format characters: 'd', 'i', 'x', 'X' print an int; '0' counts width before
// the point and precision after it; '#' counts precision after the point;
// anything else is ignored. Without a format the number prints with %g.
String Formattable::formatNumber(const String& pattern, int formatPos) const {
    bool point = false;
    bool formatGiven = false;
    int width = 0;
    int precision = 0;
    for (int i = formatPos; i < pattern.length() && pattern.charAt(i) != '}'; ++i) {
        const char c = pattern.charAt(i);
        switch (c) {
        case 'd':
        case 'i':
        case 'x':
        case 'X': {
            const char conversion[] = {'%', c, 0};
            return print(conversion, toInt(m_number));
        }
        case '.':
            point = true;
            break;
        case '0':
            if (point) {
                ++precision;
            } else {
                ++width;
                formatGiven = true;
            }
            break;
        case '#':
            if (point)
                ++precision;
            else
                formatGiven = true;
            break;
        default:
            break;
        }
    }
    if (!formatGiven && precision == 0)
        return print("%g", m_number);
    char conversion[32];
    if (width > 0)
        std::snprintf(conversion, sizeof(conversion), "%%0%i.%if", width, precision);
    else
        std::snprintf(conversion, sizeof(conversion), "%%.%if", precision);
    return print(conversion, m_number);
}

} // namespace lang
