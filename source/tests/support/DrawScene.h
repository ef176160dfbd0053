#ifndef ZO_GAME_TESTS_DRAWSCENE_H
#define ZO_GAME_TESTS_DRAWSCENE_H

#include "GameLuaFixture.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

/**
 * A script host whose context logs every draw with the whole 2D state, and
 * sprite sheets made on the fly (256 x 256 images, no files). Draws read
 * back by sprite name, with the point the sprite's pivot was put at.
 */
class DrawScene : public GameLuaFixture {
public:
    struct Sprite {
        std::string name;
        int x, y, width, height, pivotX, pivotY;
    };

    /** One logged draw: a sprite at its pivot point, or "fill COLOR" / "line COLOR" / "texturize" with its numbers. */
    struct Draw {
        std::string what;
        std::vector<float> numbers; // a sprite's pivot point; the call's integers otherwise
        float matrix[4];
        float tx, ty, sx, sy, ox, oy, rotation, alpha;
    };

    /** With a started silent audio output when asked (the frame step needs one). */
    explicit DrawScene(bool withAudio = false);

    /** Loads a sheet of the sprites under key (its file is KEY.zo3d over KEY.png). */
    void sheet(const std::string& key, const std::vector<Sprite>& sprites);
    /** Loads a composite set under key: each composite is a name and its parts (sprite, x, y). */
    void composites(const std::string& key,
                    const std::vector<std::pair<std::string, std::vector<std::tuple<std::string, int, int>>>>& list);
    /** Loads and selects a font under key: each code a glyph width wide, tracking 0. */
    void font(const std::string& key, const std::vector<int>& codes, int glyphWidth);

    /** The draws logged since the last call. */
    std::vector<Draw> draws();
    /** Only the names of the draws since the last call. */
    std::vector<std::string> names();

private:
    std::map<std::string, Sprite> m_bySource; // "IMAGE SRCX SRCY" -> sprite
};

#endif
