/*
 * Turns the bytes of an uncompressed SWF into a movie's characters through bounded little-endian
 * and bit reads and a table of tag handlers. The header is read first, because it narrows `end` to
 * the length the movie states; `readTags` then loops over `readTag`, and a handler may call
 * `readTags` again for a nested timeline. The stack of tag ends supplies the bound for reads, and
 * the stack of tag codes names the tag in messages. Failure is sticky: once set, `have` refuses
 * further bytes and the loops stop, until the top-level `readTag` logs the reason and clears it. A
 * file failure is not cleared.
 */
#include "swf/SwfReader.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "swf/Swf.h"
#include "swf/SwfSprite.h"
#include "swf/SwfTagTable.h"

#include <algorithm>
#include <cstring>

namespace {

// `code` indexes the name table directly, so it must be a tag code as `readTag` extracts it: the
// upper 10 bits of a 16-bit header, 0 to 1023. A code with an empty name is labelled "tag".
std::string tagLabel(int code) {
    const std::string& name = swfTagNames()[code];
    return formatString("%s (code %d)", name.empty() ? std::string("tag") : name, code);
}

}  // namespace

// Both pointers are kept without copying what they point to, so the bytes and the movie must
// outlive the reader.
SwfReader::SwfReader(Swf* movie, const uint8_t* bytes, size_t size)
    : data(bytes), cursor(bytes), end(bytes + size), swf(movie) {}

bool SwfReader::readHeader() {
    const size_t size = static_cast<size_t>(end - data);
    // Compressed signatures are tested first so that they get a message of their own instead of
    // "not a SWF file".
    if (size >= 3 && (std::memcmp(data, "CWS", 3) == 0 || std::memcmp(data, "ZWS", 3) == 0))
        return failFile("a compressed SWF file (" + std::string(reinterpret_cast<const char*>(data), 3) +
                        "); only uncompressed (FWS) files are read");
    if (size < 3 || std::memcmp(data, "FWS", 3) != 0) return failFile("not a SWF file: it does not begin with FWS");
    cursor += 3;
    readUI8();  // version
    const uint32_t fileLength = readUI32();
    if (!ok()) return failFile("the file ends inside its header");
    // This must come before `end` is moved: a stated length above the real size would let later
    // reads run past the buffer.
    if (fileLength > size)
        return failFile(
            formatString("the file is cut short: its header gives %d bytes, the file holds %d", fileLength, size));
    // A length below the 8 bytes already consumed would put `end` behind the cursor and make
    // `limit() - cursor` negative, which the casts to `size_t` in the bounds checks would turn
    // into a huge allowance.
    if (fileLength < static_cast<size_t>(cursor - data))
        return failFile(formatString("its header gives a length of %d bytes, shorter than the header", fileLength));
    end = data + fileLength;  // bytes after the movie's own length are not its
    int frame[4];
    readRect(frame);
    readUI16();  // frame rate
    readUI16();  // frame count
    if (!ok()) return failFile("the file ends inside its header");
    return true;
}

bool SwfReader::readTags() {
    // The main timeline takes one entry, so 64 nested levels fit below it and the 65th is refused.
    // Returning before the pushes keeps both stacks balanced.
    if (static_cast<int>(stopFlags.size()) > kMaxNesting) {
        fail(formatString("sprites nested more than %d deep", kMaxNesting));
        return false;
    }
    stopFlags.push_back(false);
    frameCounters.push_back(0);
    while (cursor < limit() && !stopFlags.back() && ok()) readTag();
    // Copied before the pop. It stays false when the level ran out of bytes or failed, which is
    // how a caller tells a closed timeline from a truncated one.
    const bool stopped = stopFlags.back();
    stopFlags.pop_back();
    frameCounters.pop_back();
    return stopped;
}

