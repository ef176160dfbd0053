#ifndef IO_FINDFILE_H
#define IO_FINDFILE_H

#include <io/PathName.h>
#include <lang/Object.h>
#include <lang/Ptr.h>

namespace io {

/**
 * Files and folders matching a wildcard pattern (a folder and a last
 * component with '*' and '?'), optionally in every folder below the
 * pattern's folder too. The whole search runs in the constructor; the
 * object then hands out the matches:
 *
 *   for (FindFile find(pattern, 1); find.more(); find.next())
 *       use(find.data().path);
 */
class FindFile : public lang::Object {
public:
    enum Attributes {
        ATTRIB_FILE = 1,
        ATTRIB_OTHERS_WRITE = 4,
        ATTRIB_FOLDER = 8
    };

    /** The current entry. */
    struct Data {
        int attributes; // sum of Attributes; 0 for what is neither file nor folder
        int time;       // last modification, seconds since 1970
        int size;       // low 32 bits of the size in bytes
        PathName path;  // as the matcher returned it
    };

    class Impl;

    /**
     * Bit 0 of flags also searches every folder below the pattern's folder.
     * Matched folders end in '/' only when bit 0 is clear.
     */
    FindFile(const lang::String& pattern, int flags);
    ~FindFile();

    /** True while there is a current entry. */
    bool more() const;
    /** Steps to the next entry; after the last one it changes nothing. */
    void next();
    const Data& data() const;

    /** True when the search finds anything. */
    static bool isFileExist(const lang::String& pattern, int flags);

private:
    lang::Ptr<Impl> m_impl;
};

} // namespace io

#endif
