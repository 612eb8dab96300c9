#include "fs/MountImplPack.h"

#include "core/EngError.h"
#include "core/Strings.h"
#include "fs/Node.h"
#include "platform/Paths.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

StrongPtr<fs::MountImplPack> g_packMount;

namespace fs {

namespace {

const uint32_t kMaxName = 1000;  // names are shorter than this
const int kMaxDepth = 64;        // deeper folder records mean a damaged pack
const uint64_t kMaxPack = 0xffffffffu;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::vector<std::string> splitInner(const std::string& path) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos < path.size()) {
        size_t end = pos;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        if (end > pos) parts.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

// A name stored in a pack must stay one component: it may come back out as a
// file name on disk.
bool isSafeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '\0' || isSeparator(c)) return false;
    }
    return true;
}

// Reads a directory held in memory, checking every count, length and offset
// against what is really there.
class DirReader {
public:
    DirReader(const std::vector<unsigned char>& bytes, uint32_t dataLimit) : m_bytes(bytes), m_limit(dataLimit) {}

    bool folder(MountImplPackNode& out, int depth) {
        if (depth > kMaxDepth) return fail(formatMessage("folders nested deeper than %d levels", kMaxDepth));
        uint32_t files;
        if (!u32(files)) return false;
        // Each file takes at least 20 bytes, so a larger count cannot be real.
        if (files > remaining() / 20) return fail(formatMessage("file count %u larger than the directory", files));
        for (uint32_t i = 0; i < files; ++i) {
            std::string name;
            MountImplPackNode::Entry e;
            uint32_t time[2];
            if (!string(name) || !u32(e.offset) || !u32(e.size) || !u32(time[0]) || !u32(time[1])) return false;
            e.time = static_cast<int64_t>(static_cast<uint64_t>(time[1]) << 32 | time[0]);
            if (e.offset < 4 || uint64_t(e.offset) + e.size > m_limit) {
                return fail(formatMessage("file %s has data at %u, %u bytes, outside the data area (4 to %u)",
                                          name.c_str(), e.offset, e.size, m_limit));
            }
            if (!out.m_files.emplace(name, e).second) return fail("file " + name + " is listed twice");
        }
        uint32_t folders;
        if (!u32(folders)) return false;
        if (folders > remaining() / 12) return fail(formatMessage("folder count %u larger than the directory", folders));
        for (uint32_t i = 0; i < folders; ++i) {
            std::string name;
            if (!string(name)) return false;
            StrongPtr<MountImplPackNode> sub(new MountImplPackNode());
            if (!out.m_folders.emplace(name, sub).second) return fail("folder " + name + " is listed twice");
            if (!folder(*sub, depth + 1)) return false;
        }
        return true;
    }

    const std::string& error() const { return m_error; }

private:
    size_t remaining() const { return m_bytes.size() - m_pos; }
    bool fail(const std::string& why) {
        if (m_error.empty()) m_error = why;
        return false;
    }
    bool u32(uint32_t& v) {
        if (remaining() < 4) return fail("directory cut short");
        const unsigned char* p = &m_bytes[m_pos];
        v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        m_pos += 4;
        return true;
    }
    bool string(std::string& s) {
        uint32_t len;
        if (!u32(len)) return false;
        if (len >= kMaxName) return fail(formatMessage("name of %u bytes", len));
        if (len > remaining()) return fail("directory cut short");
        s.assign(reinterpret_cast<const char*>(m_bytes.data()) + m_pos, len);
        m_pos += len;
        if (!isSafeName(s)) return fail("unusable name \"" + std::string(s.c_str()) + "\"");
        return true;
    }

    const std::vector<unsigned char>& m_bytes;
    uint32_t m_limit;
    size_t m_pos = 0;
    std::string m_error;
};

