#pragma once
/// `CoWeld` (tag "weld"): a weld object, a sibling of the pieces under the
/// ship object, that holds its pieces together. From `m_jointTempl` it makes
/// one joint object per piece beyond the first, each joining the first
/// piece's rivetable body to the other piece's at the weld point (the weld's
/// position); the template's components decide whether that is a hinge or a
/// rigid weld. The pieces are sorted by render layer, highest first, and the
/// first is the anchor: the weld rides on its body and draws just above it;
/// its placement follows that body on demand, worked out when it is read.
/// The joints are rebuilt whenever a piece comes or goes; a weld left with
/// one piece dies (in the build phase it leaves the ship instead). When the
/// builder saves, the weld writes its pieces back as "parent.<name>" paths.
///
/// Siblings: placement, render layer, transform attachment, and the builder's
/// saveable marker when there is one. The environment tracks weld objects.
/// Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "object/GoTempl.h"

#include <vector>

class CoPlacement;
class CoRenderLayer;
class CoTransformAttach;
class ShipSaveable;

class CoWeld : public ComponentT<CoWeld> {
public:
    static constexpr const char* className = "CoWeld";
    struct MyDef : ComponentDefT<CoWeld> {
        MyDef();
    };

    CoWeld();
    ~CoWeld() override;

    /// Drops pieces listed twice (logged on "error") and what the list finds
    /// outside the weld's parent (no piece of its ship: logged as missing),
    /// registers with the pieces, listens for the builder's save, builds the
    /// joints.
    void start(int phase) override;
    /// Unregisters from every piece still listed (null entries skipped).
    void onKill() override;

    /// Adds a piece; once started, also registers with it and rebuilds. A
    /// piece listed already is refused (logged on "error").
    void addPiece(GameObject* piece);
    /// Takes a piece out: rebuilds when two or more remain, else leaves.
    void removePiece(GameObject* piece);
    /// Replaces every joint object: drops dead pieces, sorts, anchors, joins.
    void buildJoints();
    /// One joint object between the anchor and the piece. `anchorBody`, when
    /// given, is what the anchor rides on at the weld point (the search's
    /// answer, or the anchor itself), found by the caller in the same state.
    void makeJoint(GameObject* piece, GameObject* anchorBody = nullptr);

    void setJointTempl(GoTempl* templ) { m_jointTempl = templ; }
    GameObject* anchor() const { return m_anchor.get(); }
    const std::vector<StrongPtr<GameObject>>& joints() const { return m_joints; }

    std::vector<StrongPtr<GameObject>> m_pieces;  ///< object paths in XML; sorted by the first build
    bool m_isPeg = false;                         ///< stored and written back only
    StrongPtr<GoTempl> m_jointTempl;              ///< template of each joint object

    CoPlacement* m_placement = nullptr;              ///< sibling, wired at start
    CoRenderLayer* m_renderLayer = nullptr;          ///< sibling, wired at start
    CoTransformAttach* m_transformAttach = nullptr;  ///< sibling, wired at start
    ShipSaveable* m_saveable = nullptr;              ///< found at start; may be missing

private:
    void writePiecePaths();
    /// Logs on "error", once per missing piece, each path of the weld's list
    /// that found no piece, with the file and line of the template holding the list.
    void reportMissingPieces();
    /// Keeps the first of each piece listed more than once (logged on "error").
    void dropRepeatedPieces();
    void reportRepeatedPiece(GameObject* piece);
    Vec2 weldPoint() const;

    std::vector<StrongPtr<GameObject>> m_joints;
    StrongPtr<GameObject> m_anchor;
};
using CoTemplCoWeld = CoTemplT<CoWeld>;

/// The object whose body a joint at the point uses: the object itself or,
/// for a rivetable part of a body, its parent, when it is rivetable with a
/// body of non-zero mass and its shape holds the point; else the first such
/// object found among its children, depth first. Null when none.
GameObject* findRivetableBody(GameObject* object, const Vec2& point);
