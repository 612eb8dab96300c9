/*
 * Stores a linked GL program's driver binary in a file and turns it back into a program on a later
 * run. The constructor hashes the sources and the driver's strings into a key, `save` writes that
 * key in the header, and `load` accepts only a file whose header, size and key agree before
 * handing the binary to GL. For a new program the order is `markRetrievable`, link, `save`. A
 * result of 0 from `load` tells the caller to compile.
 */
#include "render/ShaderProgramCache.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "fs/File.h"
#include "fs/FileSystem.h"
#include "fs/OpenOpts.h"

#include <GL/glew.h>

#include <cstring>
#include <vector>

namespace {

const char kProgramCacheMagic[4] = {'T', 'W', 'P', 'B'};
// `load` rejects any other number, so a change to the header layout needs a new value here.
const uint32_t kProgramCacheVersion = 1;
// Magic, version, key, binary format and length: 24 bytes, with fields at offsets 0, 4, 8, 16 and
// 20. `load` uses these offsets as literals, so both must change together.
const size_t kProgramCacheHeaderBytes = 4 + 4 + 8 + 4 + 4;

// FNV-1a, 64 bits: the key only tells one set of sources and driver from another.
void hashInto(uint64_t& hash, const std::string& text) {
    // Unsigned, so a byte above 127 is not sign-extended and alters only the low eight bits before
    // the multiplication.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // A separator: "ab" + "c" and "a" + "bc" differ.
    hash ^= 0xff;
    hash *= 1099511628211ull;
}

std::string glString(GLenum name) {
    const GLubyte* text = glGetString(name);
    // `glGetString` returns null on an error, and a `std::string` cannot be built from null.
    return text ? reinterpret_cast<const char*>(text) : "";
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
uint32_t getU32(const uint8_t* p) {
    // Each byte is widened before its shift, so a top byte of 0x80 or more does not overflow a
    // signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// On "startup", beside the compile lines it explains: a cache that does not
// fit is no fault (a new driver, new sources, another core count under
// llvmpipe), and "render" carries the frame counters.
void logCacheLine(const std::string& path, const char* what) {
    logLine("startup", formatMessage("Program cache %s: %s", path.c_str(), what).c_str());
}

}  // namespace

ShaderProgramCache::ShaderProgramCache(const std::string& path, const std::string& vertexSource,
                                       const std::string& fragmentSource)
    : m_path(path), m_key(14695981039346656037ull) {
    // The order of these five calls is part of the key: swapping two of them makes existing files
    // unfit. The last three query GL, so a context must already be current when the object is
    // constructed.
    hashInto(m_key, vertexSource);
    hashInto(m_key, fragmentSource);
    hashInto(m_key, glString(GL_VENDOR));
    hashInto(m_key, glString(GL_RENDERER));
    hashInto(m_key, glString(GL_VERSION));
}

void ShaderProgramCache::markRetrievable(unsigned program) {
    // GLEW fills in the entry point only where the driver offers it; without this test the call
    // could go through a null pointer.
    if (GLEW_VERSION_4_1 || GLEW_ARB_get_program_binary) {
        glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    }
}

unsigned ShaderProgramCache::load() const {
    if (!(GLEW_VERSION_4_1 || GLEW_ARB_get_program_binary)) return 0;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0) return 0;  // the driver takes no binaries (Mesa with its disk cache off)
    fs::OpenOpts opts(m_path);
    opts.errorIfMissing = false;
    std::string reports;
    fs::CollectReports collect(reports);
    StrongPtr<fs::File> file = fs::open(opts);
    if (!file) return 0;
    std::vector<uint8_t> bytes;
    const std::string unread = file->readWhole(bytes);
    file->close();
    if (!unread.empty()) {
        logCacheLine(m_path, formatMessage("the file %s; compiling", unread.c_str()).c_str());
        return 0;
    }
    // The size test comes first, so the reads after it, here and in the header fields below, stay
    // inside the buffer.
    if (bytes.size() < kProgramCacheHeaderBytes || std::memcmp(bytes.data(), kProgramCacheMagic, 4) != 0 ||
        getU32(&bytes[4]) != kProgramCacheVersion) {
        logCacheLine(m_path, "not a program cache of this version; compiling");
        return 0;
    }
    uint64_t key = 0;
    // Assembles bytes 8 to 15 lowest first, matching the low and high halves `save` writes in that
    // order.
    for (int i = 0; i < 8; ++i) key |= uint64_t(bytes[8 + size_t(i)]) << (8 * i);
    const uint32_t format = getU32(&bytes[16]);
    const uint32_t length = getU32(&bytes[20]);
    // The size must match exactly, so truncated files and files with trailing bytes both fail: a
    // length of 1000 needs a file of 1024 bytes. The upper bound also keeps the later cast to
    // `GLsizei` in range.
    if (length > kMaxBinaryBytes || bytes.size() != kProgramCacheHeaderBytes + length) {
        logCacheLine(m_path, "the file is damaged; compiling");
        return 0;
    }
    if (key != m_key) {
        logCacheLine(m_path, "made from other sources or by another driver; compiling");
        return 0;
    }
    const GLuint program = glCreateProgram();
    if (program == 0) return 0;
    // This takes the place of compiling and linking; the driver reports acceptance or refusal
    // through the link status read next.
    glProgramBinary(program, format, bytes.data() + kProgramCacheHeaderBytes, GLsizei(length));
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A refused binary may leave an error flag behind; the compile that follows must not inherit it.
    while (glGetError() != GL_NO_ERROR) {}
    if (linked != GL_TRUE) {
        glDeleteProgram(program);
        logCacheLine(m_path, "the driver refuses the binary; compiling");
        return 0;
    }
    return program;
}

void ShaderProgramCache::save(unsigned program) const {
    if (!(GLEW_VERSION_4_1 || GLEW_ARB_get_program_binary)) return;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0) return;  // the driver keeps no binaries: nothing to save
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    // `load` would reject anything above the limit, so such a binary is not written at all.
    if (length <= 0 || uint32_t(length) > kMaxBinaryBytes) return;
    std::vector<uint8_t> binary(static_cast<size_t>(length));
    GLsizei got = 0;
    GLenum format = 0;
    glGetProgramBinary(program, length, &got, &format, binary.data());
    if (got <= 0 || got > length) return;

    std::vector<uint8_t> bytes(kProgramCacheMagic, kProgramCacheMagic + 4);
    putU32(bytes, kProgramCacheVersion);
    putU32(bytes, uint32_t(m_key));
    putU32(bytes, uint32_t(m_key >> 32));
    putU32(bytes, uint32_t(format));
    // Records the count GL actually returned, not the size asked for, because `load` compares it
    // with the bytes that follow.
    putU32(bytes, uint32_t(got));
    bytes.insert(bytes.end(), binary.begin(), binary.begin() + got);

    std::string reports;
    fs::CollectReports collect(reports);
    fs::OpenOpts opts(m_path);
    opts.read = false;
    StrongPtr<fs::File> file = fs::open(opts);
    const bool wrote = file && file->writeAll(bytes.data(), int64_t(bytes.size()));
    // The file is closed even after a failed write, and a failed close also counts as not written.
    const bool closed = file && file->close();
    if (!wrote || !closed) {
        logCacheLine(m_path, formatMessage("not written (%s); the next start compiles again", reports.c_str()).c_str());
    }
}