void SwfReader::readTag() {
    discardBits();
    // Taken before this tag's own code is pushed, so it means that no handler is running around
    // this tag.
    const bool topLevel = tagCodes.empty();
    const long at = offset();
    // A damaged tag header on the main timeline leaves no way to find the next
    // tag, so the file goes; inside a sprite only the sprite does.
    auto broken = [&](const std::string& why) {
        if (topLevel)
            failFile(why);
        else
            fail(why);
    };
    const char* where = topLevel ? "the file" : "its sprite";
    if (limit() - cursor < 2)
        return broken(formatString("the tag header at byte %d is cut off by the end of %s", at, where));
    // The low 6 bits hold the length and the rest the code: 0x0243 is code 9 with 3 bytes of data.
    // A length field of 0x3f means that the real length follows as 32 bits.
    const uint32_t header = readUI16();
    const int code = static_cast<int>(header >> 6);
    uint32_t length = header & 0x3f;
    if (length == 0x3f) {
        if (limit() - cursor < 4)
            return broken(formatString("the long tag header at byte %d is cut off by the end of %s", at, where));
        length = readUI32();
    }
    // Checked before `tagEnd` is formed, so a nested tag cannot extend past the tag that encloses
    // it and the pointer stays inside the movie.
    if (length > static_cast<size_t>(limit() - cursor))
        return broken(
            formatString("the %s at byte %d is %d bytes long, past the end of %s", tagLabel(code), at, length, where));
    const uint8_t* tagEnd = cursor + length;

    // Pushing the tag's end narrows `limit()` for each read the handler makes, nested tags
    // included. The three stacks are pushed and popped together, so a handler must return with
    // them as it found them.
    if (SwfTagHandler handler = swfTagHandlers()[code]) {
        tagCodes.push_back(code);
        tagLengths.push_back(static_cast<int>(length));
        m_tagEnds.push_back(tagEnd);
        handler(*this);
        m_tagEnds.pop_back();
        tagLengths.pop_back();
        tagCodes.pop_back();
    }
    // The cursor is set from the length, not from what the handler consumed, so tags without a
    // handler, handlers that stop early and failed tags all lead to the next header.
    cursor = tagEnd;
    bitCount = 0;

    // A failure inside a nested tag is left set, which ends the enclosing timelines one by one;
    // here, at the outermost tag, it is logged once and cleared so that the next tag starts
    // afresh.
    if (topLevel && m_failed && !m_fileFailed) {
        log(formatString("the %s at byte %d is skipped: %s", tagLabel(code), at, m_failure));
        m_failed = false;
        m_failure.clear();
    }
}

// The gate for the reads that advance the cursor by a given count. It refuses whenever a failure
// is pending, even if enough bytes remain, and an earlier reason is kept.
bool SwfReader::have(size_t n) {
    if (m_failed) return false;
    if (static_cast<size_t>(limit() - cursor) >= n) return true;
    if (tagCodes.empty())
        fail("the file ends inside its header");
    else
        fail(formatString("the %s ends before its data", tagLabel(tagCode())));
    return false;
}

uint32_t SwfReader::readUI8() {
    // `readUB` moves the cursor past a byte as soon as it loads it, so dropping the leftover bits
    // is all it takes to continue at the next whole byte.
    bitCount = 0;
    if (!have(1)) return 0;
    return *cursor++;
}

uint32_t SwfReader::readUI16() {
    bitCount = 0;
    if (!have(2)) return 0;
    const uint32_t v = cursor[0] | (cursor[1] << 8);
    cursor += 2;
    return v;
}

uint32_t SwfReader::readUI32() {
    bitCount = 0;
    if (!have(4)) return 0;
    const uint32_t v = static_cast<uint32_t>(cursor[0]) | (static_cast<uint32_t>(cursor[1]) << 8) |
                       (static_cast<uint32_t>(cursor[2]) << 16) | (static_cast<uint32_t>(cursor[3]) << 24);
    cursor += 4;
    return v;
}

// Takes up to 8 bits per round from the buffered byte, highest first. With 0x78 (01111000) next,
// `readUB(5)` gives 01111, or 15, and leaves 3 bits for the next call. Running out of data returns
// 0, not the bits gathered so far.
uint32_t SwfReader::readUB(int n) {
    uint32_t out = 0;
    while (n > 0) {
        if (bitCount == 0) {
            if (!have(1)) return 0;
            bitValue = *cursor++;
            bitCount = 8;
        }
        const int take = std::min(n, bitCount);
        const uint32_t bits = (static_cast<uint32_t>(bitValue) >> (bitCount - take)) & ((1u << take) - 1u);
        // Shifted in 64 bits and cut back to 32.
        out = static_cast<uint32_t>((static_cast<uint64_t>(out) << take) | bits);
        bitCount -= take;
        n -= take;
    }
    return out;
}

int32_t SwfReader::readSB(int n) {
    uint32_t v = readUB(n);
    // With n = 5, the bits 11101 (29) have bit 4 set and become 0xFFFFFFFD, or -3. A 32-bit value
    // is already full width, and shifting by 32 would be undefined, hence the range test.
    if (n > 0 && n < 32 && (v >> (n - 1)) & 1u) v |= ~0u << n;
    return static_cast<int32_t>(v);
}

