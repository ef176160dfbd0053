#ifndef ZO3DTOOL_SPRITECOMMANDS_H
#define ZO3DTOOL_SPRITECOMMANDS_H

namespace zo3dtool {

/** pack-sprites MANIFEST -o OUT, or pack-sprites --dir FOLDER -o OUT [options]; args follow the command. */
int packSprites(int argc, char** argv);

/** dump [--manifest | --tsv] FILE. */
int dump(int argc, char** argv);

} // namespace zo3dtool

#endif
