#pragma once
/// `SwfRenderBlock`: triangles of SWF art on one texture, ready for the main
/// shader: three vertices per triangle, no indices, positions in twips,
/// straight-alpha colours, which the shader premultiplies as it does every
/// colour multiplier. A small block is drawn like the sprite renderer's
/// quads: its vertices are transformed on the CPU into the frame's shared
/// buffer, its colour terms written into their colour bytes where bytes can
/// hold them, so that the art of many objects on the same texture goes out in
/// one call. A large one writes its colours once into a static vertex buffer
/// that every later draw reuses, each draw a call of its own in which only
/// the matrix and the colour terms change. Main thread only; `upload` and `draw` need the GL context and the
/// render manager.

#include "core/Matrix.h"
#include "core/RefCounted.h"
#include "render/Vbo.h"

#include <cstdint>
#include <vector>

class SwfRenderBlock : public RefCounted {
public:
    /// A draw command covers at most this many vertices (a whole number of triangles).
    static constexpr int kMaxRunVertices = 30000;
    /// Blocks of at most this many vertices are drawn through the shared batch.
    static constexpr int kMaxBatchedVertices = 3000;

    SwfRenderBlock();
    ~SwfRenderBlock() override;

    int vertexCount() const { return int(positions.size()); }

    /// Fills a new static vertex buffer from the vertices.
    void upload();
    /// Draws the block under the whole transform `matrix`. Colour scale S
    /// and colour add A go to the command unchanged, straight as the colours. A small block joins the open command when that has
    /// the same texture and flags: with S of at least 0 and A within 0..1,
    /// each vertex colour byte becomes round(byte x S) (at most 255) and its
    /// add bytes A, under white and zero command terms; other terms stay in
    /// the command, shared only by equal ones. A large block adds one command
    /// per run of at most `kMaxRunVertices` vertices of its static buffer.
    void draw(const Mat4& matrix, const Vec4& colorScale, const Vec4& colorAdd);

    unsigned texture = 0;          ///< GL texture every vertex samples
    std::vector<Vec3> positions;   ///< twips, one per vertex
    std::vector<uint32_t> colors;  ///< RGBA, red in the lowest byte, straight alpha
    std::vector<Vec2> texCoords;   ///< u, v per vertex
    StrongPtr<MainShaderVbo> vbo;  ///< null until the first draw of a large block

private:
    void drawBatched(const Mat4& matrix, const Vec4& scale, const Vec4& colorAdd);
};
