/*
 * Reads the locale list and per-locale text groups of a text set, kept either as bytes in memory
 * or as a file that is reloaded on every read. loadLocaleCodes must run first: it fills m_locales,
 * which loadTextGroup, getTextGroup and releaseTextGroup check names against. Two layouts are
 * read. Without a chunk header, a flat form holds the locale names, the id list and a table of
 * offsets to each locale's texts. With a header, TAG chunks carry the same parts in LDAT, LIDS and
 * TXGP sub-chunks. Loaded groups are kept in m_groups by locale.
 */
#include <game/TextGroupSet.h>

#include <game/ChunkFile.h>
#include <io/IOException.h>
#include <lang/Exception.h>

namespace game {

namespace {

const lang::String ALL = "ALL";

/** A few times the largest shipped text set (1 KB). */
const int MAX_TEXT_SET_BYTES = 8 * 1024;

void readStrings(io::DataInputStream& in, int count, lang::Array<lang::String>& out) {
    out.clear();
    for (int i = 0; i < count; ++i)
        out.add(in.readUTF());
}

// "ALL" names every listed locale: a list naming it would load itself for ever.
void checkLocales(const ChunkFile& file, const lang::Array<lang::String>& locales) {
    if (locales.indexOf(ALL) >= 0)
        file.malformed();
}

} // namespace

TextGroupSet::TextGroupSet(const lang::String& fileName) : m_fileName(fileName), m_inMemory(false) {}

TextGroupSet::TextGroupSet(const lang::String& fileName, const std::string& bytes)
    : m_fileName(fileName), m_bytes(bytes), m_inMemory(true) {}

void TextGroupSet::load(io::ByteArrayInputStream& bytes) const {
    if (m_inMemory)
        bytes.reset(m_bytes.data(), static_cast<int>(m_bytes.size()));
    else
        ChunkFile::load(m_fileName, bytes, MAX_TEXT_SET_BYTES);
}

void TextGroupSet::loadLocaleCodes() {
    io::ByteArrayInputStream bytes;
    load(bytes);
    ChunkFile file(&bytes, m_fileName);
    io::DataInputStream& in = file.in();
    lang::Array<lang::String> locales;
    if (!file.readHeader(ChunkFile::SIZE_SIGNED)) {
        in.readByte();
        in.readInt();
        // The flat form starts with a byte, then an int giving the byte length of the locale-name
        // block that loadLocale skips, then a signed byte count of names. A count of 0 or below
        // reads no names.
        readStrings(in, static_cast<signed char>(in.readByte()), locales);
        checkLocales(file, locales);
        m_locales = locales;
        return;
    }
    while (file.findChunk(TAG)) {
        while (file.nextChunk()) {
            if (file.chunkTag() == LDAT)
                readStrings(in, in.readShort(), locales);
            else
                file.skipChunk();
        }
    }
    checkLocales(file, locales);
    m_locales = locales;
}

TextGroup* TextGroupSet::loadTextGroup(const lang::String& locale) {
    // ALL loads every listed locale and returns the group of the first one; with no locales it
    // returns null.
    if (locale == ALL) {
        TextGroup* first = nullptr;
        for (int i = 0; i < m_locales.size(); ++i) {
            TextGroup* group = loadTextGroup(m_locales[i]);
            if (i == 0)
                first = group;
        }
        return first;
    }
    const int index = m_locales.indexOf(locale);
    if (index < 0)
        notPresent("load", locale);
    const lang::Ptr<TextGroup> group = loadLocale(index);
    // A locale with no matching TXGP chunk yields null and is not stored.
    if (group)
        m_groups.put(locale, group);
    return group;
}

lang::Ptr<TextGroup> TextGroupSet::loadLocale(int index) const {
    io::ByteArrayInputStream bytes;
    load(bytes);
    ChunkFile file(&bytes, m_fileName);
    io::DataInputStream& in = file.in();
    lang::Array<lang::String> ids;
    if (!file.readHeader(ChunkFile::SIZE_SIGNED)) {
        in.readByte();
        const int localeBlock = in.readInt();
        if (localeBlock < 0)
            file.malformed();
        in.skip(localeBlock);
        readStrings(in, in.readShort(), ids);
        // After the id list sits a table of 4-byte distances, one per locale, each counted from
        // the end of its own entry. For example, index 2 skips 8 bytes and reads the third entry.
        in.skip(index * 4);
        const int distance = in.readInt();
        if (distance < 0)
            file.malformed();
        in.skip(distance);
        return readTexts(file, ids);
    }
    while (file.findChunk(TAG)) {
        ids.clear();
        // TXGP chunks are counted in order within each TAG chunk: the texts of locale index are in
        // TXGP number index + 1, and their ids come from the latest LIDS.
        int countdown = index + 1;
        while (file.nextChunk()) {
            if (file.chunkTag() == LIDS) {
                readStrings(in, in.readShort(), ids);
            } else if (file.chunkTag() == TXGP) {
                if (ids.size() == 0)
                    lang::throwError(io::IOException(
                        lang::Format("Missing LIDS chunk before TXGP chunk in file {0}", m_fileName)));
                if (--countdown == 0)
                    return readTexts(file, ids);
                file.skipChunk();
            } else {
                file.skipChunk();
            }
        }
    }
    return nullptr;
}

lang::Ptr<TextGroup> TextGroupSet::readTexts(ChunkFile& file, const lang::Array<lang::String>& ids) const {
    lang::Ptr<TextGroup> group = new TextGroup;
    for (const lang::String& id : ids)
        group->put(id, file.in().readUTF());
    return group;
}

TextGroup* TextGroupSet::getTextGroup(const lang::String& locale) const {
    TextGroup* group = m_groups.get(locale);
    if (group)
        return group;
    // A listed but unloaded locale and an unknown locale each raise their own exception.
    if (m_locales.indexOf(locale) >= 0)
        lang::throwError(lang::Exception(lang::Format(
            "Trying to get TextGroup for language which is not loaded. Language: \"{0}\"", locale)));
    notPresent("get", locale);
}

void TextGroupSet::releaseTextGroup(const lang::String& locale) {
    if (locale == ALL) {
        // ALL releases every loaded group.
        m_groups.clear();
        return;
    }
    if (m_locales.indexOf(locale) < 0)
        notPresent("release", locale);
    m_groups.remove(locale);
}

void TextGroupSet::notPresent(const char* action, const lang::String& locale) const {
    lang::throwError(lang::Exception(lang::Format(
        "Trying to {0} TextGroup for language not present in data file. Language: \"{1}\"", action, locale)));
}

} // namespace game
