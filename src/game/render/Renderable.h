#pragma once
/// `Renderable`: the record every drawing component embeds by value, through
/// which the graphical world finds it (in a `RenderTree` cell), orders it (by
/// its render layer) and calls it to draw. Its base is the node of a circular
/// cell list; a cell's head is a bare node.
///
/// A renderable with no owner is unregistered: linking and unlinking do
/// nothing and it counts as dead. Bounds are world units; a renderable
/// without bounds is found by every query. Main thread only.

#include <cstdint>
#include <functional>

class CoRenderLayer;
class GameObject;
class RenderTree;
class WoGraphical;

/// A node of a cell's circular list. Cell heads are bare nodes, so a tree's
/// 87381 cells cost two pointers each.
struct RenderListNode {
    RenderListNode() = default;
    RenderListNode(const RenderListNode&) = delete;
    RenderListNode& operator=(const RenderListNode&) = delete;
    bool isEmptyList() const { return m_treeNext == this; }

    RenderListNode* m_treePrev = this;  ///< previous node of the list (itself when in none)
    RenderListNode* m_treeNext = this;  ///< next node of the list
};

struct Renderable : RenderListNode {
    Renderable() = default;
    Renderable(const Renderable&) = delete;
    Renderable& operator=(const Renderable&) = delete;

    /// Takes the renderable out of its list and returns the node that followed
    /// it. Without an owner, or in no list: returns the next node and changes nothing.
    RenderListNode* unlink();
    /// Links the renderable at the end of the list of that head. Without an
    /// owner: nothing. One already in a list is reported and stays where it is.
    void linkBefore(RenderListNode* head);
    /// In a cell list.
    bool isLinked() const { return m_treeNext != this; }
    /// When the bounds are dirty: clean them and copy them to the tree bounds.
    void commitBounds();
    /// No owner, or the owner is dead.
    bool isDead() const;

    // What every frame's draw reads comes first, side by side, so that a
    // renderable costs the frame one cache line rather than three.
    GameObject* m_owner = nullptr;  ///< the component's object (not owning; the tree holds a reference)
    float m_drawDepth = 0;          ///< this frame's z, given before the draw callbacks run

private:
    int m_depthSlots = 1;  // depth steps of 0.0001 the component uses; see `setDepthSlots`

public:
    /// The space whose sprite quads hold this renderable's quad at slot
    /// `m_spriteQuad` (null, -1: none): compared, never followed.
    const WoGraphical* m_spriteQuadSpace = nullptr;
    int m_spriteQuad = -1;
    float m_bounds[4] = {};            ///< world box minX, minY, maxX, maxY, set by the component
    float m_treeBounds[4] = {};        ///< the box the tree placed it by
    bool m_hasBounds = false;          ///< m_bounds is valid
    bool m_boundsDirty = true;         ///< queued for re-insertion; true until first added
    bool m_translucent = false;        ///< set by drawing components; unused by the core
    float m_parallaxScale = 1.0f;      ///< from the owner's placement at registration
    int m_parallaxAxis = -1;           ///< from the owner's placement at registration
    RenderTree* m_tree = nullptr;      ///< tree it was added to (not owning); told of every link and unlink
    CoRenderLayer* m_layer = nullptr;  ///< the owner's render layer (not owning)
    std::function<void()> m_draw;      ///< the component's draw operation

    /// Depth steps of 0.0001 the component uses.
    int depthSlots() const { return m_depthSlots; }
    void setDepthSlots(int slots);
    /// Moved by every change of any renderable's depth slots: while it stays,
    /// a list of renderables given depths in the same order gets the same ones.
    static uint64_t depthSlotChanges() { return s_depthSlotChanges; }

private:
    static uint64_t s_depthSlotChanges;
};
