#pragma once
/// `SwfRenderBlock`: triangles of SWF art on one texture, ready for the main
/// shader: three vertices per triangle, no indices, positions in twips,
/// straight-alpha colours. The first draw premultiplies the colours and fills
/// a static vertex buffer that every later draw reuses; only the matrix and
/// the colour terms of the commands change between frames. Main thread only;
/// `upload` and `draw` need the GL context and the render manager.

#include "core/Matrix.h"
#include "core/RefCounted.h"
#include "render/Vbo.h"

#include <cstdint>
#include <vector>

class SwfRenderBlock : public RefCounted {
public:
    /// A draw command covers at most this many vertices (a whole number of triangles).
    static constexpr int kMaxRunVertices = 30000;

    SwfRenderBlock();
    ~SwfRenderBlock() override;

    int vertexCount() const { return int(positions.size()); }

    /// Fills `premultiplied` and a new static vertex buffer from the vertices.
    void upload();
    /// Adds one command per run of at most `kMaxRunVertices` vertices to the
    /// render manager's batch, with the whole transform in the command's
    /// matrix. Colour scale S is premultiplied into the command (S.rgb x S.a);
    /// the colour add A is passed unchanged.
    void draw(const Mat4& matrix, const Vec4& colorScale, const Vec4& colorAdd);

    unsigned texture = 0;                 ///< GL texture every vertex samples
    std::vector<Vec3> positions;          ///< twips, one per vertex
    std::vector<uint32_t> colors;         ///< RGBA, red in the lowest byte, straight alpha
    std::vector<uint32_t> premultiplied;  ///< `colors` premultiplied, filled by `upload`
    std::vector<Vec2> texCoords;          ///< u, v per vertex
    StrongPtr<MainShaderVbo> vbo;         ///< null until the first draw
};
