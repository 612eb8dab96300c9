/*
 * Decodes a compiled sprite file front to back into plain structs. `read` takes the sub-sprite
 * table, the base record and then the animations, whose frames go through the same `readRecord` as
 * the base. All steps share one position, `m_pos`, which only moves forward, so each field must be
 * read in stored order and a reader serves for one pass. Each helper returns false on a fault, and
 * the callers pass that straight up, leaving the output partly filled. Pixel levels are not
 * copied, so the input buffer must outlive the result.
 */
#include "render/SpriteFileReader.h"

#include "core/Strings.h"

#include <cstring>

namespace {

// The least bytes an element can take, so that a count can be checked
// against what is left before anything is allocated for it.
constexpr size_t kMinSubSprite = 4 + 4 * 4;
// Size, the three floats, compression and two empty strings make 32 bytes. A record that names a
// pack ends there, so the mask and level counts must not be added.
constexpr size_t kMinRecord = 4 * 2 + 4 * 3 + 4 + 4 + 4;
// In stored order: name length, frame count, loop, loop duration, maintain-last, then the counts
// of frame order, frame times, events and event times, 30 bytes in all. A new field in the format
// has to be added here too.
constexpr size_t kMinAnim = 4 + 4 + 1 + 4 + 1 + 4 + 4 + 4 + 4;
constexpr size_t kMinEvent = 4 + 4;

// Block bytes of a compressed level: 4 x 4 pixels per block.
int64_t compressedSize(int compression, int width, int height) {
    // Partly filled blocks count as whole ones: 5x3 pixels take 2x1 blocks, which is 16 bytes in
    // mode 1 and 32 in the others. Widening before the + 3 keeps the largest int32 size from
    // overflowing.
    const int64_t blocks = ((int64_t(width) + 3) / 4) * ((int64_t(height) + 3) / 4);
    return blocks * (compression == 1 ? 8 : 16);
}

}  // namespace

bool SpriteFileReader::fail(const std::string& what) {
    // Keeps the first message only. The byte is the current position: the start of a value that
    // could not be read, but just past one that was read and then refused.
    if (m_error.empty()) m_error = formatMessage("%s at byte %d", what.c_str(), int(m_pos));
    return false;
}

bool SpriteFileReader::readInt(int32_t& out) {
    if (left() < 4) return fail("the file ends early");
    const uint8_t* p = m_data + m_pos;
    // Put together from single bytes, so neither the machine's byte order nor the alignment of the
    // data matters.
    out = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    m_pos += 4;
    return true;
}

bool SpriteFileReader::readFloat(float& out) {
    int32_t bits = 0;
    if (!readInt(bits)) return false;
    std::memcpy(&out, &bits, 4);
    return true;
}

bool SpriteFileReader::readBool(bool& out) {
    if (left() < 1) return fail("the file ends early");
    out = m_data[m_pos] != 0;
    m_pos += 1;
    return true;
}

bool SpriteFileReader::readString(std::string& out) {
    int32_t n = 0;
    if (!readInt(n)) return false;
    // Tested before the cast to size_t, where a negative length would become a huge one.
    if (n < 0 || n >= kMaxStringLength) return fail(formatMessage("a string length of %d", n));
    if (size_t(n) > left()) return fail(formatMessage("a string of %d bytes with %d left", n, int(left())));
    out.assign(reinterpret_cast<const char*>(m_data + m_pos), size_t(n));
    m_pos += size_t(n);
    return true;
}

bool SpriteFileReader::readCount(int32_t& out, size_t minElementSize, const char* what) {
    if (!readInt(out)) return false;
    if (out < 0) return fail(formatMessage("a negative %s count (%d)", what, out));
    // Stops a damaged count before the caller resizes a vector for it: 10 animations need at least
    // 300 bytes, so 299 left is a fault. The 64-bit product cannot wrap.
    if (uint64_t(out) * minElementSize > left()) {
        return fail(formatMessage("%d %s with only %d bytes left", out, what, int(left())));
    }
    return true;
}

bool SpriteFileReader::read(SpriteFileData& out) {
    int32_t hasSubSprites = 0;
    if (!readInt(hasSubSprites)) return false;
    if (hasSubSprites != 0 && hasSubSprites != 1) {
        return fail(formatMessage("a sub-sprite flag of %d", hasSubSprites));
    }
    out.hasSubSprites = hasSubSprites == 1;
    if (out.hasSubSprites) {
        int32_t n = 0;
        if (!readCount(n, kMinSubSprite, "sub-sprites")) return false;
        out.subSprites.resize(size_t(n));
        for (SubSpriteData& s : out.subSprites) {
            if (!readString(s.name) || !readFloat(s.left) || !readFloat(s.top) || !readFloat(s.right) ||
                !readFloat(s.bottom)) {
                return false;
            }
        }
    }
    // The table comes before the base record in the stream, so its rectangles can be checked only
    // after this call has given the image size.
    if (!readRecord(out.base)) return false;
    if (out.base.pack.empty()) {
        // Sub-images must lie on the pack's own pixels: the hit test reads its mask there.
        for (const SubSpriteData& s : out.subSprites) {
            // Written as a negated "all hold" test so that a NaN edge, for which every comparison
            // is false, is refused too.
            if (!(s.left >= 0 && s.top >= 0 && s.left <= s.right && s.top <= s.bottom &&
                  s.right <= float(out.base.width) && s.bottom <= float(out.base.height))) {
                return fail(formatMessage("sub-sprite %s lies outside the %dx%d image", s.name.c_str(), out.base.width,
                                          out.base.height));
            }
        }
    }
    int32_t animCount = 0;
    if (!readCount(animCount, kMinAnim, "animations")) return false;
    out.anims.resize(size_t(animCount));
    for (SpriteAnimData& a : out.anims) {
        if (!readAnim(a)) return false;
    }
    return true;
}

