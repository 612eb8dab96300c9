#pragma once
/// `WoGraphical`: one named drawing space of an environment ("default" for
/// the world, "ui" for the interface), made on first use (`of`) and owned by
/// the environment. Drawing components register their renderables here; each
/// frame `render` finds those that may be visible under the space's camera
/// (view centre and scale), orders them by their render layers, gives each a
/// depth and calls their draw callbacks under the space's view matrix. The
/// space also picks objects under a point and converts points to other spaces.
///
/// Units: the logical screen is 1920 x 1080; a world point p shows at
/// scale x (p - centre) + (960, 540). Renderables are kept in one
/// `RenderTree` (9, 17) per parallax group {scale, axis}; a group with scale
/// s is drawn shifted by s x view centre (both axes for a negative axis, x
/// only for 0, y only for a positive one). Main thread only; `render` and
/// `pickObject` share scratch storage and must not be re-entered from a draw
/// callback.

#include "core/Matrix.h"
#include "core/RefCounted.h"
#include "object/contracts/EnvWorld.h"
#include "render/SpriteAnimSteps.h"
#include "render/SpriteQuad.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Component;
class Env;
class GameObject;
class RenderTree;
struct Renderable;

class WoGraphical : public EnvWorld {
public:
    /// Registers the "space" world kind with the environments; once per run,
    /// before the first environment is made.
    static void registerWorldKind();
    /// The environment's space of that name, made on first use.
    static WoGraphical* of(Env& env, const std::string& name);
    /// A parallax group: ordered by scale, then axis.
    struct ParallaxKey {
        float scale;
        int axis;
        bool operator<(const ParallaxKey& o) const { return scale != o.scale ? scale < o.scale : axis < o.axis; }
    };

    /// Whether a point (world units of the space) hits the drawn art of a
    /// component; a drawing class registers one so that `pickObject` can ask it.
    using PickTest = bool (*)(Component& component, const Vec2& point);
    /// Registers the hit test of drawing components with that tag, once per run.
    static void registerPickTest(const std::string& tagName, PickTest test);

    /// Cells of every tree the purge sweep visits per `render`: a tree's
    /// 87381 cells are swept within 22 frames.
    static constexpr int kPurgeCellsPerFrame = 4096;

    explicit WoGraphical(Env* env);
    ~WoGraphical() override;

    /// Registers a renderable whose owner and draw callback are set. The owner
    /// must have a "placement" and a "renderLayer"; when one is missing it has
    /// been reported and the renderable is not registered. One registered
    /// already is reported and left as it is.
    void addRenderable(Renderable* r);
    /// The tree of a parallax group, made on first use.
    RenderTree* getTree(const ParallaxKey& key);
    /// Queues a renderable whose bounds changed; it is re-inserted once before the next draw.
    void markMoved(Renderable* r);
    /// Gives the renderable a slot of the space's sprite quads, unplaced (sets
    /// its `m_spriteQuad` and `m_spriteQuadSpace`). One that has a slot here already keeps it.
    void addSpriteQuad(Renderable* r);
    /// Frees the renderable's slot; nothing when it has none in this space.
    void removeSpriteQuad(Renderable* r);
    /// The renderable's quad, or null when it has no slot in this space.
    SpriteQuad* spriteQuadOf(const Renderable* r);
    /// The slot of the renderable's quad here, or -1 when it has none in this space.
    int spriteQuadSlotOf(const Renderable* r) const;
    /// Asks for the line of the quad of that slot that holds its sprite, or
    /// for both lines a draw reads (a hint: any slot will do).
    void prefetchSpriteQuadSlot(int slot, bool forDraw = false) const;
    /// Hands the sprite to the renderable's quad here, as `CoSpriteSource`
    /// does when it shows a new one: `slot` is where the quad was last found,
    /// looked up again (and updated) when that slot no longer holds it.
    void showInSpriteQuad(const Renderable* r, int& slot, Sprite* sprite);
    /// Slots in use (test seam).
    size_t spriteQuadCount() const { return m_spriteQuads.size() - m_freeSpriteQuads.size(); }
    /// The looping animations of the sprite sources that feed this space's quads.
    SpriteAnimSteps& animSteps() { return m_animSteps; }

    /// Candidates for a view box (minX, minY, maxX, maxY), appended in draw
    /// order. With onlyUnparallaxed, groups with a parallax scale are skipped.
    void query(const float box[4], std::vector<Renderable*>& out, bool onlyUnparallaxed);
    /// Draws the space into the render manager's batch for this frame.
    void render(bool onlyUnparallaxed = false);
    /// The object on top under the point among those with a component of that
    /// name whose registered hit test accepts the point; null when none.
    /// Inactive objects can be picked.
    GameObject* pickObject(const std::string& componentName, const Vec2& point);
    /// The point of the space of that name (made when missing) that shows at
    /// the same screen position as `point` in this one (parallax not included).
    Vec2 pointToSpace(const std::string& spaceName, const Vec2& point);
    /// The game area in logical units.
    Vec2 viewportSize() const;
    /// `m_viewCenter`, for the parallax of the space's objects.
    Vec2 viewCentre() const override;

