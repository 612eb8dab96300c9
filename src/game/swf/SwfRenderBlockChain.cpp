/*
 * Collects triangles from many blocks into few, applying the matrix and colour transform while
 * copying, so that drawing just walks the resulting blocks in order. `appendChain` feeds each
 * source block through `append`, which decides whether to extend the last block or start another.
 */
#include "swf/SwfRenderBlockChain.h"

SwfRenderBlockChain::SwfRenderBlockChain() = default;
SwfRenderBlockChain::~SwfRenderBlockChain() = default;

// `b` must not be this chain's own last block, because the loops would then read vectors that they
// are growing.
void SwfRenderBlockChain::append(const SwfRenderBlock& b, const Mat4& matrix, const SwfColorTransform& transform) {
    if (b.vertexCount() == 0) return;
    // Only the last block is a candidate for merging. Joining an earlier one with the same texture
    // would change the draw order, so textures A, B, A make three blocks.
    if (blocks.empty() || blocks.back()->texture != b.texture) {
        blocks.push_back(StrongPtr<SwfRenderBlock>(new SwfRenderBlock()));
        blocks.back()->texture = b.texture;
    }
    SwfRenderBlock& last = *blocks.back();
    // A block drawn already keeps its buffer; new vertices need a new one.
    last.vbo = nullptr;
    for (const Vec3& p : b.positions) last.positions.push_back(matrix.transformPoint(p));
    for (uint32_t c : b.colors) last.colors.push_back(applyColorTransform(transform, c));
    last.texCoords.insert(last.texCoords.end(), b.texCoords.begin(), b.texCoords.end());
}

void SwfRenderBlockChain::appendChain(const SwfRenderBlockChain& chain, const Mat4& matrix,
                                      const SwfColorTransform& transform) {
    // Appending a chain to itself would read the vertices it is writing.
    if (&chain == this) return;
    for (const StrongPtr<SwfRenderBlock>& b : chain.blocks) append(*b, matrix, transform);
}

void SwfRenderBlockChain::draw(const Mat4& matrix, const Vec4& colorScale, const Vec4& colorAdd) {
    for (const StrongPtr<SwfRenderBlock>& b : blocks) b->draw(matrix, colorScale, colorAdd);
}

int SwfRenderBlockChain::vertexCount() const {
    int n = 0;
    for (const StrongPtr<SwfRenderBlock>& b : blocks) n += b->vertexCount();
    return n;
}
