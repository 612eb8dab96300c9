#pragma once
/// `ShaderProgramCache`: a linked GLSL program kept as the driver's own
/// binary in one file, so that a later start loads it instead of compiling
/// and linking its sources. The file says which sources and which driver made
/// it (a 64-bit hash of both source texts and of the GL vendor, renderer and
/// version strings); a file made from other sources or by another driver, a
/// damaged file, or a binary the driver refuses (llvmpipe refuses one made
/// with another number of cores), gives no program, and the caller compiles
/// as before (and saves the new program over the old file).
/// A driver that offers no binary format (Mesa without its disk cache) makes
/// the cache do nothing.
///
/// File format, little-endian: "TWPB", version (u32, 1), key (u64), binary
/// format (u32), binary length (u32), the binary; nothing after it.
/// Main thread only; needs the GL context.

#include <cstdint>
#include <string>

class ShaderProgramCache {
public:
    /// The largest binary read or written, in bytes; a larger file is damaged.
    static constexpr uint32_t kMaxBinaryBytes = 64u << 20;

    /// A cache in the file at a virtual path, for a program of these sources.
    ShaderProgramCache(const std::string& path, const std::string& vertexSource, const std::string& fragmentSource);

    /// A program linked from the file's binary, or 0 when there is none to
    /// use: no file or a driver without binaries (silently), or a file that
    /// does not fit (logged on "startup" with the reason).
    unsigned load() const;
    /// Writes the linked program's binary to the file; a failure is logged
    /// on "startup" (the next start compiles again, nothing more).
    void save(unsigned program) const;

    /// Asks the driver to keep a program's binary retrievable; call before linking it.
    static void markRetrievable(unsigned program);

    const std::string& path() const { return m_path; }
    uint64_t key() const { return m_key; }

private:
    std::string m_path;
    uint64_t m_key = 0;
};
