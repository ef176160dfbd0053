/*
 * Converts between a tab-separated text table and a version-1 text chunk. packText reads the TSV
 * (a header of "id" then one column per locale, then one row per id) into a TextTable. It writes
 * the locales and the ids as counted sub-chunks, then one uncounted group of texts per locale, in
 * id order. dumpTexts reads those sub-chunks back into the same table and prints them indented or
 * as TSV, escaping newlines, tabs and backslashes so each cell stays on one line.
 */
#include "TextCommands.h"

#include "ChunkWriter.h"
#include "ToolInput.h"

#include <game/ChunkFile.h>
#include <game/TextGroupSet.h>
#include <io/ByteArrayOutputStream.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace zo3dtool {

namespace {

// Counts are written as int16, so there can be at most 32767 locales or ids.
const size_t MAX_COUNT = 32767;

// Always returns at least one field: an empty line gives one empty field, and "a\t" gives "a" and
// "".
std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find(sep, start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

/** A cell with its escapes \n, \t and \\ resolved; any other backslash is refused. */
std::string unescape(const std::string& cell, const std::string& where) {
    std::string out;
    for (size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] != '\\') {
            out += cell[i];
            continue;
        }
        // A backslash at the end of a cell reads as 0 and is refused like any other unknown
        // escape.
        const char next = i + 1 < cell.size() ? cell[++i] : 0;
        if (next == 'n')
            out += '\n';
        else if (next == 't')
            out += '\t';
        else if (next == '\\')
            out += '\\';
        else
            throw Refusal{where, "unknown escape in \"" + cell + "\" (only \\n, \\t and \\\\)"};
    }
    // The length is checked after unescaping, because the resolved text is what gets stored.
    checkStringLength(out, where);
    return out;
}

// The reverse of unescape, so unescaping an escaped text gives the text back.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

struct TextTable {
    std::vector<std::string> locales;
    std::vector<std::string> ids;
    std::vector<std::vector<std::string> > texts; // per locale, one per id
};

TextTable readTsv(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw Refusal{file, "cannot be read"};
    // The file is read whole and split at \n here, so each line can lose a trailing \r and all
    // other bytes are kept.
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines = split(all, '\n');
    // A final newline does not add an empty row.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    TextTable t;
    std::set<std::string> seen;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string where = location(file, static_cast<int>(n) + 1);
        std::string line = lines[n];
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!validUtf8(line))
            throw Refusal{where, "not UTF-8 text"};
        const std::vector<std::string> cells = split(line, '\t');
        if (n == 0) {
            // split returns at least one field, so cells[0] exists.
            if (cells[0] != "id")
                throw Refusal{where, "the header must start with \"id\", then one locale per column"};
            if (cells.size() - 1 > MAX_COUNT)
                throw Refusal{where, "more than 32767 locales"};
            for (size_t c = 1; c < cells.size(); ++c)
                t.locales.push_back(unescape(cells[c], where));
            t.texts.resize(t.locales.size());
            continue;
        }
        // Every row needs exactly the header's field count, e.g. three fields for two locales.
        if (cells.size() != t.locales.size() + 1)
            throw Refusal{where, std::to_string(cells.size()) + " fields, the header has " +
                                     std::to_string(t.locales.size() + 1)};
        const std::string id = unescape(cells[0], where);
        if (id.empty())
            throw Refusal{where, "empty id"};
        // Ids must be unique; locales are not checked for repeats.
        if (!seen.insert(id).second)
            throw Refusal{where, "id \"" + id + "\" already given"};
        // Checked before adding, so the 32768th id is the one refused.
        if (t.ids.size() == MAX_COUNT)
            throw Refusal{where, "more than 32767 ids"};
        t.ids.push_back(id);
        for (size_t c = 1; c < cells.size(); ++c)
            t.texts[c - 1].push_back(unescape(cells[c], where));
    }
    if (t.ids.empty())
        throw Refusal{location(file, 1), "no ids: readers would find no LIDS before the texts"};
    return t;
}

/** A sub-chunk: tag, exact length, payload. */
void subChunk(io::DataOutputStream& out, int tag, const std::vector<std::string>& strings, bool counted) {
    // The payload is built first, so its exact byte length can be written ahead of it.
    io::ByteArrayOutputStream payload(256);
    io::DataOutputStream p(&payload);
    // TXGP groups carry no count; dumpTexts reads as many strings as LIDS gave ids.
    if (counted)
        p.writeShort(static_cast<int>(strings.size()));
    for (const std::string& s : strings)
        p.writeUTF(s.c_str());
    out.writeInt(tag);
    out.writeInt(payload.size());
    out.write(payload.toByteArray().begin(), payload.size());
}

} // namespace

int packText(int argc, char** argv) {
    // Takes exactly TSV, -o and OUT.
    if (argc != 3 || std::string(argv[1]) != "-o")
        throw UsageError();
    const TextTable t = readTsv(argv[0]);
    ChunkWriter w;
    w.beginChunk(game::TextGroupSet::TAG, 1);
    // LDAT and LIDS come before the groups, because a group's length is taken from the ids read
    // before it.
    subChunk(w.out(), game::TextGroupSet::LDAT, t.locales, true);
    subChunk(w.out(), game::TextGroupSet::LIDS, t.ids, true);
    // One TXGP per locale, in header order; dumpTexts pairs them with the locales by position.
    for (const std::vector<std::string>& texts : t.texts)
        subChunk(w.out(), game::TextGroupSet::TXGP, texts, false);
    w.endChunk();
    saveFile(argv[2], w.file());
    return 0;
}

void dumpTexts(game::ChunkFile& f, bool asTsv) {
    io::DataInputStream& in = f.in();
    TextTable t;
    auto readStrings = [&](int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i)
            out.push_back(in.readUTF().c_str());
        return out;
    };
    while (f.nextChunk()) {
        const int tag = f.chunkTag();
        if (!asTsv)
            std::printf("  %s, length %d\n", game::ChunkFile::tagText(tag).c_str(), f.chunkLength());
        if (tag == game::TextGroupSet::LDAT)
            t.locales = readStrings(in.readShort());
        else if (tag == game::TextGroupSet::LIDS)
            t.ids = readStrings(in.readShort());
        else if (tag == game::TextGroupSet::TXGP)
            t.texts.push_back(readStrings(static_cast<int>(t.ids.size())));
        else
            f.skipChunk();
        if (asTsv)
            continue;
        // Unknown sub-chunks show only their heading line.
        const std::vector<std::string>* shown = tag == game::TextGroupSet::LDAT ? &t.locales
                                                : tag == game::TextGroupSet::LIDS ? &t.ids
                                                : tag == game::TextGroupSet::TXGP ? &t.texts.back()
                                                                                 : nullptr;
        for (size_t i = 0; shown && i < shown->size(); ++i)
            std::printf("    %s\n", escape((*shown)[i]).c_str());
    }
    if (!asTsv)
        return;
    std::printf("id");
    for (const std::string& l : t.locales)
        std::printf("\t%s", escape(l).c_str());
    std::printf("\n");
    for (size_t i = 0; i < t.ids.size(); ++i) {
        std::printf("%s", escape(t.ids[i]).c_str());
        for (size_t l = 0; l < t.locales.size(); ++l)
            std::printf("\t%s", l < t.texts.size() ? escape(t.texts[l][i]).c_str() : "");
        std::printf("\n");
    }
}

} // namespace zo3dtool
