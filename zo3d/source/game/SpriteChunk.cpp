/*
 * Reads a sprite table: a 16-bit count, then a UTF name and six 16-bit fields per sprite, appended
 * to the caller's array without clearing it.
 */
#include <game/SpriteChunk.h>

namespace game {

void SpriteChunk::readSprites(io::DataInputStream& in, lang::Array<SpriteRecord>& sprites) {
    const int count = in.readShort();
    for (int i = 0; i < count; ++i) {
        SpriteRecord r;
        r.name = in.readUTF();
        r.x = in.readShort();
        r.y = in.readShort();
        r.width = in.readShort();
        r.height = in.readShort();
        r.pivotX = in.readShort();
        r.pivotY = in.readShort();
        sprites.add(r);
    }
}

} // namespace game
