// The HTTP client, property lookups and the memory pool, each beside the
// plain route to the same result.
#include <io/PropertyParser.h>
#include <lang/MemoryPool.h>
#include <net/HttpFileInputStream.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "TreePath.h"

namespace {

// 64 * 1024 = 65536 bytes: the reply body length, the size of the HTTP read buffer and the byte
// count credited per iteration in every GET benchmark.
const int BODY_SIZE = 64 * 1024;
// Sent by the raw-socket benchmarks with sizeof(REQUEST) - 1 bytes, which leaves out the
// terminating NUL; the server closes after each reply, and that close is what ends the client's
// receive loop.
const char REQUEST[] =
    "GET /bench HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\nUser-Agent: bench\r\nConnection: close\r\n\r\n";

// Loopback server thread answering every connection with the same 64 KiB reply.
class ReplyServer {
public:
    // The whole reply is built once: an 82-byte header (17 + 40 + 23 + 2) followed by 65536 'b'
    // bytes.
    ReplyServer() : m_listener(socket(AF_INET, SOCK_STREAM, 0)), m_port(0) {
        m_reply = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                  std::to_string(BODY_SIZE) + "\r\n\r\n" + std::string(BODY_SIZE, 'b');
        // sin_port stays 0 from the zero-initialisation, so bind lets the kernel pick a free port;
        // getsockname below reads it back.
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof(a);
        // Any bind or listen failure aborts the whole benchmark process; 64 is the listen backlog.
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&a), n) != 0 || listen(m_listener, 64) != 0)
            std::abort();
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
        // The detached thread captures this, so the object must live until the process exits;
        // server() keeps it as a function-local static for that reason.
        std::thread([this] { serve(); }).detach();
    }

    unsigned short port() const { return m_port; }

private:
    int m_listener;
    unsigned short m_port;
    std::string m_reply;

    // Connections are served one at a time: read until the header's blank line or until the peer
    // closes or fails, then send the full reply and close. A failed accept is simply retried, and
    // the request text is never parsed.
    void serve() {
        for (;;) {
            const int c = accept(m_listener, nullptr, nullptr);
            if (c < 0)
                continue;
            std::string request;
            char buf[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = recv(c, buf, sizeof(buf), 0);
                if (got <= 0)
                    break;
                request.append(buf, static_cast<size_t>(got));
            }
            // MSG_NOSIGNAL stops a peer that has already closed from raising SIGPIPE in the
            // benchmark process.
            send(c, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
            close(c);
        }
    }
};

// The first call constructs the server and starts its thread; every later call returns that same
// instance.
ReplyServer& server() {
    static ReplyServer s;
    return s;
}

void BM_HttpGet64KiB(benchmark::State& state) {
    // Points the stream at the loopback server's ephemeral port for the duration of the loop; it
    // is set back to 80 afterwards.
    net::HttpFileInputStream::setPortOverride(server().port());
    std::vector<char> body(BODY_SIZE);
    for (auto _ : state) {
        net::HttpFileInputStream in("x://127.0.0.1/bench", "bench");
        // The reply holds exactly 65536 body bytes, so any other read count marks the run as
        // failed.
        if (in.read(body.data(), in.available()) != BODY_SIZE)
            state.SkipWithError("short body");
    }
    net::HttpFileInputStream::setPortOverride(80);
    // Only body bytes are counted, 65536 per iteration, so this figure compares directly with the
    // raw-socket rows.
    state.SetBytesProcessed(state.iterations() * BODY_SIZE);
}
BENCHMARK(BM_HttpGet64KiB);

// The same request and reply on a plain socket; headerByteWise receives the
// header one byte per call, as the stream must, so that no body byte is taken early.
void rawSocketGet(benchmark::State& state, bool headerByteWise) {
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(server().port());
    // 65536 + 1024 bytes leaves room for the 82-byte header together with the body in a single
    // buffer.
    std::vector<char> reply(BODY_SIZE + 1024);
    for (auto _ : state) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0)
            state.SkipWithError("connect");
        send(s, REQUEST, sizeof(REQUEST) - 1, MSG_NOSIGNAL);
        size_t total = 0;
        // The total < 4 test keeps memcmp from looking before the start of the buffer; the loop
        // stops right after the fourth byte of "\r\n\r\n" arrives.
        while (headerByteWise && (total < 4 || std::memcmp(reply.data() + total - 4, "\r\n\r\n", 4) != 0) &&
               recv(s, reply.data() + total, 1, 0) == 1)
            ++total;
        // recv returns 0 once the server closes after its reply, which ends the loop.
        for (ssize_t got; (got = recv(s, reply.data() + total, reply.size() - total, 0)) > 0;)
            total += static_cast<size_t>(got);
        close(s);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * BODY_SIZE);
}