bool SpriteFileReader::readRecord(SpriteRecordData& out) {
    float scale = 0;
    // The scale is read to get past its four bytes; the record does not keep it.
    if (!readInt(out.width) || !readInt(out.height) || !readFloat(out.regX) || !readFloat(out.regY) ||
        !readFloat(scale) || !readInt(out.compression) || !readString(out.path) || !readString(out.pack)) {
        return false;
    }
    if (out.width < 0 || out.height < 0) {
        return fail(formatMessage("an image size of %dx%d", out.width, out.height));
    }
    if (out.compression < 0 || out.compression > 3) {
        return fail(formatMessage("an unknown compression %d", out.compression));
    }
    // A record that names a pack has no mask or levels in the stream, so reading on would take the
    // next record's bytes for them.
    if (!out.pack.empty()) return true;

    int32_t maskBytes = 0;
    if (!readCount(maskBytes, 1, "hit-mask bytes")) return false;
    // One bit per pixel, rounded up: a 3x3 image needs (9 + 7) / 8 = 2 bytes. A longer mask is
    // accepted and kept whole.
    const uint64_t needed = (uint64_t(out.width) * uint64_t(out.height) + 7) / 8;
    if (uint64_t(maskBytes) < needed) {
        return fail(formatMessage("a hit mask of %d bytes for a %dx%d image", maskBytes, out.width, out.height));
    }
    out.hitMask.assign(m_data + m_pos, m_data + m_pos + maskBytes);
    m_pos += size_t(maskBytes);

    int32_t levelCount = 0;
    // Each level starts with two int32 sizes, hence at least 8 bytes.
    if (!readCount(levelCount, 8, "levels")) return false;
    if (levelCount == 0 || levelCount > kMaxLevels) {
        return fail(formatMessage("%d pixel levels", levelCount));
    }
    out.levels.resize(size_t(levelCount));
    for (SpriteLevelData& level : out.levels) {
        if (!readLevel(out.compression, level)) return false;
    }
    return true;
}

bool SpriteFileReader::readLevel(int compression, SpriteLevelData& out) {
    if (!readInt(out.width) || !readInt(out.height)) return false;
    // Unlike a record, whose size may be 0, a level must have at least one pixel each way.
    if (out.width < 1 || out.height < 1) {
        return fail(formatMessage("a level of %dx%d pixels", out.width, out.height));
    }
    // Two int32 sizes times 4 bytes always fit in 64 unsigned bits.
    uint64_t bytes = 0;
    if (compression == 0) {
        bytes = uint64_t(out.width) * uint64_t(out.height) * 4;
    } else {
        int32_t count = 0;
        if (!readInt(count)) return false;
        // GL takes only the exact block size of the level.
        if (count != compressedSize(compression, out.width, out.height)) {
            return fail(formatMessage("%d compressed bytes for a %dx%d level", count, out.width, out.height));
        }
        bytes = uint64_t(count);
    }
    if (bytes > left()) {
        return fail(formatMessage("a %dx%d level with %d bytes left", out.width, out.height, int(left())));
    }
    // Points into the caller's buffer without copying; the position then skips the pixels to the
    // next level.
    out.bytes = m_data + m_pos;
    out.byteCount = int(bytes);
    m_pos += size_t(bytes);
    return true;
}

bool SpriteFileReader::readAnim(SpriteAnimData& out) {
    int32_t frameCount = 0;
    if (!readString(out.name) || !readCount(frameCount, kMinRecord, "frames") || !readBool(out.loop) ||
        !readFloat(out.loopDuration) || !readBool(out.maintainLast)) {
        return false;
    }
    // `readCount` has already bounded this by the bytes left, at 32 or more per frame.
    out.frames.resize(size_t(frameCount));
    for (SpriteRecordData& frame : out.frames) {
        if (!readRecord(frame)) return false;
    }
    int32_t n = 0;
    if (!readCount(n, 4, "frame-order entries")) return false;
    out.frameOrder.resize(size_t(n));
    for (int& index : out.frameOrder) {
        if (!readInt(index)) return false;
    }
    if (!readCount(n, 4, "frame times")) return false;
    out.frameTimes.resize(size_t(n));
    for (float& t : out.frameTimes) {
        if (!readFloat(t)) return false;
    }
    if (!readCount(n, kMinEvent, "events")) return false;
    out.events.resize(size_t(n));
    for (auto& e : out.events) {
        if (!readFloat(e.first) || !readString(e.second)) return false;
    }
    if (!readCount(n, 4, "event times")) return false;
    out.eventTimes.resize(size_t(n));
    for (float& t : out.eventTimes) {
        if (!readFloat(t)) return false;
    }

    // Checked only after every field has been read, so the position is at the next animation. That
    // is why a bad index sets `fault` and still returns true: the rest of the file stays readable.
    for (int index : out.frameOrder) {
        if (index < 0 || index >= frameCount) {
            out.fault = formatMessage("frame order names frame %d of %d", index, frameCount);
            return true;
        }
    }
    // An order list may repeat or leave out frames, so its length counts, not the number of stored
    // frames: 3 frames played as 0, 1, 2, 1 need 4 times.
    const size_t played = out.frameOrder.empty() ? out.frames.size() : out.frameOrder.size();
    if (out.frameTimes.size() != played) {
        out.fault = formatMessage("%d frame times for %d played frames", int(out.frameTimes.size()), int(played));
    }
    return true;
}
