#ifndef ZO3DTOOL_FONTCOMMANDS_H
#define ZO3DTOOL_FONTCOMMANDS_H

#include <string>

namespace game {
class ChunkFile;
}

namespace zo3dtool {

/** pack-font --ttf PATH --px N [--chars TEXT] [--tracking N] [--padding N] -o OUT; args follow the command. */
int packFont(int argc, char** argv);

/** Prints the payload of a version-1 FONT chunk of file: image, metrics and one line per glyph. */
void dumpFont(game::ChunkFile& f, const std::string& file);

} // namespace zo3dtool

#endif
