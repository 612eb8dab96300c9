#pragma once
/// Decomposition of a polygon with holes into convex pieces that each fit one
/// physics polygon: counter-clockwise, at most 8 vertices, every corner turning
/// by more than 0.01 radian. Each counter-clockwise ring is an outline; every
/// other ring is a hole of each outline it reaches into. The outlines are
/// triangulated and the triangles merged greedily across shared edges.

#include "shape/PolygonAlgorithms.h"
#include "shape/Triangulator.h"

#include <string>
#include <vector>

/// Appends the convex pieces of rings to pieces. A coordinate that is not a
/// finite number gives no pieces at all; an outline whose edges cross (itself
/// or a hole's) gives none of its own while the others are still decomposed.
/// Either way the reason is added to error and the result is false.
bool decomposePolygon(const std::vector<VertexList>& rings, std::vector<VertexList>& pieces, std::string& error);

/// Merges the convex candidate a into b across the chain of points they share
/// (compared by identity) when the union stays convex at both junctions and
/// has at most 8 points: b becomes the union, a is emptied and the result is
/// true. Both lists are counter-clockwise.
bool mergePieces(std::vector<TriPoint*>& a, std::vector<TriPoint*>& b);
