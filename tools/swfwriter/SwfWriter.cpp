/*
 * Turns shapes, placements, sprites and labels held as plain structs into the bytes of SWF tags,
 * and a finished tag sequence into a whole movie. A TagStream method such as defineShape fills a
 * local BitWriter through the record writers, then passes the body to tag(), which adds the header
 * and appends both to the stream. A field that is refused throws before tag() is reached, so the
 * stream keeps what it had. Sprites are built inside out: their timeline is its own TagStream,
 * ended first and then embedded by defineSprite. Movie::bytes() comes last, since the file header
 * holds the length.
 */
#include "SwfWriter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace swfw {

namespace {

// Tag codes of the records written here.
enum : int {
    kEnd = 0,
    kShowFrame = 1,
    kDefineShape = 2,
    kPlaceObject = 4,
    kSetBackgroundColor = 9,
    kDefineShape2 = 22,
    kPlaceObject2 = 26,
    kRemoveObject2 = 28,
    kDefineShape3 = 32,
    kDefineSprite = 39,
    kExportAssets = 56,
    kPlaceObject3 = 70,
    kDefineShape4 = 83,
    kDefineSceneAndFrameLabelData = 86,
};

// Converts to 16.16 fixed point, rounded to nearest: 1.5 becomes 98304. The range is tested while
// the value is still a double, because casting one that int32_t cannot hold is undefined. So
// -32768 passes, but 32768 scales to 2147483648 and throws.
int32_t toFixed16(double v) {
    const double scaled = std::round(v * 65536.0);
    if (scaled < -2147483648.0 || scaled > 2147483647.0) throw std::invalid_argument("matrix value out of range");
    return static_cast<int32_t>(scaled);
}

void writeColor(BitWriter& w, const Rgba& c, int shapeVersion) {
    w.ui8(c.r);
    w.ui8(c.g);
    w.ui8(c.b);
    if (shapeVersion >= 3)
        w.ui8(c.a);
    else if (c.a != 255)
        throw std::invalid_argument("DefineShape and DefineShape2 colours have no alpha");
}

// A style count: one byte, or 0xFF and a UI16 from DefineShape2 on.
void writeStyleCount(BitWriter& w, size_t count, int shapeVersion) {
    // 0xff is the escape byte, so a count of 255 already needs the long form: 254 is the one byte
    // fe, 255 is ff followed by a UI16. Shape version 1 has no long form and stops at 254 styles.
    if (count < 0xff) {
        w.ui8(static_cast<uint32_t>(count));
    } else if (shapeVersion >= 2 && count <= 0xffff) {
        w.ui8(0xff);
        w.ui16(static_cast<uint32_t>(count));
    } else {
        throw std::invalid_argument("too many styles for this shape version");
    }
}

void writeFillStyles(BitWriter& w, const std::vector<FillStyle>& fills, int shapeVersion) {
    writeStyleCount(w, fills.size(), shapeVersion);
    for (const FillStyle& f : fills) {
        switch (f.type) {
        case FillStyle::Type::Solid:
            w.ui8(0x00);
            writeColor(w, f.color, shapeVersion);
            break;
        case FillStyle::Type::Linear:
        case FillStyle::Type::Radial:
            // The count goes into a 4-bit field below, so a 16th stop could not be recorded.
            if (f.stops.size() > 15) throw std::invalid_argument("a gradient has at most 15 stops");
            w.ui8(f.type == FillStyle::Type::Linear ? 0x10 : 0x12);
            writeMatrix(w, f.matrix);
            // writeMatrix ends on a byte boundary, and these fields of 2 + 2 + 4 bits fill exactly
            // one byte, so the stops start on a boundary too.
            w.ub(2, 0);  // spread mode: pad
            w.ub(2, 0);  // interpolation: normal RGB
            w.ub(4, static_cast<uint32_t>(f.stops.size()));
            for (const GradientStop& s : f.stops) {
                w.ui8(s.ratio);
                writeColor(w, s.color, shapeVersion);
            }
            break;
        case FillStyle::Type::Bitmap:
            throw std::invalid_argument("bitmap fills are refused: the game's SWF files hold no bitmaps");
        }
    }
}

void writeLineStyles(BitWriter& w, const std::vector<LineStyle>& lines, int shapeVersion) {
    writeStyleCount(w, lines.size(), shapeVersion);
    for (const LineStyle& l : lines) {
        w.ui16(static_cast<uint32_t>(l.width));
        // The flags add up to 16 bits, which keeps the colour byte-aligned. With the fill flag at
        // 0 a reader expects a colour next, and with a round join it expects no miter limit;
        // setting either differently means writing other fields after the flags.
        if (shapeVersion == 4) {
            // LINESTYLE2: round caps and joins, no fill, scaled both ways.
            w.ub(2, 0);  // start cap
            w.ub(2, 0);  // join
            w.ub(1, 0);  // has fill
            w.ub(1, 0);  // no horizontal scale
            w.ub(1, 0);  // no vertical scale
            w.ub(1, 0);  // pixel hinting
            w.ub(5, 0);  // reserved
            w.ub(1, 0);  // no close
            w.ub(2, 0);  // end cap
        }
        writeColor(w, l.color, shapeVersion);
    }
}

// Index bits of each style group: wide enough for the group's list and for
// every index written while the group is current (the indices of a record that
// starts a new group still belong to the old one).
struct GroupBits {
    int fill = 0;
    int line = 0;
};

// Walks the records once and returns one entry for the shape's own lists plus one for each record
// with newStyles, in record order. writeShapeRecords steps through the result by that same order,
// so the two loops must agree on what starts a group.
std::vector<GroupBits> groupBits(const Shape& shape) {
    std::vector<GroupBits> out;
    size_t fillCount = shape.fills.size(), lineCount = shape.lines.size();
    uint32_t maxFill = static_cast<uint32_t>(fillCount), maxLine = static_cast<uint32_t>(lineCount);
    auto close = [&]() {
        GroupBits g;
        g.fill = BitWriter::unsignedBits(maxFill);
        g.line = BitWriter::unsignedBits(maxLine);
        // The widths are stored in 4-bit fields, so 15 bits is the widest index and 32767 the
        // highest usable one.
        if (g.fill > 15 || g.line > 15) throw std::invalid_argument("style index too wide for its 4-bit count");
        out.push_back(g);
    };
    for (const ShapeRecord& r : shape.records) {
        if (r.kind != ShapeRecord::Kind::StyleChange) continue;
        // An index beyond its list widens the field instead of being cut: with two fills and a
        // fill0 of 5, maxFill is 5. A negative index turns into a huge unsigned value and is
        // refused by the width check in close().
        for (const std::optional<int>& i : {r.fill0, r.fill1})
            if (i) maxFill = std::max(maxFill, static_cast<uint32_t>(*i));
        if (r.line) maxLine = std::max(maxLine, static_cast<uint32_t>(*r.line));
        if (r.newStyles) {
            close();
            maxFill = static_cast<uint32_t>(r.newFills.size());
            maxLine = static_cast<uint32_t>(r.newLines.size());
        }
    }
    // Closes the last group. It also gives a shape without records its one entry, which
    // writeShapeRecords reads as groups[0].
    close();
    return out;
}

// Finds one width that fits all the deltas of an edge. The record stores the width minus 2 in 4
// bits, so it must lie between 2 and 17; 17 signed bits reach from -65536 to 65535 twips.
int edgeBits(std::initializer_list<int> deltas) {
    int bits = 2;
    for (int d : deltas) bits = std::max(bits, BitWriter::signedBits(d));
    if (bits > 17) throw std::invalid_argument("edge delta too wide: split the edge");
    return bits;
}

void writeShapeRecords(BitWriter& w, const Shape& shape, int shapeVersion) {
    const std::vector<GroupBits> groups = groupBits(shape);
    size_t group = 0;
    w.ub(4, static_cast<uint32_t>(groups[0].fill));
    w.ub(4, static_cast<uint32_t>(groups[0].line));
    for (const ShapeRecord& r : shape.records) {
        switch (r.kind) {
        case ShapeRecord::Kind::Straight: {
            const int n = edgeBits({r.dx, r.dy});
            w.ub(1, 1);  // edge
            w.ub(1, 1);  // straight
            w.ub(4, static_cast<uint32_t>(n - 2));
            if (r.dx != 0 && r.dy != 0) {
                w.ub(1, 1);  // general line
                w.sb(n, r.dx);
                w.sb(n, r.dy);
            } else if (r.dx == 0 && r.dy != 0) {
                w.ub(1, 0);
                w.ub(1, 1);  // vertical
                w.sb(n, r.dy);
            } else {
                // An edge of (0, 0) also lands here and becomes a horizontal line of length 0.
                w.ub(1, 0);
                w.ub(1, 0);  // horizontal
                w.sb(n, r.dx);
            }
            break;
        }
        case ShapeRecord::Kind::Curved: {
            const int n = edgeBits({r.dx, r.dy, r.ax, r.ay});
            w.ub(1, 1);  // edge
            w.ub(1, 0);  // curved
            w.ub(4, static_cast<uint32_t>(n - 2));
            w.sb(n, r.dx);
            w.sb(n, r.dy);
            w.sb(n, r.ax);
            w.sb(n, r.ay);
            break;
        }
        case ShapeRecord::Kind::StyleChange: {
            // The type bit 0 and five clear flags are the same six bits that end the shape below,
            // so a reader would stop here and lose the remaining records.
            if (!r.moveTo && !r.fill0 && !r.fill1 && !r.line && !r.newStyles)
                throw std::invalid_argument("an empty style change would end the shape");
            const GroupBits bits = groups[group];
            w.ub(1, 0);
            // The flags run from new styles down to move-to, while the values after them run the
            // other way, from move-to to new styles. Keep both orders when changing either.
            w.ub(1, r.newStyles ? 1 : 0);
            w.ub(1, r.line ? 1 : 0);
            w.ub(1, r.fill1 ? 1 : 0);
            w.ub(1, r.fill0 ? 1 : 0);
            w.ub(1, r.moveTo ? 1 : 0);
            if (r.moveTo) {
                const int n = std::max(BitWriter::signedBits(r.moveTo->first), BitWriter::signedBits(r.moveTo->second));
                w.ub(5, static_cast<uint32_t>(n));
                w.sb(n, r.moveTo->first);
                w.sb(n, r.moveTo->second);
            }
            if (r.fill0) w.ub(bits.fill, static_cast<uint32_t>(*r.fill0));
            if (r.fill1) w.ub(bits.fill, static_cast<uint32_t>(*r.fill1));
            if (r.line) w.ub(bits.line, static_cast<uint32_t>(*r.line));
            if (r.newStyles) {
                if (shapeVersion < 2) throw std::invalid_argument("DefineShape has no new style groups");
                // Moves on only after the indices above have been written at the old widths. The
                // new widths follow the new style lists and hold for the records after this one.
                const GroupBits next = groups[++group];
                writeFillStyles(w, r.newFills, shapeVersion);
                writeLineStyles(w, r.newLines, shapeVersion);
                w.ub(4, static_cast<uint32_t>(next.fill));
                w.ub(4, static_cast<uint32_t>(next.line));
            }
            break;
        }
        }
    }
    w.ub(1, 0);  // end of shape
    w.ub(5, 0);
    w.align();
}

}  // namespace

