#pragma once
/// Small polygon functions over vertex lists, shared by the shapes and the
/// ring code. Coordinates are float pixels; a list is counter-clockwise when
/// its signed area ½ Σ (x_i y_(i+1) − y_i x_(i+1)) is strictly positive. The
/// outward normal of edge a → b of a counter-clockwise list is (e.y, −e.x)/|e|
/// with e = b − a, left unnormalised when |e| is 0.

#include "core/Matrix.h"

#include <optional>
#include <vector>

class Shape;

using VertexList = std::vector<Vec2>;

/// v truncated toward zero to a whole number; values beyond the int range
/// saturate and a value that is not a number gives 0.
int truncateToInt(float v);
/// ½ Σ (x_i y_(i+1) − y_i x_(i+1)), summed in float; 0 for an empty list.
float signedArea(const VertexList& list);
/// The signed area is strictly positive; false for an empty list.
bool isCounterClockwise(const VertexList& list);
/// The absolute signed area.
float polygonArea(const VertexList& list);
/// (e.y, −e.x) / |e| for e = b − a; (0, 0) when a equals b.
Vec2 outwardNormal(const Vec2& a, const Vec2& b);
/// (−e.y, e.x) / |e| for e = b − a; (0, 0) when a equals b.
Vec2 leftNormal(const Vec2& a, const Vec2& b);
/// Components divided by the length; v itself when its length is 0.
Vec2 normaliseOrKeep(const Vec2& v);
/// The nearest point of segment a–b; a when the segment has no length.
Vec2 closestPointOnSegment(const Vec2& p, const Vec2& a, const Vec2& b);
/// Even-odd test after truncating every coordinate toward zero.
bool pointInRingInt(const Vec2& p, const VertexList& ring);
/// Some vertex of a passes `pointInRingInt` for b.
bool ringTouchesRing(const VertexList& a, const VertexList& b);
/// The nearest point of the first edge (in order) that p lies outside of by
/// more than margin; p itself when there is none. Enough for an inside test.
Vec2 closestPointOnConvex(const Vec2& p, const VertexList& list, float margin);
/// `closestPointOnConvex`(p, list, 0) returns p unchanged.
bool containsPointConvex(const Vec2& p, const VertexList& list);
/// Where the ray from p1 through q1 meets the ray from p0 through q0, when they
/// meet at most 10 pixels beyond either far end; none when they are parallel.
std::optional<Vec2> rayPairIntersection(const Vec2& q1, const Vec2& p1, const Vec2& p0, const Vec2& q0);

/// Reverses every clockwise ring, then each ring that touches an odd number of
/// the others, so that nested rings alternate between outline and hole.
void normaliseRingOrientation(std::vector<VertexList>& rings);
/// Cuts an elongated piece (longest edge at least 4 times its shortest) from
/// the midpoint of its longest edge to that of its second-longest, recursively,
/// appending the results to out; a piece with a zero-length edge is dropped.
void splitElongated(const VertexList& piece, std::vector<VertexList>& out);

/// One band piece per segment of the open or closed curve L, thickness pixels
/// wide, on the inside of a counter-clockwise closed curve and on the right of
/// anything else; every piece counter-clockwise, 3 or 4 vertices.
std::vector<VertexList> buildSplineStrip(const VertexList& curve, bool cyclic, float thickness);

/// The engine's random sequence as a float in [0, 1].
float randomUnit();
/// A point of `shape` by rejection sampling in its own bounds: drawn x first,
/// then y, until the shape's `closestPoint` keeps it. A shape without area
/// would never stop, so after a bounded number of draws `fallback` (one of its
/// vertices) is returned instead.
Vec2 rejectionSample(const Shape& shape, const Vec2& fallback);
