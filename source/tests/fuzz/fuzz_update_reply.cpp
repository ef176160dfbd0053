// Byte 0 picks the status (even: 200), bytes 1-4 the announced length
// (little-endian, so any int); the rest is the body the server sends.
#include <UpdateCheck.h>

#include <io/ByteArrayInputStream.h>
#include <sys/OpenableUrl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5 || size > (1 << 16))
        return 0;
    const int status = data[0] % 2 == 0 ? 200 : 404;
    int32_t announced;
    std::memcpy(&announced, data + 1, 4);
    io::ByteArrayInputStream body(data + 5, static_cast<int>(size - 5));

    lang::String text;
    if (!UpdateCheck::readBody(status, announced, body, UpdateCheck::nowMs() + 60000, &text))
        return 0;
    if (status != 200 || text.length() > UpdateCheck::MAX_BODY)
        std::abort();
    UpdateCheck::Reply reply;
    if (!UpdateCheck::parseBody(text.c_str(), text.length(), &reply))
        return 0;
    if (reply.latest.length() > UpdateCheck::MAX_BODY || reply.url.length() > UpdateCheck::MAX_BODY)
        std::abort();
    if (reply.url.length() > 0 && !sys::isOpenableUrl(reply.url.c_str()))
        std::abort();
    return 0;
}