// A raw value of 98304 gives 1.5.
float SwfReader::readFB(int n) { return static_cast<float>(readSB(n)) * (1.0f / 65536.0f); }

// The fields come as two x values and then two y values, while `out` holds the two corners, hence
// the index order 0, 2, 1, 3. All four share the bit width given by the first 5 bits.
void SwfReader::readRect(int out[4]) {
    const int n = static_cast<int>(readUB(5));
    out[0] = readSB(n);  // xMin
    out[2] = readSB(n);  // xMax
    out[1] = readSB(n);  // yMin
    out[3] = readSB(n);  // yMax
}

Mat3 SwfReader::readMatrix() {
    Mat3 m = Mat3::identity();
    if (readUB(1)) {
        const int n = static_cast<int>(readUB(5));
        m(0, 0) = readFB(n);
        m(1, 1) = readFB(n);
    }
    if (readUB(1)) {
        const int n = static_cast<int>(readUB(5));
        m(1, 0) = readFB(n);
        m(0, 1) = readFB(n);
    }
    // The translation has no presence flag; a width of 0 leaves it at the identity's zero.
    const int n = static_cast<int>(readUB(5));
    if (n != 0) {
        m(0, 2) = static_cast<float>(readSB(n));
        m(1, 2) = static_cast<float>(readSB(n));
    }
    discardBits();
    return m;
}

void SwfReader::readColorTransform(SwfColorTransform& out) {
    // The add flag comes before the multiply flag, yet the multiply terms come first in the data,
    // so the blocks below must stay in this order.
    const bool hasAdd = readUB(1) != 0;
    const bool hasMult = readUB(1) != 0;
    const int n = static_cast<int>(readUB(4));
    if (hasMult) {
        out.multRed = readSB(n);
        out.multGreen = readSB(n);
        out.multBlue = readSB(n);
        out.multAlpha = readSB(n);
    }
    if (hasAdd) {
        out.addRed = readSB(n);
        out.addGreen = readSB(n);
        out.addBlue = readSB(n);
        out.addAlpha = readSB(n);
    } else {
        out.addRed = out.addGreen = out.addBlue = out.addAlpha = 0;
    }
}

// Seven bits per byte, lowest group first, with the top bit meaning that another byte follows:
// 0x85 0x02 gives 5 + (2 << 7) = 261. At most five bytes are read, and of the fifth only 4 bits
// fit. After a failure the result may be partial, so check `ok()`.
uint32_t SwfReader::readEncodedU32() {
    uint32_t out = 0;
    for (int k = 0; k < 5; ++k) {
        const uint32_t byte = readUI8();
        out |= (byte & 0x7fu) << (7 * k);
        if (!(byte & 0x80u) || !ok()) break;
    }
    return out;
}

std::string SwfReader::readString() {
    bitCount = 0;
    if (m_failed) return std::string();
    // The search stops at the limit, so a missing terminator fails the tag and leaves the cursor
    // where it was.
    const void* zero = std::memchr(cursor, 0, static_cast<size_t>(limit() - cursor));
    if (!zero) {
        fail(tagCodes.empty() ? std::string("a string at the end of the file has no terminating zero byte")
                              : formatString("a string in the %s has no terminating zero byte", tagLabel(tagCode())));
        return std::string();
    }
    const uint8_t* stop = static_cast<const uint8_t*>(zero);
    std::string out(reinterpret_cast<const char*>(cursor), static_cast<size_t>(stop - cursor));
    cursor = stop + 1;
    return out;
}

void SwfReader::skipBytes(size_t n) {
    bitCount = 0;
    if (have(n)) cursor += n;
}

// The first reason wins, since later failures are usually consequences of it. Returning false lets
// callers write `return fail(...)`.
bool SwfReader::fail(const std::string& why) {
    if (!m_failed) {
        m_failed = true;
        m_failure = why;
    }
    return false;
}

// Also sets `m_failed`, so reads and tag loops stop at once. The reason is stored apart from
// `m_failure`, which describes a single tag.
bool SwfReader::failFile(const std::string& why) {
    if (!m_fileFailed) m_fileFailure = why;
    m_fileFailed = true;
    m_failed = true;
    return false;
}

void SwfReader::log(const std::string& text) const { logText("swfLoad", (swf->name + ": " + text).c_str()); }

bool SwfReader::checkNewId(int id) {
    if (swf->character(id)) return fail(formatString("character %d is defined a second time", id));
    return true;
}

