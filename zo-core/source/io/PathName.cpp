/*
 * Holds a path name normalized to forward slashes, with "." and ".." components folded, plus its
 * drive, folder, base name and suffix, all as zero-terminated texts packed into the fixed buffer
 * m_buf. parse builds everything: it resets the allocation count used by reserve, joins folder and
 * name, normalizes the result, then copies each part after the path. Parts that are absent point
 * at the shared empty text at the start of the buffer. Because every member pointer points into
 * m_buf, copying must rebase them, as operator= does.
 */
#include <io/IOException.h>
#include <io/PathName.h>

#include <cstring>

namespace io {

namespace {

void removeChars(char* s, int at, int count) {
    // Moves the tail together with its terminator, so the text stays zero-terminated.
    std::memmove(s + at, s + at + count, std::strlen(s + at + count) + 1);
}

// Folds whole "." and ".." components only, so names such as "name." or
// "..x" stay. A leading ".." stops folding: there is nothing left to cancel.
// A "." or ".." that ends the text stays.
void foldDots(char* s) {
    int i = 0;
    while (s[i]) {
        const bool componentStart = i == 0 || s[i - 1] == '/';
        if (componentStart && s[i] == '.' && s[i + 1] == '/') {
            removeChars(s, i, 2);
        } else if (componentStart && s[i] == '.' && s[i + 1] == '.' && s[i + 2] == '/') {
            if (i == 0)
                return;
            // For "a/b/../c", i is 4 and start walks back to 2, so "b/../" is removed to give
            // "a/c", and scanning resumes at the removed spot.
            int start = i - 1;
            while (start > 0 && s[start - 1] != '/')
                --start;
            removeChars(s, start, i + 3 - start);
            i = start;
        } else {
            ++i;
        }
    }
}

int textLength(const lang::String& s) {
    // Measures up to the first zero byte, the same length that the later copy into the buffer
    // uses.
    return static_cast<int>(std::strlen(s.c_str()));
}

} // namespace

PathName::PathName() {
    parse("", nullptr);
}

PathName::PathName(const char* path) {
    parse(path, nullptr);
}

PathName::PathName(const char* path, const char* name) {
    parse(path, name);
}

PathName::PathName(const lang::String& path) {
    if (textLength(path) > MAX_PATH)
        lang::throwError(IOException(lang::Format("Too long path name: \"{0}\"", path)));
    parse(path.c_str(), nullptr);
}

PathName::PathName(const lang::String& folder, const lang::String& name) {
    const int folderLength = textLength(folder);
    if (folderLength > MAX_PATH || folderLength + textLength(name) > MAX_JOINED)
        lang::throwError(IOException(lang::Format("Too long path name: \"{0}\" and \"{1}\"", folder, name)));
    parse(folder.c_str(), name.c_str());
}

PathName::PathName(const PathName& folder, const PathName& name) {
    parse(folder.m_path, name.m_path);
}

PathName::PathName(const PathName& other) {
    *this = other;
}

PathName& PathName::operator=(const PathName& other) {
    if (this != &other) {
        // Only the m_alloc bytes in use are copied.
        std::memcpy(m_buf, other.m_buf, other.m_alloc);
        m_alloc = other.m_alloc;
        // Each pointer keeps its offset from the buffer start, so it lands in this object's buffer
        // rather than the other's.
        m_path = m_buf + (other.m_path - other.m_buf);
        m_drv = m_buf + (other.m_drv - other.m_buf);
        m_dir = m_buf + (other.m_dir - other.m_buf);
        m_basename = m_buf + (other.m_basename - other.m_buf);
        m_suffix = m_buf + (other.m_suffix - other.m_buf);
    }
    return *this;
}

lang::String PathName::filename() const {
    return lang::String(m_basename) + m_suffix;
}

PathName PathName::parent() const {
    char text[BUFFER_SIZE];
    std::strcpy(text, m_path);
    const int n = static_cast<int>(std::strlen(text));
    // One trailing slash is dropped first, so the parent of "a/b/" is "a"; when no slash is left
    // the result is empty, as for "file".
    if (n > 0 && text[n - 1] == '/')
        text[n - 1] = 0;
    char* slash = std::strrchr(text, '/');
    *(slash ? slash : text) = 0;
    return PathName(text);
}

// Budget: one byte for the shared empty text, folder + name + 2 for the
// joined path, then length + 1 for each part present. The overflow message
// shows these numbers, so they are part of the behaviour.
char* PathName::reserve(int bytes) {
    // The sum is taken as long long so that a huge request cannot overflow before the check.
    const long long end = static_cast<long long>(m_alloc) + bytes;
    if (end > BUFFER_SIZE)
        lang::throwError(IOException(lang::Format("Path name buffer overflow, {0} bytes. Initial path name was \"{1}\".", static_cast<double>(end), m_path)));
    char* p = m_buf + m_alloc;
    m_alloc = static_cast<int>(end);
    return p;
}

char* PathName::copyPart(const char* begin, int length) {
    char* p = reserve(length + 1);
    std::memcpy(p, begin, length);
    p[length] = 0;
    return p;
}

void PathName::pointAll(char* p) {
    m_path = m_drv = m_dir = m_basename = m_suffix = p;
}

void PathName::parse(const char* folder, const char* name) {
    if (!folder)
        folder = "";
    // When a folder is present, one leading separator of the name is dropped so that joining does
    // not double it.
    if (*folder && name && (*name == '/' || *name == '\\'))
        ++name;

    m_alloc = 0;
    char* empty = reserve(1);
    *empty = 0;
    pointAll(empty);

    const int folderLength = static_cast<int>(std::strlen(folder));
    const int nameLength = name ? static_cast<int>(std::strlen(name)) : 0;
    char* path = reserve(folderLength + nameLength + 2);
    std::memcpy(path, folder, folderLength);
    int length = folderLength;
    if (name) {
        // A separator is inserted only when the folder does not already end in one.
        if (folderLength > 0 && folder[folderLength - 1] != '/' && folder[folderLength - 1] != '\\')
            path[length++] = '/';
        std::memcpy(path + length, name, nameLength);
        length += nameLength;
    }
    path[length] = 0;
    for (char* c = path; *c; ++c) {
        if (*c == '\\')
            *c = '/';
    }
    foldDots(path);
    m_path = path;

    const char* rest = path;
    // For "c:/data/img.png" this yields drive "c:", folder "/data/", base name "img" and suffix
    // ".png".
    if (const char* colon = std::strchr(rest, ':')) {
        m_drv = copyPart(rest, static_cast<int>(colon - rest) + 1);
        rest = colon + 1;
    }
    if (const char* slash = std::strrchr(rest, '/')) {
        m_dir = copyPart(rest, static_cast<int>(slash - rest) + 1);
        rest = slash + 1;
    }
    if (const char* dot = std::strrchr(rest, '.')) {
        // A dot that starts the remaining name, as in ".cfg", leaves the base name empty and makes
        // the whole text the suffix.
        if (dot > rest)
            m_basename = copyPart(rest, static_cast<int>(dot - rest));
        m_suffix = copyPart(dot, static_cast<int>(std::strlen(dot)));
    } else if (*rest) {
        m_basename = copyPart(rest, static_cast<int>(std::strlen(rest)));
    }
}

} // namespace io
