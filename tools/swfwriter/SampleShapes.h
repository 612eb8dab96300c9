#pragma once
// Drawing helpers of the sample movies: closed outlines with a fill inside
// (or a hole cut into one), circles of quadratic edges, rounded rectangles,
// gradient matrices and timelines. Coordinates are twips with y down; every
// outline is given clockwise on screen, so its inside lies on the right of
// its edges. Each outline sets both fill sides, so no style leaks from one
// outline into the next.

#include "SamplePalette.h"
#include "SwfWriter.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace sampleart {

using swfw::ShapeRecord;
using Pt = std::pair<int, int>;

/// The colour lightened by `d` on each of red, green and blue (darkened for a
/// negative `d`), clamped to 0..255; the alpha kept.
inline swfw::Rgba shade(const swfw::Rgba& c, int d) {
    auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return swfw::Rgba{clamp(c.r + d), clamp(c.g + d), clamp(c.b + d), c.a};
}

/// Appends the fill style to the shape and gives its 1-based index.
inline int addFill(swfw::Shape& s, const swfw::FillStyle& f) {
    s.fills.push_back(f);
    return int(s.fills.size());
}

inline int solidFill(swfw::Shape& s, swfw::Rgba c) { return addFill(s, swfw::FillStyle::solid(c)); }

/// Fill `f` on the inside of the outline that follows, or, for a hole, on its outside.
inline ShapeRecord fillInside(int f, bool hole) {
    return hole ? ShapeRecord::styles(f, 0, std::nullopt) : ShapeRecord::styles(0, f, std::nullopt);
}

/// A closed polygon through the points (clockwise on screen).
inline void polygon(std::vector<ShapeRecord>& r, int f, const std::vector<Pt>& pts, bool hole = false) {
    r.push_back(ShapeRecord::move(pts[0].first, pts[0].second));
    r.push_back(fillInside(f, hole));
    for (size_t i = 1; i <= pts.size(); ++i) {
        const Pt& a = pts[i - 1];
        const Pt& b = pts[i % pts.size()];
        r.push_back(ShapeRecord::straight(b.first - a.first, b.second - a.second));
    }
}

inline void rect(std::vector<ShapeRecord>& r, int f, int x0, int y0, int x1, int y1, bool hole = false) {
    polygon(r, f, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, hole);
}

/// A circle of eight quadratic edges.
inline void circle(std::vector<ShapeRecord>& r, int f, int cx, int cy, int radius, bool hole = false) {
    const double step = M_PI / 4;
    auto at = [&](double a, double rr, bool x) {
        return int(std::lround(x ? cx + rr * std::cos(a) : cy + rr * std::sin(a)));
    };
    int x = at(0, radius, true), y = at(0, radius, false);
    r.push_back(ShapeRecord::move(x, y));
    r.push_back(fillInside(f, hole));
    const double cr = radius / std::cos(step / 2);
    for (int k = 0; k < 8; ++k) {
        const int c1 = at((k + 0.5) * step, cr, true), c2 = at((k + 0.5) * step, cr, false);
        const int a1 = at((k + 1) * step, radius, true), a2 = at((k + 1) * step, radius, false);
        r.push_back(ShapeRecord::curved(c1 - x, c2 - y, a1 - c1, a2 - c2));
        x = a1;
        y = a2;
    }
}

/// A rectangle whose corners are quadratic curves of the radius.
inline void roundRect(std::vector<ShapeRecord>& r, int f, int x0, int y0, int x1, int y1, int radius) {
    r.push_back(ShapeRecord::move(x0 + radius, y0));
    r.push_back(fillInside(f, false));
    r.push_back(ShapeRecord::straight(x1 - x0 - 2 * radius, 0));
    r.push_back(ShapeRecord::curved(radius, 0, 0, radius));
    r.push_back(ShapeRecord::straight(0, y1 - y0 - 2 * radius));
    r.push_back(ShapeRecord::curved(0, radius, -radius, 0));
    r.push_back(ShapeRecord::straight(-(x1 - x0 - 2 * radius), 0));
    r.push_back(ShapeRecord::curved(-radius, 0, 0, -radius));
    r.push_back(ShapeRecord::straight(0, -(y1 - y0 - 2 * radius)));
    r.push_back(ShapeRecord::curved(0, -radius, radius, 0));
}

/// A rectangle inside its outline: the outline's colour on the whole of it,
/// then the fill (added after the outline's, so drawn over it) inset by the
/// outline's width. Gives the fill's index.
inline int outlinedRect(swfw::Shape& s, const swfw::FillStyle& fill, int x0, int y0, int x1, int y1) {
    rect(s.records, solidFill(s, palette::kOutlineColor), x0, y0, x1, y1);
    const int f = addFill(s, fill);
    const int w = palette::kOutline;
    rect(s.records, f, x0 + w, y0 + w, x1 - w, y1 - w);
    return f;
}

/// The same for a circle: the fill inset by the outline's width. Gives the fill's index.
inline int outlinedCircle(swfw::Shape& s, const swfw::FillStyle& fill, int cx, int cy, int radius) {
    circle(s.records, solidFill(s, palette::kOutlineColor), cx, cy, radius);
    const int f = addFill(s, fill);
    circle(s.records, f, cx, cy, radius - palette::kOutline);
    return f;
}

