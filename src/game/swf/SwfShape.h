#pragma once
/// A shape: its fill and line styles, its edges grouped into paths by style,
/// and, once tessellated, its triangles per fill style. Twips throughout.
///
/// Its render blocks hold every fill's triangles: solid fills (and radial
/// gradients and bitmaps, drawn flat in their first colour) in their colour on
/// the gradient texture's white row, linear gradients in white on a row of
/// their own. A linear gradient that finds no free row, or whose matrix cannot
/// be inverted, is drawn flat in its first stop's colour; one without stops
/// is transparent.

#include "core/Matrix.h"
#include "swf/SwfChar.h"
#include "swf/SwfEdgePath.h"
#include "swf/SwfFillStyle.h"
#include "swf/SwfLineStyle.h"

#include <vector>

class SwfShape : public SwfChar {
public:
    static constexpr int kLinearGradient = 0x10;

    SwfShape(Swf* owner, int charId) : SwfChar(owner, charId, kShape) {}
    ~SwfShape() override;

    /// Tessellates first when not `tessellated`; one block per texture.
    StrongPtr<SwfRenderBlockChain> buildRenderBlocks() override;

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
