#ifndef GAME_TEXTGROUPSET_H
#define GAME_TEXTGROUPSET_H

#include <game/TextGroup.h>
#include <lang/Array.h>
#include <lang/Hashtable.h>
#include <lang/Ptr.h>
#include <lang/String.h>

#include <string>

namespace io {
class ByteArrayInputStream;
}

namespace game {

class ChunkFile;

/**
 * A localized text file: its locale list, and the groups of the locales loaded
 * so far. Every load reads the file again. "ALL" in place of a locale means
 * every locale of the file.
 */
class TextGroupSet : public lang::Object {
public:
    static const int TAG = 0x54455854;  // "TEXT"
    static const int LDAT = 0x4C444154; // locale codes
    static const int LIDS = 0x4C494453; // text ids
    static const int TXGP = 0x54584750; // the texts of one locale

    /** Keeps the path; no locales until loadLocaleCodes. */
    explicit TextGroupSet(const lang::String& fileName);
    /** Reads the given bytes in place of the file; fileName names it in messages. */
    TextGroupSet(const lang::String& fileName, const std::string& bytes);

    const lang::Array<lang::String>& getLocales() const { return m_locales; }

    /**
     * Reads the file's locale list.
     * @exception io::IOException for a missing, malformed or cut file.
     */
    void loadLocaleCodes();

    /**
     * Reads the texts of locale into a new group stored under it, replacing a loaded
     * one. Null, storing nothing, when the file holds no texts for it. "ALL" loads each
     * locale and returns the first one's group (null without locales).
     * @exception lang::Exception for a locale that is not listed.
     * @exception io::IOException "Missing LIDS chunk before TXGP chunk in file {0}", and
     *            for a missing, malformed or cut file; the loaded groups stay as they were.
     */
    TextGroup* loadTextGroup(const lang::String& locale);

    /** @exception lang::Exception when locale is not loaded. */
    TextGroup* getTextGroup(const lang::String& locale) const;

    /**
     * Drops the group of locale ("ALL": every group); a listed locale that is not
     * loaded is no error.
     * @exception lang::Exception for a locale that is not listed.
     */
    void releaseTextGroup(const lang::String& locale);

private:
    lang::Array<lang::String> m_locales;
    lang::Hashtable<lang::String, lang::Ptr<TextGroup> > m_groups;
    lang::String m_fileName;
    std::string m_bytes;
    bool m_inMemory;

    void load(io::ByteArrayInputStream& bytes) const;
    lang::Ptr<TextGroup> loadLocale(int index) const;
    lang::Ptr<TextGroup> readTexts(ChunkFile& file, const lang::Array<lang::String>& ids) const;
    [[noreturn]] void notPresent(const char* action, const lang::String& locale) const;
};

} // namespace game

#endif
