/*
 * Gives input streams a default skip that reads into a 256-byte buffer and discards it, stopping
 * early when a read returns 0 or less, so an n of 0 or less returns 0.
 */
#include <io/InputStream.h>

#include <algorithm>

namespace io {

InputStream::~InputStream() = default;

int InputStream::skip(int n) {
    const int CHUNK = 256;
    char buf[CHUNK];
    int skipped = 0;
    while (skipped < n) {
        const int got = read(buf, std::min(CHUNK, n - skipped));
        if (got <= 0)
            break;
        skipped += got;
    }
    return skipped;
}

} // namespace io