// All four edges share one width, that of the widest. For the default movie frame, 11000 needs 15
// signed bits, so the record takes 5 + 4 * 15 = 65 bits, padded to 9 bytes. The order is both x
// values, then both y values.
void writeRect(BitWriter& w, const Rect& r) {
    int n = 0;
    for (int v : {r.xMin, r.xMax, r.yMin, r.yMax}) n = std::max(n, BitWriter::signedBits(v));
    w.ub(5, static_cast<uint32_t>(n));
    w.sb(n, r.xMin);
    w.sb(n, r.xMax);
    w.sb(n, r.yMin);
    w.sb(n, r.yMax);
    w.align();
}

// Each flag covers a pair, so when one scale differs from 1 both are written, at the width of the
// wider: scale(2, 1) stores 131072 and 65536. The translation has no flag and its width is written
// in every case.
void writeMatrix(BitWriter& w, const Matrix2D& m) {
    const bool hasScale = m.scaleX != 1 || m.scaleY != 1;
    w.ub(1, hasScale ? 1 : 0);
    if (hasScale) {
        const int32_t sx = toFixed16(m.scaleX), sy = toFixed16(m.scaleY);
        const int n = std::max(BitWriter::signedBits(sx), BitWriter::signedBits(sy));
        w.ub(5, static_cast<uint32_t>(n));
        w.sb(n, sx);
        w.sb(n, sy);
    }
    const bool hasRotate = m.rotateSkew0 != 0 || m.rotateSkew1 != 0;
    w.ub(1, hasRotate ? 1 : 0);
    if (hasRotate) {
        const int32_t r0 = toFixed16(m.rotateSkew0), r1 = toFixed16(m.rotateSkew1);
        const int n = std::max(BitWriter::signedBits(r0), BitWriter::signedBits(r1));
        w.ub(5, static_cast<uint32_t>(n));
        w.sb(n, r0);
        w.sb(n, r1);
    }
    const int n = std::max(BitWriter::signedBits(m.translateX), BitWriter::signedBits(m.translateY));
    w.ub(5, static_cast<uint32_t>(n));
    if (n > 0) {
        w.sb(n, m.translateX);
        w.sb(n, m.translateY);
    }
    w.align();
}

