/*
 * Answers desktop questions for the sys layer: opening a URL in the desktop's handler, and finding
 * the resource and per-user data folders. Folder paths come first from environment variables,
 * which are used only when absolute. Otherwise they fall back to the executable's folder or the
 * home folder. URLs must pass isOpenableUrl, then go to xdg-open in a spawned child, whose exit a
 * detached thread collects.
 */
#include <sys/Desktop.h>

#include <lang/Exception.h>
#include <sys/OpenableUrl.h>

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace sys {

namespace {

bool isAbsolute(const char* path) {
    return path && path[0] == '/';
}

lang::String withoutTrailingSlashes(lang::String path) {
    int n = path.length();
    // Keeps at least one character, so "/" stays "/" and "/a//" becomes "/a".
    while (n > 1 && path.charAt(n - 1) == '/')
        --n;
    return lang::String().assign(path.c_str(), n);
}

lang::String passwordHome() {
    // sysconf may give -1 when there is no limit, and 16384 bytes is used then. A missing entry, a
    // failed lookup or a relative home all give an empty string.
    const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? hint : 16384);
    passwd entry = {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !isAbsolute(found->pw_dir))
        return lang::String();
    return found->pw_dir;
}

} // namespace

bool openURL(const lang::String& url) {
    if (!isOpenableUrl(std::string_view(url.c_str(), url.length())))
        return false;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    // The browser inherits none of our files, sockets or pipes.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    char program[] = "xdg-open";
    std::string address(url.c_str(), url.length());
    char* argv[] = {program, address.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp finds xdg-open on PATH, and the URL goes in as one argument that no shell
    // parses.
    const int error = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return false;
    // Reap this child only: others (the message box's) are waited for by their owners.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

lang::String resourceFolder() {
    const char* dir = std::getenv("ZO_RESOURCE_DIR");
    if (isAbsolute(dir))
        return withoutTrailingSlashes(dir);
    char exe[PATH_MAX];
    // readlink does not terminate the text, so the returned length n is used to build the string.
    // A failure or an empty result falls back to ".".
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return lang::String(".");
    lang::String path = lang::String().assign(exe, static_cast<unsigned>(n));
    const int slash = path.lastIndexOf("/");
    // Cuts at the last slash, so "/opt/game/bin" gives "/opt/game". A program directly under the
    // root gives "/" rather than an empty string.
    return lang::String().assign(path.c_str(), slash > 0 ? slash : 1);
}

lang::String userDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (isAbsolute(xdg))
        return withoutTrailingSlashes(xdg);
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset and falls back to the password database.
    lang::String base = home && *home ? withoutTrailingSlashes(home) : passwordHome();
    if (base.length() == 0)
        throw lang::Exception(lang::Format("No home folder for the per-user data"));
    // A home of "/" becomes empty, so the result is "/.local/share", not "//.local/share".
    return (base == "/" ? lang::String() : base) + "/.local/share";
}

} // namespace sys