void putU32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void putString(std::vector<unsigned char>& out, const std::string& s) {
    putU32(out, static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

void putFolder(std::vector<unsigned char>& out, const MountImplPackNode& folder) {
    putU32(out, static_cast<uint32_t>(folder.m_files.size()));
    for (const auto& [name, e] : folder.m_files) {
        putString(out, name);
        putU32(out, e.offset);
        putU32(out, e.size);
        uint64_t t = static_cast<uint64_t>(e.time);
        putU32(out, static_cast<uint32_t>(t));
        putU32(out, static_cast<uint32_t>(t >> 32));
    }
    putU32(out, static_cast<uint32_t>(folder.m_folders.size()));
    for (const auto& [name, sub] : folder.m_folders) {
        putString(out, name);
        putFolder(out, *sub);
    }
}

// With `sync` the bytes are on the disk before it returns.
bool writeAt(std::FILE* f, uint64_t pos, const void* data, size_t size, bool sync) {
    if (std::fseek(f, static_cast<long>(pos), SEEK_SET) != 0) return false;
    if (size > 0 && std::fwrite(data, 1, size, f) != size) return false;
    return sync ? platform::syncFile(f) == 0 : std::fflush(f) == 0;
}

} // namespace

MountImplPack::MountImplPack(const std::string& path) : m_path(path), m_root(new MountImplPackNode()) {
    readDirectory();
    if (!m_damage.empty()) {
        reportError(formatMessage("Bad pack file %s: ", m_path.c_str()) + m_damage);
        m_root = new MountImplPackNode();
    }
    reopen();
}

MountImplPack::~MountImplPack() {
    if (m_handle) std::fclose(m_handle);
}

void MountImplPack::readDirectory() {
    std::FILE* f = std::fopen(m_path.c_str(), "rb");
    if (!f) {
        if (errno != ENOENT) {
            m_damage = std::string("cannot open it: ") + std::strerror(errno);
            return;
        }
        std::FILE* created = std::fopen(m_path.c_str(), "wb");
        unsigned char zero[4] = {0, 0, 0, 0};
        bool ok = created && std::fwrite(zero, 1, 4, created) == 4;
        if (created && std::fclose(created) != 0) ok = false;
        if (!ok) m_damage = std::string("cannot create it: ") + std::strerror(errno);
        m_dataEnd = 4;
        return;
    }
    std::fseek(f, 0, SEEK_END);
    long fileSize = std::ftell(f);
    unsigned char header[4];
    std::fseek(f, 0, SEEK_SET);
    if (fileSize < 4 || std::fread(header, 1, 4, f) != 4) {
        m_damage = formatMessage("header cut short (%ld bytes)", fileSize);
        std::fclose(f);
        return;
    }
    if (uint64_t(fileSize) > kMaxPack) {
        m_damage = formatMessage("%ld bytes is larger than a pack can be", fileSize);
        std::fclose(f);
        return;
    }
    uint32_t dirOffset = uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 |
                         uint32_t(header[3]) << 24;
    // New data always goes after everything in the file, so the directory
    // the header names stays intact until a new one has been written whole.
    m_dataEnd = static_cast<uint64_t>(fileSize);
    if (dirOffset == 0) { // no directory written yet: an empty pack
        std::fclose(f);
        return;
    }
    if (dirOffset < 4 || dirOffset >= uint64_t(fileSize)) {
        m_damage = formatMessage("directory offset %u outside the file (%ld bytes)", dirOffset, fileSize);
        std::fclose(f);
        return;
    }
    std::vector<unsigned char> dir(static_cast<size_t>(fileSize - dirOffset));
    std::fseek(f, static_cast<long>(dirOffset), SEEK_SET);
    bool read = std::fread(dir.data(), 1, dir.size(), f) == dir.size();
    std::fclose(f);
    if (!read) {
        m_damage = "cannot read the directory";
        return;
    }
    DirReader reader(dir, dirOffset);
    if (!reader.folder(*m_root, 0)) m_damage = reader.error();
}

bool MountImplPack::reopen() {
    m_reader = nullptr;
    if (m_handle) std::fclose(m_handle);
    m_handle = m_damage.empty() ? std::fopen(m_path.c_str(), m_frozen ? "rb" : "rb+") : nullptr;
    if (!m_handle && m_damage.empty()) {
        reportError(formatMessage("Bad pack file %s: cannot open it: %s", m_path.c_str(), std::strerror(errno)));
        return false;
    }
    return true;
}

bool MountImplPack::setFrozen(bool frozen) {
    if (frozen == m_frozen) return true;
    if (!frozen && !m_damage.empty()) {
        reportError(formatMessage("Bad pack file %s: damaged packs are not written to (", m_path.c_str()) +
                    m_damage + ")");
        return false;
    }
    m_frozen = frozen;
    return reopen();
}

std::string MountImplPack::innerPath(Node* node, const std::string& rest) const {
    return node->relativePath(m_node.get()) + "/" + rest;
}

bool MountImplPack::find(const std::string& path, bool folder, bool create, MountImplPackNode** folderOut,
                         MountImplPackNode::Entry** entryOut) {
    std::vector<std::string> parts = splitInner(path);
    if (!folder && parts.empty()) return false;
    size_t folders = folder ? parts.size() : parts.size() - 1;
    MountImplPackNode* at = m_root.get();
    for (size_t i = 0; i < folders; ++i) {
        auto it = at->m_folders.find(parts[i]);
        if (it == at->m_folders.end()) {
            if (!create) return false;
            it = at->m_folders.emplace(parts[i], StrongPtr<MountImplPackNode>(new MountImplPackNode())).first;
        }
        at = it->second.get();
    }
    if (folderOut) *folderOut = at;
    if (folder) return true;
    auto it = at->m_files.find(parts.back());
    if (it == at->m_files.end()) {
        if (!create) return false;
        MountImplPackNode::Entry e;
        e.offset = static_cast<uint32_t>(m_dataEnd);
        it = at->m_files.emplace(parts.back(), e).first;
    }
    if (entryOut) *entryOut = &it->second;
    return true;
}

StrongPtr<File> MountImplPack::open(Node* node, const std::string& rest, const OpenOpts& opts) {
    std::string inner = innerPath(node, rest);
    std::string where = formatMessage("Bad file at %s in pack file %s", inner.c_str(), m_path.c_str());
    if (opts.read) {
        if (opts.m_textMode) {
            reportError(where + ": pack files are read in binary mode only");
            return nullptr;
        }
        MountImplPackNode::Entry* e = nullptr;
        if (find(inner, false, false, nullptr, &e)) return StrongPtr<File>(new FilePack(this, *e));
        if (opts.errorIfMissing) reportError(where);
        return nullptr;
    }
    if (m_frozen) {
        reportError(where + ": the pack is frozen");
        return nullptr;
    }
    if (!opts.m_newFile) {
        reportError(where + ": pack files can only be written whole");
        return nullptr;
    }
    if (splitInner(inner).empty()) {
        reportError(where + ": no file name");
        return nullptr;
    }
    std::string tempPath;
    std::FILE* temp = platform::makeTempFile(platform::tempFolder() + "/tarnwing", tempPath);
    if (!temp) {
        reportError(where + ": cannot make a temporary file: " + std::strerror(errno));
        return nullptr;
    }
    return StrongPtr<File>(new FilePackWrite(this, inner, tempPath, temp));
}

int64_t MountImplPack::modTime(Node* node, const std::string& rest) {
    MountImplPackNode::Entry* e = nullptr;
    return find(innerPath(node, rest), false, false, nullptr, &e) ? e->time : 0;
}

void MountImplPack::remove(Node* node, const std::string& rest) {
    std::string inner = innerPath(node, rest);
    MountImplPackNode* folder = nullptr;
    if (!find(inner, false, false, &folder, nullptr)) return;
    if (m_frozen) {
        reportError(formatMessage("Bad file at %s in pack file %s: the pack is frozen", inner.c_str(),
                                  m_path.c_str()));
        return;
    }
    folder->m_files.erase(splitInner(inner).back());
}

void MountImplPack::list(Node* node, const WalkInfo& info, const std::string& directory) {
    MountImplPackNode* folder = nullptr;
    if (info.skip || !find(node->relativePath(m_node.get()) + directory, true, false, &folder, nullptr)) return;
    // Keep the folder alive even if a callback writes to the pack.
    StrongPtr<MountImplPackNode> keep(folder);
    std::vector<std::string> files;
    for (const auto& f : folder->m_files) files.push_back(f.first);
    for (const std::string& name : files) info.fileFn(name);
    std::vector<std::string> folders;
    for (const auto& f : folder->m_folders) folders.push_back(f.first);
    for (const std::string& name : folders) {
        WalkInfo sub = info.folderFn(name);
        list(node, sub, directory + name + "/");
    }
}

bool MountImplPack::commit(const std::string& path, const std::string& tempPath) {
    std::string where = formatMessage("Bad file at %s in pack file %s: ", path.c_str(), m_path.c_str());
    std::vector<unsigned char> bytes;
    std::FILE* temp = std::fopen(tempPath.c_str(), "rb");
    bool readOk = temp != nullptr;
    if (temp) {
        unsigned char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, temp)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        readOk = !std::ferror(temp);
        std::fclose(temp);
    }
    platform::removeFile(tempPath);
    if (m_frozen) {
        reportError(where + "the pack is frozen");
        return false;
    }
    if (!readOk) {
        reportError(where + "cannot read back its temporary file " + tempPath);
        return false;
    }
    if (m_dataEnd + bytes.size() > kMaxPack) {
        reportError(where + "the pack would grow past 4 GiB");
        return false;
    }
    m_reader = nullptr;
    if (!m_handle || !writeAt(m_handle, m_dataEnd, bytes.data(), bytes.size(), false)) {
        reportError(where + "writing to the pack failed: " + std::strerror(errno));
        return false;
    }
    MountImplPackNode::Entry* e = nullptr;
    find(path, false, true, nullptr, &e);
    e->offset = static_cast<uint32_t>(m_dataEnd);
    e->size = static_cast<uint32_t>(bytes.size());
    e->time = static_cast<int64_t>(std::time(nullptr));
    m_dataEnd += bytes.size();
    return true;
}

