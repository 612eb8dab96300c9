/*
 * Wraps a stdio handle, either in place or as a temporary file that replaces a target. Writes and
 * flushes note their first failure in m_error, and close turns that into the choice between
 * renaming the temporary file and removing it. The destructor closes too, so a replacing stream
 * that is merely released still takes effect.
 */
#include "fs/FileFopen.h"

#include "core/EngError.h"
#include "fs/MountImpl.h"
#include "platform/Paths.h"

#include <stdio.h>

#include <cerrno>
#include <cstring>

FileFopen::FileFopen(std::FILE* handle, const std::string& where) : m_handle(handle), m_where(where) {}

FileFopen::FileFopen(std::FILE* handle, const std::string& where, const std::string& tempPath,
                     const std::string& targetPath)
    : m_handle(handle), m_where(where), m_tempPath(tempPath), m_targetPath(targetPath) {}

FileFopen::~FileFopen() { close(); }

int FileFopen::read(void* buffer, int length) {
    if (!m_handle || length <= 0) return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(length), m_handle));
}

int FileFopen::write(const void* buffer, int length) {
    if (!m_handle || length <= 0) return 0;
    size_t n = std::fwrite(buffer, 1, static_cast<size_t>(length), m_handle);
    // The first error is kept for close to report. EIO stands in when errno is 0, because an
    // m_error of 0 means that nothing failed.
    if (n != static_cast<size_t>(length) && m_error == 0) m_error = errno ? errno : EIO;
    return static_cast<int>(n);
}

int64_t FileFopen::tell() { return m_handle ? static_cast<int64_t>(ftello(m_handle)) : 0; }

void FileFopen::seek(int64_t position) {
    if (m_handle) fseeko(m_handle, static_cast<off_t>(position), SEEK_SET);
}

void FileFopen::seekFromEnd(int64_t offset) {
    if (m_handle) fseeko(m_handle, static_cast<off_t>(offset), SEEK_END);
}

void FileFopen::flush() {
    if (m_handle && std::fflush(m_handle) != 0 && m_error == 0) m_error = errno ? errno : EIO;
}

bool FileFopen::close() {
    if (!m_handle) return true;
    std::FILE* handle = m_handle;
    // Cleared first, so a later close, such as the destructor's, returns at once and cannot close
    // the handle twice.
    m_handle = nullptr;
    if (m_tempPath.empty()) {
        bool ok = std::fclose(handle) == 0 && m_error == 0;
        if (!ok) fs::reportError(m_where + "could not finish writing the file");
        return ok;
    }
    // The sync needs the handle open, so it precedes fclose, and it is skipped once an error is
    // known.
    int err = m_error ? m_error : std::ferror(handle) ? EIO : platform::syncFile(handle);
    if (std::fclose(handle) != 0 && err == 0) err = errno ? errno : EIO;
    // Renaming waits until sync and close have both succeeded; earlier, an incomplete file could
    // take the target's name.
    if (err == 0) err = platform::renameFile(m_tempPath, m_targetPath);
    if (err != 0) {
        platform::removeFile(m_tempPath);
        fs::reportError(m_where + "writing failed (" + std::strerror(err) + "), the old file " + m_targetPath +
                        " is kept");
        return false;
    }
    size_t slash = m_targetPath.rfind('/');
    // The slash stays in the folder: "save/a.dat" gives "save/".
    platform::syncFolder(slash == std::string::npos ? std::string() : m_targetPath.substr(0, slash + 1));
    return true;
}
