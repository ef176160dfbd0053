/*
 * Loads named composite sprites from a chunk file, which must have a header. Each wanted chunk
 * holds a count of composites. Each composite holds a name and a count of parts, and each part a
 * sprite name with x and y offsets. Sprites are looked up through the provider, so the sheets
 * holding them must already be loaded.
 */
#include <game/CompoSpriteSet.h>

#include <game/ChunkFile.h>
#include <lang/Exception.h>

namespace game {

namespace {

/** A few times the largest shipped set of composite sprites (94 bytes). */
const int MAX_COMPOSITES_BYTES = 512;

} // namespace

CompoSpriteSet::CompoSpriteSet() {}

CompoSpriteSet::CompoSpriteSet(const lang::String& fileName, SpriteProvider* provider) {
    io::ByteArrayInputStream bytes;
    ChunkFile::load(fileName, bytes, MAX_COMPOSITES_BYTES);
    read(&bytes, fileName, provider);
}

CompoSpriteSet::CompoSpriteSet(io::ByteArrayInputStream* bytes, const lang::String& fileName,
                               SpriteProvider* provider) {
    read(bytes, fileName, provider);
}

void CompoSpriteSet::read(io::ByteArrayInputStream* bytes, const lang::String& fileName,
                          SpriteProvider* provider) {
    ChunkFile file(bytes, fileName);
    if (!file.readHeader(ChunkFile::SIZE_UNSIGNED))
        file.malformed();
    io::DataInputStream& in = file.in();
    while (file.findChunk(TAG)) {
        const int count = in.readShort();
        for (int i = 0; i < count; ++i) {
            lang::Ptr<CompoSprite> compo = new CompoSprite;
            const lang::String name = in.readUTF();
            const int parts = in.readShort();
            for (int k = 0; k < parts; ++k) {
                const lang::String spriteName = in.readUTF();
                Sprite* sprite = provider->getSprite(spriteName);
                // A sprite the provider does not know stops the load with an exception naming both
                // the sprite and the file.
                if (!sprite)
                    lang::throwError(lang::Exception(
                        lang::Format("Sprite \"{0}\" not loaded while loading {1}", spriteName, fileName)));
                const float x = in.readShort();
                const float y = in.readShort();
                // Adding at the current count keeps the parts in file order, which is also the
                // order they are drawn in.
                compo->addSprite(compo->getSpriteCount(), spriteName, x, y, sprite);
            }
            add(name, compo);
        }
    }
}

} // namespace game
