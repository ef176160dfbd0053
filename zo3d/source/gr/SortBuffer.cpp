#include <gr/SortBuffer.h>

namespace gr {

void SortBuffer::reset(int shorts, int floats) {
    const long long bytes = 2LL * shorts + 4LL * floats;
    if (bytes > INT_MAX)
        lang::throw_OutOfMemoryException();
    if (m_data.size() < bytes)
        m_data.resize(int(bytes));
    // The block comes from operator new, so floats at its start are aligned.
    m_floats = reinterpret_cast<float*>(m_data.begin());
    m_shorts = reinterpret_cast<unsigned short*>(m_data.begin() + 4 * floats);
}

} // namespace gr
