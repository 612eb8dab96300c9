/*
 * Turns a pack's folder tree into its stored bytes and back. Reading goes from readPackDirectory,
 * which checks the header and loads the directory, to the recursive DirReader::folder, which fills
 * the tree while one shared position moves through the bytes. Writing goes through putFolder,
 * which emits the same fields in the same order, so a change to one side needs the matching change
 * in the other. The first failed check stores its reason as text and the callers pass the failure
 * up.
 */
#include "fs/PackDirectory.h"

#include "core/Strings.h"
#include "fs/MountImplPackNode.h"
#include "fs/Node.h"

namespace fs {

namespace {

const uint32_t kMaxName = 1000;  // names are shorter than this
const int kMaxDepth = 64;        // deeper folder records mean a damaged pack

// A name stored in a pack must stay one component: it may come back out as a
// file name on disk. Both separators count, as they do in virtual paths.
bool isSafeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '\0' || isPathSeparator(c)) return false;
    }
    return true;
}

// Reads a directory held in memory, checking every count, length and offset
// against what is really there.
class DirReader {
public:
    DirReader(const std::vector<unsigned char>& bytes, uint32_t dataLimit) : m_bytes(bytes), m_limit(dataLimit) {}

    // Reads the record at the current position, subfolders included, and leaves the position just
    // after it; on false `out` may be partly filled.
    bool folder(MountImplPackNode& out, int depth) {
        // The root is depth 0, so depth 64 still passes and 65 fails. Testing before anything is
        // read bounds the recursion.
        if (depth > kMaxDepth) return fail(formatMessage("folders nested deeper than %d levels", kMaxDepth));
        uint32_t files;
        if (!u32(files)) return false;
        // Each file takes at least 20 bytes, so a larger count cannot be real.
        if (files > remaining() / 20) return fail(formatMessage("file count %u larger than the directory", files));
        for (uint32_t i = 0; i < files; ++i) {
            std::string name;
            MountImplPackNode::Entry e;
            uint32_t time[2];
            // The operands run left to right, so their order is the field order in the file.
            if (!string(name) || !u32(e.offset) || !u32(e.size) || !u32(time[0]) || !u32(time[1])) return false;
            // The low word comes first: words 5 and 1 give 4294967296 + 5 = 4294967301.
            e.time = static_cast<int64_t>(static_cast<uint64_t>(time[1]) << 32 | time[0]);
            // The sum is taken in 64 bits: offset 0xfffffff0 with size 0x20 would wrap to 0x10 in
            // 32 bits and pass. Data may end exactly at the limit.
            if (e.offset < 4 || uint64_t(e.offset) + e.size > m_limit) {
                return fail(formatMessage("file %s has data at %u, %u bytes, outside the data area (4 to %u)",
                                          name.c_str(), e.offset, e.size, m_limit));
            }
            if (!out.m_files.emplace(name, e).second) return fail("file " + name + " is listed twice");
        }
        uint32_t folders;
        if (!u32(folders)) return false;
        // A folder takes at least 12 bytes, its name length and two counts, so 30 bytes left allow
        // no more than 2.
        if (folders > remaining() / 12)
            return fail(formatMessage("folder count %u larger than the directory", folders));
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
    // m_pos must not pass the end, or this unsigned difference would wrap to a huge count; u32 and
    // string therefore test it before they advance.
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
        // Unsigned, so a negative time splits cleanly: -1 becomes two words of 0xffffffff, which
        // folder() joins back to -1.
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

}  // namespace

std::string readPackDirectory(std::FILE* pack, MountImplPackNode& root, uint64_t& dataEnd) {
    std::fseek(pack, 0, SEEK_END);
    long fileSize = std::ftell(pack);
    unsigned char header[4];
    std::fseek(pack, 0, SEEK_SET);
    // A failed ftell gives -1 and is caught here too, before the size is cast to unsigned.
    if (fileSize < 4 || std::fread(header, 1, 4, pack) != 4) {
        return formatMessage("header cut short (%ld bytes)", fileSize);
    }
    if (uint64_t(fileSize) > kPackMaxBytes) return formatMessage("%ld bytes is larger than a pack can be", fileSize);
    uint32_t dirOffset =
        uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 | uint32_t(header[3]) << 24;
    dataEnd = static_cast<uint64_t>(fileSize);
    if (dirOffset == 0) return "";  // no directory written yet: an empty pack
    // Offsets 1 to 3 would point into the header, and one equal to the file size would leave no
    // directory bytes. Past this test the buffer below has at least one byte.
    if (dirOffset < 4 || dirOffset >= uint64_t(fileSize)) {
        return formatMessage("directory offset %u outside the file (%ld bytes)", dirOffset, fileSize);
    }
    std::vector<unsigned char> dir(static_cast<size_t>(fileSize - dirOffset));
    std::fseek(pack, static_cast<long>(dirOffset), SEEK_SET);
    if (std::fread(dir.data(), 1, dir.size(), pack) != dir.size()) return "cannot read the directory";
    // File data must end where the directory starts, so the directory offset doubles as the data
    // limit.
    return decodePackDirectory(dir, dirOffset, root);
}

std::string decodePackDirectory(const std::vector<unsigned char>& bytes, uint32_t dataLimit, MountImplPackNode& root) {
    DirReader reader(bytes, dataLimit);
    // A false from folder() has gone through fail(), so a damaged record cannot come back as an
    // empty string.
    return reader.folder(root, 0) ? std::string() : reader.error();
}

std::vector<unsigned char> encodePackDirectory(const MountImplPackNode& root) {
    std::vector<unsigned char> out;
    putFolder(out, root);
    return out;
}

// Offset 0 gives four zero bytes, which readPackDirectory takes as a pack without a directory.
std::vector<unsigned char> encodePackHeader(uint32_t directoryOffset) {
    std::vector<unsigned char> out;
    putU32(out, directoryOffset);
    return out;
}

}  // namespace fs
