#pragma once
/// Turns a shape's records into paths: keeps the pen, the current style
/// indices and the bases of the current style group, and starts a new path
/// where the styles change after an edge. The pen is in twips.

#include "core/Matrix.h"
#include "swf/SwfEdgePath.h"

#include <vector>

class SwfEdgePathBuilder {
public:
    /// Appends an empty first path (no start point) to `paths`.
    explicit SwfEdgePathBuilder(std::vector<SwfEdgePath>& paths);

    /// The pen moves by the delta; the pen is appended as control and anchor.
    void straight(int dx, int dy);
    /// The pen moves by the control delta, is appended, then by the anchor delta.
    void curved(int cdx, int cdy, int adx, int ady);
    /// Absolute move: the current path restarts at the new pen.
    void moveTo(int x, int y);
    /// Style indices as read (0 = none), relative to the current group.
    void setFill0(int i);
    void setFill1(int i);
    void setLine(int i);
    /// A new style group starts after `fillCount` fills and `lineCount` lines.
    void newStyles(int fillCount, int lineCount);
    /// Drops a last path of fewer than two points.
    void finish();

    /// The pen, twips.
    const Vec2& pen() const { return m_pen; }

private:
    SwfEdgePath& current() { return m_paths.back(); }
    SwfPoint penPoint() const;
    void startPathIfNeeded();

    std::vector<SwfEdgePath>& m_paths;
    Vec2 m_pen = Vec2(0, 0);
    int m_fill0 = 0, m_fill1 = 0, m_line = 0;
    int m_fillBase = 0, m_lineBase = 0;
};
