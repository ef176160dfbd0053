#ifndef LANG_STRING_H
#define LANG_STRING_H

namespace lang {

template <class T> class Array;
class Converter;

/**
 * NUL-terminated byte string, UTF-8 by convention. Sizes and positions count
 * bytes; character classes and case mapping are ASCII only. Texts of up to
 * 15 bytes are stored inline; the heap capacity never shrinks.
 */
class String {
public:
    String();
    /** A null pointer gives the empty string. */
    String(const char* s);
    /**
     * The UTF-8 form of size bytes decoded with conv. Undecodable bytes are
     * skipped one at a time; null data or size <= 0 gives the empty string.
     */
    String(const void* data, int size, const Converter& conv);
    String(const String& other);
    String(String&& other) noexcept;
    ~String();

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* s);

    const char* c_str() const { return m_capacity > INLINE_CAPACITY ? m_data.m_ptr : m_data.m_buf; }
    int length() const { return m_size; }
    int capacity() const { return m_capacity; }
    char charAt(int i) const { return c_str()[i]; }

    /** The n bytes at s, which may point into this string. */
    String& assign(const char* s, unsigned n);
    /** At most n bytes of s from begin; n = (unsigned)-1 takes the rest. */
    String& assign(const String& s, int begin, unsigned n);
    String& assign(int n, char c);

    String& append(const char* s, unsigned n);
    String& append(const String& s, int begin, unsigned n);
    String& append(int n, char c);
    String& operator+=(const char* s);
    String& operator+=(const String& s);

    /** Removes at most n bytes from begin, moving the tail down. */
    String& erase(int begin, unsigned n);

    int indexOf(const String& s, int from = 0) const;
    int lastIndexOf(const String& s) const;
    int lastIndexOf(const String& s, int from) const;
    bool regionMatches(int offset, const String& other, int otherOffset, int n) const;
    /** False for an empty needle or an empty string. */
    bool startsWith(const String& s) const;
    /** True for an empty needle. */
    bool endsWith(const String& s) const;

    /** Copies at most n - 1 bytes and a NUL; writes nothing when n < 1. */
    void get(char* buf, int n) const;
    /** Copies the bytes in [begin, end) without a NUL. */
    void getChars(int begin, int end, char* dst) const;

    /**
     * Encodes the text with conv into at most n bytes of buf, cutting the last
     * code point if it straddles the limit; no terminator. Returns the bytes
     * the whole text needs.
     */
    int getBytes(void* buf, int n, const Converter& conv) const;
    /** Native UTF-16 into n units of buf, always terminated; returns the units before the 0. Writes nothing when n < 1. */
    int getUTF16(short* buf, int n) const;
    /** The text of the native UTF-16 units up to the first 0 unit; null gives the empty string. */
    static String fromUTF16(const short* text);

    Array<String> split(const String& sep) const;
    String trim() const;
    String replace(char a, char b) const;
    String toUpperCase() const;
    String toLowerCase() const;

    /**
     * Copies the next run of non-white-space bytes of text (at most n - 1 and
     * a NUL) into buf; stores the position after the run in *end. Returns the
     * number of bytes copied.
     */
    static int scanString(const char* text, char* buf, int n, const char** end);

    /**
     * Parses a decimal number. *err is 0 on success (and for text without a
     * number), 623 for a point without digits around it, 648 for an exponent
     * letter without digits. *end is left just past the number.
     */
    static double scanDouble(const char* text, const char** end, int* err);

    static constexpr int INLINE_CAPACITY = 15;

private:
    union {
        char m_buf[INLINE_CAPACITY + 1];
        char* m_ptr;
    } m_data;
    int m_size;
    int m_capacity;

    char* data() { return m_capacity > INLINE_CAPACITY ? m_data.m_ptr : m_data.m_buf; }
    void reserve(int need);
    void setSize(int n);
    bool contains(const char* p) const;
    template <class Map> String mapBytes(Map map) const;
};

bool operator==(const String& a, const String& b);
bool operator!=(const String& a, const String& b);
bool operator<(const String& a, const String& b);
bool operator>(const String& a, const String& b);
bool operator<=(const String& a, const String& b);
bool operator>=(const String& a, const String& b);

String operator+(const String& a, const String& b);
String operator+(const String& a, const char* b);
String operator+(const char* a, const String& b);

} // namespace lang

#endif
