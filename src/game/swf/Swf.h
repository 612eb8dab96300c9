#pragma once
/// One SWF movie read from "/assets": its characters by id and its exports by
/// name. Movies are read once, by path, and kept for the whole run in a
/// registry; exported sprites are found by their full name ("/" and the export
/// name) across all movies, the one read last winning. Main thread only.
///
/// A file that cannot be read as an uncompressed SWF (missing, compressed,
/// damaged, cut short) is logged on "swfLoad" and gives an empty movie; a
/// damaged character in an otherwise sound file is logged and left out. Bad
/// art never stops the game.

#include "core/RefCounted.h"
#include "swf/SwfChar.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SwfCacheData;

class SwfSprite;

class Swf : public RefCounted {
public:
    Swf() = default;
    /// Drops the animation links of its sprites first, so that links in a loop
    /// do not keep each other's sprites alive.
    ~Swf() override;

    /// The movie at the path (relative to "/assets", beginning with "/"),
    /// read on first request and kept.
    static StrongPtr<Swf> get(const std::string& path);

    /// Fills this movie from "/assets" + path.
    void load(const std::string& path);
    /// The same from bytes in memory, named by the path.
    /// `cache`, when given, is the movie's decoded tessellation cache: its
    /// scales and the shapes whose fill count matches are taken from it.
    void loadFromMemory(const std::string& path, const uint8_t* bytes, size_t size, SwfCacheData* cache = nullptr);
    /// Writes "/swfCache" + `name`: every sprite's display scale and the
    /// tessellation of every referenced, tessellated shape. False on failure.
    bool writeCache() const;

    /// The character with the id, or null (never defined, or beyond the table).
    SwfChar* character(int id) const;

    std::string name;  ///< the path given to `load`
    /// Indexed by character id; slots never defined stay null.
    std::vector<StrongPtr<SwfChar>> characters;
    std::map<std::string, int> exports;  ///< export name to character id
    bool cacheMissing = false;           ///< no valid cache file was read

private:
    /// Decodes "/swfCache" + path when it is fresh; false when missing, stale or malformed.
    static bool readCacheFile(const std::string& path, SwfCacheData& cache);
    void linkExports();
};

/// The sprite registered under the full name ("/" and the export name), or null.
SwfSprite* findSwfSprite(const std::string& fullName);

/// Whether an export name can name a sprite, a template and its file: after
/// an optional leading "/", every "/"-separated part is neither empty, "."
/// nor "..", and there is no NUL byte or backslash. The loader skips the
/// exports that fail, with a "swfLoad" line.
bool isSafeSwfExportName(const std::string& exportName);

/// Drops the drawable blocks of every movie read, and the movies, while the GL
/// context still exists (their buffers cannot outlive it); at the end of the run.
void unloadSwfAssets();

/// Forgets every movie and registered sprite, for tests and the fuzzer.
void resetSwfRegistriesForTests();
