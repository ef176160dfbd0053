/*
 * Turns an untextured 256 by 256 render context into a readable list of draws for tests. sheet,
 * composites and font write resource files into the data folder and load them; sheet also
 * remembers each sprite by image path and source corner. draws parses each logged line into a
 * Draw, using that map to name sprites, then clears the log, so each call sees only the draws
 * since the previous one; names goes through draws and so clears it too.
 */
#include "DrawScene.h"

#include "../../../zo3d/tests/ResourceTestUtil.h"

#include <sstream>

DrawScene::DrawScene(bool withAudio) : GameLuaFixture(withAudio) {
    context.defaults().texture = false;
    context.defaults().fixedWidth = 256;
    context.defaults().fixedHeight = 256;
    context.logRenderState(true);
}

void DrawScene::sheet(const std::string& key, const std::vector<Sprite>& sprites) {
    std::vector<restest::SpriteDef> defs;
    for (const Sprite& s : sprites) {
        defs.push_back({s.name, s.x, s.y, s.width, s.height, s.pivotX, s.pivotY});
        // The key is image path plus source x and y, the same text draws builds from a log line,
        // so both must keep this form.
        m_bySource[data.path(key + ".png") + " " + std::to_string(s.x) + " " + std::to_string(s.y)] = s;
    }
    resources->createSpriteSheet(data.write(key + ".zo3d", restest::sheetFile(key + ".png", defs)).c_str(), false);
}

void DrawScene::composites(
    const std::string& key,
    const std::vector<std::pair<std::string, std::vector<std::tuple<std::string, int, int>>>>& list) {
    std::vector<restest::CompoDef> defs;
    for (const auto& c : list) {
        restest::CompoDef def{c.first, {}};
        for (const auto& part : c.second)
            def.parts.push_back({std::get<0>(part), std::get<1>(part), std::get<2>(part)});
        defs.push_back(def);
    }
    resources->createCompoSpriteSet(data.write(key + ".zo3d", restest::compoFile(defs)).c_str(), false);
}

void DrawScene::font(const std::string& key, const std::vector<int>& codes, int glyphWidth) {
    resources->createBitmapFont(data.write(key + ".zo3d", restest::fontFile(key + ".png", codes, glyphWidth, 0)).c_str(),
                                false);
    resources->useFont(key.c_str());
}

std::vector<DrawScene::Draw> DrawScene::draws() {
    std::vector<Draw> out;
    for (const std::string& line : context.log()) {
        const size_t at = line.find(" state ");
        // The head is the text before " clip "; state is what follows " state ", 7 being that
        // marker's length.
        std::istringstream head(line.substr(0, line.find(" clip ")));
        std::istringstream state(line.substr(at + 7));
        Draw d;
        std::string first, kind;
        head >> first >> kind;
        if (kind == "src") {
            float x, y, w, h;
            int srcX, srcY;
            head >> x >> y >> w >> h >> srcX >> srcY;
            const auto sprite = m_bySource.find(first + " " + std::to_string(srcX) + " " + std::to_string(srcY));
            d.what = sprite != m_bySource.end() ? sprite->second.name : first;
            const float px = sprite != m_bySource.end() ? float(sprite->second.pivotX) : 0;
            const float py = sprite != m_bySource.end() ? float(sprite->second.pivotY) : 0;
            // Sprite draws are reported at position plus pivot: a sprite with pivot (4, 2) drawn
            // at (10, 20) gives {14, 22}; an unknown source keeps the image path as its name and
            // gets no shift.
            d.numbers = {x + px, y + py};
        } else {
            d.what = first + " " + kind;
            for (float v; head >> v;)
                d.numbers.push_back(v);
        }
        state >> d.matrix[0] >> d.matrix[1] >> d.matrix[2] >> d.matrix[3] >> d.tx >> d.ty >> d.sx >> d.sy >> d.ox >>
            d.oy >> d.rotation >> d.alpha;
        out.push_back(d);
    }
    context.clearLog();
    return out;
}

std::vector<std::string> DrawScene::names() {
    std::vector<std::string> out;
    for (const Draw& d : draws())
        out.push_back(d.what);
    return out;
}
