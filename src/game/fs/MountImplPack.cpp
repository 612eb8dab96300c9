/*
 * Serves files from one pack file through a folder tree in memory whose entries name byte ranges
 * of it. Construction loads the stored directory or creates a new pack, then opens the one handle
 * that appends and read streams share. A written file collects in a temporary file; commit appends
 * its bytes at m_dataEnd and only then changes the tree. Commits and removals reach the stored
 * directory only through writeToc, which must therefore come after the written streams are closed
 * and before the pack is frozen again.
 */
#include "fs/MountImplPack.h"

#include "core/EngError.h"
#include "core/Strings.h"
#include "fs/FilePack.h"
#include "fs/FilePackWrite.h"
#include "fs/Node.h"
#include "fs/PackDirectory.h"
#include "platform/Paths.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

StrongPtr<fs::MountImplPack> g_packMount;

namespace fs {

namespace {

// With `sync` the bytes are on the disk before it returns.
bool writeAt(std::FILE* f, uint64_t pos, const void* data, size_t size, bool sync) {
    if (std::fseek(f, static_cast<long>(pos), SEEK_SET) != 0) return false;
    if (size > 0 && std::fwrite(data, 1, size, f) != size) return false;
    return sync ? platform::syncFile(f) == 0 : std::fflush(f) == 0;
}

}  // namespace

MountImplPack::MountImplPack(const std::string& path) : m_path(path), m_root(new MountImplPackNode()) {
    readDirectory();
    if (!m_damage.empty()) {
        reportError(formatMessage("Bad pack file %s: ", m_path.c_str()) + m_damage);
        // Drops whatever the failed read had already put in the tree, so lookups find nothing.
        m_root = new MountImplPackNode();
    }
    reopen();
}

// Closing stores no directory: files committed since the last successful writeToc are not in the
// pack when it is next opened.
MountImplPack::~MountImplPack() {
    if (m_handle) std::fclose(m_handle);
}

void MountImplPack::readDirectory() {
    std::FILE* f = std::fopen(m_path.c_str(), "rb");
    if (!f) {
        // Only a pack that does not exist is created. Any other failure may hide an existing file,
        // which "wb" would cut to nothing.
        if (errno != ENOENT) {
            m_damage = std::string("cannot open it: ") + std::strerror(errno);
            return;
        }
        std::FILE* created = std::fopen(m_path.c_str(), "wb");
        unsigned char zero[4] = {0, 0, 0, 0};
        bool ok = created && std::fwrite(zero, 1, 4, created) == 4;
        // Buffered bytes may be written out only at fclose, so a full disk can show up here first.
        if (created && std::fclose(created) != 0) ok = false;
        if (!ok) m_damage = std::string("cannot create it: ") + std::strerror(errno);
        m_dataEnd = 4;
        return;
    }
    m_damage = readPackDirectory(f, *m_root, m_dataEnd);
    std::fclose(f);
}

// The mode follows m_frozen, so the flag must be set before the call. A damaged pack gets no
// handle, yet the result is true.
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
        reportError(formatMessage("Bad pack file %s: damaged packs are not written to (", m_path.c_str()) + m_damage +
                    ")");
        return false;
    }
    m_frozen = frozen;
    return reopen();
}

// The mount's own node has an empty relative path, which gives "/" + rest; find ignores the empty
// component. Node "a/b" with rest "c.txt" gives "a/b/c.txt".
std::string MountImplPack::innerPath(Node* node, const std::string& rest) const {
    return node->relativePath(m_node.get()) + "/" + rest;
}

