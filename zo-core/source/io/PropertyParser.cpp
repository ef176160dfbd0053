/*
 * Parses text of "key = value" pairs, separated by line feeds or ';' with "--" starting a comment,
 * into pairs sorted for lookup, and reads values back as strings, numbers, booleans or float
 * vectors. reset strips comments and walks the text with ConstIterator, then sorts the pairs and
 * builds m_prefixes, one packed 16-byte key prefix per pair, which find compares before falling
 * back to compareTail. m_scratch is shared working space: reset, the iterator and getString all
 * overwrite it, so a pointer from getString, or an iterator's key and value, lasts only until the
 * next such call. Typed getters throw IOException naming the key and the set.
 */
#include <io/IOException.h>
#include <io/PropertyParser.h>
#include <lang/Character.h>
#include <lang/Integer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

using lang::Character;

namespace io {

namespace {

// Indexed by vector size minus 2, so getVector supports only sizes 2 to 4.
const char* const VECTOR_MESSAGES[] = {
    "Failed to parse 2-vector {0} from  \"{1}\"",
    "Failed to parse 3-vector {0} from  \"{1}\"",
    "Failed to parse 4-vector {0} from  \"{1}\"",
};

const char* const TRUE_WORDS[] = {"enabled", "true", "1", "yes"};
const char* const FALSE_WORDS[] = {"disabled", "false", "0", "no"};

bool isSpace(char c) {
    // The cast keeps bytes above 127 from reaching the classifier as negative values.
    return Character::isWhitespace(static_cast<unsigned char>(c));
}

char lower(char c) {
    return Character::isUpperCase(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isWord(const char* s, const char* const (&words)[4]) {
    return std::any_of(std::begin(words), std::end(words), [s](const char* w) { return std::strcmp(s, w) == 0; });
}

const size_t PREFIX_BYTES = 16;

// Pair order between a stored key and a wanted key of n bytes whose zero-padded
// prefixes are equal. Keys hold no zero byte, so a key shorter than the prefix
// then equals the other; else both are longer and only the bytes after the
// prefix can differ.
int compareTail(const lang::String& key, const char* wanted, size_t n) {
    const size_t length = static_cast<size_t>(key.length());
    if (length < PREFIX_BYTES)
        return 0;
    const size_t common = std::min(length, n);
    if (common > PREFIX_BYTES) {
        const int c = std::memcmp(key.c_str() + PREFIX_BYTES, wanted + PREFIX_BYTES, common - PREFIX_BYTES);
        if (c != 0)
            return c;
    }
    return length < n ? -1 : (length > n ? 1 : 0);
}

// Eight bytes as a big-endian number, so that comparing numbers compares the bytes in order.
uint64_t bigEndian64(const unsigned char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

} // namespace

PropertyParser::ConstIterator& PropertyParser::ConstIterator::operator++() {
    skipWhitespace();
    // Whitespace after the last pair ends iteration without an error.
    if (m_pos >= m_parser->m_length) {
        *this = m_parser->end();
        return *this;
    }
    // The key and then the value are appended to the cleared m_scratch, each zero-terminated, so
    // "Width = 640;" leaves "width\0640\0".
    m_parser->m_scratch.clear();
    readKey();
    skipWhitespace();
    const char* text = m_parser->m_text.c_str();
    // A key not followed by '=' throws, reporting the line number counted by skipWhitespace.
    if (m_pos >= m_parser->m_length || text[m_pos] != '=') {
        lang::throwError(IOException(lang::Format("Missing \"{0}=<value>\" on line {1} of property set \"{2}\":\n{3}",
                                                  key(), m_line, m_parser->m_name, m_parser->m_text)));
    }
    ++m_pos;
    skipWhitespace();
    readValue();
    if (m_pos < m_parser->m_length && text[m_pos] == ';')
        ++m_pos;
    return *this;
}

const char* PropertyParser::ConstIterator::key() const {
    return m_parser->m_scratch.begin();
}

const char* PropertyParser::ConstIterator::value() const {
    const char* k = key();
    // The value starts right after the key's terminator in m_scratch.
    return k + std::strlen(k) + 1;
}

void PropertyParser::ConstIterator::skipWhitespace() {
    const char* text = m_parser->m_text.c_str();
    for (; m_pos < m_parser->m_length && isSpace(text[m_pos]); ++m_pos) {
        if (text[m_pos] == '\n')
            ++m_line;
    }
}

void PropertyParser::ConstIterator::readKey() {
    const char* text = m_parser->m_text.c_str();
    lang::Array<char>& out = m_parser->m_scratch;
    // A key ends at whitespace or '=' and is lowercased as it is read, so "Width=" and "width="
    // give the same key.
    for (; m_pos < m_parser->m_length && !isSpace(text[m_pos]) && text[m_pos] != '='; ++m_pos) {
        out.add(lower(text[m_pos]));
    }
    out.add(0);
}

void PropertyParser::ConstIterator::readValue() {
    const char* text = m_parser->m_text.c_str();
    const int begin = m_pos;
    // The value ends at a line feed or ';' and loses trailing whitespace, so a value cannot
    // contain ';'.
    while (m_pos < m_parser->m_length && text[m_pos] != '\n' && text[m_pos] != ';')
        ++m_pos;
    int end = m_pos;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    lang::Array<char>& out = m_parser->m_scratch;
    for (int i = begin; i < end; ++i)
        out.add(text[i]);
    out.add(0);
}

PropertyParser::PropertyParser(const lang::String& text, const lang::String& name) : m_length(0) {
    reset(text, name);
}

void PropertyParser::reset(const lang::String& text, const lang::String& name) {
    // Comments go first, so that "--" also ends a value; the line feed stays.
    const char* src = text.c_str();
    const int n = static_cast<int>(std::strlen(src));
    m_scratch.clear();
    for (int i = 0; i < n; ++i) {
        // At the last character, src[i + 1] reads the terminator, so a final lone '-' is kept.
        if (src[i] == '-' && src[i + 1] == '-') {
            while (i + 1 < n && src[i + 1] != '\n')
                ++i;
        } else {
            m_scratch.add(src[i]);
        }
    }
    m_scratch.add(0);
    // The stripped text is copied out of m_scratch before the iterator reuses it.
    m_text = m_scratch.begin();
    m_length = m_text.length();
    m_name = name;
    m_scratch.clear();
    m_pairs.clear();

    try {
        for (ConstIterator it = begin(); it != end(); ++it)
            m_pairs.add(Pair{it.key(), it.value()});
    } catch (const IOException&) {
        // Lookups binary-search, so what was read must be sorted even now.
        sortPairs();
        throw;
    }
    sortPairs();
}

PropertyParser::KeyPrefix PropertyParser::prefixOf(const char* key, size_t n) {
    // The key's first 16 bytes, zero-padded, become two big-endian words, so comparing (high, low)
    // compares the prefixes byte by byte; "width" fills five bytes followed by eleven zeros.
    unsigned char bytes[PREFIX_BYTES] = {};
    std::memcpy(bytes, key, std::min(n, PREFIX_BYTES));
    return {bigEndian64(bytes), bigEndian64(bytes + 8)};
}

void PropertyParser::sortPairs() {
    // stable_sort keeps pairs that compare equal in their text order.
    std::stable_sort(m_pairs.begin(), m_pairs.end());
    m_prefixes.clear();
    for (const Pair& pair : m_pairs)
        m_prefixes.add(prefixOf(pair.key.c_str(), static_cast<size_t>(pair.key.length())));
}

// The first pair not smaller than the key, by binary search; prefixes decide
// unless they are equal.
const PropertyParser::Pair* PropertyParser::find(const char* key) const {
    // The key is compared as given, and stored keys are lowercased, so a key with capital letters
    // is not found.
    const size_t n = std::strlen(key);
    const KeyPrefix wanted = prefixOf(key, n);
    int first = 0;
    int count = m_pairs.size();
    int equal = -1; // a pair the search compared whole and found equal
    while (count > 0) {
        const int half = count / 2;
        const int middle = first + half;
        const KeyPrefix& p = m_prefixes[middle];
        bool less;
        if (p.high != wanted.high) {
            less = p.high < wanted.high;
        } else if (p.low != wanted.low) {
            less = p.low < wanted.low;
        } else {
            const int c = compareTail(m_pairs[middle].key, key, n);
            if (c == 0)
                equal = middle;
            less = c < 0;
        }
        if (less) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    // With pairs "a", "b", "c" and the key "b", the search finds "b" equal at index 1 and then
    // moves first past "a" to 1, so the match is returned without comparing again.
    if (first == equal)
        return &m_pairs[first];
    if (first == m_pairs.size())
        return nullptr;
    const KeyPrefix& p = m_prefixes[first];
    // Otherwise the lower bound was never compared whole, so it is checked once here; a pair that
    // differs from the key gives null.
    return p.high == wanted.high && p.low == wanted.low && compareTail(m_pairs[first].key, key, n) == 0 ? &m_pairs[first]
                                                                                                         : nullptr;
}

bool PropertyParser::get(const char* key, lang::Array<char>& out) const {
    const Pair* pair = find(key);
    if (!pair)
        return false;
    const int n = pair->value.length();
    // The value is copied with its terminator, n + 1 bytes.
    out.resize(n + 1);
    std::memcpy(out.begin(), pair->value.c_str(), n + 1);
    return true;
}

bool PropertyParser::hasKey(const char* key) const {
    return find(key) != nullptr;
}

const char* PropertyParser::getString(const char* key) const {
    // The result points into m_scratch and is null when the key is absent.
    return get(key, m_scratch) ? m_scratch.begin() : nullptr;
}

const char* PropertyParser::lookupNumber(const char* key) const {
    const char* value = getString(key);
    if (!value)
        fail("Failed to parse number, no key {0} in \"{1}\"", key);
    return value;
}

float PropertyParser::getFloat(const char* key) const {
    int err = 0;
    const double v = lang::String::scanDouble(lookupNumber(key), nullptr, &err);
    if (err)
        fail("Failed to parse number {0} from \"{1}\"", key);
    return static_cast<float>(v);
}

int PropertyParser::getInt(const char* key) const {
    int err = 0;
    const double v = lang::String::scanDouble(lookupNumber(key), nullptr, &err);
    if (err)
        fail("Failed to parse integer {0} from \"{1}\"", key);
    // Range first: converting an out-of-range double to int is undefined.
    if (!(v >= lang::Integer::MIN_VALUE && v <= lang::Integer::MAX_VALUE) || v != std::trunc(v))
        fail("Failed to parse integer {0} from \"{1}\" (number is not integer)", key);
    // This is reached only for whole values in int range; the negated range test also turns away
    // NaN.
    return static_cast<int>(v);
}

bool PropertyParser::getBoolean(const char* key) const {
    if (!getString(key))
        fail("Failed to parse boolean, no key {0} in \"{1}\"", key);
    // The value is lowercased inside m_scratch itself, so "Yes" and "YES" both read as true.
    for (char& c : m_scratch)
        c = lower(c);
    const char* value = m_scratch.begin();
    if (isWord(value, TRUE_WORDS))
        return true;
    if (isWord(value, FALSE_WORDS))
        return false;
    // Any other word, including an empty value, throws.
    fail("Failed to parse boolean {0} from \"{1}\"", key);
}

math::float2 PropertyParser::getFloat2(const char* key) const {
    float v[2];
    getVector(key, v, 2);
    return math::float2(v[0], v[1]);
}

math::float3 PropertyParser::getFloat3(const char* key) const {
    float v[3];
    getVector(key, v, 3);
    return math::float3(v[0], v[1], v[2]);
}

math::float4 PropertyParser::getFloat4(const char* key) const {
    float v[4];
    getVector(key, v, 4);
    return math::float4(v[0], v[1], v[2], v[3]);
}

void PropertyParser::getVector(const char* key, float* v, int n) const {
    const char* text = lookupNumber(key);
    for (int i = 0; i < n; ++i) {
        int err = 0;
        // scanDouble is given &text, so each number is read after the previous one; a failure
        // reports the message for this vector size.
        v[i] = static_cast<float>(lang::String::scanDouble(text, &text, &err));
        if (err)
            fail(VECTOR_MESSAGES[n - 2], key);
    }
}

void PropertyParser::fail(const char* pattern, const char* key) const {
    // Every message receives the key as {0} and the set's name as {1}.
    lang::throwError(IOException(lang::Format(pattern, key, m_name)));
}

} // namespace io
