#pragma once
/// `PackSprite` and `PackNode`: the binary-tree rectangle packer of the
/// sprite-pack builder. Each image takes its own size plus a 4-pixel border on
/// every side; a node either holds one image exactly, is free, or is split in
/// two along the side with more room left. Rectangles are in pack pixels,
/// right and bottom exclusive, rows top first.

#include "core/RefCounted.h"
#include "render/ImageCodec.h"
#include "render/Sprite.h"

#include <string>

/// One source image loaded for packing (straight alpha).
class PackSprite : public RefCounted {
public:
    std::string m_path;  ///< path relative to the source tree, beginning with "/"
    RgbaImage m_image;
};

class PackNode : public RefCounted {
public:
    /// Border around every packed image, in pixels.
    static constexpr int kBorder = 4;

    PackNode(int left, int top, int right, int bottom) : m_left(left), m_top(top), m_right(right), m_bottom(bottom) {}

    /// Places the image in this subtree; false when it does not fit.
    bool insert(PackSprite* sprite);
    /// Draws the subtree into a buffer `side` pixels wide: each image inside
    /// its border (which stays as the buffer holds it), each free leaf opaque magenta.
    void render(RgbaImage& buffer) const;
    /// Adds one sub-sprite per placed image: its rectangle without the border.
    void collect(SubSpriteMap& out) const;

    int m_left, m_top, m_right, m_bottom;
    StrongPtr<PackSprite> m_occupant;
    StrongPtr<PackNode> m_children[2];
};