// One width serves the multiply and the add terms, taken from the parts that are switched on. The
// add flag comes first, yet the multiply terms are written first. With neither part set, the
// record is two clear flags and a width of 0, padded to one byte.
void writeColorTransform(BitWriter& w, const ColorTransform& c) {
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        if (c.hasMult) n = std::max(n, BitWriter::signedBits(c.mult[i]));
        if (c.hasAdd) n = std::max(n, BitWriter::signedBits(c.add[i]));
    }
    if (n > 15) throw std::invalid_argument("colour transform term too wide");
    w.ub(1, c.hasAdd ? 1 : 0);
    w.ub(1, c.hasMult ? 1 : 0);
    w.ub(4, static_cast<uint32_t>(n));
    if (c.hasMult)
        for (int v : c.mult) w.sb(n, v);
    if (c.hasAdd)
        for (int v : c.add) w.sb(n, v);
    w.align();
}

// The header packs the code into the upper 10 bits of a UI16 and the body length into the lower 6,
// hence the limit of 1023. A background colour (code 9, 3 bytes) gives 9 * 64 + 3 = 579. Length 63
// is the mark for the long form, where the real length follows in 32 bits, so 62 bytes is the most
// a short header can state.
void TagStream::tag(int code, const std::string& body, bool longForm) {
    if (code < 0 || code > 1023) throw std::invalid_argument("tag code out of range");
    BitWriter w;
    if (body.size() >= 0x3f || longForm) {
        w.ui16(static_cast<uint32_t>(code << 6 | 0x3f));
        w.ui32(static_cast<uint32_t>(body.size()));
    } else {
        w.ui16(static_cast<uint32_t>(code << 6 | static_cast<int>(body.size())));
    }
    w.bytes(body);
    m_bytes += w.data();
}