bool MountImplPack::writeToc() {
    if (m_frozen || !m_handle) {
        reportError(formatMessage("Bad pack file %s: its directory cannot be written while it is frozen",
                                  m_path.c_str()));
        return false;
    }
    m_reader = nullptr;
    std::vector<unsigned char> dir;
    putFolder(dir, *m_root);
    if (m_dataEnd + dir.size() > kMaxPack) {
        reportError(formatMessage("Bad pack file %s: the pack would grow past 4 GiB", m_path.c_str()));
        return false;
    }
    // The directory goes down whole before the header names it.
    std::vector<unsigned char> header;
    putU32(header, static_cast<uint32_t>(m_dataEnd));
    if (!writeAt(m_handle, m_dataEnd, dir.data(), dir.size(), true) || !writeAt(m_handle, 0, header.data(), 4, true)) {
        reportError(formatMessage("Bad pack file %s: writing the directory failed: %s", m_path.c_str(),
                                  std::strerror(errno)));
        return false;
    }
    m_dataEnd += dir.size();
    return true;
}

FilePack::FilePack(MountImplPack* pack, const MountImplPackNode::Entry& entry)
    : m_pack(pack), m_start(entry.offset), m_size(static_cast<int>(entry.size)) {}

int FilePack::read(void* buffer, int length) {
    if (length <= 0 || m_cursor >= m_size || !m_pack->m_handle) return 0;
    if (length > m_size - m_cursor) length = m_size - m_cursor;
    if (m_pack->m_reader.get() != this) {
        m_pack->m_reader = this;
        std::fseek(m_pack->m_handle, static_cast<long>(m_start) + m_cursor, SEEK_SET);
    }
    int n = static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(length), m_pack->m_handle));
    m_cursor += n;
    if (n < length) m_pack->m_reader = nullptr; // the handle is somewhere unknown now
    return n;
}

