// Authoring tool for the engine's 2D data files: packs sprite sheets, composite
// sprites, bitmap fonts and text sets, and prints what a file holds. It reads
// files with the engine's own walker, so it needs no display.
#include "CompoCommands.h"
#include "FontCommands.h"
#include "SpriteCommands.h"
#include "TextCommands.h"
#include "ToolInput.h"

#include <lang/Throwable.h>

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// Printed to stdout with exit code 0 for --help alone, and to stderr with exit code 2 whenever a
// UsageError reaches main.
const char* const USAGE =
    "usage: zo3dtool COMMAND ARGS\n"
    "  pack-sprites MANIFEST -o OUT.zo3d\n"
    "      a sheet from a manifest (\"-\": standard input), paths relative to its folder:\n"
    "        image PATH                       one line, the atlas the sprites are cut from\n"
    "        sprite NAME X Y W H PX PY        one line per sprite; PX PY is the pivot\n"
    "      \"#\" starts a comment; OUT refers to the image relative to its own folder\n"
    "  pack-sprites --dir FOLDER -o OUT.zo3d [--max-width 1024] [--padding 1] [--premultiply]\n"
    "               [--extrude]\n"
    "      a sheet and its atlas OUT.png from every FOLDER/*.png, each a sprite named by\n"
    "      its base name with its pivot at the centre, unless FOLDER/pivots has a\n"
    "      \"NAME PX PY\" line for it; --premultiply multiplies colours by alpha;\n"
    "      --extrude repeats each picture's edge one pixel around it, so that tiles\n"
    "      drawn side by side with filtering show no seam\n"
    "  pack-comp MANIFEST [--sheet FILE]... -o OUT.zo3d\n"
    "      composite sprites from \"compo NAME\" lines, each followed by \"part SPRITE X Y\"\n"
    "      lines; with --sheet every part's sprite must be in one of the sheets\n"
    "  pack-font --ttf PATH --px N [--chars TEXT] [--tracking N] [--padding N] -o OUT.zo3d\n"
    "      a bitmap font and its atlas OUT.png rendered with FreeType at N pixels (1..1024):\n"
    "      the characters of TEXT (default U+0020..U+007E and U+00A0..U+00FF), premultiplied\n"
    "      white, --padding pixels apart (default 1, at most 255); --tracking is the extra\n"
    "      space after each character (default 0)\n"
    "  pack-text TSV -o OUT.zo3d\n"
    "      a text set from a UTF-8 table: a header row \"id\" and one locale per column,\n"
    "      then one row per id; cells take the escapes \\n, \\t and \\\\\n"
    "  dump FILE                           print the header and every chunk of a data file\n"
    "  dump --manifest FILE                print a sheet (or composites) as a manifest for pack-sprites\n"
    "                                      (or pack-comp)\n"
    "  dump --tsv FILE                     print a text set as a table for pack-text\n"
    "  --help                              print this text\n"
    "Refused input is reported as FILE:LINE: reason, exit code 1, and nothing is written.\n";

// One dispatch entry; run returns the process's exit code, and gets only the arguments after the
// command name.
struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
};

// Searched in order by run with an exact strcmp against argv[1]; a name not listed here ends in
// UsageError.
const Command COMMANDS[] = {
    {"pack-sprites", zo3dtool::packSprites},
    {"pack-comp", zo3dtool::packComp},
    {"pack-font", zo3dtool::packFont},
    {"pack-text", zo3dtool::packText},
    {"dump", zo3dtool::dump},
};

// Passes the command the vector past its name: "zo3dtool dump --tsv f" calls dump with argc 2 and
// argv {"--tsv", "f"}.
int run(int argc, char** argv) {
    // Help only when it is the sole argument: "zo3dtool --help x" matches no entry of COMMANDS and
    // throws UsageError.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    for (const Command& c : COMMANDS) {
        // The argc test keeps strcmp off argv[1] when no command is given, since argv[argc] is a
        // null pointer.
        if (argc >= 2 && std::strcmp(argv[1], c.name) == 0)
            return c.run(argc - 2, argv + 2);
    }
    // Reached with no arguments or an unknown command name.
    throw zo3dtool::UsageError();
}

} // namespace

// A command's own return value becomes the exit code; a caught failure gives 2 for usage errors
// and 1 for the rest, after one line on stderr. Exceptions of other types are not caught here.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const zo3dtool::UsageError&) {
        std::fputs(USAGE, stderr);
        return 2;
    } catch (const zo3dtool::Refusal& r) {
        // Refusal keeps its own position text, so the line reads FILE:LINE: reason as USAGE
        // describes, with no tool-name prefix.
        std::fprintf(stderr, "%s: %s\n", r.where.c_str(), r.reason.c_str());
    } catch (const lang::Throwable& e) {
        std::fprintf(stderr, "zo3dtool: %s\n", e.getMessage().format().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zo3dtool: %s\n", e.what());
    }
    // Shared by the Refusal, lang::Throwable and std::exception handlers, which print and fall
    // through.
    return 1;
}
