/*
 * Packs images by cutting a rectangle into a binary tree, then reads that tree to draw the pack
 * and to list where each image landed. Insertion grows the tree from the node it is called on;
 * drawing and collecting only walk down to the leaves, so both follow the insertions.
 */
#include "render/PackNode.h"

#include <cstring>

// A refusal leaves the tree unchanged: each check that fails comes before a split, and after one
// the first child is sure to fit.
bool PackNode::insert(PackSprite* sprite) {
    PackNode* node = this;
    const int w = sprite->m_image.width + 2 * kBorder;
    const int h = sprite->m_image.height + 2 * kBorder;
    for (;;) {
        if (node->m_occupant) return false;
        const int nodeWidth = node->m_right - node->m_left;
        const int nodeHeight = node->m_bottom - node->m_top;
        if (w > nodeWidth || h > nodeHeight) return false;
        if (node->m_children[0]) return node->m_children[0]->insert(sprite) || node->m_children[1]->insert(sprite);
        if (w == nodeWidth && h == nodeHeight) {
            node->m_occupant = sprite;
            return true;
        }
        // For a 40 x 60 need in a 100 x 100 node, 60 > 40 cuts off a 40 x 100 left child; the next
        // pass cuts that to 40 x 60, an exact fit.
        if (nodeWidth - w > nodeHeight - h) {
            node->m_children[0] = new PackNode(node->m_left, node->m_top, node->m_left + w, node->m_bottom);
            node->m_children[1] = new PackNode(node->m_left + w, node->m_top, node->m_right, node->m_bottom);
        } else {
            node->m_children[0] = new PackNode(node->m_left, node->m_top, node->m_right, node->m_top + h);
            node->m_children[1] = new PackNode(node->m_left, node->m_top + h, node->m_right, node->m_bottom);
        }
        node = node->m_children[0].get();
    }
}

void PackNode::render(RgbaImage& buffer) const {
    if (m_children[0]) {
        m_children[0]->render(buffer);
        m_children[1]->render(buffer);
        return;
    }
    if (m_occupant) {
        const RgbaImage& image = m_occupant->m_image;
        for (int y = 0; y < image.height; ++y) {
            std::memcpy(buffer.at(m_left + kBorder, m_top + kBorder + y), image.at(0, y), size_t(image.width) * 4);
        }
        return;
    }
    static const uint8_t kMagenta[4] = {255, 0, 255, 255};
    for (int y = m_top; y < m_bottom; ++y) {
        for (int x = m_left; x < m_right; ++x) std::memcpy(buffer.at(x, y), kMagenta, 4);
    }
}

void PackNode::collect(SubSpriteMap& out) const {
    if (m_children[0]) {
        m_children[0]->collect(out);
        m_children[1]->collect(out);
        return;
    }
    if (!m_occupant) return;
    StrongPtr<SubSprite> sub(new SubSprite());
    sub->m_name = m_occupant->m_path;
    sub->m_left = float(m_left + kBorder);
    sub->m_top = float(m_top + kBorder);
    // An occupied leaf has exactly the bordered size, so a 32-pixel-wide image in a leaf from 0 to
    // 40 spans 4 to 36.
    sub->m_right = float(m_right - kBorder);
    sub->m_bottom = float(m_bottom - kBorder);
    out.m_subSprites[sub->m_name] = sub;
}
