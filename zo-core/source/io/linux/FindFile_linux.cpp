/*
 * Finds the paths that match a glob pattern, in the pattern's folder and also in every folder
 * below it when the lowest bit of flags is set. FindFile forwards each call to Impl. Impl's
 * constructor first walks the folder tree into a stack of pending folders. It then calls next()
 * once, which globs every pending folder into one glob_t list. Later next() calls only move an
 * index over that list, and refresh() stats the current path into the Data that data() returns.
 */
#include <io/FindFile.h>
#include <io/IOException.h>
#include <lang/Array.h>
#include <lang/Debug.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <glob.h>
#include <sys/stat.h>

namespace io {

namespace {

const int MAX_PATTERN = 249;

// Identifies a folder by device and inode, so a folder reached again through a link compares equal
// to the first visit.
struct FolderId {
    dev_t dev;
    ino_t ino;
};

bool isAncestor(const struct stat& st, const lang::Array<FolderId>& ancestors) {
    for (const FolderId& id : ancestors) {
        if (id.dev == st.st_dev && id.ino == st.st_ino)
            return true;
    }
    return false;
}

// Prints why a stat failed, then clears errno so the reason does not linger into later checks.
void reportStatError(const char* path) {
    switch (errno) {
    case ELOOP:
        lang::Debug::printf("Too many symlinks with: %s\n", path);
        break;
    case ENAMETOOLONG:
        lang::Debug::printf("Name too long: %s\n", path);
        break;
    case ENOMEM:
        lang::Debug::printf("Out of memory with: %s\n", path);
        break;
    case EACCES:
        lang::Debug::printf("Access denied: %s\n", path);
        break;
    case EFAULT:
        lang::Debug::printf("Bad address with: %s\n", path);
        break;
    case ENOTDIR:
        lang::Debug::printf("Path has invalid component: %s\n", path);
        break;
    case ENOENT:
        lang::Debug::printf("Path has empty component: %s\n", path);
        break;
    default:
        break;
    }
    errno = 0;
}

// Returning 0 lets glob go on past a folder it cannot read instead of abandoning the whole match.
int reportGlobError(const char* path, int error) {
    lang::Debug::printf("error_func(%d): %s\n", error, path);
    return 0;
}

// A pattern that a path name cannot hold, or longer than the matcher is
// given, matches nothing: cutting it would search for something else.
bool joinPattern(const lang::String& folder, const lang::String& name, lang::String* joined) {
    try {
        *joined = PathName(folder, name).toString();
        if (joined->length() <= MAX_PATTERN)
            return true;
    } catch (const IOException&) {
    }
    lang::Debug::printf("Too long search pattern: %s/%s\n", folder.c_str(), name.c_str());
    return false;
}

} // namespace

/** The search state: the folders still to search and the matcher's list of matches. */
class FindFile::Impl : public lang::Object {
public:
    Impl(const lang::String& pattern, int flags);
    ~Impl();

    bool more() const;
    void next();
    const Data& data() const { return m_data; }

private:
    lang::String m_filePattern;
    // The pattern's parent folder, empty when the pattern has none; the recursive walk stats "."
    // in its place.
    lang::String m_folder;
    int m_flags;
    // Folders not globbed yet, used as a stack popped from the end.
    lang::Array<lang::String> m_pending;
    Data m_data;
    // Position of the current match in m_glob; set back to 0 whenever the list is freed.
    int m_index;
    glob_t m_glob;
    // Flags for the next glob: GLOB_MARK at first, and 0 once listFolders has returned.
    int m_globFlags;

