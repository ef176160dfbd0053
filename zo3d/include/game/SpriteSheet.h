#ifndef GAME_SPRITESHEET_H
#define GAME_SPRITESHEET_H

#include <game/Anchor.h>
#include <game/Sprite.h>
#include <gr/Image.h>
#include <lang/Hashtable.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace gr {
class Context;
}

namespace io {
class ByteArrayInputStream;
class DataInputStream;
}

namespace game {

/** An image with named sprites cut out of it, read from a sheet file. */
class SpriteSheet : public lang::Object {
public:
    typedef lang::Hashtable<lang::String, lang::Ptr<Sprite> > SpriteTable;

    /**
     * Reads a sheet file (or a headerless one): every version-1 "SPRT" chunk creates its
     * image beside the file, which replaces an earlier chunk's image, and adds its sprites,
     * which replace earlier ones of the same name.
     * @exception io::IOException for a missing, malformed or cut file.
     * @exception lang::Exception from ctx->createImage, unchanged.
     */
    SpriteSheet(gr::Context* ctx, const lang::String& fileName);
    /** The same from a file's bytes in memory; fileName names it and places its image. */
    SpriteSheet(gr::Context* ctx, io::ByteArrayInputStream* bytes, const lang::String& fileName);
    /** A sheet without sprites over an image it takes a reference to. */
    explicit SpriteSheet(gr::Image* image);

    gr::Image* getImage() const { return m_image; }
    const SpriteTable& getSprites() const { return m_sprites; }
    /** Null when there is no sprite of that name. */
    Sprite* getSprite(const lang::String& name) const { return m_sprites.get(name); }
    /** The image's size; 0 for a file without sprite chunks, which leaves the sheet without an image. */
    int getWidth() const { return m_image ? m_image->width() : 0; }
    int getHeight() const { return m_image ? m_image->height() : 0; }

    /** A new sprite stored under name, replacing one of that name. */
    Sprite* createSprite(const lang::String& name, int x, int y, int width, int height, int pivotX, int pivotY);
    void removeSprite(const lang::String& name) { m_sprites.remove(name); }

    /**
     * Draws a sprite of this sheet stretched to width x height, with the anchor point
     * (taken from the sprite's own size and pivot) at (x, y).
     */
    void drawSprite(gr::Context* ctx, const Sprite* sprite, float x, float y, float width, float height,
                    Anchor anchor) const;
    /** By name; false, drawing nothing, when the sheet has no such sprite. */
    bool drawSprite(gr::Context* ctx, const lang::String& name, float x, float y, float width, float height,
                    Anchor anchor) const;
    /** By name at the sprite's own size. */
    bool drawSprite(gr::Context* ctx, const lang::String& name, float x, float y, Anchor anchor) const;

private:
    lang::Ptr<gr::Image> m_image;
    SpriteTable m_sprites;

    void read(gr::Context* ctx, io::ByteArrayInputStream* bytes, const lang::String& fileName);
    void readBody(gr::Context* ctx, io::DataInputStream& in, const lang::String& fileName);
};

} // namespace game

#endif
