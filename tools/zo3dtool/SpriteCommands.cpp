/*
 * Builds sprite-sheet chunk files and prints chunk files back as text. pack-sprites either reads a
 * manifest (one image line, then sprite lines) and checks each rectangle against the image's real
 * size, or packs a folder of .png pictures into one atlas PNG written beside the output. Both
 * paths fill a Sheet and end in sheetFile, which writes it as one version-1 sprite chunk. dump
 * walks the chunks of a file, or reads a headerless sheet body, and passes each known version-1
 * chunk to its printer. With --manifest, the sprite chunks are gathered into one Sheet and printed
 * at the end as a manifest that pack-sprites can read again.
 */
#include "SpriteCommands.h"

#include "Atlas.h"
#include "ChunkWriter.h"
#include "CompoCommands.h"
#include "FontCommands.h"
#include "TextCommands.h"
#include "ToolInput.h"

#include <game/BitmapFont.h>
#include <game/ChunkFile.h>
#include <game/CompoSpriteSet.h>
#include <game/SpriteChunk.h>
#include <game/TextGroupSet.h>
#include <io/ByteArrayInputStream.h>
#include <lang/Exception.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace zo3dtool {

namespace {

// The upper bound on sprites per sheet, because sheetFile writes the count with writeShort and
// 32767 is the largest positive int16.
const int MAX_SPRITES = 32767;

// One sheet as held before writing or after reading: an image reference plus the records, in the
// order they are written.
struct Sheet {
    std::string image; // the reference as the file stores it
    std::vector<game::SpriteRecord> sprites;
};

// The layout is the image reference as UTF, an int16 sprite count, then for each sprite its name
// and six int16 values (x, y, width, height, pivotX, pivotY). The callers keep the count and the
// values within int16 before this is called.
std::string sheetFile(const Sheet& sheet) {
    ChunkWriter w;
    w.beginChunk(game::SpriteChunk::TAG, 1);
    io::DataOutputStream& out = w.out();
    out.writeUTF(sheet.image.c_str());
    out.writeShort(static_cast<int>(sheet.sprites.size()));
    for (const game::SpriteRecord& s : sheet.sprites) {
        out.writeUTF(s.name);
        for (int v : {s.x, s.y, s.width, s.height, s.pivotX, s.pivotY})
            out.writeShort(v);
    }
    w.endChunk();
    return w.file();
}

// A zero-size rectangle at the far edge passes, e.g. x 64 and width 0 on a 64-wide image, since 64
// + 0 is not above 64.
void checkInside(const game::SpriteRecord& s, int imageWidth, int imageHeight, const std::string& where) {
    if (s.x < 0 || s.y < 0 || s.width < 0 || s.height < 0 || s.x + s.width > imageWidth ||
        s.y + s.height > imageHeight) {
        throw Refusal{where, "rectangle of \"" + std::string(s.name.c_str()) + "\" lies outside the " +
                                 std::to_string(imageWidth) + "x" + std::to_string(imageHeight) + " image"};
    }
}

/** The reference that leads from the output's folder to image, by the readers' own rule. */
std::string imageReference(const std::string& image, const std::string& output, const std::string& where) {
    // Both paths are made absolute so the result does not depend on the current folder; the
    // reference is relative to the output's folder, with forward slashes.
    const fs::path target = fs::absolute(image).lexically_normal();
    const std::string ref = target.lexically_relative(fs::absolute(output).parent_path()).generic_string();
    checkStringLength(ref, where);
    // The reference is resolved back the way readers resolve it and must reach the same file; when
    // the two paths share no root, lexically_relative gives an empty reference, which is refused
    // below.
    const fs::path resolved = game::ChunkFile::imagePath(output.c_str(), ref.c_str()).c_str();
    // With the error_code form, a missing file makes equivalent return false instead of throwing,
    // so it counts as a mismatch.
    std::error_code ec;
    if (ref.empty() || !fs::equivalent(resolved, target, ec))
        throw Refusal{where, "no image reference leads from " + output + " to " + image};
    return ref;
}

// The parsed pack-sprites command line; the folder-only fields keep their defaults in manifest
// mode.
struct PackOptions {
    std::string input;
    std::string output;
    bool dir = false;
    int maxWidth = 1024;
    int padding = 1;
    bool extrude = false;
    bool premultiply = false;
};

// Options come in any order. A repeated -o, --max-width or --padding keeps the last value, but a
// second input (bare or with --dir) falls through to UsageError. folderOptions remembers any
// folder-only option, so the final check refuses it without --dir.
PackOptions packOptions(int argc, char** argv) {
    PackOptions o;
    bool folderOptions = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // An option whose value would lie past argc matches no branch and ends in UsageError.
        const bool hasValue = i + 1 < argc;
        if (a == "-o" && hasValue)
            o.output = argv[++i];
        else if (a == "--dir" && hasValue && o.input.empty())
            o.input = argv[++i], o.dir = true;
        else if (a == "--max-width" && hasValue)
            o.maxWidth = intOption(argv[++i], 1, 32767), folderOptions = true;
        else if (a == "--padding" && hasValue)
            o.padding = intOption(argv[++i], 0, 32767), folderOptions = true;
        else if (a == "--premultiply")
            o.premultiply = folderOptions = true;
        else if (a == "--extrude")
            o.extrude = folderOptions = true;
        else if ((a == "-" || a[0] != '-') && o.input.empty())
            o.input = a;
        else
            throw UsageError();
    }
    if (o.input.empty() || o.output.empty() || (folderOptions && !o.dir))
        throw UsageError();
    return o;
}

