/*
 * Serves one entry's bytes through a handle shared by the pack's read streams. Each stream has its
 * own m_cursor, and the pack's m_reader tells whose position the handle currently holds.
 */
#include "fs/FilePack.h"

#include "fs/MountImplPack.h"

#include <stdio.h>

namespace fs {

FilePack::FilePack(MountImplPack* pack, const MountImplPackNode::Entry& entry)
    : m_pack(pack), m_start(entry.offset), m_size(entry.size) {}

FilePack::~FilePack() = default;

int FilePack::read(void* buffer, int length) {
    if (length <= 0 || m_cursor >= m_size || !m_pack->m_handle) return 0;
    // With a size of 100 and the cursor at 90, a request for 32 bytes is cut to 10.
    if (length > m_size - m_cursor) length = static_cast<int>(m_size - m_cursor);
    if (m_pack->m_reader.get() != this) {
        m_pack->m_reader = this;
        fseeko(m_pack->m_handle, static_cast<off_t>(m_start + m_cursor), SEEK_SET);
    }
    int n = static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(length), m_pack->m_handle));
    m_cursor += n;
    if (n < length) m_pack->m_reader = nullptr;  // the handle is somewhere unknown now
    return n;
}

int FilePack::write(const void*, int) {
    reportError("Pack files opened for reading cannot be written");
    return 0;
}

void FilePack::seek(int64_t position) {
    m_cursor = position < 0 ? 0 : position > m_size ? m_size : position;
    // Only the cursor moves here; clearing m_reader makes the next read position the handle.
    m_pack->m_reader = nullptr;
}

}  // namespace fs
