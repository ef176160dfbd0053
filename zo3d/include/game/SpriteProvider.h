#ifndef GAME_SPRITEPROVIDER_H
#define GAME_SPRITEPROVIDER_H

#include <lang/String.h>

namespace game {

class Sprite;

/** Finds loaded sprites by name for the composite reader. */
class SpriteProvider {
public:
    /** Null when no sprite has that name. */
    virtual Sprite* getSprite(const lang::String& name) = 0;

protected:
    ~SpriteProvider() = default;
};

} // namespace game

#endif