// `id` must not be negative, as it is cast to `size_t`. Ids skipped by the growth hold null. An
// existing entry is overwritten, so call `checkNewId` first.
void SwfReader::defineCharacter(SwfChar* c) {
    if (swf->characters.size() <= static_cast<size_t>(c->id)) swf->characters.resize(static_cast<size_t>(c->id) + 1);
    swf->characters[static_cast<size_t>(c->id)] = c;
}

void SwfReader::undefineCharacter(int id) {
    if (static_cast<size_t>(id) < swf->characters.size()) swf->characters[static_cast<size_t>(id)] = nullptr;
    // The records go with the character; otherwise `checkSprite` would count a later sprite of
    // this id by the old figures.
    m_spriteNesting.erase(id);
    m_spriteInstances.erase(id);
}

bool SwfReader::claimFrames(int frameCount) {
    // The total runs over all sprites of the file, so many small declarations add up. A movie of
    // 100 bytes allows 51 frames.
    m_framesClaimed += frameCount;
    // Every frame but a sprite's last needs a two-byte ShowFrame tag of its own.
    if (m_framesClaimed > (end - data) / 2 + 1)
        return fail(formatString("the sprite declares %d frames, more than the file can hold", frameCount));
    return true;
}

// Replays the sprite's frame actions, keeping per depth what is shown, so `frames` must be
// completely read. If A holds only shapes it counts 1; B placing A at two depths counts 1 + 1 + 1
// = 3; C placing B twice counts 7.
bool SwfReader::checkSprite(const SwfSprite& sprite) {
    int nesting = 1;
    long long entries = 0;
    // Instances are counted once per sprite, from those of the sprites it
    // places (all read before it), so art that places one sprite twice at
    // every level costs a sum here, not the doubling it costs to draw.
    long long instances = 1;
    long long shown = 1;             // in the frame being read
    long long firstFramePlaced = 1;  // the hit test walks every place of the first frame, replaced ones too
    std::map<int, long long> live;   // depth to the instances what is shown there reaches
    auto clear = [&](int depth) {
        auto at = live.find(depth);
        if (at == live.end()) return;
        shown -= at->second;
        live.erase(at);
    };
    for (const std::vector<SwfFrameAction>& frame : sprite.frames) {
        for (const SwfFrameAction& a : frame) {
            if (a.remove) clear(a.depth);
            // An action without a character leaves the count at its depth as it was, unless it
            // removed it.
            if (!a.hasCharacter) continue;
            clear(a.depth);
            const SwfChar* c = swf->character(a.characterId);
            if (!c || c->kind != SwfChar::kSprite) {
                // A non-sprite reaches no sprite instance but still takes a display list entry, so
                // it is stored with 0.
                live[a.depth] = 0;
                continue;
            }
            // Sprites defined earlier are complete and place only what came
            // before them, so a loop must pass through a sprite still being read.
            if (c == &sprite || std::find(sprites.begin(), sprites.end(), c) != sprites.end())
                return fail(formatString("sprite %d places itself (through sprite %d)", sprite.id, c->id));
            auto below = m_spriteNesting.find(c->id);
            nesting = std::max(nesting, (below == m_spriteNesting.end() ? 1 : below->second) + 1);
            auto reached = m_spriteInstances.find(c->id);
            const long long reach = reached == m_spriteInstances.end() ? 1 : reached->second;
            live[a.depth] = reach;
            shown += reach;
            // Unlike `shown`, this is not reduced by `clear`: placing A twice at one depth in the
            // first frame gives `shown` 2 but `firstFramePlaced` 3.
            if (&frame == &sprite.frames.front()) firstFramePlaced += reach;
        }
        // What stays on display counts again in each frame: 10 depths held for 100 frames make
        // 1000 entries.
        entries += static_cast<long long>(live.size());
        instances = std::max({instances, shown, firstFramePlaced});
    }
    if (nesting > kMaxNesting)
        return fail(formatString("sprite %d nests sprites more than %d deep", sprite.id, kMaxNesting));
    if (instances > kMaxSpriteInstances)
        return fail(
            formatString("sprite %d shows more than %d sprite instances in one frame", sprite.id, kMaxSpriteInstances));
    m_displayListEntries += entries;
    if (m_displayListEntries > kMaxDisplayListEntries)
        return fail(formatString("the display lists of sprite %d would take the file past %d entries", sprite.id,
                                 kMaxDisplayListEntries));
    // Recorded once all limits have passed, so the counts that later sprites add up are each
    // within `kMaxSpriteInstances`.
    m_spriteNesting[sprite.id] = nesting;
    m_spriteInstances[sprite.id] = instances;
    return true;
}
