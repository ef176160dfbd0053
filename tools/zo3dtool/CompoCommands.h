#ifndef ZO3DTOOL_COMPOCOMMANDS_H
#define ZO3DTOOL_COMPOCOMMANDS_H

namespace game {
class ChunkFile;
}

namespace zo3dtool {

/** pack-comp MANIFEST [--sheet FILE]... -o OUT; args follow the command. */
int packComp(int argc, char** argv);

/** Prints the payload of a version-1 COMP chunk: indented, or as manifest lines for pack-comp. */
void dumpComposites(game::ChunkFile& f, bool asManifest);

} // namespace zo3dtool

#endif
