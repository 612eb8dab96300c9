#pragma once
/// The drawable blocks of a shape or of a sprite's frame: blocks in draw
/// order, each on one texture. Appending a block transforms its positions and
/// colours once, at build time, and merges it into the last block when both
/// sample the same texture, so a frame of SWF art (which samples only the
/// gradient texture) is one block however many shapes it holds.

#include "core/Matrix.h"
#include "core/RefCounted.h"
#include "swf/SwfColorTransform.h"
#include "swf/SwfRenderBlock.h"

#include <vector>

class SwfRenderBlockChain : public RefCounted {
public:
    SwfRenderBlockChain();
    ~SwfRenderBlockChain() override;

    /// Appends b's vertices, positions through `matrix` and colours through
    /// `transform`; nothing when b has no vertices.
    void append(const SwfRenderBlock& b, const Mat4& matrix, const SwfColorTransform& transform);
    /// Appends each block of the chain in order.
    void appendChain(const SwfRenderBlockChain& chain, const Mat4& matrix, const SwfColorTransform& transform);
    /// Draws each block in order (see `SwfRenderBlock::draw`).
    void draw(const Mat4& matrix, const Vec4& colorScale, const Vec4& colorAdd);
    /// Vertices of every block.
    int vertexCount() const;

    std::vector<StrongPtr<SwfRenderBlock>> blocks;
};