// --- from a manifest -----------------------------------------------------------

Sheet manifestSheet(const PackOptions& o) {
    const std::vector<TextLine> lines = readTextLines(o.input);
    // Image paths in a manifest are relative to the manifest's folder; for standard input they
    // stay relative to the current folder.
    const fs::path base = o.input == "-" ? fs::path() : fs::path(o.input).parent_path();
    std::string image, imageWhere;
    std::vector<std::pair<game::SpriteRecord, std::string> > sprites;
    std::map<std::string, int> seen;
    for (const TextLine& line : lines) {
        const std::string where = location(o.input, line.number);
        const std::vector<std::string>& t = line.tokens;
        // readTextLines drops lines without tokens, so t[0] always exists. The image line is taken
        // only once, and only before any sprite line.
        if (t[0] == "image" && t.size() == 2 && image.empty() && sprites.empty()) {
            image = (base / t[1]).string();
            imageWhere = where;
        } else if (t[0] == "sprite" && t.size() == 8 && !image.empty()) {
            checkName(t[1], where);
            // seen maps each name to the line that first gave it, so a duplicate can name that
            // line.
            if (seen.count(t[1]))
                throw Refusal{where, "sprite \"" + t[1] + "\" already named on line " + std::to_string(seen[t[1]])};
            // Checked before adding, so the 32768th sprite line is the one refused.
            if (sprites.size() == MAX_SPRITES)
                throw Refusal{where, "more than 32767 sprites"};
            seen[t[1]] = line.number;
            game::SpriteRecord s;
            s.name = t[1].c_str();
            // Pointers let one loop parse the tokens t[2] to t[7] into the six fields in record
            // order.
            int* fields[] = {&s.x, &s.y, &s.width, &s.height, &s.pivotX, &s.pivotY};
            for (int i = 0; i < 6; ++i)
                *fields[i] = int16Token(t[2 + i], where);
            sprites.emplace_back(s, where);
        } else {
            throw Refusal{where, "expected one \"image PATH\" line, then \"sprite NAME X Y W H PX PY\" lines"};
        }
    }
    if (image.empty())
        throw Refusal{location(o.input, 1), "no \"image PATH\" line"};

    int width = 0, height = 0;
    // The image is opened only after the whole manifest has parsed, and a failure to read its size
    // is reported at the image line.
    try {
        imageSize(image, &width, &height);
    } catch (const lang::Exception& e) {
        throw Refusal{imageWhere, e.getMessage().format().c_str()};
    }
    Sheet sheet;
    // The stored reference must lead from the output, not from the manifest, so it is recomputed
    // here.
    sheet.image = imageReference(image, o.output, imageWhere);
    // Each rectangle is checked against the real image size, and a refusal names the sprite's own
    // line; manifest order is kept.
    for (const auto& s : sprites) {
        checkInside(s.first, width, height, s.second);
        sheet.sprites.push_back(s.first);
    }
    return sheet;
}

// --- from a folder of pictures -------------------------------------------------

std::vector<AtlasPicture> folderPictures(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code ec;
    // With the error_code form, a failure ends the loop instead of throwing, and ec is tested
    // after it.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        if (e.is_regular_file() && e.path().extension() == ".png")
            paths.push_back(e.path().string());
    }
    if (ec)
        throw Refusal{folder, "cannot be read"};
    if (paths.empty())
        throw Refusal{folder, "holds no .png files"};
    if (paths.size() > MAX_SPRITES)
        throw Refusal{folder, "more than 32767 pictures"};
    // Sorting by path makes the placement independent of the order in which the folder is listed.
    std::sort(paths.begin(), paths.end());
    std::vector<AtlasPicture> pictures;
    for (const std::string& path : paths) {
        // The sprite name is the file name without its extension, e.g. hero_run.png gives
        // hero_run.
        const std::string name = fs::path(path).stem().string();
        checkName(name, path);
        try {
            pictures.push_back(readPicture(path));
        } catch (const lang::Exception& e) {
            throw Refusal{path, e.getMessage().format().c_str()};
        }
        pictures.back().name = name;
    }
    return pictures;
}