    void listFolders(const lang::String& folder, lang::Array<FolderId>& ancestors);
    void freeMatches();
    void refresh();
};

FindFile::Impl::Impl(const lang::String& pattern, int flags) :
    m_flags(flags), m_data{0, 0, 0, PathName()}, m_index(0), m_globFlags(GLOB_MARK) {
    // Zeroed so more() and next() see no matches before the first glob.
    std::memset(&m_glob, 0, sizeof(m_glob));
    const PathName path(pattern);
    m_filePattern = path.filename();
    m_folder = path.parent().toString();
    if (m_flags & 1) {
        lang::Array<FolderId> ancestors;
        struct stat st;
        // The starting folder is an ancestor of everything below it, so a link back to it is not
        // followed.
        if (stat(m_folder.length() > 0 ? m_folder.c_str() : ".", &st) == 0)
            ancestors.add(FolderId{st.st_dev, st.st_ino});
        listFolders(m_folder, ancestors);
    }
    // Pushed last, so it is popped and searched first. For folder a holding b (with b/c) and d,
    // the stack becomes [a/b, a/d, a/b/c, a], and globs run for a, then a/b/c, a/d and a/b.
    m_pending.add(m_folder);
    try {
        // The destructor does not run for an object whose constructor throws, so the matches are
        // freed here before rethrowing.
        next();
    } catch (...) {
        freeMatches();
        throw;
    }
}

FindFile::Impl::~Impl() {
    freeMatches();
}

bool FindFile::Impl::more() const {
    // The first next() drains m_pending completely, so after construction this is true exactly
    // while a match is current.
    return m_index < static_cast<int>(m_glob.gl_pathc) || m_pending.size() > 0;
}

// Pushes every folder below folder, depth first; the search pops them from
// the end, so deeper and later folders are searched first. A folder that is
// one of its own ancestors (a link cycle) is skipped.
void FindFile::Impl::listFolders(const lang::String& folder, lang::Array<FolderId>& ancestors) {
    lang::String joined;
    if (!joinPattern(folder, "*", &joined)) {
        m_globFlags = 0;
        return;
    }
    const int result = glob(joined.c_str(), m_globFlags, nullptr, &m_glob);
    // On a failed listing, this folder's subfolders are not searched.
    if (result != 0 && result != GLOB_NOMATCH) {
        freeMatches();
        m_globFlags = 0;
        return;
    }
    // Index of this level's first push. Deeper calls push only after it, so m_pending[first + i]
    // still names the i-th subfolder found here.
    const int first = m_pending.size();
    lang::Array<FolderId> ids;
    for (size_t i = 0; i < m_glob.gl_pathc; ++i) {
        const char* path = m_glob.gl_pathv[i];
        struct stat st;
        if (stat(path, &st) != 0) {
            reportStatError(path);
        } else if (S_ISDIR(st.st_mode) && !isAncestor(st, ancestors)) {
            m_pending.add(path);
            ids.add(FolderId{st.st_dev, st.st_ino});
        }
    }
    // The deeper calls reuse m_glob, so this level's list is freed before recursing.
    freeMatches();
    for (int i = 0; i < ids.size(); ++i) {
        const lang::String sub = m_pending[first + i];
        ancestors.add(ids[i]);
        listFolders(sub, ancestors);
        // Popped once the deeper call returns, so ancestors holds only the folders on the current
        // path.
        ancestors.remove(ancestors.size() - 1);
    }
    // The matching that follows runs without marks: found folders come without '/'.
    m_globFlags = 0;
}

void FindFile::Impl::next() {
    const int count = static_cast<int>(m_glob.gl_pathc);
    // Every call after the first only advances through the list built by the first call.
    if (m_index + 1 < count) {
        ++m_index;
        refresh();
        return;
    }
    // Past the last match the list is freed and m_pending is empty, so more() turns false.
    if (m_index < count)
        freeMatches();
    while (m_pending.size() > 0) {
        const lang::String folder = m_pending[m_pending.size() - 1];
        m_pending.remove(m_pending.size() - 1);
        lang::String joined;
        if (!joinPattern(folder, m_filePattern, &joined))
            continue;
        // With no matches yet, the next glob starts fresh rather than appending, so anything an
        // earlier empty glob stored is released first.
        if (m_glob.gl_pathc == 0)
            freeMatches();
        // Matches of each folder are appended to one list. A folder whose pattern is too long is
        // skipped, as joinPattern reports.
        glob(joined.c_str(), m_globFlags | (m_glob.gl_pathc > 0 ? GLOB_APPEND : 0), reportGlobError, &m_glob);
    }
    if (m_glob.gl_pathc > 0)
        refresh();
}

void FindFile::Impl::freeMatches() {
    globfree(&m_glob);
    m_glob.gl_pathc = 0;
    m_glob.gl_pathv = nullptr;
    m_index = 0;
}

// A match whose status cannot be read (a dangling link) keeps its path and gets zeros.
void FindFile::Impl::refresh() {
    const char* path = m_glob.gl_pathv[m_index];
    struct stat st;
    if (stat(path, &st) == 0) {
        m_data.attributes = (S_ISREG(st.st_mode) ? ATTRIB_FILE : 0) | (S_ISDIR(st.st_mode) ? ATTRIB_FOLDER : 0) |
                            ((st.st_mode & S_IWOTH) ? ATTRIB_OTHERS_WRITE : 0);
        // Modification time in seconds, cut to an int.
        m_data.time = static_cast<int>(st.st_mtime);
        // Keeps the low 32 bits, so a 5368709120-byte file reports 1073741824.
        m_data.size = static_cast<int>(static_cast<uint32_t>(st.st_size));
    } else {
        m_data.attributes = m_data.time = m_data.size = 0;
    }
    m_data.path = PathName(path);
}

FindFile::FindFile(const lang::String& pattern, int flags) : m_impl(new Impl(pattern, flags)) {}

FindFile::~FindFile() = default;

bool FindFile::more() const {
    return m_impl->more();
}

void FindFile::next() {
    m_impl->next();
}

const FindFile::Data& FindFile::data() const {
    return m_impl->data();
}

bool FindFile::isFileExist(const lang::String& pattern, int flags) {
    // Runs a full search, including the recursive walk when flags asks for it, only to learn
    // whether a first match exists.
    return FindFile(pattern, flags).more();
}

} // namespace io
