#ifndef IO_FILEBUNDLE_H
#define IO_FILEBUNDLE_H

#include <io/FileDescriptor.h>
#include <lang/Array.h>
#include <lang/Hashtable.h>

namespace io {

/**
 * Index of files packed into bundle files, from each entry's full name to
 * its byte range. Keys are exact byte strings made with PathName, so names
 * built with the same rules find their entries.
 *
 * The index file holds records of four tokens: bundle file, entry name,
 * decimal offset, decimal size. Tokens are separated by runs of ',' and
 * line feeds only. The writer puts one record on each line.
 */
class FileBundle : public lang::Object {
public:
    typedef lang::HashtableIterator<lang::String, FileDescriptor> Iterator;

    FileBundle();

    /**
     * Adds the records of indexFile; both paths of a record are taken
     * relative to baseFolder. Records before a damaged one stay.
     * @exception DataCorruptedException "FileBundle corrupted" when there is no record,
     *            a record is short of tokens or a number is negative or too large.
     * @exception IOException from FileInputStream, "Failed to open {0}: too large, over 16384 bytes"
     *            for an index of more than 16 KiB, which is refused unread.
     */
    void parseIndex(const lang::String& indexFile, const lang::String& baseFolder);

    /** Adds the records of terminated index text, as parseIndex does. */
    void parseIndexText(const char* text, const lang::String& baseFolder);

    /** Sets the entry of that name, replacing an earlier one. */
    void addFile(const lang::String& name, const lang::String& bundle, int offset, int size);

    bool containsFile(const lang::String& name) const;

    /** @exception lang::Exception "File not found in bundle" for an absent name; so do the other getters. */
    lang::String getBundle(const lang::String& name) const;
    int getOffset(const lang::String& name) const;
    int getSize(const lang::String& name) const;

    /** Every entry, in the hash table's order; end() has every field zero. */
    Iterator begin() const { return m_index.begin(); }
    Iterator end() const { return m_index.end(); }

    /**
     * Packs the regular files that searchPattern finds in its folder tree
     * into bundleFile and writes their index to indexFile. Files that others
     * can write, and paths holding the index's or the bundle's file name or
     * any of excludes (without case), are left out. stripPrefix is cut from
     * the bundle name and the entry names.
     */
    static void generateBundle(const lang::String& indexFile, const lang::String& bundleFile, const lang::String& searchPattern,
                               const lang::String& stripPrefix, const lang::Array<lang::String>& excludes);

private:
    lang::Hashtable<lang::String, FileDescriptor, lang::Hash<lang::String>> m_index;

    const FileDescriptor& find(const lang::String& name) const;
};

} // namespace io

#endif