// Walks down from m_root by component; for a file the last one is looked up in m_files. "a/b.txt"
// as a file enters folder a and then finds b.txt, while as a folder it needs both names in
// m_folders. An empty path is the root folder but never a file. The results point into the tree,
// so erasing a file ends the use of its entry pointer.
bool MountImplPack::find(const std::string& path, bool folder, bool create, MountImplPackNode** folderOut,
                         MountImplPackNode::Entry** entryOut) {
    std::vector<std::string> parts = splitFsPath(path);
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
    if (splitFsPath(inner).empty()) {
        reportError(where + ": no file name");
        return nullptr;
    }
    // Neither the tree nor the pack changes until commit, so lookups keep finding the old contents
    // while the new ones are being written.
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
    // A missing file returns quietly, even while frozen. A hit also proves that the path has a
    // last component, which back() below relies on.
    if (!find(inner, false, false, &folder, nullptr)) return;
    if (m_frozen) {
        reportError(formatMessage("Bad file at %s in pack file %s: the pack is frozen", inner.c_str(), m_path.c_str()));
        return;
    }
    folder->m_files.erase(splitFsPath(inner).back());
}

void MountImplPack::list(Node* node, const WalkInfo& info, const std::string& directory) {
    MountImplPackNode* folder = nullptr;
    if (info.skip || !find(node->relativePath(m_node.get()) + directory, true, false, &folder, nullptr)) return;
    // Keep the folder alive even if a callback writes to the pack.
    StrongPtr<MountImplPackNode> keep(folder);
    // Names are copied first because a callback that adds or removes a file would change the map
    // while it is being walked.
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
    // Done before the checks below, so a refused commit drops its temporary file too.
    platform::removeFile(tempPath);
    if (m_frozen) {
        reportError(where + "the pack is frozen");
        return false;
    }
    if (!readOk) {
        reportError(where + "cannot read back its temporary file " + tempPath);
        return false;
    }
    if (m_dataEnd + bytes.size() > kPackMaxBytes) {
        reportError(where + "the pack would grow past 4 GiB");
        return false;
    }
    // The write moves the shared handle, so no stream may go on counting as the one that last
    // positioned it.
    m_reader = nullptr;
    if (!m_handle || !writeAt(m_handle, m_dataEnd, bytes.data(), bytes.size(), false)) {
        reportError(where + "writing to the pack failed: " + std::strerror(errno));
        return false;
    }
    MountImplPackNode::Entry* e = nullptr;
    // Comes after the write, so a failed one leaves the old entry in force. Replacing a file
    // redirects its entry and leaves the old bytes in place. With m_dataEnd at 4, a 10-byte file
    // gets offset 4 and size 10, and m_dataEnd becomes 14.
    find(path, false, true, nullptr, &e);
    e->offset = static_cast<uint32_t>(m_dataEnd);
    e->size = static_cast<uint32_t>(bytes.size());
    e->time = static_cast<int64_t>(std::time(nullptr));
    m_dataEnd += bytes.size();
    return true;
}

bool MountImplPack::writeToc() {
    if (m_frozen || !m_handle) {
        reportError(
            formatMessage("Bad pack file %s: its directory cannot be written while it is frozen", m_path.c_str()));
        return false;
    }
    m_reader = nullptr;
    std::vector<unsigned char> dir = encodePackDirectory(*m_root);
    if (m_dataEnd + dir.size() > kPackMaxBytes) {
        reportError(formatMessage("Bad pack file %s: the pack would grow past 4 GiB", m_path.c_str()));
        return false;
    }
    // The directory goes down whole before the header names it.
    std::vector<unsigned char> header = encodePackHeader(static_cast<uint32_t>(m_dataEnd));
    if (!writeAt(m_handle, m_dataEnd, dir.data(), dir.size(), true) || !writeAt(m_handle, 0, header.data(), 4, true)) {
        reportError(
            formatMessage("Bad pack file %s: writing the directory failed: %s", m_path.c_str(), std::strerror(errno)));
        return false;
    }
    // Steps past the directory the header now names, so the next commit cannot overwrite it. A
    // 30-byte directory written at 14 puts the next file at 44.
    m_dataEnd += dir.size();
    return true;
}

}  // namespace fs
