#pragma once
/// The parse context of one SWF file, made by `Swf::load` and gone at its end:
/// the bytes, the bit buffer, the stacks of the timelines and tags being read,
/// and the primitive reads the tag handlers use (all little-endian).
///
/// Nothing in the file is trusted. Every read is bounded by the innermost tag
/// being read (the file's end on the main timeline); a read past it fails the
/// reader instead of reading on, and further reads return 0. A failure inside a
/// tag skips that tag's character: the innermost handlers see `ok()` false and
/// keep nothing, and a sprite being read is dropped with whatever failed in
/// it. A failure of the file's structure (header, a tag header or length past
/// the end) skips the whole file. Each is one line on channel "swfLoad".

#include "core/Matrix.h"
#include "swf/SwfCache.h"
#include "swf/SwfColorTransform.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class Swf;
class SwfChar;
class SwfSprite;

class SwfReader {
public:
    /// Sprites may nest (by DefineSprite tags or by placing each other) this deep.
    static constexpr int kMaxNesting = 64;
    /// All display lists of one file together may hold this many entries.
    static constexpr long long kMaxDisplayListEntries = 1LL << 22;
    /// One draw or hit test of a sprite may reach this many sprite instances,
    /// itself and every nested one counted each time it is placed.
    static constexpr long long kMaxSpriteInstances = 1LL << 14;

    SwfReader(Swf* movie, const uint8_t* bytes, size_t size);

    // ---- The file ----
    /// Checks the signature and reads the header; false (file failed) when it is not an uncompressed SWF.
    bool readHeader();
    /// Reads one timeline level up to its End tag, the end of the enclosing tag or a failure.
    /// True when the level ended with its End tag.
    bool readTags();
    /// Reads one tag and runs its handler, if any; the cursor ends at the tag's end.
    void readTag();

    // ---- Primitive reads ----
    uint32_t readUI8();
    uint32_t readUI16();
    uint32_t readUI32();
    /// n bits (0 to 32), most significant first.
    uint32_t readUB(int n);
    /// n bits sign-extended from bit n - 1; 0 for n = 0.
    int32_t readSB(int n);
    /// 16.16 fixed point in n bits.
    float readFB(int n);
    /// A RECT as xMin, yMin, xMax, yMax in twips.
    void readRect(int out[4]);
    /// A MATRIX; column vectors, translation in twips. Discards the bit buffer at its end.
    Mat3 readMatrix();
    /// A CXFORMWITHALPHA into `out`; multiply terms it does not hold keep their values.
    void readColorTransform(SwfColorTransform& out);
    uint32_t readEncodedU32();
    /// A zero-terminated string; failing when the tag ends before the zero.
    std::string readString();
    void skipBytes(size_t n);
    /// Drops the unread bits of the current byte.
    void discardBits() { bitCount = 0; }

    // ---- Failures ----
    bool ok() const { return !m_failed; }
    /// Fails the innermost character being read (logged once, by the top-level tag); returns false.
    bool fail(const std::string& why);
    bool fileFailed() const { return m_fileFailed; }
    /// Why the file failed.
    const std::string& fileFailure() const { return m_fileFailure; }

    // ---- Characters ----
    /// The innermost tag code being handled.
    int tagCode() const { return tagCodes.back(); }
    /// Byte offset of the cursor in the file.
    long offset() const { return static_cast<long>(cursor - data); }
    /// Fails when the id already names a character: a character is defined once.
    bool checkNewId(int id);
    /// Stores the character at its id, growing `characters` as needed.
    void defineCharacter(SwfChar* c);
    /// Takes a failed character out again.
    void undefineCharacter(int id);
    /// Checks what a sprite just read places and records its nesting depth
    /// and instance count; false (failed) for a sprite that places itself,
    /// nests too deep, reaches more than `kMaxSpriteInstances` instances, or
    /// whose display lists would pass the file's allowance.
    bool checkSprite(const SwfSprite& sprite);
    /// Counts a sprite's declared frames against the file; false (failed) when
    /// they pass what the file could hold.
    bool claimFrames(int frameCount);

    const uint8_t* data;                          ///< the whole file
    const uint8_t* cursor;                        ///< the read position
    const uint8_t* end;                           ///< one past the last byte of the movie
    int bitValue = 0;                             ///< unread bits of the current byte
    int bitCount = 0;                             ///< how many (0 to 8); byte-aligned reads set it to 0 first
    std::vector<int> frameCounters;               ///< per open timeline level: the frame being read
    std::vector<int> tagCodes;                    ///< per running handler, innermost last
    std::vector<int> tagLengths;                  ///< likewise
    std::vector<bool> stopFlags;                  ///< per open timeline level: its End tag was read
    std::vector<SwfSprite*> sprites;              ///< sprites whose DefineSprite is being read, innermost last
    bool cacheMissing = true;                     ///< no valid cache file was read
    std::unordered_map<int, float> cachedScales;  ///< sprite id to display scale, from the cache
    std::map<int, SwfCacheShape> cachedShapes;    ///< shape id to its tessellation, from the cache
    Swf* swf;                                     ///< the movie being filled

private:
    /// The innermost tag's end, or the movie's end on the main timeline.
    const uint8_t* limit() const { return m_tagEnds.empty() ? end : m_tagEnds.back(); }
    /// Whether n more bytes lie before the limit; fails the reader when not.
    bool have(size_t n);
    bool failFile(const std::string& why);
    void log(const std::string& text) const;

    std::vector<const uint8_t*> m_tagEnds;
    bool m_failed = false;
    std::string m_failure;
    bool m_fileFailed = false;
    std::string m_fileFailure;
    std::unordered_map<int, int> m_spriteNesting;  ///< sprite id to its nesting depth, 1 for a sprite of shapes
    /// Sprite id to the instances one draw of it reaches in its fullest frame, itself included.
    std::unordered_map<int, long long> m_spriteInstances;
    long long m_displayListEntries = 0;
    long long m_framesClaimed = 0;
};
