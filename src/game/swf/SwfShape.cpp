/*
 * Converts a shape's tessellated fills into a chain of coloured or gradient-textured triangles. A
 * first pass secures texture rows for the linear gradients; a second expands the indexed triangles
 * into separate vertices, with texture coordinates that depend on whether the fill got its row.
 * All blocks use the one gradient texture, so the chain merges them.
 */
#include "swf/SwfShape.h"

#include "swf/SwfGradientTexture.h"
#include "swf/SwfRenderBlock.h"
#include "swf/SwfRenderBlockChain.h"
#include "swf/SwfTessellator.h"

#include <cmath>

SwfShape::~SwfShape() = default;

namespace {

uint32_t colorOf(const uint8_t c[4]) { return packSwfColor(c[0], c[1], c[2], c[3]); }

}  // namespace

StrongPtr<SwfRenderBlockChain> SwfShape::buildRenderBlocks() {
    if (!tessellated) {
        // Set before the call, so tessellation is attempted once per shape whatever its outcome.
        tessellated = true;
        tessellateSwfShape(swf, this);
    }
    StrongPtr<SwfRenderBlockChain> chain(new SwfRenderBlockChain());
    if (triangles.empty()) return chain;
    // Rows first, in fill order; a fill that gets none is drawn flat.
    std::vector<bool> gradientDrawn(fillStyles.size(), false);
    for (size_t f = 0; f < fillStyles.size(); ++f) {
        SwfFillStyle& fill = fillStyles[f];
        if (fill.type != kLinearGradient || fill.stops.empty()) continue;
        const float det = fill.gradientMatrix.det2();
        // A zero or non-finite determinant leaves no usable inverse, which the second pass needs
        // to map points into gradient space.
        if (!std::isfinite(det) || det == 0) continue;
        // Row 0 stands for "no row yet". A claimed row is kept in the fill, so building the blocks
        // again reuses it.
        if (fill.gradientRow == 0) {
            fill.gradientRow = claimGradientRow();
            if (fill.gradientRow == 0) continue;
            uint32_t texels[kGradientTextureSize];
            makeGradientRow(fill, texels);
            writeGradientRow(fill.gradientRow, texels);
        }
        gradientDrawn[f] = true;
    }
    const unsigned texture = gradientTexture();
    const Mat4 identity = Mat4::identity();
    const SwfColorTransform noTransform;
    for (size_t f = 0; f < fillStyles.size() && f < triangles.size(); ++f) {
        const SwfFillStyle& fill = fillStyles[f];
        SwfRenderBlock block;
        block.texture = texture;
        const bool gradient = gradientDrawn[f];
        const Mat3 toSquare = gradient ? fill.gradientMatrix.inverse() : Mat3::identity();
        // The added half aims at the middle of the row, so that sampling does not blend in its
        // neighbours: row 3 gives 3.5 divided by the texture size.
        const float v = (float(fill.gradientRow) + 0.5f) / float(kGradientTextureSize);
        // A gradient without stops has no colour: transparent.
        const uint32_t color = fill.type >= kLinearGradient && fill.type < 0x40 && fill.stops.empty()
                                   ? 0u
                                   : (gradient ? 0xFFFFFFFFu : colorOf(fill.color));
        // A gradient's vertex colour is opaque white, so the fill's own colour is tested as well.
        // The flag is only ever raised here.
        if ((colorOf(fill.color) >> 24) < 255 || (color >> 24) < 255) translucent = true;
        const std::vector<unsigned>& list = triangles[f];
        // The bound `t + 2` ignores an incomplete triangle at the end of the list.
        for (size_t t = 0; t + 2 < list.size(); t += 3) {
            // Indices come from the tessellator or the cache; a triangle reaching past the vertices is left out.
            if (list[t] >= vertices.size() || list[t + 1] >= vertices.size() || list[t + 2] >= vertices.size())
                continue;
            for (size_t k = t; k < t + 3; ++k) {
                const Vec2& p = vertices[list[k]];
                block.positions.push_back(Vec3(p.x(), p.y(), 0));
                block.colors.push_back(color);
                if (gradient) {
                    // The inverse matrix takes the point into the gradient square, whose x from
                    // -16384 to 16384 maps to u from 0 to 1: -8192 gives 0.25 and 0 gives 0.5.
                    const float gx = toSquare.transformPoint(p).x();
                    block.texCoords.push_back(Vec2((gx + 16384.0f) / 32768.0f, v));
                } else {
                    // The middle of row 0, the white one, so the sampled texel leaves the vertex
                    // colour as it is.
                    block.texCoords.push_back(Vec2(0, 0.5f / float(kGradientTextureSize)));
                }
            }
        }
        chain->append(block, identity, noTransform);
    }
    return chain;
}
