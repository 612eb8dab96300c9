#pragma once
/// Constrained Delaunay triangulation of outlines with holes.
///
/// The caller owns its points and hands in rings of pointers to them; the
/// triangles come back over those same pointers, so triangles that share a
/// corner share the pointer. A region is inside when an odd number of rings
/// enclose it, so the first ring given is the outline and the rest are holes.
/// The triangulation library stays behind this file pair: nothing else in the
/// engine includes its headers.

#include <array>
#include <string>
#include <vector>

/// A point handed to the triangulator; owned by the caller, outlives it.
struct TriPoint {
    double x = 0.0;  ///< pixels
    double y = 0.0;  ///< pixels
};

class Triangulator {
public:
    using Triangle = std::array<TriPoint*, 3>;

    /// Adds a closed ring as an open loop: the last point joins the first.
    void addRing(const std::vector<TriPoint*>& ring);

    /// Triangulates the rings added so far. Each triangle is counter-clockwise
    /// (positive signed area, x right and y up). Returns false, with a reason,
    /// for input that has no triangulation over the caller's points: a
    /// coordinate that is not finite or rings whose edges cross (which would
    /// need corners the caller never made). Points at the same place as an
    /// earlier point are represented by the earlier one.
    bool triangulate(std::vector<Triangle>& out, std::string& error) const;

private:
    std::vector<std::vector<TriPoint*>> m_rings;
};
