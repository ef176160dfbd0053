#ifndef ZO_TESTS_HUFFMAN16REFERENCE_H
#define ZO_TESTS_HUFFMAN16REFERENCE_H

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

/**
 * A deliberately plain decoder of Huffman16 streams, used to check the
 * table-driven one: canonical codes in a map from (length, code) to symbol,
 * matched one bit at a time. Same acceptance rules: the table, its symbols
 * and the bit count must fit, lengths are at most 32, codes must fit their
 * lengths; a length-0 symbol is the only code, "0".
 */
inline std::vector<unsigned short> referenceDecode(const unsigned char* data, int size, size_t outCount) {
    std::vector<unsigned short> out;
    if (!data || size < 1)
        return out;
    const int entries = data[0];
    long long pos = 1 + 3LL * entries;
    if (pos > size)
        return out;
    int counts[33] = {};
    for (int i = 0; i < entries; ++i) {
        const unsigned char* e = data + 1 + 3 * i;
        if (e[0] > 32)
            return out;
        counts[e[0]] = e[1] | e[2] << 8;
    }
    std::vector<std::pair<int, int>> leaves; // (length, symbol)
    for (int length = 0; length <= 32; ++length) {
        for (int i = 0; i < counts[length]; ++i, pos += 2) {
            if (pos + 2 > size)
                return out;
            leaves.push_back({length, data[pos] | data[pos + 1] << 8});
        }
    }
    if (pos + 4 > size)
        return out;
    std::sort(leaves.begin(), leaves.end());
    std::map<std::pair<int, uint64_t>, int> codes;
    if (!leaves.empty() && leaves[0].first == 0) {
        codes[{1, 0}] = leaves[0].second;
    } else {
        uint64_t code = 0;
        for (size_t k = 0; k < leaves.size(); ++k) {
            if (k > 0)
                code = (code + 1) << (leaves[k].first - leaves[k - 1].first);
            if (code >= (uint64_t(1) << leaves[k].first))
                return out;
            codes[{leaves[k].first, code}] = leaves[k].second;
        }
    }
    const unsigned char* b = data + pos;
    const long long stored = b[0] | b[1] << 8 | b[2] << 16 | static_cast<long long>(b[3]) << 24;
    const long long bitCount = std::min(stored, (size - pos - 4) * 8);
    b += 4;
    int length = 0;
    uint64_t code = 0;
    for (long long i = 0; i < bitCount && out.size() < outCount && length < 33; ++i) {
        code = code << 1 | (b[i >> 3] >> (i & 7) & 1);
        ++length;
        auto found = codes.find({length, code});
        if (found != codes.end()) {
            out.push_back(static_cast<unsigned short>(found->second));
            length = 0;
            code = 0;
        }
    }
    return out;
}

#endif
