#ifndef LANG_HUFFMAN16_H
#define LANG_HUFFMAN16_H

#include <lang/Array.h>

namespace lang {

/**
 * Canonical Huffman codec of 16-bit symbols; its stream is the compressed
 * body of NTX textures. All integers little-endian:
 *
 *   E (u8), E x {code length L (u8), symbol count N (u16)},
 *   the symbols (u16) by (length, value), bit count B (u32), the bits.
 *
 * Bits are packed from the least significant bit of each byte; each code is
 * sent most significant bit first. Damaged streams are decoded as far as
 * they make sense and never read or write outside the given buffers.
 */
class Huffman16 {
public:
    Huffman16();

    /**
     * Decodes the stream of size bytes at data into at most outCount symbols.
     * Output past the last decoded symbol keeps its value. Returns the count written.
     */
    int decompress(const unsigned char* data, int size, unsigned short* out, int outCount);
    /** The same, replacing the contents of out with every decoded symbol. */
    int decompress(const unsigned char* data, int size, Array<unsigned short>* out);

    /**
     * Builds the decoding tree from the table at data. Returns the table's
     * size in bytes, or -1 when the table does not fit in size bytes, has a
     * code length above 32 or more codes than its lengths allow; then the
     * codec decodes nothing.
     */
    int readTree(const unsigned char* data, int size);

    /**
     * Decodes the bits [firstBit, bitCount) of bits into at most outCount
     * symbols; stops at a code cut off by the end or a path without a symbol.
     * Returns the count written.
     */
    int decode(const unsigned char* bits, long long bitCount, unsigned short* out, int outCount, long long firstBit) const;
    /** The same, appending every decoded symbol to out. */
    void decode(const unsigned char* bits, long long bitCount, Array<unsigned short>* out, long long firstBit) const;

    /**
     * Replaces out with a stream of the n symbols and leaves the codec set to
     * its table. False, with out empty, when n < 1 or the code would need a
     * length above 32 or more than 65535 symbols of one length.
     */
    bool compress(const unsigned short* symbols, int n, Array<unsigned char>* out);

private:
    /** A node of the decoding tree; child index 0 means none, since the root (0) is nobody's child. */
    struct HuffmanNode16 {
        int m_child[2];
        int m_value; // the symbol of a leaf, -1 for an inner node
    };

    Array<HuffmanNode16> m_nodes; // the decoding tree, root first; empty when no table was accepted
    Array<int> m_lookup;          // the first m_lookupBits bits of a code -> leaf, dead end or inner node
    int m_lookupBits;

    const unsigned char* readHeader(const unsigned char* data, int size, long long* bitCount);
    bool buildTree(const Array<int>& keys);
    void place(unsigned code, int level, int value);
    int addNode(int value);
    void buildLookup(int maxLevel);
    void fillLookup(int node, int depth, int prefix);
    int decodeRun(const unsigned char* bits, long long bitCount, long long* pos, unsigned short* out, int outCount) const;
};

} // namespace lang

#endif
