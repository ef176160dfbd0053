#ifndef GAME_COMPOSPRITESET_H
#define GAME_COMPOSPRITESET_H

#include <game/CompoSprite.h>
#include <game/SpriteProvider.h>
#include <lang/Hashtable.h>

namespace io {
class ByteArrayInputStream;
}

namespace game {

/** Composite sprites by name, read from a composite file. */
class CompoSpriteSet : public lang::Object {
public:
    typedef lang::Hashtable<lang::String, lang::Ptr<CompoSprite> > CompoSpriteTable;

    static const int TAG = 0x434F4D50; // "COMP"

    CompoSpriteSet();

    /**
     * Reads every version-1 "COMP" chunk; parts are found through provider, so their
     * sheets must be loaded first. A later composite replaces an earlier one of its name.
     * @exception lang::Exception "Sprite \"{0}\" not loaded while loading {1}" for a part
     *            the provider does not know.
     * @exception io::IOException "Malformed ZO3D file: {0}" without the magic, and for a
     *            missing, malformed or cut file.
     */
    CompoSpriteSet(const lang::String& fileName, SpriteProvider* provider);
    /** The same from a file's bytes in memory; fileName names it in messages. */
    CompoSpriteSet(io::ByteArrayInputStream* bytes, const lang::String& fileName, SpriteProvider* provider);

    const CompoSpriteTable& getCompoSprites() const { return m_compoSprites; }
    /** Null when absent. */
    CompoSprite* getCompoSprite(const lang::String& name) const { return m_compoSprites.get(name); }
    /** Stores the composite under name, replacing one of that name. */
    void add(const lang::String& name, CompoSprite* sprite) { m_compoSprites.put(name, sprite); }
    void removeSprite(const lang::String& name) { m_compoSprites.remove(name); }

private:
    CompoSpriteTable m_compoSprites;

    void read(io::ByteArrayInputStream* bytes, const lang::String& fileName, SpriteProvider* provider);
};

} // namespace game

#endif
