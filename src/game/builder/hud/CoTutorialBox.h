#pragma once
/// `CoTutorialBox` (tag "tutorialBox"): turns a tutorial popup's fixed-size
/// text area into a speech bubble. Every frame it writes into its object's
/// "shapeSource" a rectangle (the text area of `m_width` x `m_height` with
/// `m_margin` on every side, its minimum text corner at the local origin)
/// that grows in over 0.15 s, plus one pointer triangle per shown target
/// reaching from the nearest edge onto the target; and into the "shapeSource"
/// of its direct child "outline" the same polygons grown by 8 units, with
/// mitred corners. A pointer's point, where its outline's flat cut ends it,
/// lies on the target's art at the rim facing the box, and clear of the art
/// of the target's neighbours, so that the player who points where it ends
/// points at the target, and the art it names stays in sight. Renderers that
/// the popup template puts on the two objects draw them. The popup's other
/// children (its text) are hidden while the box grows in: laid out for the
/// full box, they would cross the edges of a smaller one. All polygons wind
/// with a positive signed area. A hidden (inactive) target shows no pointer
/// until it shows again; a dead one loses its pointer for good.
///
/// The popup lives in the "ui" space; targets may live in any space and are
/// mapped into it. `placeAt` sets the popup beside an anchor object. When the
/// battle intro starts the box kills its own object.
///
/// Faults of the popup (no "placement", no "shapeSource", no "outline" child
/// or no "shapeSource" on it) and targets without a "placement" are logged
/// once per box on "error"; the part they concern is not drawn. Thinks at
/// priority 3.0, after the tutorials. Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"

#include <string>
#include <vector>

class CoPlacement;
class Env;
class CoShapeSource;
class ShapeMulti;

class CoTutorialBox : public ComponentT<CoTutorialBox> {
public:
    static constexpr const char* className = "CoTutorialBox";
    struct MyDef : ComponentDefT<CoTutorialBox> {
        MyDef();
    };

    /// Outline width in "ui" units.
    static constexpr float kOutlineWidth = 8.0f;
    /// Longest base of a pointer; a shorter edge gives its own length.
    static constexpr float kMaxPointerBase = 64.0f;
    /// How far inside the art's edge a pointer's point lies at the least, in
    /// "ui" units: on the rim, without covering what the art shows.
    static constexpr float kPointDepth = 3.0f;
    /// How far the middle of a pointer's drawn end (of its outline's flat
    /// cut) stays from the art of the target's neighbours, in "ui" units:
    /// off an edge the target shares with one, on the target's own face.
    /// Both ends of the cut stay `kPointDepth` from it.
    static constexpr float kNeighbourGap = 6.0f;
    /// The steps, in "ui" units, by which a point moves in from the rim
    /// until it is clear of the neighbours.
    static constexpr float kPointStep = 2.0f;

    CoTutorialBox();
    ~CoTutorialBox() override;

    /// Sets the full-size rectangle and registers the update.
    void start(int phase) override;
    /// Kills the popup once the battle intro has started; otherwise advances
    /// the grow-in and rebuilds the shapes.
    void update(float dt) override;
    /// Lets go of the targets: they may belong to a level that is going.
    void onKill() override;

    /// Appends a target; it gets its pointer from the next rebuild on.
    void setTarget(GameObject* target);
    /// Lets go of every target: no pointer from the next rebuild on.
    void clearTargets() { m_targets.clear(); }
    /// Moves the popup so its box sits by the anchor's position (mapped into
    /// "ui", plus the offset): align 0 centres the box on that point along
    /// the axis, 1 puts the box's maximum edge there, -1 its minimum edge.
    /// Uses the box as it is now (full size right after start). A null anchor
    /// leaves the popup where it is.
    void placeAt(GameObject* anchor, float alignX, float alignY, float offsetX, float offsetY);

    /// Grows the box, builds box and pointers into the shape source, then the outline.
    void rebuildShape();
    /// Builds the outline of `shape` into the "outline" child's shape source.
    void rebuildOutline(const ShapeMulti& shape);

    /// The rectangle (minX, minY, maxX, maxY) in the popup's local space.
    Vec2 boxMin() const { return Vec2(m_box[0], m_box[1]); }
    Vec2 boxMax() const { return Vec2(m_box[2], m_box[3]); }

    CoShapeSource* m_shapeSource = nullptr;        ///< sibling "shapeSource": receives box and pointers
    CoPlacement* m_placement = nullptr;            ///< sibling "placement": the popup's transform in "ui"
    std::vector<StrongPtr<GameObject>> m_targets;  ///< "targets": object paths in XML; null entries stay
    float m_width = 200.0f;                        ///< "width": of the text area
    float m_height = 100.0f;                       ///< "height": of the text area
    float m_margin = 16.0f;                        ///< "margin": added on every side of the text area
    float m_appearTime = 0.15f;                    ///< seconds of the grow-in
    float m_appearTimer = 0.15f;                   ///< seconds of grow-in left; ends in (-dt, 0]
    float m_box[4] = {};                           ///< minX, minY, maxX, maxY; set at start and by every rebuild

private:
    /// The points, in "ui" units, that the pointer to the target may end on,
    /// best first. Halving from the middle of box centre and the middle of
    /// the target's art towards the latter finds a point that the target's
    /// sprite or SWF hit test accepts; the edge of the art between it and the
    /// last point tried outside is the rim, and the points run from
    /// `kPointDepth` inside it by `kPointStep`s to the art's middle. The
    /// pointer ends on the first whose drawn end (the middle and both ends
    /// of the outline's flat cut) lies on the art while no neighbour's art
    /// (another shown direct child of the target's parent with art of its
    /// own, but for art behind the target's origin) comes within
    /// `kNeighbourGap` of the middle or `kPointDepth` of an end; failing that
    /// (art narrower than
    /// the cut), on the first point so placed by itself, at the rim, and
    /// failing that on the middle. A
    /// target without art, or whose art the halving never meets before it
    /// is within 1 unit of the middle, has that one point. False when the
    /// target has no placement.
    bool pointCandidates(GameObject* target, const Vec2& boxCentre, std::vector<Vec2>& points);
    /// Shows or hides the popup's children but its outline (its text): they
    /// are shown only while the box stands at full size around them.
    void showContent(bool shown);
    /// Logs the fault once per box.
    void reportOnce(unsigned bit, const std::string& text);

    unsigned m_reported = 0;  ///< faults already logged
};
using CoTemplCoTutorialBox = CoTemplT<CoTutorialBox>;

/// A point of one space of the environment in another, as both show it on
/// the screen; the point itself without an environment or when the spaces
/// are the same.
Vec2 mapPointBetweenSpaces(Env* env, const std::string& from, const std::string& to, const Vec2& point);
