/*
 * Opens the program's folder under the user's data folder. dataHome picks an absolute data folder,
 * and makeFolders creates it when create is set. The two program folders below it are then opened
 * one step at a time with openat, each relative to the folder opened before it, so no symbolic
 * link among them is followed. Each step checks the folder's owner and mode, and records in the
 * shared ProgramFolder whether the folder was missing or open to others' writes.
 */
#include "platform/programfolder_linux.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>

namespace {

constexpr mode_t privateMode = 0700;
constexpr mode_t othersBits = 077;
constexpr mode_t othersWriteBits = 022;

// A relative XDG_DATA_HOME or HOME is skipped. When neither HOME nor the password entry gives an
// absolute home, the result is empty and openProgramFolder gives up.
std::string dataHome()
{
    const char *xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char *home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd *pw = getpwuid(geteuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || home[0] != '/')
        return std::string();
    return std::string(home) + "/.local/share";
}

// mkdir -p; folders made here are the user's alone.
bool makeFolders(const std::string &path)
{
    // Each prefix ending at a slash, and then the whole path, is made in turn:
    // /home/u/.local/share gives /home, /home/u, /home/u/.local, then the whole path. Folders that
    // already exist keep their mode.
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        const std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), privateMode) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// The folder name inside parent, opened without following a symbolic link,
// as openProgramFolder describes for each of its two steps.
UnixFd openPrivateFolder(int parent, const char *name, bool create, ProgramFolder &state)
{
    UnixFd fd(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid() && errno == ENOENT && create) {
        if (mkdirat(parent, name, privateMode) != 0 && errno != EEXIST)
            return UnixFd();
        fd.reset(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!fd.valid()) {
        // A symbolic link gives ELOOP or ENOTDIR: never followed.
        state.missing = errno == ENOENT;
        return UnixFd();
    }
    struct stat st;
    bool ok = fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
    if (ok && (st.st_mode & othersBits) != 0) {
        // Mode 0750, for example, lets the group in: it is narrowed to 0700 only when create is
        // set. Only the 022 write bits mark tampered, even when the narrowing works.
        ok = create && fchmod(fd.get(), privateMode) == 0;
        if (st.st_mode & othersWriteBits)
            state.tampered = true;
    }
    return ok ? std::move(fd) : UnixFd();
}

} // namespace

ProgramFolder openProgramFolder(bool create)
{
    ProgramFolder folder;
    const std::string home = dataHome();
    if (home.empty())
        return folder;
    folder.path = home + "/Korvelia/KORVELIA";
    if (create && !makeFolders(home))
        return folder;
    const UnixFd base(open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!base.valid()) {
        folder.missing = errno == ENOENT;
        return folder;
    }
    const UnixFd org = openPrivateFolder(base.get(), "Korvelia", create, folder);
    // Opened relative to the outer folder's descriptor, so the checks apply to the very folders
    // that were opened.
    if (org.valid())
        folder.fd = openPrivateFolder(org.get(), "KORVELIA", create, folder);
    return folder;
}
