#ifndef ZO3DTOOL_TEXTCOMMANDS_H
#define ZO3DTOOL_TEXTCOMMANDS_H

namespace game {
class ChunkFile;
}

namespace zo3dtool {

/** pack-text TSV -o OUT; args follow the command. */
int packText(int argc, char** argv);

/**
 * Prints the sub-chunks of a version-1 TEXT chunk, which run to the end of the file:
 * indented, or as the TSV that pack-text turns back into the same file.
 */
void dumpTexts(game::ChunkFile& f, bool asTsv);

} // namespace zo3dtool

#endif
