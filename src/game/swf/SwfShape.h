#pragma once
/// A shape: its fill and line styles, its edges grouped into paths by style,
/// and, once tessellated, its triangles per fill style. Twips throughout.

#include "core/Matrix.h"
#include "swf/SwfChar.h"
#include "swf/SwfEdgePath.h"
#include "swf/SwfFillStyle.h"
#include "swf/SwfLineStyle.h"

#include <vector>

class SwfShape : public SwfChar {
public:
    SwfShape(Swf* owner, int charId) : SwfChar(owner, charId, kShape) {}
    ~SwfShape() override;

    /// All fill styles in reading order, later style groups included. Never
    /// resized once read: paths point into it.
    std::vector<SwfFillStyle> fillStyles;
    std::vector<SwfLineStyle> lineStyles;  ///< likewise
    std::vector<SwfEdgePath> paths;
    bool tessellated = false;    ///< `vertices` and `triangles` hold the shape's triangles
    std::vector<Vec2> vertices;  ///< tessellated vertices, twips
    /// One list per fill style, in fill-style order: vertex indices, three per triangle.
    std::vector<std::vector<unsigned>> triangles;
    bool failed = false;  ///< a fill's edges did not close into rings
};
