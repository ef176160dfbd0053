// Command-line face of the HTTP client, so that outside tools (python3's
// http.server, curl, cmp) can check it against local servers.
#include <io/CommandLineParser.h>
#include <lang/Exception.h>
#include <net/HttpFileInputStream.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const char* const USAGE =
    "usage: netprobe http-get [-port N] [-agent TEXT] URL\n"
    "  writes the reply body to standard output, and \"available N\" and\n"
    "  \"status N\" to standard error; -port replaces port 80 for local servers\n";

// Reads the announced length, or up to the server's close when there is none.
void copyBody(net::HttpFileInputStream& in) {
    // available() is the announced body length, or negative when the reply announces none; a
    // negative left makes the loop read whole buffers until one comes back short, while a positive
    // one counts down, e.g. 100000 is read as 65536 then 34464.
    int left = in.available();
    char buf[65536];
    while (left != 0) {
        const int want = left < 0 ? static_cast<int>(sizeof(buf)) : std::min(left, static_cast<int>(sizeof(buf)));
        const int got = in.read(buf, want);
        std::fwrite(buf, 1, static_cast<size_t>(got), stdout);
        // A short read ends the copy in both modes; with a known length it also stops a reply that
        // ends early.
        if (got < want)
            break;
        if (left > 0)
            left -= got;
    }
}

int httpGet(const io::CommandLineParser& cl) {
    int port = 80;
    if (cl.getInt("-port", &port) && (port < 1 || port > 65535)) {
        std::fprintf(stderr, "netprobe: port %d out of range\n", port);
        return 2;
    }
    // The override is static, so it is set before the stream below is built.
    net::HttpFileInputStream::setPortOverride(static_cast<unsigned short>(port));
    lang::String agent("netprobe");
    cl.getString("-agent", &agent);

    // The URL is taken as the last argument, after any options.
    net::HttpFileInputStream in(cl.getArgv(cl.argc() - 1), agent);
    std::fprintf(stderr, "available %d\nstatus %d\n", in.available(), in.statusCode());
    copyBody(in);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const io::CommandLineParser cl(argc, argv);
    if (argc < 3 || std::strcmp(argv[1], "http-get") != 0) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    try {
        return httpGet(cl);
    } catch (lang::Exception& e) {
        std::fprintf(stderr, "%s\n", e.getMessage().format().c_str());
        return 1;
    }
}
