/*
 * Turns a DefineShape tag into a shape character. The fill and line styles are read first, then
 * the shape records, whose style indices are checked against those lists while a path builder
 * gathers the edges into `paths`. Only after that do the indices become pointers, because a new
 * style group among the records makes the style vectors grow and can move their elements. The
 * reader's ok state carries a failure through the steps, and a shape that fails in its styles or
 * records is dropped undefined.
 */
#include "swf/SwfShapeWithStyle.h"

#include "core/FormatString.h"
#include "swf/SwfEdgePathBuilder.h"
#include "swf/SwfReader.h"

#include <cmath>

namespace {

enum : int { kDefineShape = 2, kDefineShape2 = 22, kDefineShape4 = 83 };

// Red, green, blue, and alpha where the tag version has it (DefineShape3 on).
void readColor(SwfReader& r, uint8_t out[4]) {
    out[0] = static_cast<uint8_t>(r.readUI8());
    out[1] = static_cast<uint8_t>(r.readUI8());
    out[2] = static_cast<uint8_t>(r.readUI8());
    out[3] = r.tagCode() > kDefineShape2 ? static_cast<uint8_t>(r.readUI8()) : 255;
}

// A style count: one byte, and from DefineShape2 on 0xFF announces a UI16.
uint32_t readStyleCount(SwfReader& r) {
    // In DefineShape the byte 0xFF simply means 255 styles; from DefineShape2 on, 0xFF followed by
    // the UI16 300 means 300.
    uint32_t count = r.readUI8();
    if (r.tagCode() > kDefineShape && count == 0xff) count = r.readUI16();
    return count;
}

}  // namespace

SwfShapeWithStyle::~SwfShapeWithStyle() = default;

void SwfShapeWithStyle::readDefineShape(SwfReader& r) {
    const int id = static_cast<int>(r.readUI16());
    int rect[4];
    r.readRect(rect);
    // DefineShape4 stops here, before its styles. The rectangle is read only to move past it: the
    // bounds come from the path points in `resolvePaths`.
    if (r.tagCode() == kDefineShape4 || !r.ok() || !r.checkNewId(id)) return;
    StrongPtr<SwfShapeWithStyle> shape(new SwfShapeWithStyle(r.swf, id));
    shape->readFillStyles(r);
    shape->readLineStyles(r);
    shape->readShapeRecords(r);
    if (!r.ok()) return;
    shape->resolvePaths();
    auto cached = r.cachedShapes.find(id);
    if (cached != r.cachedShapes.end()) {
        // A tessellation for another number of fills belongs to another shape: rebuild the cache.
        if (cached->second.triangles.size() == shape->fillStyles.size()) {
            shape->vertices = std::move(cached->second.vertices);
            shape->triangles = std::move(cached->second.triangles);
            shape->tessellated = true;
        } else {
            r.cacheMissing = true;
        }
    }
    r.defineCharacter(shape.get());
}

// Appends to `fillStyles`, so a later style group continues the numbering: after three fills the
// next one gets index 3.
void SwfShapeWithStyle::readFillStyles(SwfReader& r) {
    const uint32_t count = readStyleCount(r);
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        SwfFillStyle style;
        style.index = static_cast<int>(fillStyles.size());
        style.type = static_cast<int>(r.readUI8());
        if (style.type == 0x00) {
            readColor(r, style.color);
        } else if (style.type >= 0x10 && style.type <= 0x13) {
            style.gradientMatrix = r.readMatrix();
            // Spread, interpolation and stop count share one byte (2 + 2 + 4 bits), so the unused
            // two must still be read, and a gradient has at most 15 stops.
            r.readUB(2);  // spread mode
            r.readUB(2);  // interpolation mode
            const uint32_t stops = r.readUB(4);
            for (uint32_t s = 0; s < stops && r.ok(); ++s) {
                SwfGradientStop stop;
                stop.ratio = static_cast<uint8_t>(r.readUI8());
                readColor(r, stop.color);
                style.stops.push_back(stop);
            }
            // The first stop doubles as the plain colour; a gradient without stops keeps the
            // colour the style was created with.
            if (!style.stops.empty())
                for (int c = 0; c < 4; ++c) style.color[c] = style.stops[0].color[c];
        } else if (style.type >= 0x40) {
            r.readUI16();  // bitmap id
            r.readMatrix();
        } else {
            // The length of an unknown style cannot be told, so nothing after it could be read in
            // step.
            r.fail(formatString("shape %d has a fill style of unknown type 0x%02x", id, style.type));
            return;
        }
        fillStyles.push_back(std::move(style));
    }
}