void BM_RawSocketGet64KiB(benchmark::State& state) {
    rawSocketGet(state, false);
}
BENCHMARK(BM_RawSocketGet64KiB);

void BM_RawSocketGet64KiBHeaderByteWise(benchmark::State& state) {
    rawSocketGet(state, true);
}
BENCHMARK(BM_RawSocketGet64KiBHeaderByteWise);

std::string particleText() {
    std::ifstream in(zotest::treePath(ZO_PARTICLE_FILE), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lower-case keys of the particle description, in file order.
std::vector<std::string> particleKeys(const io::PropertyParser& p) {
    std::vector<std::string> keys;
    for (io::PropertyParser::ConstIterator it = p.begin(); it != p.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

void BM_PropertyParserParse(benchmark::State& state) {
    // The file is read and converted once, outside the timed loop; each iteration reparses the
    // same text into the same parser object.
    const lang::String text = particleText().c_str();
    io::PropertyParser p;
    for (auto _ : state)
        p.reset(text, "particles.prs");
}
BENCHMARK(BM_PropertyParserParse);

void BM_PropertyParserLookup(benchmark::State& state) {
    // Parsed once; each iteration then looks up every key in file order, so items = iterations ×
    // key count.
    const io::PropertyParser p(particleText().c_str(), "particles.prs");
    const std::vector<std::string> keys = particleKeys(p);
    for (auto _ : state) {
        for (const std::string& key : keys)
            benchmark::DoNotOptimize(p.getString(key.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_PropertyParserLookup);

void BM_StdMapLookup(benchmark::State& state) {
    const io::PropertyParser p(particleText().c_str(), "particles.prs");
    const std::vector<std::string> keys = particleKeys(p);
    std::map<std::string, std::string> map;
    // The map holds the parser's own values, so both lookup rows search the same content.
    for (const std::string& key : keys)
        map[key] = p.getString(key.c_str());
    for (auto _ : state) {
        for (const std::string& key : keys)
            benchmark::DoNotOptimize(map.find(key));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_StdMapLookup);

const int BLOCKS = 64;

// (i * 37) % 240 lies in 0..239, so sizes run from 16 to 255; for example i = 0 gives 16, i = 1
// gives 53 and i = 7 gives 259 % 240 + 16 = 35.
int blockSize(int i) {
    return 16 + (i * 37) % 240;
}

void BM_MemoryPoolAllocUnalloc(benchmark::State& state) {
    // BLOCKS * 512 = 32768 bytes, above the largest possible total of 64 × 255 = 16320.
    lang::MemoryPool pool(BLOCKS * 512, 0, "bench");
    int handles[BLOCKS];
    for (auto _ : state) {
        for (int i = 0; i < BLOCKS; ++i)
            handles[i] = pool.allocate(blockSize(i));
        // Blocks are released last-allocated first, the same order the malloc row uses.
        for (int i = BLOCKS - 1; i >= 0; --i)
            pool.unalloc(handles[i]);
    }
    state.SetItemsProcessed(state.iterations() * BLOCKS);
}
BENCHMARK(BM_MemoryPoolAllocUnalloc);

void BM_MallocFree(benchmark::State& state) {
    void* blocks[BLOCKS];
    for (auto _ : state) {
        for (int i = 0; i < BLOCKS; ++i)
            blocks[i] = std::malloc(static_cast<size_t>(blockSize(i)));
        // Marks the pointers as used so the malloc/free pairs are kept.
        benchmark::DoNotOptimize(blocks);
        for (int i = BLOCKS - 1; i >= 0; --i)
            std::free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * BLOCKS);
}
BENCHMARK(BM_MallocFree);

} // namespace

BENCHMARK_MAIN();
