#pragma once
/// Operating-system folders, file names and file operations the virtual file
/// system stands on. Paths are plain POSIX paths; nothing here knows about
/// virtual paths. Main thread only.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

/// Full path of the running executable (from /proc/self/exe); empty when unknown.
std::string executablePath();

/// The per-user data folder: $XDG_DATA_HOME when it is an absolute path,
/// else $HOME/.local/share. No trailing separator.
std::string userDataFolder();

/// The folder for temporary files: $TMPDIR when it is an absolute path, else "/tmp".
std::string tempFolder();

/// Creates a new, empty file with a unique name `prefix` + six random
/// characters (mkstemp) and returns it opened for binary update ("w+b").
/// `prefix` is a path, e.g. "/tmp/tarnwing". Sets `pathOut`; null on failure
/// with errno set.
std::FILE* makeTempFile(const std::string& prefix, std::string& pathOut);

/// mkdir of one folder; returns 0 or the errno value.
int makeDir(const std::string& path);

/// 0 when this process may make files in the folder `path`, or, while it does
/// not exist, in the nearest folder above it that does (where it would be
/// made); else why not, as an errno value (EACCES, EROFS, ...).
int folderWriteError(const std::string& path);

/// Modification time in seconds since 1970-01-01 UTC; 0 when there is no such file.
int64_t modTime(const std::string& path);

/// True when the path names an existing folder.
bool isFolder(const std::string& path);

/// Deletes a file or an empty folder; returns 0 or the errno value.
int removeFile(const std::string& path);

/// Removes the entry `path` names and, for a folder, everything below it,
/// without following any symbolic link: a link is removed as the link, and
/// what it leads to stays. Folders nested deeper than a bound are left (ELOOP).
/// 0 when nothing is left (nothing there is 0 too), else the errno value of
/// the last step that failed.
int removeTree(const std::string& path);

/// Atomically replaces `to` with `from` (same file system); returns 0 or errno.
int renameFile(const std::string& from, const std::string& to);

/// Flushes a stdio stream and its file to the disk; returns 0 or errno.
int syncFile(std::FILE* file);

/// Flushes the folder's entries (after a rename) to the disk; failures are ignored.
void syncFolder(const std::string& path);

/// Gives a file made by makeTempFile the permissions a plain fopen would have
/// given it, or those of `like` when that file exists.
void matchPermissions(std::FILE* file, const std::string& like);

/// True when the path itself is a symbolic link (it is not followed).
bool isLink(const std::string& path);

/// What kind of entry a path names.
enum class EntryKind { None, File, Folder, Link, Fifo, Device, Socket };

/// The entry the path itself names: a symbolic link is not followed (lstat).
EntryKind entryKind(const std::string& path);

/// A file opened to be read, or what stood in the way.
struct ReadOpen {
    std::FILE* file = nullptr;         ///< binary read stream; null unless a regular file was opened
    EntryKind kind = EntryKind::None;  ///< what the path leads to (links followed)
    int64_t size = 0;                  ///< its size in bytes, for a regular file
    int err = 0;                       ///< errno value of a failed look or open; 0 otherwise
};

/// Opens `path` (links followed) to be read without ever waiting on it or
/// opening anything but a regular file: anything else (a FIFO, whose open
/// waits for a writer, a device, a socket, a folder) is told by its kind and
/// not opened. The open itself does not block, and the kind and size are
/// those of the opened descriptor, so nothing swapped in between is read.
ReadOpen openToRead(const std::string& path);

/// Renames `from` to `to` (same file system) only when no entry of any kind,
/// a dangling link included, has the name `to`: EEXIST then, else 0 or the
/// errno value. Atomic where the file system can refuse to replace
/// (renameat2); elsewhere a file is linked and unlinked, and a folder renamed
/// after a check of the name.
int renameNoReplace(const std::string& from, const std::string& to);

/// The absolute path with every symbolic link, "." and ".." resolved; empty
/// when the path does not exist.
std::string realPath(const std::string& path);

struct FolderEntry {
    std::string name;  ///< bare name, never "." or ".."
    bool folder;       ///< true for a folder (symbolic links are followed)
    bool link;         ///< true when the entry is a symbolic link
};

/// The entries of a folder in the order the OS returns them; false when the
/// folder cannot be enumerated.
bool listFolder(const std::string& path, std::vector<FolderEntry>& out);

/// Takes an exclusive advisory lock (flock) on the file `path`, made when
/// missing, and holds it for the rest of the process's life: the system drops
/// it when the process ends, however it ends, so a killed process never
/// leaves it behind. The lock belongs to this call's own open of the file, so
/// a second call, from this process or another, does not get it. A file this
/// process may not write is locked through a read-only open. A symbolic link
/// is not followed (ELOOP). Returns 0 when taken, EWOULDBLOCK when someone
/// else holds it, else the errno value of the step that failed (the folder
/// cannot be written, ...).
int holdFileLock(const std::string& path);

/// Sleeps the calling thread.
void sleepMs(int ms);

}  // namespace platform
