/*
 * Implements pack-comp, which reads a manifest of composites, each a named list of sprite parts
 * with 16-bit offsets, and writes them as one version-1 chunk; dumpComposites prints that chunk
 * back. Sprite names are checked against the given sheet files, which are read with the engine's
 * own chunk reader. Counts and offsets are written as 16-bit shorts, and MAX_COUNT keeps the
 * counts within them.
 */
#include "CompoCommands.h"

#include "ChunkWriter.h"
#include "ToolInput.h"

#include <game/ChunkFile.h>
#include <game/CompoSpriteSet.h>
#include <game/SpriteChunk.h>
#include <io/ByteArrayInputStream.h>
#include <lang/Exception.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zo3dtool {

namespace {

const size_t MAX_COUNT = 32767;

struct Part {
    std::string sprite;
    int x, y;
    std::string where;
};

struct Composite {
    std::string name;
    std::vector<Part> parts;
    std::string where;
};

/** The sprite names of the sheet files, read by the engine's own walker. */
std::set<std::string> sheetSprites(const std::vector<std::string>& sheets) {
    std::set<std::string> names;
    for (const std::string& file : sheets) {
        try {
            io::ByteArrayInputStream bytes;
            game::ChunkFile::load(file.c_str(), bytes);
            game::ChunkFile f(&bytes, file.c_str());
            const bool header = f.readHeader(game::ChunkFile::SIZE_UNSIGNED);
            // A file with the chunk header is searched for sprite chunks; one without is read as
            // back-to-back sprite lists until its input runs out.
            while (header ? f.findChunk(game::SpriteChunk::TAG) : f.in().available() > 0) {
                // The string before each sprite list is read only to reach the records.
                f.in().readUTF();
                lang::Array<game::SpriteRecord> records;
                game::SpriteChunk::readSprites(f.in(), records);
                for (const game::SpriteRecord& r : records)
                    names.insert(r.name.c_str());
            }
        } catch (const lang::Exception& e) {
            // Engine errors become a Refusal naming the sheet file.
            throw Refusal{file, e.getMessage().format().c_str()};
        }
    }
    return names;
}

std::vector<Composite> readManifest(const std::string& file) {
    std::vector<Composite> composites;
    std::map<std::string, int> seen;
    for (const TextLine& line : readTextLines(file)) {
        const std::string where = location(file, line.number);
        const std::vector<std::string>& t = line.tokens;
        if (t[0] == "compo" && t.size() == 2) {
            checkName(t[1], where);
            // A repeated name is refused with the line where it first appeared.
            if (seen.count(t[1]))
                throw Refusal{where, "composite \"" + t[1] + "\" already named on line " + std::to_string(seen[t[1]])};
            if (composites.size() == MAX_COUNT)
                throw Refusal{where, "more than 32767 composites"};
            seen[t[1]] = line.number;
            composites.push_back({t[1], {}, where});
        } else if (t[0] == "part" && t.size() == 4 && !composites.empty()) {
            checkName(t[1], where);
            if (composites.back().parts.size() == MAX_COUNT)
                throw Refusal{where, "more than 32767 parts"};
            composites.back().parts.push_back({t[1], int16Token(t[2], where), int16Token(t[3], where), where});
        } else {
            throw Refusal{where, "expected \"compo NAME\" lines, each followed by \"part SPRITE X Y\" lines"};
        }
    }
    return composites;
}

std::string compoFile(const std::vector<Composite>& composites) {
    ChunkWriter w;
    w.beginChunk(game::CompoSpriteSet::TAG, 1);
    io::DataOutputStream& out = w.out();
    // Layout: the composite count, then for each composite its name and part count, and for each
    // part its sprite name, x and y.
    out.writeShort(static_cast<int>(composites.size()));
    for (const Composite& c : composites) {
        out.writeUTF(c.name.c_str());
        out.writeShort(static_cast<int>(c.parts.size()));
        for (const Part& p : c.parts) {
            out.writeUTF(p.sprite.c_str());
            out.writeShort(p.x);
            out.writeShort(p.y);
        }
    }
    w.endChunk();
    return w.file();
}

} // namespace

int packComp(int argc, char** argv) {
    std::string manifest, output;
    std::vector<std::string> sheets;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (a == "--sheet" && i + 1 < argc)
            sheets.push_back(argv[++i]);
        else if ((a == "-" || a[0] != '-') && manifest.empty())
            manifest = a;
        else
            throw UsageError();
    }
    if (manifest.empty() || output.empty())
        throw UsageError();
    const std::vector<Composite> composites = readManifest(manifest);
    // With no --sheet the set is empty and the sprite check below is skipped, so any sprite name
    // is accepted.
    const std::set<std::string> known = sheetSprites(sheets);
    for (const Composite& c : composites) {
        // An empty composite only draws a warning and is still written.
        if (c.parts.empty())
            warn(c.where, "composite \"" + c.name + "\" has no parts");
        for (const Part& p : c.parts) {
            if (!sheets.empty() && !known.count(p.sprite))
                throw Refusal{p.where, "sprite \"" + p.sprite + "\" is in none of the given sheets"};
        }
    }
    // Nothing is written until the whole manifest and every sprite name have passed.
    saveFile(output, compoFile(composites));
    return 0;
}

void dumpComposites(game::ChunkFile& f, bool asManifest) {
    io::DataInputStream& in = f.in();
    const int count = in.readShort();
    for (int i = 0; i < count; ++i) {
        const lang::String name = in.readUTF();
        const int parts = in.readShort();
        // The manifest form uses readManifest's own line syntax, so it can be packed again.
        std::printf(asManifest ? "compo %s\n" : "  compo %s, %d parts\n", name.c_str(), parts);
        for (int k = 0; k < parts; ++k) {
            const lang::String sprite = in.readUTF();
            const int x = in.readShort();
            const int y = in.readShort();
            std::printf(asManifest ? "part %s %d %d\n" : "    part %s %d %d\n", sprite.c_str(), x, y);
        }
    }
}

} // namespace zo3dtool