void SwfShapeWithStyle::readLineStyles(SwfReader& r) {
    const uint32_t count = readStyleCount(r);
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        SwfLineStyle style;
        style.index = static_cast<int>(lineStyles.size());
        style.width = static_cast<int>(r.readUI16());
        readColor(r, style.color);
        lineStyles.push_back(style);
    }
}

void SwfShapeWithStyle::readShapeRecords(SwfReader& r) {
    failed = false;
    int numFillBits = static_cast<int>(r.readUB(4));
    int numLineBits = static_cast<int>(r.readUB(4));
    SwfEdgePathBuilder builder(paths);
    // Style indices count from the start of the current style group.
    int fillBase = 0, lineBase = 0;
    // Reads an index relative to its group, where 0 means no style, and returns it without the
    // base. With three earlier fills and a group of two (base 3, list size 5), index 2 passes and
    // index 3 fails, as 3 + 3 > 5.
    auto styleIndex = [&](int bits, int base, size_t listSize, const char* what) {
        const int i = static_cast<int>(r.readUB(bits));
        if (r.ok() && static_cast<size_t>(base + i) > listSize)
            r.fail(formatString("shape %d uses %s style %d of a group of %d", id, what, i,
                                static_cast<int>(listSize) - base));
        return i;
    };
    while (r.ok()) {
        if (r.readUB(1)) {
            const bool straight = r.readUB(1) != 0;
            // The stored width is two less than the real one: 0 means 2-bit deltas, 15 means
            // 17-bit ones.
            const int n = static_cast<int>(r.readUB(4)) + 2;
            if (straight) {
                int dx = 0, dy = 0;
                if (r.readUB(1)) {
                    dx = r.readSB(n);
                    dy = r.readSB(n);
                } else if (r.readUB(1)) {
                    dy = r.readSB(n);
                } else {
                    dx = r.readSB(n);
                }
                builder.straight(dx, dy);
            } else {
                // Read into locals first: the evaluation order of call arguments is unspecified,
                // and the bits must be taken in sequence, control delta before anchor delta.
                const int cdx = r.readSB(n), cdy = r.readSB(n);
                const int adx = r.readSB(n), ady = r.readSB(n);
                builder.curved(cdx, cdy, adx, ady);
            }
        } else {
            // The flags are tested from the lowest bit up because their fields follow in that
            // order; all five clear ends the records.
            const uint32_t flags = r.readUB(5);
            if (flags == 0 || !r.ok()) break;
            if (flags & 1) {
                const int n = static_cast<int>(r.readUB(5));
                const int x = r.readSB(n), y = r.readSB(n);
                builder.moveTo(x, y);
            }
            if ((flags & 2) && numFillBits != 0) {
                const int i = styleIndex(numFillBits, fillBase, fillStyles.size(), "fill");
                builder.setFill0(i);
            }
            if ((flags & 4) && numFillBits != 0) {
                const int i = styleIndex(numFillBits, fillBase, fillStyles.size(), "fill");
                builder.setFill1(i);
            }
            if ((flags & 8) && numLineBits != 0) {
                const int i = styleIndex(numLineBits, lineBase, lineStyles.size(), "line");
                builder.setLine(i);
            }
            if (flags & 16) {
                // The bases are taken before the lists grow, so that index 1 of the new group
                // means the first style it adds.
                fillBase = static_cast<int>(fillStyles.size());
                lineBase = static_cast<int>(lineStyles.size());
                builder.newStyles(fillBase, lineBase);
                readFillStyles(r);
                readLineStyles(r);
                numFillBits = static_cast<int>(r.readUB(4));
                numLineBits = static_cast<int>(r.readUB(4));
            }
        }
        // Small moves add up over many records, so the pen is tested after each one.
        if (std::fabs(builder.pen().x()) > kMaxCoordinate || std::fabs(builder.pen().y()) > kMaxCoordinate)
            r.fail(formatString("shape %d draws beyond %d twips", id, static_cast<int>(kMaxCoordinate)));
    }
    builder.finish();
}

void SwfShapeWithStyle::resolvePaths() {
    for (SwfEdgePath& path : paths) {
        // Path indices count from 1 over the whole list, so 1 is element 0, and 0 leaves the
        // pointer null. The pointers reach into the style vectors, which must not grow from here
        // on.
        path.fill0Style = path.fill0 != 0 ? &fillStyles[static_cast<size_t>(path.fill0 - 1)] : nullptr;
        path.fill1Style = path.fill1 != 0 ? &fillStyles[static_cast<size_t>(path.fill1 - 1)] : nullptr;
        path.lineStyle = path.line != 0 ? &lineStyles[static_cast<size_t>(path.line - 1)] : nullptr;
        for (const SwfPoint& p : path.points) bounds.add(static_cast<float>(p.x), static_cast<float>(p.y));
    }
}
