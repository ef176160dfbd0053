#ifndef IO_PATHNAME_H
#define IO_PATHNAME_H

#include <lang/String.h>

namespace io {

/**
 * A path joined from a folder and a name, normalised ('\' becomes '/',
 * whole "." and ".." components are folded) and split into drive, folder,
 * base name and suffix. Everything lives in the object's own buffer, so
 * building and copying never touch the heap.
 */
class PathName {
public:
    static const int BUFFER_SIZE = 500;
    /** Longest text accepted by the constructors from lang::String. */
    static const int MAX_PATH = 249;
    /** Longest folder and name together. */
    static const int MAX_JOINED = 252;

    PathName();
    /** Parses path alone; only the buffer limits its length. */
    explicit PathName(const char* path);
    /** Joins name into path; a null name means no name at all. */
    PathName(const char* path, const char* name);
    /** @exception IOException when path is longer than MAX_PATH. */
    explicit PathName(const lang::String& path);
    /**
     * An empty name still adds the separator: ("data", "") gives "data/".
     * @exception IOException when folder or both together are too long.
     */
    PathName(const lang::String& folder, const lang::String& name);
    PathName(const PathName& folder, const PathName& name);
    PathName(const PathName& other);
    PathName& operator=(const PathName& other);

    lang::String toString() const { return m_path; }
    /** Everything up to and including the first ':', else empty. */
    lang::String drive() const { return m_drv; }
    /** The folder after the drive, up to and including the last '/'. */
    lang::String directory() const { return m_dir; }
    lang::String basename() const { return m_basename; }
    /** From the last '.' of the file name on, with the '.'. */
    lang::String suffix() const { return m_suffix; }
    /** Base name and suffix. */
    lang::String filename() const;
    /** The path without one trailing '/' and without its last component. */
    PathName parent() const;

private:
    char* m_path;
    char* m_drv;
    char* m_dir;
    char* m_basename;
    char* m_suffix;
    int m_alloc;
    char m_buf[BUFFER_SIZE];

    void parse(const char* folder, const char* name);
    char* reserve(int bytes);
    char* copyPart(const char* begin, int length);
    void pointAll(char* p);
};

} // namespace io

#endif
