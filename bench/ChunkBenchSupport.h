#ifndef ZO_BENCH_CHUNKBENCHSUPPORT_H
#define ZO_BENCH_CHUNKBENCHSUPPORT_H

// What the 2D data benchmarks share: a drawing-free image and the floor parsers' reads.
#include "StubDeviceObjects.h"

#include <game/Sprite.h>
#include <gr/Image.h>

#include <arpa/inet.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

/** A big-endian uint16, as the floor parsers read data files, moving p past it. */
inline uint16_t read16(const char*& p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    p += 2;
    return ntohs(v);
}

/**
 * The peer of drawing sprites by name: a std::unordered_map lookup, the
 * (VPIVOT, HPIVOT) anchor arithmetic at (10, 20) and the image call.
 */
inline void drawFromMap(const std::unordered_map<std::string, game::Sprite*>& byName,
                        const std::vector<std::string>& names, gr::Image* image, gr::Context* ctx) {
    for (const std::string& name : names) {
        const auto it = byName.find(name);
        if (it == byName.end())
            continue;
        const game::Sprite* s = it->second;
        image->draw(ctx, 10.f - s->getPivotX(), 20.f - s->getPivotY(), s->getWidth(), s->getHeight(),
                    s->textureCoordinates());
    }
}

/** A 1024 x 512 image with a texture that only counts its draws. */
class CountingImage : public StubImage {
public:
    long draws = 0;
    void draw(gr::Context*, float x, float y, float, float, const math::float2*) override {
        benchmark::DoNotOptimize(x + y);
        ++draws;
    }
    int width() const override { return 1024; }
    int height() const override { return 512; }
    gr::Texture* getTexture() const override { return m_texture; }

private:
    lang::Ptr<StubTexture> m_texture = new StubTexture;
};

#endif
