#include "PickableShape.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace sampleart {

namespace {

// One edge with its start point (twips, absolute) and the fills on its sides
// as indices into the whole shape's fill list (1-based, 0 for none).
struct Edge {
    swfw::ShapeRecord record;
    int x = 0, y = 0;
    int fill0 = 0, fill1 = 0;
};

// The shape's edges in order, each with its start point and its sides' fills.
std::vector<Edge> edgesOf(const swfw::Shape& shape, std::vector<swfw::FillStyle>& fills) {
    fills = shape.fills;
    size_t base = 0, groupSize = fills.size();
    int x = 0, y = 0, fill0 = 0, fill1 = 0;
    auto global = [&](int i) {
        if (i < 0 || size_t(i) > groupSize) throw std::invalid_argument("fill index beyond its style group");
        return i == 0 ? 0 : int(base) + i;
    };
    std::vector<Edge> edges;
    for (const swfw::ShapeRecord& r : shape.records) {
        switch (r.kind) {
        case swfw::ShapeRecord::Kind::StyleChange:
            if ((r.line && *r.line != 0) || !r.newLines.empty())
                throw std::invalid_argument("line styles are not split into style groups");
            if (r.moveTo) {
                x = r.moveTo->first;
                y = r.moveTo->second;
            }
            if (r.fill0) fill0 = global(*r.fill0);
            if (r.fill1) fill1 = global(*r.fill1);
            if (r.newStyles) {
                // Indices written with the record still belong to the old group.
                base = fills.size();
                groupSize = r.newFills.size();
                fills.insert(fills.end(), r.newFills.begin(), r.newFills.end());
                fill0 = fill1 = 0;
            }
            break;
        case swfw::ShapeRecord::Kind::Straight:
            edges.push_back({r, x, y, fill0, fill1});
            x += r.dx;
            y += r.dy;
            break;
        case swfw::ShapeRecord::Kind::Curved:
            edges.push_back({r, x, y, fill0, fill1});
            x += r.dx + r.ax;
            y += r.dy + r.ay;
            break;
        }
    }
    if (!shape.lines.empty()) throw std::invalid_argument("line styles are not split into style groups");
    return edges;
}

// Appends the curve from (x, y) with control (cx, cy) and anchor (ax, ay),
// absolute twips, halved (de Casteljau) until its control point lies within
// kMaxBulge of the curve's middle; the halves meet on integer twips.
void appendCurve(std::vector<swfw::ShapeRecord>& out, int x, int y, int cx, int cy, int ax, int ay, int depth = 0) {
    // The control point lies twice as far from the chord as the curve's middle.
    const double bulge = std::hypot(2.0 * cx - x - ax, 2.0 * cy - y - ay) / 4.0;
    if (bulge <= kMaxBulge || depth >= 8) {
        out.push_back(swfw::ShapeRecord::curved(cx - x, cy - y, ax - cx, ay - cy));
        return;
    }
    const int mx = int(std::lround((x + 2.0 * cx + ax) / 4.0)), my = int(std::lround((y + 2.0 * cy + ay) / 4.0));
    const int c0x = int(std::lround((x + cx) / 2.0)), c0y = int(std::lround((y + cy) / 2.0));
    const int c1x = int(std::lround((cx + ax) / 2.0)), c1y = int(std::lround((cy + ay) / 2.0));
    appendCurve(out, x, y, c0x, c0y, mx, my, depth + 1);
    appendCurve(out, mx, my, c1x, c1y, ax, ay, depth + 1);
}

}  // namespace

swfw::Shape pickableShape(const swfw::Shape& shape) {
    std::vector<swfw::FillStyle> fills;
    const std::vector<Edge> edges = edgesOf(shape, fills);
    swfw::Shape out;
    out.id = shape.id;
    out.bounds = shape.bounds;
    for (size_t k = 0; k < fills.size(); ++k) {
        const int fill = int(k) + 1;
        if (k == 0) {
            out.fills = {fills[0]};
        } else {
            swfw::ShapeRecord group;
            group.newStyles = true;
            group.newFills = {fills[k]};
            out.records.push_back(group);
        }
        bool atPen = false, onLeft = false;
        int x = 0, y = 0;
        for (const Edge& e : edges) {
            const bool left = e.fill0 == fill, right = e.fill1 == fill;
            // An edge with this fill on both sides (or neither) bounds nothing of it.
            if (left == right) continue;
            if (!atPen || e.x != x || e.y != y || left != onLeft) {
                swfw::ShapeRecord start = swfw::ShapeRecord::move(e.x, e.y);
                start.fill0 = left ? 1 : 0;
                start.fill1 = left ? 0 : 1;
                out.records.push_back(start);
                atPen = true;
                onLeft = left;
            }
            const swfw::ShapeRecord& r = e.record;
            if (r.kind == swfw::ShapeRecord::Kind::Curved) {
                appendCurve(out.records, e.x, e.y, e.x + r.dx, e.y + r.dy, e.x + r.dx + r.ax, e.y + r.dy + r.ay);
                x = e.x + r.dx + r.ax;
                y = e.y + r.dy + r.ay;
            } else {
                out.records.push_back(r);
                x = e.x + r.dx;
                y = e.y + r.dy;
            }
        }
    }
    return out;
}

}  // namespace sampleart
