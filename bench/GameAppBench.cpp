// A game application's frame beside the script host's update and draw alone (the cost of the
// key tables, zoom and gestures); the update server's reply parse beside a std::string split.
#include "../source/tests/support/GameAppWorld.h"

#include <UpdateCheck.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

/** A started application over game logic with empty callbacks, drawing on a null context that only counts. */
struct EmptyGame {
    GameAppWorld world{"empty"};
    lang::Ptr<NullContext> context = new NullContext();

    EmptyGame() {
        context->setLogging(false);
        world.target = context;
        world.start();
    }
};

void GameAppFrame(benchmark::State& state) {
    EmptyGame game;
    for (auto _ : state)
        game.world.frame();
}
BENCHMARK(GameAppFrame);

void HostUpdateAndDraw(benchmark::State& state) {
    EmptyGame game;
    GameLua* host = game.world.app->getGameLua();
    for (auto _ : state) {
        host->update(1.0f / 60.0f);
        host->draw();
    }
}
BENCHMARK(HostUpdateAndDraw);

/** A well-formed 4096-byte reply of 1004 parts: 250 groups of four, then status, latest, url and padding. */
std::string replyBody() {
    std::string body;
    for (int i = 0; i < 250; ++i)
        body += "a=1&b=2&c=3&d=4&";
    body += "status=1&latest=2.0.0&url=http://example.org/download&pad=";
    body.resize(4096, 'x');
    return body;
}

void UpdateCheckParse(benchmark::State& state) {
    const std::string body = replyBody();
    for (auto _ : state) {
        UpdateCheck::Reply reply;
        benchmark::DoNotOptimize(UpdateCheck::parseBody(body.data(), static_cast<int>(body.size()), &reply));
        benchmark::DoNotOptimize(reply.url.length());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(UpdateCheckParse);

void StdStringSplit(benchmark::State& state) {
    const std::string body = replyBody();
    for (auto _ : state) {
        std::vector<std::string> parts;
        size_t begin = 0;
        for (size_t end; (end = body.find('&', begin)) != std::string::npos; begin = end + 1)
            parts.push_back(body.substr(begin, end - begin));
        parts.push_back(body.substr(begin));
        std::string latest, url;
        for (const std::string& part : parts) {
            const size_t eq = part.find('=');
            const std::string name = part.substr(0, eq);
            if (name == "latest" || name == "url")
                (name == "latest" ? latest : url) = eq == std::string::npos ? "" : part.substr(eq + 1);
        }
        benchmark::DoNotOptimize(url.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(StdStringSplit);

} // namespace

BENCHMARK_MAIN();
