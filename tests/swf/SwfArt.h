#pragma once
// Shared by the SWF drawing tests and benchmarks: shapes made with our
// writer, and the geometry that checks triangles without relying on the
// order in which the tessellator hands them out.

#include "SwfWriter.h"
#include "swf/SwfShape.h"

#include <cmath>
#include <vector>

namespace swfart {

/// Style change to fill 1 on the right (fill1), no line.
inline swfw::ShapeRecord fillRight() { return swfw::ShapeRecord::styles(std::nullopt, 1, std::nullopt); }

/// A closed axis-aligned rectangle from (x, y), edges clockwise on screen (y down).
inline void addRect(std::vector<swfw::ShapeRecord>& r, int x, int y, int w, int h) {
    r.push_back(swfw::ShapeRecord::move(x, y));
    r.push_back(swfw::ShapeRecord::straight(w, 0));
    r.push_back(swfw::ShapeRecord::straight(0, h));
    r.push_back(swfw::ShapeRecord::straight(-w, 0));
    r.push_back(swfw::ShapeRecord::straight(0, -h));
}

/// A circle of eight quadratic edges around (cx, cy), radius r twips.
inline void addCircle(std::vector<swfw::ShapeRecord>& out, int cx, int cy, int r) {
    const double step = M_PI / 4;
    auto px = [&](double a, double radius) { return int(std::lround(cx + radius * std::cos(a))); };
    auto py = [&](double a, double radius) { return int(std::lround(cy + radius * std::sin(a))); };
    int x = px(0, r), y = py(0, r);
    out.push_back(swfw::ShapeRecord::move(x, y));
    const double controlRadius = r / std::cos(step / 2);
    for (int k = 0; k < 8; ++k) {
        const int c1 = px((k + 0.5) * step, controlRadius), c2 = py((k + 0.5) * step, controlRadius);
        const int a1 = px((k + 1) * step, r), a2 = py((k + 1) * step, r);
        out.push_back(swfw::ShapeRecord::curved(c1 - x, c2 - y, a1 - c1, a2 - c2));
        x = a1;
        y = a2;
    }
}

/// A one-fill shape of the records (fill 1 on the right of every edge).
inline swfw::Shape oneFill(int id, const swfw::FillStyle& fill, std::vector<swfw::ShapeRecord> records,
                           const swfw::Rect& bounds) {
    swfw::Shape s;
    s.id = id;
    s.bounds = bounds;
    s.fills = {fill};
    records.insert(records.begin(), fillRight());
    // The style change must follow the first move: move it there.
    if (records.size() > 1 && records[1].moveTo) std::swap(records[0], records[1]);
    s.records = std::move(records);
    return s;
}

/// Sum of the triangles' areas of one fill, square twips.
inline double fillArea(const SwfShape& shape, size_t fill) {
    double area = 0;
    const std::vector<unsigned>& t = shape.triangles[fill];
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const Vec2 &a = shape.vertices[t[i]], &b = shape.vertices[t[i + 1]], &c = shape.vertices[t[i + 2]];
        area += std::fabs(double(b.x() - a.x()) * (c.y() - a.y()) - double(c.x() - a.x()) * (b.y() - a.y())) / 2;
    }
    return area;
}

/// Whether some triangle of the fill covers the point.
inline bool covers(const SwfShape& shape, size_t fill, double x, double y) {
    const std::vector<unsigned>& t = shape.triangles[fill];
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const Vec2 &a = shape.vertices[t[i]], &b = shape.vertices[t[i + 1]], &c = shape.vertices[t[i + 2]];
        auto side = [&](const Vec2& p, const Vec2& q) {
            return (q.x() - p.x()) * (y - p.y()) - (q.y() - p.y()) * (x - p.x());
        };
        const double d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
        const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

inline bool allFinite(const SwfShape& shape) {
    for (const Vec2& v : shape.vertices)
        if (!std::isfinite(v.x()) || !std::isfinite(v.y())) return false;
    return true;
}

}  // namespace swfart