/// The points turned by the angle (radians, clockwise on screen) about the origin.
inline std::vector<Pt> turned(const std::vector<Pt>& pts, double angle) {
    std::vector<Pt> out;
    for (const Pt& p : pts) {
        out.emplace_back(int(std::lround(p.first * std::cos(angle) - p.second * std::sin(angle))),
                         int(std::lround(p.first * std::sin(angle) + p.second * std::cos(angle))));
    }
    return out;
}

/// Rotation by the angle (clockwise on screen), then translation.
inline swfw::Matrix2D rotation(double angle, int tx, int ty) {
    swfw::Matrix2D m;
    m.scaleX = std::cos(angle);
    m.scaleY = std::cos(angle);
    m.rotateSkew0 = std::sin(angle);
    m.rotateSkew1 = -std::sin(angle);
    m.translateX = tx;
    m.translateY = ty;
    return m;
}

/// A linear gradient running from x0 to x1 across the shape.
inline swfw::Matrix2D horizontalRamp(int x0, int x1) {
    swfw::Matrix2D m = swfw::Matrix2D::scale((x1 - x0) / 32768.0, (x1 - x0) / 32768.0);
    m.translateX = (x0 + x1) / 2;
    return m;
}

/// A linear gradient running from y0 (top) down to y1.
inline swfw::Matrix2D verticalRamp(int y0, int y1) {
    // The gradient's own x axis turned a quarter turn onto the shape's y axis.
    const double s = (y1 - y0) / 32768.0;
    swfw::Matrix2D m = swfw::Matrix2D::scale(0, 0);
    m.rotateSkew0 = s;
    m.rotateSkew1 = -s;
    m.translateY = (y0 + y1) / 2;
    return m;
}

/// A vertical ramp from `light` at y0 down to `dark` at y1 (the plates' height by default): lit from above.
inline swfw::FillStyle ramp(swfw::Rgba light, swfw::Rgba dark, int y0 = -400, int y1 = 400) {
    return swfw::FillStyle::linear(verticalRamp(y0, y1), {{0, light}, {255, dark}});
}

/// A radial gradient of the radius around (cx, cy).
inline swfw::Matrix2D radialAround(int cx, int cy, int radius) {
    swfw::Matrix2D m = swfw::Matrix2D::scale(radius / 16384.0, radius / 16384.0);
    m.translateX = cx;
    m.translateY = cy;
    return m;
}

inline swfw::Place place(int depth, int characterId, const swfw::Matrix2D& m = swfw::Matrix2D()) {
    swfw::Place p;
    p.depth = depth;
    p.characterId = characterId;
    p.matrix = m;
    return p;
}

/// Moves what is at the depth to the matrix.
inline swfw::Place moveTo(int depth, const swfw::Matrix2D& m) {
    swfw::Place p;
    p.depth = depth;
    p.move = true;
    p.matrix = m;
    return p;
}

/// A recoil of `n` frames at depth 1: the shape kicked back `distance` twips
/// along -x at once, then eased forward to rest.
inline std::vector<std::vector<swfw::Place>> recoilFrames(int shape, int n, int distance) {
    std::vector<std::vector<swfw::Place>> frames;
    for (int k = 0; k < n; ++k) {
        const double t = n == 1 ? 0.0 : 1.0 - double(k) / (n - 1);
        const swfw::Matrix2D m = swfw::Matrix2D::translate(-int(std::lround(distance * t * t)), 0);
        frames.push_back({k == 0 ? place(1, shape, m) : moveTo(1, m)});
    }
    return frames;
}

using swfw::timeline;

/// A disc of the radius edged in the outline, its face lit from its upper left.
inline swfw::Shape litDisc(int radius, const swfw::Rgba& light, const swfw::Rgba& dark) {
    swfw::Shape s;
    s.bounds = swfw::Rect{-radius, radius, -radius, radius};
    s.fills = {
        swfw::FillStyle::solid(palette::kOutlineColor),
        swfw::FillStyle::radial(radialAround(-radius / 3, -radius / 3, radius * 3 / 2), {{0, light}, {255, dark}})};
    circle(s.records, 1, 0, 0, radius);
    circle(s.records, 2, 0, 0, radius - palette::kOutline);
    return s;
}

/// A rounded box edged in the outline, its face a vertical ramp from `light` at the top to `dark`.
inline swfw::Shape edgedBox(int x0, int y0, int x1, int y1, int radius, const swfw::Rgba& light,
                            const swfw::Rgba& dark) {
    const int w = palette::kOutline;
    swfw::Shape s;
    s.bounds = swfw::Rect{x0, x1, y0, y1};
    s.fills = {swfw::FillStyle::solid(palette::kOutlineColor), ramp(light, dark, y0, y1)};
    roundRect(s.records, 1, x0, y0, x1, y1, radius);
    roundRect(s.records, 2, x0 + w, y0 + w, x1 - w, y1 - w, radius - w);
    return s;
}

/// A ring between two radii, edged in the outline on both sides, its face `face`.
inline swfw::Shape edgedRing(int outer, int inner, const swfw::FillStyle& face) {
    swfw::Shape s;
    s.bounds = swfw::Rect{-outer, outer, -outer, outer};
    s.fills = {swfw::FillStyle::solid(palette::kOutlineColor), face};
    circle(s.records, 1, 0, 0, outer);
    circle(s.records, 1, 0, 0, inner, true);
    circle(s.records, 2, 0, 0, outer - palette::kOutline);
    circle(s.records, 2, 0, 0, inner + palette::kOutline, true);
    return s;
}

}  // namespace sampleart
