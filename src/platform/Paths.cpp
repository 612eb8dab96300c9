#include "platform/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform {

std::string executablePath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    return std::string(buf, static_cast<size_t>(n));
}

static std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    if (const passwd* pw = getpwuid(getuid())) {
        if (pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    }
    return "/tmp";
}

std::string userDataFolder() {
    // Relative values are invalid by the XDG rules and would land the saves
    // wherever the game happened to be started.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    return homeFolder() + "/.local/share";
}

std::string tempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && tmp[0] == '/') return tmp;
    return "/tmp";
}

int holdFileLock(const std::string& path) {
    // Not inherited by processes we start: a tool outliving the game must not
    // keep its lock. A link is not followed: the lock must not make or lock a
    // file elsewhere.
    const int flags = O_NOFOLLOW | O_CLOEXEC;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | flags, 0644);
    const int openErr = errno;
    // flock needs no write access: a lock file left by another user (or made
    // read-only) still locks when opened for reading.
    if (fd < 0 && (openErr == EACCES || openErr == EPERM || openErr == EROFS)) {
        fd = open(path.c_str(), O_RDONLY | flags);
    }
    if (fd < 0) return openErr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        return err;
    }
    return 0;  // the descriptor stays open: closing it would drop the lock
}

std::FILE* makeTempFile(const std::string& prefix, std::string& pathOut) {
    std::string name = prefix + "XXXXXX";
    // Not inherited by processes we start (the data build runs tools).
    int fd = mkostemp(&name[0], O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "w+b");
    if (!f) {
        int err = errno;
        close(fd);
        unlink(name.c_str());
        errno = err;
        return nullptr;
    }
    pathOut = name;
    return f;
}

int makeDir(const std::string& path) { return mkdir(path.c_str(), 0777) == 0 ? 0 : errno; }

int folderWriteError(const std::string& path) {
    std::string folder = path;
    for (;;) {
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (access(folder.c_str(), F_OK) == 0) break;
        if (errno != ENOENT) return errno;
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos) return ENOENT;
        folder.erase(slash == 0 ? 1 : slash);
    }
    return access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

int64_t modTime(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<int64_t>(st.st_mtime);
}

bool isFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int removeFile(const std::string& path) {
    if (unlink(path.c_str()) == 0) return 0;
    const int err = errno;
    if (err == EISDIR && rmdir(path.c_str()) == 0) return 0;
    return err;
}

// Deeper than any folder the game makes; a bound all the same, so the removal's stack stays small.
static const int kMaxRemoveDepth = 64;

// Removes everything in the open folder `folderFd`: each entry is looked at
// and opened relative to the folder itself, never through a link, so nothing
// swapped in by name on the way is followed either.
static int removeEntriesIn(int folderFd, int depth) {
    if (depth > kMaxRemoveDepth) return ELOOP;
    // fdopendir takes its descriptor and reads from its offset: a fresh one.
    const int listFd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (!dir) {
        const int err = errno;
        if (listFd >= 0) close(listFd);
        return err;
    }
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    int result = 0;
    for (const std::string& name : names) {
        struct stat st;
        if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) result = errno;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT) result = errno;
            continue;
        }
        const int sub = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            result = errno;
            continue;
        }
        const int err = removeEntriesIn(sub, depth + 1);
        close(sub);
        if (err != 0) {
            result = err;
        } else if (unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0) {
            result = errno;
        }
    }
    return result;
}

int removeTree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(st.st_mode)) return unlink(path.c_str()) == 0 ? 0 : errno;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    const int err = removeEntriesIn(fd, 0);
    close(fd);
    if (err != 0) return err;
    return rmdir(path.c_str()) == 0 ? 0 : errno;
}

int renameFile(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int syncFile(std::FILE* file) {
    if (std::fflush(file) != 0) return errno ? errno : EIO;
    return fsync(fileno(file)) == 0 ? 0 : errno;
}

void syncFolder(const std::string& path) {
    int fd = open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

void matchPermissions(std::FILE* file, const std::string& like) {
    struct stat st;
    mode_t mode;
    if (stat(like.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fileno(file), mode);
}

bool isLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

static EntryKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISLNK(mode)) return EntryKind::Link;
    if (S_ISFIFO(mode)) return EntryKind::Fifo;
    if (S_ISSOCK(mode)) return EntryKind::Socket;
    return EntryKind::Device;
}

EntryKind entryKind(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? kindOf(st.st_mode) : EntryKind::None;
}

ReadOpen openToRead(const std::string& path) {
    ReadOpen result;
    struct stat st;
    // Looked at before the open: opening a device can do something.
    if (stat(path.c_str(), &st) != 0) {
        result.err = errno;
        return result;
    }
    result.kind = kindOf(st.st_mode);
    if (result.kind != EntryKind::File) return result;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.err = errno;
        return result;
    }
    if (fstat(fd, &st) != 0) {
        result.err = errno;
        close(fd);
        return result;
    }
    result.kind = kindOf(st.st_mode);
    result.size = static_cast<int64_t>(st.st_size);
    // Reads of a regular file wait on the disk alone; the flag goes so stdio sees an ordinary stream.
    const int flags = fcntl(fd, F_GETFL);
    if (result.kind != EntryKind::File || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return result;
    }
    result.file = fdopen(fd, "rb");
    if (!result.file) {
        result.err = errno;
        close(fd);
    }
    return result;
}

int renameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int err = errno;
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return err;
    // A file system that cannot refuse to replace in the rename itself.
    if (entryKind(to) != EntryKind::None) return EEXIST;
    if (entryKind(from) != EntryKind::Folder) {
        // A hard link is made only where no entry has the name; the link itself, not what it leads to.
        if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) {
            if (unlink(from.c_str()) == 0) return 0;
            const int unlinkErr = errno;
            unlink(to.c_str());  // one name, as before the call
            return unlinkErr;
        }
        if (errno == EEXIST) return EEXIST;
    }
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string realPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return std::string();
    std::string out = real;
    std::free(real);
    return out;
}

bool listFolder(const std::string& path, std::vector<FolderEntry>& out) {
    DIR* dir = opendir(path.c_str());
    if (!dir) return false;
    while (const dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        bool folder = e->d_type == DT_DIR;
        bool link = e->d_type == DT_LNK;
        if (e->d_type == DT_UNKNOWN) link = isLink(path + "/" + name);
        if (e->d_type == DT_UNKNOWN || link) folder = isFolder(path + "/" + name);
        out.push_back(FolderEntry{name, folder, link});
    }
    closedir(dir);
    return true;
}

void sleepMs(int ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

}  // namespace platform
