/*
 * Packs many files into one bundle file with a text index, and later reads that index to tell
 * where each packed file lies. Each index record is four tokens: bundle path, file name, byte
 * offset and size. parseIndexText stores each record in m_index keyed by the name joined to the
 * base folder, and a later record for the same name replaces the earlier one. generateBundle
 * writes both files in one pass, appending each packable file to the bundle and its record to the
 * index with the running offset.
 */
#include <io/DataCorruptedException.h>
#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <io/FileOutputStream.h>
#include <io/FindFile.h>
#include <io/PathName.h>

#include <climits>
#include <cstdlib>

namespace io {

namespace {

/** A few times the index of the shipped data: 64 records, 2.7 KB, none over 55 bytes. */
const int MAX_INDEX_BYTES = 16 * 1024;

[[noreturn]] void corrupted() {
    lang::throwError(DataCorruptedException(lang::Format("FileBundle corrupted")));
}

// Runs of ',' and line feeds separate tokens; spaces and carriage returns
// belong to the token they touch.
bool nextToken(const char** text, lang::String* token) {
    const char* p = *text;
    // Leading separators are skipped, so empty fields such as ",," vanish instead of giving empty
    // tokens.
    while (*p == ',' || *p == '\n')
        ++p;
    const char* begin = p;
    while (*p && *p != ',' && *p != '\n')
        ++p;
    *text = p;
    // This is false only at the end of the text, after any trailing separators.
    if (p == begin)
        return false;
    token->assign(begin, static_cast<unsigned>(p - begin));
    return true;
}

void nextTokenOfRecord(const char** text, lang::String* token) {
    if (!nextToken(text, token))
        corrupted();
}

// Read like strtol: leading digits count, none give 0. A negative or too
// large value would let an entry reach outside its bytes.
int parseNumber(const lang::String& token) {
    const long value = std::strtol(token.c_str(), nullptr, 10);
    if (value < 0 || value > INT_MAX)
        corrupted();
    return static_cast<int>(value);
}

lang::String afterPrefix(const lang::String& path, const lang::String& prefix) {
    // Cuts at the first place the prefix appears anywhere in the path: with the prefix "data/",
    // "data/gfx/a.png" gives "gfx/a.png", and a path without the prefix is kept whole.
    const int at = path.indexOf(prefix);
    return at < 0 ? path : lang::String().assign(path, at + prefix.length(), static_cast<unsigned>(-1));
}

bool isPackable(const FindFile::Data& entry, const lang::Array<lang::String>& exclusions) {
    // Folders and files whose attributes include ATTRIB_OTHERS_WRITE are left out, as is any path
    // whose lowercased text contains an exclusion.
    const int skipped = FindFile::ATTRIB_FOLDER | FindFile::ATTRIB_OTHERS_WRITE;
    if (!(entry.attributes & FindFile::ATTRIB_FILE) || (entry.attributes & skipped))
        return false;
    const lang::String path = entry.path.toString().toLowerCase();
    for (const lang::String& excluded : exclusions) {
        if (path.indexOf(excluded) >= 0)
            return false;
    }
    return true;
}

} // namespace

FileBundle::FileBundle() = default;

void FileBundle::parseIndex(const lang::String& indexFile, const lang::String& baseFolder) {
    FileInputStream in(indexFile, MAX_INDEX_BYTES);
    const int size = in.available();
    lang::Array<char> text;
    // The extra zeroed byte ends the text for the parser.
    text.resize(size + 1, 0);
    in.read(text.begin(), size);
    parseIndexText(text.begin(), baseFolder);
}

void FileBundle::parseIndexText(const char* text, const lang::String& baseFolder) {
    lang::String token;
    // An index with no token at all is corrupt; after that, line breaks do not matter, because
    // each record is simply the next four tokens.
    if (!nextToken(&text, &token))
        corrupted();
    do {
        const lang::String bundle = PathName(baseFolder, token).toString();
        nextTokenOfRecord(&text, &token);
        const lang::String name = PathName(baseFolder, token).toString();
        nextTokenOfRecord(&text, &token);
        const int offset = parseNumber(token);
        nextTokenOfRecord(&text, &token);
        const int size = parseNumber(token);
        addFile(name, bundle, offset, size);
    } while (nextToken(&text, &token));
}

void FileBundle::addFile(const lang::String& name, const lang::String& bundle, int offset, int size) {
    FileDescriptor& entry = m_index[name];
    entry.bundle = bundle;
    entry.offset = offset;
    entry.size = size;
}

bool FileBundle::containsFile(const lang::String& name) const {
    return m_index.containsKey(name);
}

const FileDescriptor& FileBundle::find(const lang::String& name) const {
    // This throws instead of returning a flag, so callers of getBundle, getOffset and getSize
    // should check containsFile first when a name may be absent.
    const Iterator it = m_index.getIterator(name);
    if (it == m_index.end())
        lang::throwError(lang::Exception(lang::Format("File not found in bundle")));
    return it.value();
}

lang::String FileBundle::getBundle(const lang::String& name) const {
    return find(name).bundle;
}

int FileBundle::getOffset(const lang::String& name) const {
    return find(name).offset;
}

int FileBundle::getSize(const lang::String& name) const {
    return find(name).size;
}

void FileBundle::generateBundle(const lang::String& indexFile, const lang::String& bundleFile, const lang::String& searchPattern,
                                const lang::String& stripPrefix, const lang::Array<lang::String>& excludes) {
    lang::Array<lang::String> exclusions;
    // The index and bundle file names are excluded so that the output files are not packed into
    // themselves.
    exclusions.add(PathName(indexFile).filename().toLowerCase());
    exclusions.add(PathName(bundleFile).filename().toLowerCase());
    for (const lang::String& excluded : excludes)
        exclusions.add(PathName(excluded).toString().toLowerCase());

    const lang::String bundlePath = PathName(bundleFile).toString();
    FileOutputStream index(indexFile);
    FileOutputStream bundle(bundlePath);
    const lang::String prefix = PathName(stripPrefix).toString();
    // The bundle path in each record is stripped of the prefix, like each packed file's path.
    const lang::String bundleName = afterPrefix(bundlePath, prefix);

    int offset = 0;
    for (FindFile find(searchPattern, 3); find.more(); find.next()) {
        if (!isPackable(find.data(), exclusions))
            continue;
        const lang::String path = find.data().path.toString();
        FileInputStream in(path);
        const int size = in.available();
        // Offsets are int, so a file that would push the running offset past INT_MAX throws before
        // any of its bytes are written.
        if (size > INT_MAX - offset)
            lang::throwError(IOException(lang::Format("Failed to write {1} bytes to {0}", bundlePath, size)));
        lang::Array<char> bytes;
        bytes.resize(size, 0);
        in.read(bytes.begin(), size);
        bundle.write(bytes.begin(), size);
        // A record looks like "gfx.bin,gfx/a.png,0,512\n", and the next file then starts at offset
        // 512.
        const lang::String line = lang::Format("{0},{1},{2d},{3d}\n", bundleName, afterPrefix(path, prefix), offset, size).format();
        index.write(line.c_str(), line.length());
        offset += size;
    }
    bundle.close();
    index.close();
}

} // namespace io
