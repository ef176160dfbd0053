#ifndef GR_SORTBUFFER_H
#define GR_SORTBUFFER_H

#include <lang/Array.h>

namespace gr {

/**
 * Scratch memory of the triangle sorts: one byte block holding a float area
 * followed by a 16-bit area. It grows to the largest request and never
 * gives memory back, so steady sorting allocates nothing.
 */
class SortBuffer {
public:
    SortBuffer() : m_shorts(nullptr), m_floats(nullptr) {}

    /** Makes room for floats floats, then shorts 16-bit values. */
    void reset(int shorts, int floats);

    unsigned short* shorts() const { return m_shorts; }
    float* floats() const { return m_floats; }

private:
    lang::Array<unsigned char> m_data;
    unsigned short* m_shorts;
    float* m_floats;
};

/** Orders triangle numbers by ascending distance. */
class SortLess {
public:
    explicit SortLess(const float* distances) : m_distances(distances) {}
    bool operator()(unsigned short a, unsigned short b) const { return m_distances[a] < m_distances[b]; }

private:
    const float* m_distances;
};

/** Orders triangle numbers by descending distance. */
class SortGreater {
public:
    explicit SortGreater(const float* distances) : m_distances(distances) {}
    bool operator()(unsigned short a, unsigned short b) const { return m_distances[a] > m_distances[b]; }

private:
    const float* m_distances;
};

} // namespace gr

#endif
