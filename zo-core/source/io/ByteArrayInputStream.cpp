#include <io/ByteArrayInputStream.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace io {

ByteArrayInputStream::ByteArrayInputStream() : m_pos(0) {}

ByteArrayInputStream::ByteArrayInputStream(const void* data, int size) : m_pos(0) {
    reset(data, size);
}

// One read of what the source announces, up to most: a source that delivers
// less leaves a zero tail, so the size is always what available() said.
ByteArrayInputStream::ByteArrayInputStream(InputStream& in, int most) : m_name(in.toString()), m_pos(0) {
    const int announced = in.available();
    if (announced < 0) {
        drainUnknownSize(in, std::max(most, 0));
    } else if (announced > 0 && most > 0) {
        const int size = std::min(announced, most);
        m_bytes.resize(size, 0);
        in.read(m_bytes.begin(), size);
    }
}

void ByteArrayInputStream::drainUnknownSize(InputStream& in, int most) {
    const int CHUNK = 1024;
    int used = 0;
    for (int chunk = std::min(CHUNK, most); chunk > 0; chunk = std::min(CHUNK, most - used)) {
        m_bytes.resize(used + chunk, 0);
        const int got = std::max(in.read(m_bytes.begin() + used, chunk), 0);
        used += got;
        if (got != chunk)
            break;
    }
    m_bytes.resize(used);
}

void ByteArrayInputStream::reset(const void* data, int size) {
    size = std::max(size, 0);
    m_bytes.resize(size, 0);
    if (size > 0 && data)
        std::memcpy(m_bytes.begin(), data, size);
    m_pos = 0;
}

// Moves by min(bytes left, n) but never below 0; past the end the count is
// negative and brings the position back to the end.
int ByteArrayInputStream::advance(int n) {
    const int k = std::max(std::min(m_bytes.size() - m_pos, n), -m_pos);
    m_pos += k;
    return k;
}

int ByteArrayInputStream::read(void* data, int size) {
    const int from = m_pos;
    const int k = advance(size);
    if (k > 0)
        std::memcpy(data, m_bytes.begin() + from, k);
    return k;
}

int ByteArrayInputStream::skip(int n) {
    return advance(n);
}

bool ByteArrayInputStream::seek(int offset, SeekMode mode) {
    long long target;
    switch (mode) {
    case SEEKMODE_SET:
        target = offset;
        break;
    case SEEKMODE_CUR:
        target = static_cast<long long>(m_pos) + offset;
        break;
    case SEEKMODE_END:
        target = static_cast<long long>(m_bytes.size()) + offset;
        break;
    default:
        return true;
    }
    if (target < 0 || target > INT_MAX)
        return false;
    m_pos = static_cast<int>(target);
    return true;
}

int ByteArrayInputStream::available() const {
    return m_bytes.size() - m_pos;
}

lang::String ByteArrayInputStream::toString() const {
    return m_name.length() > 0 ? m_name : lang::String("ByteArrayInputStream");
}

} // namespace io
