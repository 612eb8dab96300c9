/*
 * Fills a shape with one flat colour by cutting it into triangles for the render manager's batch.
 * Each draw walks the shape twice with the same function: first without an output to count the
 * vertices, then again to write them into the space reserved for that count. Both walks must take
 * the same branches, or the writes would not match the reservation.
 */
#include "fx/CoShapeRenderFill.h"

#include "fx/FxDraw.h"
#include "object/CoPlacement.h"
#include "render/RenderManager.h"
#include "render/Vbo.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeMulti.h"
#include "shape/ShapePoly.h"

#include <cmath>
#include <vector>

namespace {

// Twice the signed area; NaN when a coordinate is not a number. A polygon
// whose fan would be all slivers, or made of NaN, is left out.
bool hasArea(const VertexList& v) {
    if (v.size() < 3) return false;
    float twice = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const Vec2& a = v[i];
        const Vec2& b = v[(i + 1) % v.size()];
        // Shoelace sum: a 2 x 2 square from the origin adds 0 + 4 + 4 + 0 = 8, twice its area. The
        // sign depends on the winding, so the test below accepts both directions.
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::isfinite(twice) && twice != 0;
}

void writeVertex(const Mat4& m, const Vec2& p, const uint8_t color[4], MainVertex& out) {
    const Vec4 q = m * Vec4(p.x(), p.y(), 0, 1);
    out.x = q.x();
    out.y = q.y();
    out.z = q.z();
    for (int i = 0; i < 4; ++i) {
        out.colorScale[i] = color[i];
        out.colorAdd[i] = 0;
    }
    out.u = 0;
    out.v = 0;
}

}  // namespace

// Advances counter by three per triangle whether or not out is given; a null out only counts, and
// color is then not read. Nested shapes share the counter, so their triangles follow one another
// in out.
void appendShapeFill(const Mat4& m, const Shape& shape, const uint8_t color[4], int& counter, MainVertex* out) {
    switch (shape.typeId()) {
    case ShapeConvexPoly::kTypeId: {
        const VertexList& v = static_cast<const ShapeConvexPoly&>(shape).vertices();
        if (!hasArea(v)) return;
        // A fan around vertex 0: n vertices make n - 2 triangles, so a pentagon takes 9 output
        // vertices.
        for (size_t i = 2; i < v.size(); ++i) {
            if (out) {
                writeVertex(m, v[0], color, out[counter]);
                writeVertex(m, v[i - 1], color, out[counter + 1]);
                writeVertex(m, v[i], color, out[counter + 2]);
            }
            counter += 3;
        }
        return;
    }
    case ShapePoly::kTypeId:
        for (const auto& piece : static_cast<const ShapePoly&>(shape).pieces()) {
            appendShapeFill(m, *piece, color, counter, out);
        }
        return;
    case ShapeMulti::kTypeId:
        for (const auto& child : static_cast<const ShapeMulti&>(shape).shapes()) {
            if (child) appendShapeFill(m, *child, color, counter, out);
        }
        return;
    default: return;  // circles, lines, poly-lines and splines have no fill
    }
}

CoShapeRenderFill::MyDef::MyDef() {
    property("color", &CoShapeRenderFill::m_color);
    componentRef(&CoShapeRenderFill::m_placement);
    componentRef(&CoShapeRenderFill::m_shapeSource);
}

void CoShapeRenderFill::start(int /*phase*/) {
    registerDrawable(*this, "shapeRenderFill", m_placement, m_renderable, [this] { draw(); });
}

void CoShapeRenderFill::draw() {
    const Shape* shape = m_shapeSource ? m_shapeSource->getShape().get() : nullptr;
    if (!shape) return;
    RenderManager& rm = *g_renderManager;
    const Mat4 m = rm.drawTransform(m_placement->getTransform(), m_renderable.m_drawDepth);
    for (int i = 0; i < 16; ++i) {
        if (!std::isfinite(m[i])) return;  // a broken transform would only write NaN vertices
    }
    int count = 0;
    appendShapeFill(m, *shape, nullptr, count, nullptr);
    // Leaves before a command is requested, so a shape without fill adds nothing to the batch.
    if (count == 0) return;
    RenderCommand* cmd = rm.getCommand(rm.m_whiteTexture, true, false);
    const int first = rm.addVertices(cmd, count);
    if (first < 0) return;
    uint8_t color[4];
    colorToBytes(m_color, color);
    int written = 0;
    appendShapeFill(m, *shape, color, written, rm.vbo()->vertices() + first);
    std::vector<uint16_t>& indices = rm.indices()->m_indices;
    // Triangles share no vertices, so the indices simply run on from first.
    for (int i = 0; i < written; ++i) indices.push_back(uint16_t(first + i));
    cmd->count += written;
}