/** Pivots from FOLDER/pivots ("NAME PX PY" lines); the others keep the centre. */
std::map<std::string, std::pair<int, int> > folderPivots(const std::string& folder,
                                                         const std::vector<AtlasPicture>& pictures) {
    std::map<std::string, std::pair<int, int> > pivots;
    // The default pivot is the centre, rounded down: a 7x5 picture gets 3 and 2.
    for (const AtlasPicture& p : pictures)
        pivots[p.name] = {p.width >> 1, p.height >> 1};
    const std::string file = (fs::path(folder) / "pivots").string();
    // The pivots file is optional; without it every picture keeps its centre.
    if (!fs::exists(file))
        return pivots;
    for (const TextLine& line : readTextLines(file)) {
        const std::string where = location(file, line.number);
        if (line.tokens.size() != 3)
            throw Refusal{where, "expected \"NAME PX PY\""};
        // A pivot for an unknown picture is refused, while a name repeated in the pivots file is
        // allowed and its last line wins.
        if (!pivots.count(line.tokens[0]))
            throw Refusal{where, "no picture named \"" + line.tokens[0] + "\""};
        pivots[line.tokens[0]] = {int16Token(line.tokens[1], where), int16Token(line.tokens[2], where)};
    }
    return pivots;
}

int packFolder(const PackOptions& o) {
    std::vector<AtlasPicture> pictures = folderPictures(o.input);
    const auto pivots = folderPivots(o.input, pictures);
    for (AtlasPicture& p : pictures) {
        // Extrusion adds one pixel on each side, so a 100-wide picture needs 102 pixels within
        // --max-width.
        p.border = o.extrude ? 1 : 0;
        const int width = p.width + 2 * p.border;
        if (width > o.maxWidth)
            throw Refusal{(fs::path(o.input) / (p.name + ".png")).string(),
                          std::to_string(width) + " pixels wide" + (p.border ? " with its border" : "") +
                              ", more than --max-width " + std::to_string(o.maxWidth)};
    }
    AtlasImage atlas = placeShelves(pictures, o.maxWidth, o.padding);
    // The atlas size must fit the int16 fields of the sheet, and it is checked before any pixels
    // are filled.
    if (atlas.width > 32767 || atlas.height > 32767)
        throw Refusal{o.input, "atlas of " + std::to_string(atlas.width) + "x" + std::to_string(atlas.height) +
                                   " pixels, more than 32767 on a side"};
    fillAtlas(atlas, pictures);
    if (o.premultiply)
        premultiply(atlas);

    Sheet sheet;
    // The atlas image takes the output's stem, e.g. an output named hero.zo3d gives hero.png. It
    // is saved through imagePath, the same rule readers follow.
    sheet.image = fs::path(o.output).stem().string() + ".png";
    checkStringLength(sheet.image, o.output);
    // Path order and name order can differ: a-b.png sorts before a.png, yet the name a sorts
    // before a-b. The records are therefore re-sorted by name.
    std::sort(pictures.begin(), pictures.end(),
              [](const AtlasPicture& a, const AtlasPicture& b) { return a.name < b.name; });
    for (const AtlasPicture& p : pictures) {
        game::SpriteRecord s;
        s.name = p.name.c_str();
        s.x = p.x;
        s.y = p.y;
        s.width = p.width;
        s.height = p.height;
        // at cannot miss here, because folderPivots holds an entry for every picture.
        s.pivotX = pivots.at(p.name).first;
        s.pivotY = pivots.at(p.name).second;
        sheet.sprites.push_back(s);
    }
    // Both files are encoded before either is written, so a failure while encoding leaves nothing
    // on disk; the PNG is saved before the sheet that refers to it.
    const std::string png = encodePng(atlas);
    const std::string file = sheetFile(sheet);
    saveFile(game::ChunkFile::imagePath(o.output.c_str(), sheet.image.c_str()).c_str(), png);
    saveFile(o.output, file);
    return 0;
}

// --- dump ----------------------------------------------------------------------

std::string recordText(const game::SpriteRecord& s) {
    // Six ints take at most 11 characters each plus a space, 72 bytes, so 80 bytes are enough.
    char values[80];
    std::snprintf(values, sizeof values, " %d %d %d %d %d %d", s.x, s.y, s.width, s.height, s.pivotX, s.pivotY);
    return s.name.c_str() + std::string(values);
}

