#include <lang/Huffman16.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <functional>
#include <queue>
#include <tuple>
#include <vector>

namespace lang {

// The decoder loads 64 stream bits at once in host order.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the stream is little-endian, as the host must be");

namespace {

typedef unsigned char Byte;

const int MAX_CODE_LENGTH = 32;
const int MAX_LEVEL_COUNT = 0xffff;
const int MAX_LOOKUP_BITS = 11;
const int SYMBOLS = 65536;
const int DEAD_END = -1; // lookup entry of a bit path without a symbol

// Leaves are kept as sort keys (length << 16) | value, so sorting them gives canonical order.
int keyOf(int level, int value) { return (level << 16) | value; }
int levelOf(int key) { return key >> 16; }
int valueOf(int key) { return key & 0xffff; }

unsigned readU16(const Byte* p) { return p[0] | p[1] << 8; }

uint32_t readU32(const Byte* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

uint64_t readU64(const Byte* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

void append(Array<Byte>* out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out->add(static_cast<Byte>(v >> (8 * i)));
}

uint32_t reverseBits(uint32_t v, int n) {
    uint32_t r = 0;
    for (int i = 0; i < n; ++i, v >>= 1)
        r = (r << 1) | (v & 1);
    return r;
}

/**
 * Canonical codes of keys sorted by (length, value): the first is 0, each
 * next one the previous + 1, shifted left by the growth in length. False when
 * a code does not fit in its length (the lengths are oversubscribed).
 */
bool canonicalCodes(const Array<int>& keys, Array<uint32_t>* codes) {
    codes->resize(keys.size());
    uint64_t code = 0;
    for (int k = 0; k < keys.size(); ++k) {
        const int level = levelOf(keys[k]);
        if (k > 0)
            code = (code + 1) << (level - levelOf(keys[k - 1]));
        if (code >> level)
            return false;
        (*codes)[k] = static_cast<uint32_t>(code);
    }
    return true;
}

/**
 * Code length of every symbol value (0 when absent): the leaf depths of the
 * frequency tree. The merge order is fixed by (count, slot): the two
 * smallest counts merge, the earliest slot wins ties, and the merged node
 * takes the first one's slot. A lone symbol gets length 1.
 */
std::vector<int> codeLengths(const unsigned short* symbols, int n) {
    std::vector<int> counts(SYMBOLS);
    for (int i = 0; i < n; ++i)
        ++counts[symbols[i]];

    struct Node {
        int left;
        int right;
        int value;
    };
    std::vector<Node> nodes;
    typedef std::tuple<int, int, int> Entry; // count, slot, node
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    for (int v = 0; v < SYMBOLS; ++v) {
        if (counts[v]) {
            queue.emplace(counts[v], v, static_cast<int>(nodes.size()));
            nodes.push_back({-1, -1, v});
        }
    }
    for (;;) {
        const Entry a = queue.top();
        queue.pop();
        if (queue.empty()) {
            queue.push(a);
            break;
        }
        const Entry b = queue.top();
        queue.pop();
        queue.emplace(std::get<0>(a) + std::get<0>(b), std::get<1>(a), static_cast<int>(nodes.size()));
        nodes.push_back({std::get<2>(a), std::get<2>(b), -1});
    }

    std::vector<int> lengths(SYMBOLS);
    std::vector<std::pair<int, int>> stack = {{std::get<2>(queue.top()), 0}};
    while (!stack.empty()) {
        const std::pair<int, int> item = stack.back();
        stack.pop_back();
        const Node& node = nodes[item.first];
        if (node.value >= 0) {
            lengths[node.value] = std::max(item.second, 1);
        } else {
            stack.push_back({node.left, item.second + 1});
            stack.push_back({node.right, item.second + 1});
        }
    }
    return lengths;
}

} // namespace

Huffman16::Huffman16() : m_lookupBits(0) {}

int Huffman16::decompress(const unsigned char* data, int size, unsigned short* out, int outCount) {
    long long bitCount = 0;
    const unsigned char* bits = readHeader(data, size, &bitCount);
    return bits ? decode(bits, bitCount, out, outCount, 0) : 0;
}

int Huffman16::decompress(const unsigned char* data, int size, Array<unsigned short>* out) {
    out->clear();
    long long bitCount = 0;
    const unsigned char* bits = readHeader(data, size, &bitCount);
    if (bits)
        decode(bits, bitCount, out, 0);
    return out->size();
}

/** Reads the table and the bit count; the bits, or null when the stream is refused. */
const unsigned char* Huffman16::readHeader(const unsigned char* data, int size, long long* bitCount) {
    const int table = readTree(data, size);
    if (table < 0 || size - table < 4)
        return nullptr;
    // Clamped to the bits present: the stream's count is not trusted.
    *bitCount = std::min<long long>(readU32(data + table), (size - table - 4) * 8LL);
    return data + table + 4;
}

int Huffman16::readTree(const unsigned char* data, int size) {
    m_nodes.clear();
    m_lookup.clear();
    if (!data || size < 1)
        return -1;
    const int entries = data[0];
    int pos = 1 + 3 * entries;
    if (pos > size)
        return -1;
    // A repeated length replaces the earlier count.
    int levelCounts[MAX_CODE_LENGTH + 1] = {};
    for (const Byte* e = data + 1; e < data + pos; e += 3) {
        if (e[0] > MAX_CODE_LENGTH)
            return -1;
        levelCounts[e[0]] = readU16(e + 1);
    }
    long long symbols = 0;
    for (int count : levelCounts)
        symbols += count;
    if (symbols * 2 > size - pos)
        return -1;
    // The symbols are stored by increasing length, whatever the order of the entries.
    Array<int> keys;
    for (int level = 0; level <= MAX_CODE_LENGTH; ++level) {
        for (int i = 0; i < levelCounts[level]; ++i, pos += 2)
            keys.add(keyOf(level, readU16(data + pos)));
    }
    std::sort(keys.begin(), keys.end());
    if (!buildTree(keys)) {
        m_nodes.clear();
        return -1;
    }
    return pos;
}

bool Huffman16::buildTree(const Array<int>& keys) {
    addNode(-1);
    // A length-0 symbol becomes a one-bit code 0, and the only one.
    if (keys.size() > 0 && levelOf(keys[0]) == 0) {
        m_nodes[0].m_child[0] = addNode(valueOf(keys[0]));
        buildLookup(1);
        return true;
    }
    Array<uint32_t> codes;
    if (!canonicalCodes(keys, &codes))
        return false;
    for (int k = 0; k < keys.size(); ++k)
        place(codes[k], levelOf(keys[k]), valueOf(keys[k]));
    buildLookup(keys.size() > 0 ? levelOf(keys[keys.size() - 1]) : 1);
    return true;
}

void Huffman16::place(unsigned code, int level, int value) {
    int node = 0;
    for (int b = level - 1; b > 0; --b) {
        const int bit = (code >> b) & 1;
        int next = m_nodes[node].m_child[bit];
        if (!next) {
            next = addNode(-1);
            m_nodes[node].m_child[bit] = next;
        }
        // Canonical codes that fit their lengths are prefix-free: no path runs through a leaf.
        assert(m_nodes[next].m_value < 0);
        node = next;
    }
    assert(!m_nodes[node].m_child[code & 1]);
    const int leaf = addNode(value);
    m_nodes[node].m_child[code & 1] = leaf;
}

int Huffman16::addNode(int value) {
    m_nodes.add({{0, 0}, value});
    return m_nodes.size() - 1;
}

void Huffman16::buildLookup(int maxLevel) {
    m_lookupBits = std::min(std::max(maxLevel, 1), MAX_LOOKUP_BITS);
    m_lookup.resize(1 << m_lookupBits, DEAD_END);
    fillLookup(0, 0, 0);
}

/**
 * Entries for the paths below node, which sits at depth with the given
 * first bits: a leaf within m_lookupBits bits is (length << 16) | symbol,
 * an inner node at that depth is -2 - node, a missing child stays DEAD_END.
 */
void Huffman16::fillLookup(int node, int depth, int prefix) {
    if (depth == m_lookupBits) {
        m_lookup[prefix] = -2 - node;
        return;
    }
    for (int bit = 0; bit < 2; ++bit) {
        const int child = m_nodes[node].m_child[bit];
        const int path = prefix | bit << depth;
        if (!child)
            continue;
        if (m_nodes[child].m_value < 0) {
            fillLookup(child, depth + 1, path);
            continue;
        }
        for (int rest = 0; rest < 1 << (m_lookupBits - depth - 1); ++rest)
            m_lookup[path | rest << (depth + 1)] = (depth + 1) << 16 | m_nodes[child].m_value;
    }
}

int Huffman16::decode(const unsigned char* bits, long long bitCount, unsigned short* out, int outCount, long long firstBit) const {
    return decodeRun(bits, bitCount, &firstBit, out, outCount);
}

void Huffman16::decode(const unsigned char* bits, long long bitCount, Array<unsigned short>* out, long long firstBit) const {
    const int CHUNK = 4096;
    unsigned short chunk[CHUNK];
    int n = CHUNK;
    while (n == CHUNK) {
        n = decodeRun(bits, bitCount, &firstBit, chunk, CHUNK);
        const int size = out->size();
        out->resize(size + n);
        std::copy(chunk, chunk + n, out->begin() + size);
    }
}

/**
 * Decodes from bit *pos on and leaves *pos after the last complete code.
 * Returns fewer than outCount symbols only when the bits end or lead nowhere.
 */
int Huffman16::decodeRun(const unsigned char* bits, long long bitCount, long long* pos, unsigned short* out, int outCount) const {
    if (m_nodes.size() == 0)
        return 0;
    const HuffmanNode16* nodes = m_nodes.begin();
    const int* lookup = m_lookup.begin();
    const int mask = (1 << m_lookupBits) - 1;
    long long p = *pos;
    int n = 0;
    // Fast path while a whole 64-bit word of the stream is left: codes are at most 32 bits.
    while (n < outCount && p + 64 <= bitCount) {
        uint64_t word = readU64(bits + (p >> 3)) >> (p & 7);
        const int entry = lookup[word & mask];
        if (entry >= 0) {
            out[n++] = static_cast<unsigned short>(entry);
            p += entry >> 16;
            continue;
        }
        if (entry == DEAD_END)
            break;
        int node = -2 - entry;
        int length = m_lookupBits;
        word >>= m_lookupBits;
        do {
            node = nodes[node].m_child[word & 1];
            word >>= 1;
            ++length;
        } while (node && nodes[node].m_value < 0);
        if (!node)
            break;
        out[n++] = static_cast<unsigned short>(nodes[node].m_value);
        p += length;
    }
    // Bit by bit near the end, so that no bit at or past bitCount is read. A dead end
    // above leaves a whole word behind p, so this loop does not retry it.
    while (n < outCount && p + 64 > bitCount) {
        int node = 0;
        long long q = p;
        do {
            node = q < bitCount ? nodes[node].m_child[bits[q >> 3] >> (q & 7) & 1] : 0;
            ++q;
        } while (node && nodes[node].m_value < 0);
        if (!node)
            break;
        out[n++] = static_cast<unsigned short>(nodes[node].m_value);
        p = q;
    }
    *pos = p;
    return n;
}

bool Huffman16::compress(const unsigned short* symbols, int n, Array<unsigned char>* out) {
    out->clear();
    if (n < 1)
        return false;
    const std::vector<int> lengths = codeLengths(symbols, n);
    Array<int> keys;
    int levelCounts[MAX_CODE_LENGTH + 1] = {};
    for (int v = 0; v < SYMBOLS; ++v) {
        if (!lengths[v])
            continue;
        if (lengths[v] > MAX_CODE_LENGTH || ++levelCounts[lengths[v]] > MAX_LEVEL_COUNT)
            return false;
        keys.add(keyOf(lengths[v], v));
    }
    std::sort(keys.begin(), keys.end());

    int entries = 0;
    for (int count : levelCounts)
        entries += count > 0;
    out->add(static_cast<Byte>(entries));
    for (int level = 1; level <= MAX_CODE_LENGTH; ++level) {
        if (levelCounts[level]) {
            out->add(static_cast<Byte>(level));
            append(out, levelCounts[level], 2);
        }
    }
    for (int key : keys)
        append(out, valueOf(key), 2);
    // Reading the table back makes this codec's tree exactly the decoder's.
    const bool accepted = readTree(out->begin(), out->size()) == out->size();
    assert(accepted);
    (void)accepted;

    Array<uint32_t> codes;
    canonicalCodes(keys, &codes);
    std::vector<uint32_t> sent(SYMBOLS); // each code bit-reversed: its first bit in bit 0
    for (int k = 0; k < keys.size(); ++k)
        sent[valueOf(keys[k])] = reverseBits(codes[k], levelOf(keys[k]));
    long long bitCount = 0;
    for (int i = 0; i < n; ++i)
        bitCount += lengths[symbols[i]];
    if (bitCount > 0xffffffffLL) {
        out->clear();
        return false;
    }
    append(out, static_cast<uint32_t>(bitCount), 4);

    uint64_t pending = 0;
    int pendingBits = 0;
    for (int i = 0; i < n; ++i) {
        pending |= static_cast<uint64_t>(sent[symbols[i]]) << pendingBits;
        pendingBits += lengths[symbols[i]];
        for (; pendingBits >= 8; pendingBits -= 8, pending >>= 8)
            out->add(static_cast<Byte>(pending));
    }
    if (pendingBits > 0)
        out->add(static_cast<Byte>(pending));
    return true;
}

} // namespace lang