void TagStream::setBackgroundColor(Rgba c) {
    BitWriter w;
    // Version 1 selects the three-byte colour, so a background with an alpha below 255 throws.
    writeColor(w, c, 1);
    tag(kSetBackgroundColor, w.data());
}

void TagStream::defineShape(int version, const Shape& shape) {
    // Indexed by version; entry 0 is a filler that the range check keeps out of reach.
    static const int kCodes[] = {0, kDefineShape, kDefineShape2, kDefineShape3, kDefineShape4};
    if (version < 1 || version > 4) throw std::invalid_argument("shape version is 1 to 4");
    BitWriter w;
    w.ui16(static_cast<uint32_t>(shape.id));
    writeRect(w, shape.bounds);
    if (version == 4) {
        writeRect(w, shape.bounds);  // edge bounds
        w.ub(5, 0);                  // reserved
        w.ub(1, 0);                  // even-odd fill rule
        w.ub(1, 0);                  // no non-scaling strokes
        w.ub(1, 0);                  // no scaling strokes
    }
    writeFillStyles(w, shape.fills, version);
    writeLineStyles(w, shape.lines, version);
    writeShapeRecords(w, shape, version);
    tag(kCodes[version], w.data());
}

// frameCount is written as given and not compared with the ShowFrame tags in the timeline, so the
// caller has to keep the two in step.
void TagStream::defineSprite(int id, int frameCount, const TagStream& timeline) {
    BitWriter w;
    w.ui16(static_cast<uint32_t>(id));
    w.ui16(static_cast<uint32_t>(frameCount));
    w.bytes(timeline.bytes());
    tag(kDefineSprite, w.data());
}

// The character id comes before the depth here, the reverse of placeBody.
void TagStream::placeObject(int characterId, int depth, const Matrix2D& matrix) {
    BitWriter w;
    w.ui16(static_cast<uint32_t>(characterId));
    w.ui16(static_cast<uint32_t>(depth));
    writeMatrix(w, matrix);
    tag(kPlaceObject, w.data());
}