    /// Shape outline renderers of this space, each entered once, in the order
    /// they asked; kept (and so kept alive) until the space goes. No pass
    /// draws them: the list is their registration only.
    std::vector<StrongPtr<Component>> m_shapeRenders;
    Env* m_env;                ///< the owning environment (not owning)
    Vec2 m_viewCenter;         ///< world point at the middle of the logical screen; starts at (960, 540)
    float m_viewScale = 1.0f;  ///< screen units per world unit

private:
    /// Whether the renderable's slot index is one of this space's slots.
    bool namesSpriteQuadSlot(const Renderable* r) const;
    /// What a frame's draw list was found from: while all of it stays the
    /// same, a query would find the same renderables in the same order.
    struct DrawListSource {
        float box[4] = {};
        Vec2 viewCenter;
        bool onlyUnparallaxed = false;
        uint64_t keyChanges = 0;  ///< `CoRenderLayer::keyChanges` then
        uint64_t kills = 0;       ///< `GameObject::killCount` when none of the list was last found dead
        std::vector<std::pair<const RenderTree*, uint64_t>> trees;  ///< each tree with its `changes` then
    };
    /// Whether m_drawList is what a query of the box would give now: made
    /// from the same box and view, no tree has linked or unlinked anything
    /// since, no layer key was rebuilt, and none of its renderables has died
    /// (the query drops the dead as it meets them).
    bool drawListHolds(const float box[4], bool onlyUnparallaxed);
    /// Keeps the frame's sorted candidates as m_drawList, with what they were found from.
    void keepDrawList(const float box[4], bool onlyUnparallaxed, const std::vector<Renderable*>& found);
    /// Gives each item of the frame's list (g_renderScratch, which holds
    /// m_drawList) its depth when its object is active (g_activeScratch,
    /// learnt here unless `activityKnown`), and keeps the depths and quad slots given.
    void giveDepths(bool activityKnown, uint64_t activityAt);
    /// Whether that slot holds the renderable's quad.
    bool slotHoldsQuadOf(int slot, const Renderable* r) const;
    /// The quad of that slot when it is the renderable's; else null.
    SpriteQuad* keptSpriteQuad(int slot, const Renderable* r);
    /// Appends the quad (null: none) to the batch when it is placed at that
    /// depth and the view of that stamp (`viewProjectionStamp`); false
    /// (nothing appended) when its renderable's draw callback must run.
    bool drawPlacedSpriteQuad(SpriteQuad* q, float depth, uint64_t viewStamp);

    /// Renderables that moved, each with its owner held so that a query that
    /// drops a dead one cannot free it while it is still queued here.
    std::vector<std::pair<Renderable*, StrongPtr<GameObject>>> m_pending;
    std::map<ParallaxKey, StrongPtr<RenderTree>> m_trees;
    /// The last frame's candidates in draw order; a frame in which nothing
    /// they came from changed draws from them without querying and sorting again.
    std::vector<Renderable*> m_drawList;
    DrawListSource m_drawListSource;
    bool m_drawListKept = false;
    /// Whether each of m_drawList's objects was active, as last asked, and the
    /// `GameObject::liveActiveChangeCount` they were asked at (0: not known).
    /// While the list and the count stay, a frame reads these instead of a
    /// thousand scattered objects.
    std::vector<uint8_t> m_drawListActive;
    uint64_t m_drawListActiveAt = 0;
    /// Of each m_drawList item when depths were last given: the depth it
    /// holds and its quad's slot then (-1: none), checked before use.
    std::vector<float> m_drawListDepthOf;
    std::vector<int> m_drawListQuadSlots;
    /// What those depths were given from and left: kept only with the activity answers.
    struct {
        bool kept = false;
        float first = 0;           ///< the running depth before the first item
        float next = 0;            ///< the running depth after the last
        uint64_t slotChanges = 0;  ///< `Renderable::depthSlotChanges` then
    } m_drawListDepths;
    /// Every sprite renderer's quad side by side, so that a frame in which
    /// most sprites stand still reads one array rather than a thousand objects.
    std::vector<SpriteQuad> m_spriteQuads;
    std::vector<int> m_freeSpriteQuads;  ///< slots of m_spriteQuads not in use
    SpriteAnimSteps m_animSteps;
};

/// The orthographic projection glOrtho builds from the same arguments (column-major).
Mat4 orthoMatrix(float left, float right, float bottom, float top, float nearZ, float farZ);

/// The bounding box (minX, minY, maxX, maxY) of a box's four corners under a 2D transform.
void transformBox(const float box[4], const Mat3& m, float out[4]);