int FilePack::write(const void*, int) {
    reportError("Pack files opened for reading cannot be written");
    return 0;
}

void FilePack::seek(int position) {
    m_cursor = position < 0 ? 0 : position > m_size ? m_size : position;
    m_pack->m_reader = nullptr;
}

FilePackWrite::FilePackWrite(MountImplPack* pack, const std::string& path, const std::string& tempPath,
                             std::FILE* temp)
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

int FilePackWrite::tell() { return m_temp ? static_cast<int>(std::ftell(m_temp)) : 0; }

void FilePackWrite::seek(int position) {
    if (m_temp) std::fseek(m_temp, position, SEEK_SET);
}

void FilePackWrite::seekFromEnd(int offset) {
    if (m_temp) std::fseek(m_temp, offset, SEEK_END);
}

bool FilePackWrite::close() {
    if (!m_pack) return m_result;
    StrongPtr<MountImplPack> pack = std::move(m_pack);
    bool ok = !m_failed && !std::ferror(m_temp);
    if (std::fclose(m_temp) != 0) ok = false;
    m_temp = nullptr;
    if (!ok) {
        platform::removeFile(m_tempPath);
        reportError(formatMessage("Bad file at %s in pack file %s: writing its temporary file failed",
                                  m_path.c_str(), pack->path().c_str()));
        return m_result = false;
    }
    return m_result = pack->commit(m_path, m_tempPath);
}

} // namespace fs