// Shared body of PlaceObject2 and PlaceObject3. A reader finds the optional fields from the flags
// alone, so each flag must match what is written below, in the same fixed order. A place with just
// a character and a matrix has the flag byte 0x06; a move with just a matrix has 0x05.
void TagStream::placeBody(BitWriter& w, const Place& p, bool third) {
    w.ub(1, 0);  // no clip actions
    w.ub(1, p.clipDepth ? 1 : 0);
    w.ub(1, p.name ? 1 : 0);
    w.ub(1, p.ratio ? 1 : 0);
    w.ub(1, p.colorTransform ? 1 : 0);
    w.ub(1, p.matrix ? 1 : 0);
    w.ub(1, p.characterId ? 1 : 0);
    w.ub(1, p.move ? 1 : 0);
    if (third) {
        w.ub(3, 0);  // reserved
        w.ub(1, 0);  // no image
        w.ub(1, p.className ? 1 : 0);
        w.ub(1, 0);  // no bitmap caching
        w.ub(1, p.blendMode ? 1 : 0);
        w.ub(1, 0);  // no filters
    } else if (p.className || p.blendMode) {
        // The shorter form has no flag for these two, so writing them would shift the fields a
        // reader expects.
        throw std::invalid_argument("class names and blend modes need PlaceObject3");
    }
    w.ui16(static_cast<uint32_t>(p.depth));
    if (p.className) w.string(*p.className);
    if (p.characterId) w.ui16(static_cast<uint32_t>(*p.characterId));
    if (p.matrix) writeMatrix(w, *p.matrix);
    if (p.colorTransform) writeColorTransform(w, *p.colorTransform);
    if (p.ratio) w.ui16(static_cast<uint32_t>(*p.ratio));
    if (p.name) w.string(*p.name);
    if (p.clipDepth) w.ui16(static_cast<uint32_t>(*p.clipDepth));
    if (p.blendMode) w.ui8(static_cast<uint32_t>(*p.blendMode));
}

// What a frame places stays on the display list, so a later frame needs to list just its changes,
// and an empty frame holds the picture. Two frames {a, b} and {} give place, place, show, show,
// end. Places go through placeObject2, so one with a class name or blend mode throws.
TagStream timeline(const std::vector<std::vector<Place>>& frames) {
    TagStream t;
    for (const auto& frame : frames) {
        for (const Place& p : frame) t.placeObject2(p);
        t.showFrame();
    }
    t.end();
    return t;
}

void TagStream::placeObject2(const Place& place) {
    BitWriter w;
    placeBody(w, place, false);
    tag(kPlaceObject2, w.data());
}

void TagStream::placeObject3(const Place& place) {
    BitWriter w;
    placeBody(w, place, true);
    tag(kPlaceObject3, w.data());
}

// A depth holds one character at a time, so the depth is enough to name what goes.
void TagStream::removeObject2(int depth) {
    BitWriter w;
    w.ui16(static_cast<uint32_t>(depth));
    tag(kRemoveObject2, w.data());
}

void TagStream::exportAssets(const std::vector<std::pair<int, std::string>>& exports) {
    BitWriter w;
    w.ui16(static_cast<uint32_t>(exports.size()));
    for (const auto& e : exports) {
        w.ui16(static_cast<uint32_t>(e.first));
        w.string(e.second);
    }
    tag(kExportAssets, w.data());
}

void TagStream::sceneAndFrameLabels(const std::vector<std::pair<uint32_t, std::string>>& scenes,
                                    const std::vector<std::pair<uint32_t, std::string>>& labels) {
    BitWriter w;
    // Both lists have the same layout, a count and then number and string pairs, with the scenes
    // first. Entries keep the caller's order.
    for (const auto* list : {&scenes, &labels}) {
        w.encodedU32(static_cast<uint32_t>(list->size()));
        for (const auto& entry : *list) {
            w.encodedU32(entry.first);
            w.string(entry.second);
        }
    }
    tag(kDefineSceneAndFrameLabelData, w.data());
}

// Builds everything after the length field first, because the header must state the size. The tags
// go in as they stand: the main timeline's End tag and a matching frameCount are up to the caller.
std::string Movie::bytes() const {
    BitWriter body;
    writeRect(body, frame);
    body.ui16(static_cast<uint32_t>(std::lround(frameRate * 256)));  // 8.8 fixed point
    // A rate of 30 is stored as 7680, and 29.97 rounds to 7672.
    body.ui16(static_cast<uint32_t>(frameCount));
    body.bytes(tags.bytes());

    BitWriter out;
    out.bytes("FWS");
    out.ui8(static_cast<uint32_t>(version));
    // The length counts the whole file, including the 3 signature bytes, the version byte and
    // these 4 bytes themselves.
    out.ui32(static_cast<uint32_t>(8 + body.data().size()));
    out.bytes(body.data());
    return out.data();
}

}  // namespace swfw
