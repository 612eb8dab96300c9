/*
 * Gathers written bytes in a temporary file and commits them to a pack on closing. Writes record a
 * shortfall in m_failed, which close checks before it calls the pack's commit. The destructor
 * closes as well, so dropping an unclosed stream also commits it.
 */
#include "fs/FilePackWrite.h"

#include "core/Strings.h"
#include "fs/MountImplPack.h"
#include "platform/Paths.h"

#include <stdio.h>

#include <utility>

namespace fs {

FilePackWrite::FilePackWrite(MountImplPack* pack, const std::string& path, const std::string& tempPath, std::FILE* temp)
    : m_pack(pack), m_path(path), m_tempPath(tempPath), m_temp(temp) {}

FilePackWrite::~FilePackWrite() { close(); }

int FilePackWrite::read(void*, int) {
    reportError("Pack files opened for writing cannot be read");
    return 0;
}

int FilePackWrite::write(const void* buffer, int length) {
    if (!m_temp || length <= 0) return 0;
    size_t n = std::fwrite(buffer, 1, static_cast<size_t>(length), m_temp);
    if (n != static_cast<size_t>(length)) m_failed = true;
    return static_cast<int>(n);
}

int64_t FilePackWrite::tell() { return m_temp ? static_cast<int64_t>(ftello(m_temp)) : 0; }

void FilePackWrite::seek(int64_t position) {
    if (m_temp) fseeko(m_temp, static_cast<off_t>(position), SEEK_SET);
}

void FilePackWrite::seekFromEnd(int64_t offset) {
    if (m_temp) fseeko(m_temp, static_cast<off_t>(offset), SEEK_END);
}

bool FilePackWrite::close() {
    if (!m_pack) return m_result;
    // Moving m_pack out marks the stream as closed, while the local pointer keeps the pack alive
    // through the commit.
    StrongPtr<MountImplPack> pack = std::move(m_pack);
    bool ok = !m_failed && !std::ferror(m_temp);
    // fclose writes out what stdio still buffers, so it can fail after writes that looked
    // complete, and it must come before commit takes the file by its path.
    if (std::fclose(m_temp) != 0) ok = false;
    m_temp = nullptr;
    if (!ok) {
        platform::removeFile(m_tempPath);
        reportError(formatMessage("Bad file at %s in pack file %s: writing its temporary file failed", m_path.c_str(),
                                  pack->path().c_str()));
        return m_result = false;
    }
    return m_result = pack->commit(m_path, m_tempPath);
}

}  // namespace fs
