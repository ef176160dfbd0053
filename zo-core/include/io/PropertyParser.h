#ifndef IO_PROPERTYPARSER_H
#define IO_PROPERTYPARSER_H

#include <lang/Array.h>

#include <cstdint>
#include <lang/Object.h>
#include <lang/String.h>
#include <math/float2.h>
#include <math/float3.h>
#include <math/float4.h>

namespace io {

/**
 * Reads "key = value" text into a key-sorted table with typed lookups.
 *
 * "--" starts a comment that runs to the end of its line. A key runs up to
 * white space or '=' and is stored with A-Z lowered; the white space around
 * '=' may span lines. A value runs to a line feed, ';' or the end, trailing
 * white space removed; a ';' ends the pair and is consumed.
 *
 * Lookups compare keys exactly (callers pass lower-case keys) and answer in
 * a scratch buffer that the next lookup or parse overwrites.
 */
class PropertyParser : public lang::Object {
public:
    struct Pair {
        lang::String key;
        lang::String value;

        /** Key bytes compared unsigned; on a common prefix the shorter key is smaller. */
        bool operator<(const Pair& other) const { return key < other.key; }
    };

    /** Walks the properties in text order, parsing the text afresh. */
    class ConstIterator {
    public:
        ConstIterator(const PropertyParser* parser, int pos, int line) : m_parser(parser), m_pos(pos), m_line(line) {}

        /** @exception IOException on a key without '='. */
        ConstIterator& operator++();
        /** Compares positions and parsers, not lines. */
        bool operator!=(const ConstIterator& other) const {
            return m_pos != other.m_pos || m_parser != other.m_parser;
        }

        /** The current key and value, in the parser's scratch buffer. */
        const char* key() const;
        const char* value() const;

    private:
        const PropertyParser* m_parser;
        int m_pos;
        int m_line;

        void skipWhitespace();
        void readKey();
        void readValue();
    };

    PropertyParser() : m_length(0) {}
    PropertyParser(const lang::String& text, const lang::String& name);

    /**
     * Parses text, named name in messages. The text ends at its first zero byte.
     * @exception IOException on a key without '='; the pairs read before it stay, sorted.
     */
    void reset(const lang::String& text, const lang::String& name);

    /** The value and a zero byte into out; false, out untouched, when the key is absent. */
    bool get(const char* key, lang::Array<char>& out) const;
    bool hasKey(const char* key) const;
    /** The value in the scratch buffer, null when the key is absent. */
    const char* getString(const char* key) const;

    // Typed lookups; every failure, an absent key included, is an IOException.
    float getFloat(const char* key) const;
    int getInt(const char* key) const;
    bool getBoolean(const char* key) const;
    math::float2 getFloat2(const char* key) const;
    math::float3 getFloat3(const char* key) const;
    math::float4 getFloat4(const char* key) const;

    ConstIterator begin() const { return ++ConstIterator(this, 0, 1); }
    ConstIterator end() const { return ConstIterator(nullptr, 0, -1); }

private:
    lang::String m_text;
    int m_length;
    lang::String m_name;
    mutable lang::Array<char> m_scratch;
    lang::Array<Pair> m_pairs;

    /** The first 16 bytes of a key, zero-padded, as two big-endian numbers: they order like the keys. */
    struct KeyPrefix {
        uint64_t high;
        uint64_t low;
    };
    /** The prefix of each pair's key, in pair order: most steps of a search compare only these. */
    lang::Array<KeyPrefix> m_prefixes;

    static KeyPrefix prefixOf(const char* key, size_t n);
    void sortPairs();
    const Pair* find(const char* key) const;
    const char* lookupNumber(const char* key) const;
    void getVector(const char* key, float* v, int n) const;
    [[noreturn]] void fail(const char* pattern, const char* key) const;
};

} // namespace io

#endif
