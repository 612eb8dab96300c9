#pragma once
/// `CoShapeRenderFill` (tag "shapeRenderFill"): fills its object's shape (from
/// the sibling "shapeSource") with one colour, every frame while the object
/// is active, wherever the view is (its drawable has no bounds). Convex
/// polygons become triangle fans, polygons are filled through their convex
/// pieces (so holes stay open), multi-shapes through their children;
/// circles, lines, poly-lines and splines are not filled, and neither is a
/// polygon without area. The triangles go into the shared white-texture
/// command, already transformed, so consecutive fills share one draw call.
///
/// Needs a "placement" beside it (reported when missing); without a shape it
/// draws nothing.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "render/Renderable.h"

#include <cstdint>

class CoPlacement;
class CoShapeSource;
class Shape;
struct MainVertex;

class CoShapeRenderFill : public ComponentT<CoShapeRenderFill> {
public:
    static constexpr const char* className = "CoShapeRenderFill";
    struct MyDef : ComponentDefT<CoShapeRenderFill> {
        MyDef();
    };

    void start(int phase) override;
    /// Appends the shape's triangles to the render manager's batch.
    void draw();

    CoPlacement* m_placement = nullptr;
    CoShapeSource* m_shapeSource = nullptr;
    /// "color", RGBA. Opaque white until a template sets it, so a fill without
    /// a colour still shows where it is.
    Vec4 m_color = Vec4(1, 1, 1, 1);
    Renderable m_renderable;
};
using CoTemplCoShapeRenderFill = CoTemplT<CoShapeRenderFill>;

/// Counts (out null) or writes (out the buffer's first vertex) the fill
/// vertices of a shape: three per triangle, none shared. `counter` is the
/// number of the next vertex and advances by the vertices counted or
/// written; each vertex is M x (x, y, 0, 1) (no division by w) with the
/// colour bytes, no colour add and texture coordinate (0, 0). A convex
/// polygon with fewer than three vertices, no area or coordinates that are
/// not numbers adds nothing.
void appendShapeFill(const Mat4& m, const Shape& shape, const uint8_t color[4], int& counter, MainVertex* out);
