#pragma once
/// A run of a shape's edges drawn with one set of styles. The points are the
/// start point followed by two points per edge, control then anchor; a straight
/// edge repeats its anchor as its control point. Twips.

#include "swf/SwfFillStyle.h"
#include "swf/SwfLineStyle.h"

#include <vector>

struct SwfPoint {
    int x = 0;
    int y = 0;
    bool operator==(const SwfPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const SwfPoint& o) const { return !(*this == o); }
};

struct SwfEdgePath {
    int fill0 = 0;                             ///< 1-based index into the shape's whole fill list; 0 = none
    int fill1 = 0;                             ///< likewise
    int line = 0;                              ///< 1-based index into the shape's whole line list; 0 = none
    const SwfFillStyle* fill0Style = nullptr;  ///< `fill0` resolved; null for none
    const SwfFillStyle* fill1Style = nullptr;  ///< `fill1` resolved
    const SwfLineStyle* lineStyle = nullptr;   ///< `line` resolved
    bool newStyleGroup = false;                ///< current when a new style group began
    std::vector<SwfPoint> points;
};
