/*
 * Loads a sheet of named sprites from a chunk file and draws them. When the stream has no chunk
 * header, reading takes the whole stream as one body; otherwise it reads the body of each
 * SpriteChunk::TAG chunk. A body names the image, which is loaded through the context, and then
 * gives the sprite table; each record becomes a Sprite in m_sprites. Drawing shifts the point by
 * the anchor, then draws the sprite's rectangle from the image.
 */
#include <game/SpriteSheet.h>

#include <game/ChunkFile.h>
#include <game/SpriteChunk.h>
#include <gr/Context.h>

namespace game {

namespace {

/**
 * Room for the longest name a sprite record holds (32 KiB) beside many times the largest
 * shipped sheet (2 KB; its picture is read as an image).
 */
const int MAX_SHEET_BYTES = 64 * 1024;

} // namespace

SpriteSheet::SpriteSheet(gr::Context* ctx, const lang::String& fileName) {
    io::ByteArrayInputStream bytes;
    ChunkFile::load(fileName, bytes, MAX_SHEET_BYTES);
    read(ctx, &bytes, fileName);
}

SpriteSheet::SpriteSheet(gr::Context* ctx, io::ByteArrayInputStream* bytes, const lang::String& fileName) {
    read(ctx, bytes, fileName);
}

SpriteSheet::SpriteSheet(gr::Image* image) : m_image(image) {}

void SpriteSheet::read(gr::Context* ctx, io::ByteArrayInputStream* bytes, const lang::String& fileName) {
    ChunkFile file(bytes, fileName);
    // When readHeader reports false, the stream is read as a single body in place of chunks.
    if (!file.readHeader(ChunkFile::SIZE_UNSIGNED)) {
        readBody(ctx, file.in(), fileName);
        return;
    }
    while (file.findChunk(SpriteChunk::TAG))
        readBody(ctx, file.in(), fileName);
}

void SpriteSheet::readBody(gr::Context* ctx, io::DataInputStream& in, const lang::String& fileName) {
    m_image = ctx->createImage(ChunkFile::imagePath(fileName, in.readUTF()));
    lang::Array<SpriteRecord> records;
    SpriteChunk::readSprites(in, records);
    for (const SpriteRecord& r : records)
        createSprite(r.name, r.x, r.y, r.width, r.height, r.pivotX, r.pivotY);
}

Sprite* SpriteSheet::createSprite(const lang::String& name, int x, int y, int width, int height, int pivotX,
                                  int pivotY) {
    Sprite* sprite = new Sprite(this, x, y, width, height, pivotX, pivotY);
    // A name met twice maps to the sprite created last.
    m_sprites.put(name, sprite);
    return sprite;
}

void SpriteSheet::drawSprite(gr::Context* ctx, const Sprite* sprite, float x, float y, float width, float height,
                             Anchor anchor) const {
    // Anchor offsets use the sprite's own size and pivot, not the width and height passed in. For
    // example, VCENTER with a height of 15 moves y up by 7.
    switch (anchor.vertical()) {
    case Anchor::VCENTER:
        y -= sprite->getHeight() >> 1;
        break;
    case Anchor::BOTTOM:
        y -= sprite->getHeight();
        break;
    case Anchor::BASELINE:
    case Anchor::VPIVOT:
        y -= sprite->getPivotY();
        break;
    case Anchor::TOP:
        break;
    }
    switch (anchor.horizontal()) {
    case Anchor::HCENTER:
        x -= sprite->getWidth() >> 1;
        break;
    case Anchor::RIGHT:
        x -= sprite->getWidth();
        break;
    case Anchor::HPIVOT:
        x -= sprite->getPivotX();
        break;
    case Anchor::LEFT:
        break;
    }
    // With a texture, the precomputed UVs are used; otherwise the image copies the sprite's pixel
    // rectangle, scaled to width by height.
    if (m_image->getTexture()) {
        m_image->draw(ctx, x, y, width, height, sprite->textureCoordinates());
    } else {
        m_image->draw(ctx, x, y, sprite->getPositionInSheetX(), sprite->getPositionInSheetY(), sprite->getWidth(),
                      sprite->getHeight(), width, height);
    }
}

bool SpriteSheet::drawSprite(gr::Context* ctx, const lang::String& name, float x, float y, float width, float height,
                             Anchor anchor) const {
    const Sprite* sprite = getSprite(name);
    // Returns false and draws nothing when no sprite has the name.
    if (sprite)
        drawSprite(ctx, sprite, x, y, width, height, anchor);
    return sprite != nullptr;
}

bool SpriteSheet::drawSprite(gr::Context* ctx, const lang::String& name, float x, float y, Anchor anchor) const {
    const Sprite* sprite = getSprite(name);
    if (sprite)
        drawSprite(ctx, sprite, x, y, sprite->getWidth(), sprite->getHeight(), anchor);
    return sprite != nullptr;
}

} // namespace game