/** Reads a sheet body and prints it, indented, or adds it to a manifest's last image and sprites. */
void dumpSheetBody(game::ChunkFile& f, const std::string& file, Sheet* manifest) {
    // Reads the same layout that sheetFile writes: the image reference, then the counted records.
    const lang::String image = f.in().readUTF();
    lang::Array<game::SpriteRecord> sprites;
    game::SpriteChunk::readSprites(f.in(), sprites);
    // The reference is resolved relative to the dumped file, as readers resolve it.
    const std::string path = game::ChunkFile::imagePath(file.c_str(), image).c_str();
    if (!manifest) {
        std::printf("  image %s (%s)\n", image.c_str(), path.c_str());
        for (const game::SpriteRecord& s : sprites)
            std::printf("  sprite %s\n", recordText(s).c_str());
        return;
    }
    // With several sprite chunks, the last image wins, and a sprite with a name already seen
    // replaces the old record in place. The manifest thus keeps the order of first appearance and
    // the values of the last.
    manifest->image = path;
    for (const game::SpriteRecord& s : sprites) {
        auto same = std::find_if(manifest->sprites.begin(), manifest->sprites.end(),
                                 [&](const game::SpriteRecord& m) { return m.name == s.name; });
        if (same == manifest->sprites.end())
            manifest->sprites.push_back(s);
        else
            *same = s;
    }
}

void printManifest(const Sheet& sheet, const std::string& file) {
    // A name with white space or '#' would not read back as one token, so checkName refuses it
    // here, before anything is printed.
    for (const game::SpriteRecord& s : sheet.sprites)
        checkName(s.name.c_str(), file);
    // The image line carries the path resolved from the dumped file, not the stored reference.
    std::printf("# sprites of %s\nimage %s\n", file.c_str(), sheet.image.c_str());
    for (const game::SpriteRecord& s : sheet.sprites)
        std::printf("sprite %s\n", recordText(s).c_str());
}

} // namespace

// Manifest mode writes only the sheet, so the image it names must already exist.
int packSprites(int argc, char** argv) {
    const PackOptions o = packOptions(argc, argv);
    if (o.dir)
        return packFolder(o);
    const Sheet sheet = manifestSheet(o);
    saveFile(o.output, sheetFile(sheet));
    return 0;
}

int dump(int argc, char** argv) {
    // Either FILE alone or one option and then FILE; in both forms the file is argv[argc - 1].
    const std::string option = argc == 2 ? argv[0] : "";
    const bool asManifest = option == "--manifest", asTsv = option == "--tsv";
    if (argc != 1 && !asManifest && !asTsv)
        throw UsageError();
    // Manifest and TSV output leave out the headings, so what is printed can be fed back to
    // pack-sprites or pack-text.
    const bool quiet = asManifest || asTsv;
    const std::string file = argv[argc - 1];
    io::ByteArrayInputStream bytes;
    game::ChunkFile::load(file.c_str(), bytes);
    game::ChunkFile f(&bytes, file.c_str());
    Sheet manifest;
    Sheet* collect = asManifest ? &manifest : nullptr;
    // A file without the chunk header is read as one bare sheet body.
    if (!f.readHeader(game::ChunkFile::SIZE_UNSIGNED)) {
        if (!quiet)
            std::printf("%s: headerless sheet\n", file.c_str());
        dumpSheetBody(f, file, collect);
    } else {
        if (!quiet)
            std::printf("%s: ZO3D, size %d, %d bytes follow\n", file.c_str(), f.headerSize(), f.in().available());
        while (f.nextChunk()) {
            const int tag = f.chunkTag();
            const bool sprites = tag == game::SpriteChunk::TAG, texts = tag == game::TextGroupSet::TAG;
            const bool composites = tag == game::CompoSpriteSet::TAG, font = tag == game::BitmapFont::TAG;
            const bool known = sprites || texts || composites || font;
            // Only the known kinds have a version read; unknown chunks are skipped whole below.
            const int version = known ? f.readVersion() : 0;
            if (!quiet) {
                std::printf("chunk %s, length %d", game::ChunkFile::tagText(tag).c_str(), f.chunkLength());
                if (known)
                    std::printf(", version %d", version);
                std::printf("%s\n", known && version == 1 ? "" : ", skipped");
            }
            // Each kind is printed only in the modes that use it: sprites in plain and manifest
            // output, texts in plain and TSV, composites in plain and manifest, fonts in plain
            // output only.
            if (sprites && version == 1 && !asTsv)
                dumpSheetBody(f, file, collect);
            else if (texts && version == 1 && !asManifest)
                dumpTexts(f, asTsv);
            else if (composites && version == 1 && !asTsv)
                dumpComposites(f, asManifest);
            else if (font && version == 1 && !quiet)
                dumpFont(f, file);
            else if (!known)
                f.skipChunk();
            else if (version == 1) // a kind the chosen output leaves out
                f.in().skip(std::max(f.chunkLength() - 2, 0));
        }
    }
    // Prints nothing when no version-1 sprite chunk set an image.
    if (asManifest && !manifest.image.empty())
        printManifest(manifest, file);
    return 0;
}

} // namespace zo3dtool
