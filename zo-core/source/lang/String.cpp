/*
 * Implements a byte string that keeps short text in an inline buffer and longer text in a heap
 * block, with a terminating zero after the text. reserve grows the buffer and setSize sets the
 * length and rewrites the terminator; assign and append check whether a source lies inside the
 * string's own buffer so overlapping copies stay correct. Conversion to and from other encodings
 * goes one code point at a time through a Converter, with a single-pass UTF-8 path built on the
 * utf8 walk, and the scanning helpers parse words and decimal numbers from C strings.
 */
#include <lang/String.h>
#include <lang/Array.h>
#include <lang/Character.h>
#include <lang/UTFConverter.h>
#include "Utf8.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <typeinfo>

namespace lang {

// An empty string uses the inline buffer; m_capacity equal to INLINE_CAPACITY marks that no heap
// block is owned.
String::String() : m_size(0), m_capacity(INLINE_CAPACITY) {
    m_data.m_buf[0] = 0;
}

String::String(const char* s) : String() {
    if (s)
        assign(s, std::strlen(s));
}

namespace {

/** Calls emit(codePoint) for each code point conv decodes, skipping one byte wherever decoding fails. */
template <class Emit>
void decodeAll(const Converter& conv, const char* src, int size, Emit emit) {
    for (int i = 0; i < size;) {
        int used = 0;
        int cp = 0;
        if (conv.decode(src + i, src + size, &used, &cp)) {
            i += used;
            emit(cp);
        } else {
            // A failed decode advances one byte whatever used count the converter reported.
            ++i;
        }
    }
}

} // namespace

String::String(const void* data, int size, const Converter& conv) : String() {
    if (!data || size <= 0)
        return;
    // The exact type: a subclass may decode differently.
    if (typeid(conv) == typeid(UTFConverter) && static_cast<const UTFConverter&>(conv).type() == UTFConverter::ENCODING_UTF8) {
        // One pass into room for the input, which the output never exceeds.
        // Valid text keeps its size; anything else moves to an exact block,
        // so the capacity is always what the two-pass form would give.
        reserve(size);
        // Writes straight into the reserved buffer; the size is set only after the walk, once the
        // output length is known.
        auto* out = reinterpret_cast<utf8::Byte*>(this->data());
        const auto* src = static_cast<const utf8::Byte*>(data);
        utf8::walk(
            src, src + size,
            [&](const utf8::Byte* run, long n) {
                std::memcpy(out, run, n);
                out += n;
                return true;
            },
            [&](int cp) {
                // Other code points are re-encoded in their shortest form, so an overlong input
                // sequence comes out shorter than it went in.
                const int len = utf8::encodedSize(cp);
                utf8::encode(out, cp, len);
                out += len;
                return true;
            });
        const int total = static_cast<int>(out - reinterpret_cast<utf8::Byte*>(this->data()));
        if (total != size) {
            String exact;
            exact.assign(c_str(), total);
            *this = std::move(exact);
            return;
        }
        setSize(total);
        return;
    }
    // Any other converter takes two passes: the first sums the UTF-8 size of every decoded code
    // point, the second writes them into exactly that room.
    const char* src = static_cast<const char*>(data);
    int total = 0;
    decodeAll(conv, src, size, [&](int cp) { total += utf8::encodedSize(cp); });
    reserve(total);
    auto* out = reinterpret_cast<utf8::Byte*>(this->data());
    decodeAll(conv, src, size, [&](int cp) {
        const int len = utf8::encodedSize(cp);
        // Code points with no UTF-8 form have size 0 and are dropped in both passes, so the
        // written length matches the counted total.
        if (len > 0)
            utf8::encode(out, cp, len);
        out += len;
    });
    setSize(total);
}

String::String(const String& other) : String() {
    assign(other.c_str(), other.m_size);
}

// Takes m_data wholesale, inline bytes or heap pointer alike, and leaves the source empty and
// inline so its destructor frees nothing.
String::String(String&& other) noexcept : m_data(other.m_data), m_size(other.m_size), m_capacity(other.m_capacity) {
    other.m_size = 0;
    other.m_capacity = INLINE_CAPACITY;
    other.m_data.m_buf[0] = 0;
}

String::~String() {
    if (m_capacity > INLINE_CAPACITY)
        delete[] m_data.m_ptr;
}

String& String::operator=(const String& other) {
    return assign(other.c_str(), other.m_size);
}

String& String::operator=(String&& other) noexcept {
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
    return *this;
}

String& String::operator=(const char* s) {
    return assign(s ? s : "", s ? std::strlen(s) : 0);
}

void String::reserve(int need) {
    if (need <= m_capacity)
        return;
    // Grows by half again or to the request, whichever is larger: capacity 40 asked for 41 becomes
    // 60, asked for 100 becomes 100. One extra byte holds the terminator, and the copy includes
    // it.
    const int cap = std::max(m_capacity + m_capacity / 2, need);
    char* block = new char[cap + 1];
    std::memcpy(block, c_str(), m_size + 1);
    if (m_capacity > INLINE_CAPACITY)
        delete[] m_data.m_ptr;
    m_data.m_ptr = block;
    m_capacity = cap;
}

// Every length change through here keeps the terminator right after the last byte; n must not
// exceed the capacity.
void String::setSize(int n) {
    m_size = n;
    data()[n] = 0;
}

bool String::contains(const char* p) const {
    // Counts the terminator's address as inside, which covers a pointer to the end of the text.
    return p >= c_str() && p <= c_str() + m_size;
}

String& String::assign(const char* s, unsigned n) {
    if (contains(s)) {
        // A source inside the buffer is moved without reserve, since reserve could free the block
        // it points into.
        std::memmove(data(), s, n);
    } else if (n > 0) {
        reserve(n);
        std::memcpy(data(), s, n);
    }
    setSize(n);
    return *this;
}

String& String::assign(const String& s, int begin, unsigned n) {
    // A begin outside [0, size] gives no bytes, and n is clamped to what follows begin: "hello"
    // with begin 1 and n 10 yields "ello".
    const int avail = begin >= 0 && begin <= s.m_size ? s.m_size - begin : 0;
    const int count = static_cast<int>(std::min<unsigned>(n, avail));
    if (&s == this) {
        // Taking a piece of itself is done in place by cutting the tail, then the head: "abcdef"
        // with begin 1 and n 3 becomes "abcd", then "bcd".
        erase(begin + count, static_cast<unsigned>(-1));
        return erase(0, begin);
    }
    return assign(s.c_str() + (avail ? begin : 0), count);
}

String& String::assign(int n, char c) {
    n = std::max(n, 0);
    reserve(n);
    std::memset(data(), c, n);
    setSize(n);
    return *this;
}

String& String::append(const char* s, unsigned n) {
    if (n == 0)
        return *this;
    const int size = m_size;
    if (contains(s)) {
        // The offset is taken before reserve, which may move the text and leave s dangling; the
        // copy rereads from the new block.
        const int offset = static_cast<int>(s - c_str());
        reserve(size + n);
        std::memmove(data() + size, c_str() + offset, n);
    } else {
        reserve(size + n);
        std::memcpy(data() + size, s, n);
    }
    setSize(size + n);
    return *this;
}

String& String::append(const String& s, int begin, unsigned n) {
    if (begin < 0 || begin >= s.m_size)
        return *this;
    return append(s.c_str() + begin, std::min<unsigned>(n, s.m_size - begin));
}

String& String::append(int n, char c) {
    if (n <= 0)
        return *this;
    reserve(m_size + n);
    std::memset(data() + m_size, c, n);
    setSize(m_size + n);
    return *this;
}

String& String::operator+=(const char* s) {
    return s ? append(s, std::strlen(s)) : *this;
}

String& String::operator+=(const String& s) {
    return append(s.c_str(), s.m_size);
}

String& String::erase(int begin, unsigned n) {
    // A begin outside the text is a no-op and n is clamped, so erase(2, -1) on "hello" leaves
    // "he".
    if (begin < 0 || begin >= m_size)
        return *this;
    const int count = static_cast<int>(std::min<unsigned>(n, m_size - begin));
    char* d = data();
    std::memmove(d + begin, d + begin + count, m_size - begin - count);
    setSize(m_size - count);
    return *this;
}

int String::indexOf(const String& s, int from) const {
    if (m_size == 0 || s.m_size == 0)
        return -1;
    const char* d = c_str();
    // last is the final start at which s still fits; if s is longer than the text it lies before d
    // and the loop is skipped.
    const char* last = d + m_size - s.m_size;
    // memchr finds candidates for the first byte far faster than comparing at every position.
    for (const char* p = d + std::max(from, 0); p <= last; ++p) {
        // The search length stops at last, so every candidate has room for a full compare.
        p = static_cast<const char*>(std::memchr(p, s.c_str()[0], last - p + 1));
        if (!p)
            return -1;
        if (std::memcmp(p, s.c_str(), s.m_size) == 0)
            return static_cast<int>(p - d);
    }
    return -1;
}

int String::lastIndexOf(const String& s) const {
    return lastIndexOf(s, m_size);
}

int String::lastIndexOf(const String& s, int from) const {
    // Clamps the start to the last place s fits; a needle longer than the text makes i negative
    // and gives -1.
    int i = from > m_size - s.m_size ? m_size - s.m_size : from;
    for (; i >= 0; --i) {
        if (std::memcmp(c_str() + i, s.c_str(), s.m_size) == 0)
            return i;
    }
    return -1;
}

bool String::regionMatches(int offset, const String& other, int otherOffset, int n) const {
    if (offset < 0 || otherOffset < 0 || n < 0 || offset + n > m_size || otherOffset + n > other.m_size)
        return false;
    return std::memcmp(c_str() + offset, other.c_str() + otherOffset, n) == 0;
}

bool String::startsWith(const String& s) const {
    // Unlike endsWith, an empty prefix never matches.
    if (m_size == 0 || s.m_size == 0 || s.m_size > m_size)
        return false;
    return std::strncmp(c_str(), s.c_str(), s.m_size) == 0;
}

bool String::endsWith(const String& s) const {
    if (s.m_size > m_size)
        return false;
    return std::strncmp(c_str() + m_size - s.m_size, s.c_str(), s.m_size) == 0;
}

void String::get(char* buf, int n) const {
    if (n < 1)
        return;
    // Copies at most n - 1 bytes and terminates whenever n is at least 1.
    const int count = std::min(m_size, n - 1);
    std::memcpy(buf, c_str(), count);
    buf[count] = 0;
}

int String::getBytes(void* buf, int n, const Converter& conv) const {
    char* out = static_cast<char*>(buf);
    // Returns the bytes the whole text takes in conv's encoding even when that exceeds n, so the
    // result can size a buffer; no terminator is written.
    int total = 0;
    const int SCRATCH = 8; // room for any one code point
    decodeAll(UTFConverter(UTFConverter::ENCODING_UTF8), c_str(), m_size, [&](int cp) {
        int bytes = 0;
        // Encoding in place is bounded to SCRATCH bytes, so it is used only while that much room
        // remains.
        if (n - total >= SCRATCH) {
            conv.encode(out + total, out + total + SCRATCH, &bytes, cp);
        } else {
            // Near the end: encode aside and copy what fits.
            char scratch[SCRATCH];
            conv.encode(scratch, scratch + SCRATCH, &bytes, cp);
            const int fit = std::min(bytes, n - total);
            if (fit > 0)
                std::memcpy(out + total, scratch, fit);
        }
        total += bytes;
    });
    return total;
}

int String::getUTF16(short* buf, int n) const {
    if (n < 1)
        return 0;
    // One unit is kept for the terminator, so at most n - 1 units are written and n == 1 gives an
    // empty result.
    const int limit = n - 1;
    int units = 0;
    const auto* text = reinterpret_cast<const utf8::Byte*>(c_str());
    if (limit > 0) {
        utf8::walk(
            text, text + m_size,
            [&](const utf8::Byte* run, long len) {
                // Each ASCII byte becomes one unit; the run is cut at the limit and a false return
                // stops the walk.
                const int count = static_cast<int>(std::min<long>(len, limit - units));
                for (int i = 0; i < count; ++i)
                    buf[units + i] = run[i];
                units += count;
                return units < limit;
            },
            [&](int cp) {
                // Example: U+00E9 writes the single unit 0xe9; U+1F600 writes 0xd83d and 0xde00.
                if (cp < 0x10000) {
                    buf[units++] = static_cast<short>(cp);
                } else {
                    // At the limit a pair keeps its first unit, as a cut encoding would.
                    buf[units++] = static_cast<short>(0xd800 + ((cp - 0x10000) >> 10));
                    if (units < limit)
                        buf[units++] = static_cast<short>(0xdc00 + (cp & 0x3ff));
                }
                return units < limit;
            });
    }
    buf[units] = 0;
    return units;
}

String String::fromUTF16(const short* text) {
    int units = 0;
    // Counts units up to the zero terminator; a null pointer counts as none and yields an empty
    // string.
    while (text && text[units])
        ++units;
    // Each unit is two bytes, and the UTF-16 converter reads them in native order.
    return String(text, 2 * units, UTFConverter(UTFConverter::ENCODING_UTF16));
}

void String::getChars(int begin, int end, char* dst) const {
    if (end > begin)
        std::memcpy(dst, c_str() + begin, end - begin);
}

Array<String> String::split(const String& sep) const {
    Array<String> pieces;
    int begin = 0;
    // Example: "a,,b" split on "," gives "a", "" and "b"; an empty separator never matches, so the
    // whole string is one piece.
    for (int i = indexOf(sep); i >= 0; i = indexOf(sep, begin)) {
        pieces.add(String().assign(*this, begin, i - begin));
        begin = i + sep.m_size;
    }
    pieces.add(String().assign(*this, begin, static_cast<unsigned>(-1)));
    return pieces;
}

String String::trim() const {
    int begin = 0;
    int end = m_size;
    while (begin < end && Character::isWhitespace(static_cast<unsigned char>(charAt(begin))))
        ++begin;
    while (end > begin && Character::isWhitespace(static_cast<unsigned char>(charAt(end - 1))))
        --end;
    String out;
    out.assign(c_str() + begin, end - begin);
    return out;
}

template <class Map>
String String::mapBytes(Map map) const {
    String out(*this);
    char* d = out.data();
    for (int i = 0; i < out.m_size; ++i)
        d[i] = map(d[i]);
    return out;
}

String String::replace(char a, char b) const {
    return mapBytes([=](char c) { return c == a ? b : c; });
}

String String::toUpperCase() const {
    // Only ASCII letters change; UTF-8 bytes above 127 fall outside both ranges and pass through.
    return mapBytes([](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
}

String String::toLowerCase() const {
    return mapBytes([](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
}

namespace {

bool isSpace(char c) {
    return Character::isWhitespace(static_cast<unsigned char>(c));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Weights of the first fraction digits; later digits multiply the last weight by 0.1.
const double FRAC_TABLE[18] = {1e-1, 1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,
                               1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18};

// Codes DecimalScanner stores in err when a point or an exponent marker has no digits after it.
const int ERR_POINT_WITHOUT_DIGITS = 623;
const int ERR_EXPONENT_WITHOUT_DIGITS = 648;
const int MAX_EXPONENT = 100000; // far beyond any finite double; keeps the sum from overflowing

// Walks one decimal number; p ends just past what was consumed.
struct DecimalScanner {
    const char* p;
    int err;

    // Worked example: "  -12.5e2x" skips the spaces, reads sign -1, integer 12, fraction 0.5 and
    // exponent 2, returns -1250 and leaves p on 'x'.
    double scan() {
        while (isSpace(*p))
            ++p;
        if (!*p)
            return 0;
        double sign = 1;
        if (*p == '+' || *p == '-') {
            // A lone sign returns 0 without consuming it.
            if (!p[1])
                return 0;
            sign = *p++ == '-' ? -1 : 1;
        }
        const bool intDigits = isDigit(*p);
        double value = 0;
        while (isDigit(*p))
            value = value * 10 + (*p++ - '0');
        bool fracDigits = false;
        if (*p == '.') {
            // A point that ends the text closes an integer, so "5." gives 5 with the point
            // consumed, while a bare "." gives 0.
            if (!p[1]) {
                if (!intDigits)
                    return 0;
                ++p;
                return sign * value;
            }
            ++p;
            if (!intDigits && !isDigit(*p)) {
                err = ERR_POINT_WITHOUT_DIGITS;
                return 0;
            }
            double weight = 1;
            for (int k = 0; isDigit(*p); ++k) {
                weight = k < 18 ? FRAC_TABLE[k] : weight * 0.1;
                value += (*p++ - '0') * weight;
                fracDigits = true;
            }
        }
        int exponent = 0;
        if (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd') {
            if (!*++p)
                return 0;
            int expSign = 1;
            if (*p == '+' || *p == '-') {
                expSign = *p++ == '-' ? -1 : 1;
                if (!*p)
                    return 0;
            }
            if (!isDigit(*p)) {
                err = ERR_EXPONENT_WITHOUT_DIGITS;
                return 0;
            }
            for (; isDigit(*p); ++p) {
                // Once the cap is reached further digits are still consumed, so p ends after the
                // whole exponent.
                if (exponent < MAX_EXPONENT)
                    exponent = exponent * 10 + (*p - '0');
            }
            exponent *= expSign;
        } else if (!intDigits && !fracDigits) {
            return 0;
        }
        return scale(sign, value, exponent);
    }

    static double scale(double sign, double value, int exponent) {
        const double inf = sign * HUGE_VAL;
        // Overflow of either factor or of the product gives infinity with the number's sign; a
        // very negative exponent lets the product reach 0.
        const double power = std::pow(10.0, exponent);
        if (value >= DBL_MAX || power >= DBL_MAX)
            return inf;
        const double result = value * power;
        return result >= DBL_MAX ? inf : sign * result;
    }
};

} // namespace

// Copies the next whitespace-delimited word into buf, cut to n - 1 bytes plus terminator; *end
// still points past the whole word, and the return is the count copied.
int String::scanString(const char* text, char* buf, int n, const char** end) {
    while (isSpace(*text))
        ++text;
    const char* runEnd = text;
    while (*runEnd && !isSpace(*runEnd))
        ++runEnd;
    int copied = 0;
    if (n >= 1) {
        copied = std::min(static_cast<int>(runEnd - text), n - 1);
        std::memcpy(buf, text, copied);
        buf[copied] = 0;
    }
    if (end)
        *end = runEnd;
    return copied;
}

double String::scanDouble(const char* text, const char** end, int* err) {
    DecimalScanner scanner{text, 0};
    const double value = scanner.scan();
    if (end)
        *end = scanner.p;
    if (err)
        *err = scanner.err;
    return value;
}

bool operator==(const String& a, const String& b) {
    return a.length() == b.length() && std::memcmp(a.c_str(), b.c_str(), a.length()) == 0;
}

bool operator!=(const String& a, const String& b) {
    return !(a == b);
}

bool operator<(const String& a, const String& b) {
    const int common = std::min(a.length(), b.length());
    const int c = std::memcmp(a.c_str(), b.c_str(), common);
    // A common prefix falls back to length, so "ab" sorts before "abc".
    return c != 0 ? c < 0 : a.length() < b.length();
}

bool operator>(const String& a, const String& b) { return b < a; }
bool operator<=(const String& a, const String& b) { return !(b < a); }
bool operator>=(const String& a, const String& b) { return !(a < b); }

String operator+(const String& a, const String& b) {
    String s(a);
    s += b;
    return s;
}

String operator+(const String& a, const char* b) {
    String s(a);
    s += b;
    return s;
}

String operator+(const char* a, const String& b) {
    String s(a);
    s += b;
    return s;
}

} // namespace lang
