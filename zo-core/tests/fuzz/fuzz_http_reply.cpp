// Reply bytes fed to the header collector one at a time, as the HTTP stream
// does: the kept bytes, the content length and the status stay in range.
#include <net/HttpReplyHeader.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net::HttpReplyHeader header;
    size_t taken = 0;
    while (taken < size && header.add(static_cast<char>(data[taken])))
        ++taken;
    if (header.size() != static_cast<int>(taken) || header.size() > net::HttpReplyHeader::MAX_SIZE)
        std::abort();
    if (taken < size && !header.complete() && !header.full())
        std::abort(); // a byte was refused without a reason
    const int length = header.contentLength();
    if (length < -1 || length > net::HttpReplyHeader::MAX_CONTENT_LENGTH)
        std::abort();
    const int status = header.statusCode();
    if (status < -1 || status > 999)
        std::abort();
    return 0;
}
