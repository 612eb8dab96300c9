#pragma once
/// `CoCameraGameAuto` (tag "cameraGameAuto"): frames a battle between the
/// player's ship and the ship of its current target without player input.
/// Every update (a thinker at 1.0, before the camera's 2.0) it works out a
/// view centre from the pieces of both ships at the fixed view scale 0.35 and
/// shifts the level camera's target there; while the enemy lies beyond an
/// edge of the view it keeps an arrow at that edge, in the "ui" space, its
/// label the distance in metres (100 units). It steps back while the camera's
/// user-active flag is set (the player panned or zoomed within a second).
///
/// A frame without a camera, a player ship, a target, a ship above the
/// target or an enemy piece that counts changes nothing. A missing arrow
/// template is reported once; the framing goes on without the arrow. Main
/// thread only.

#include "core/Matrix.h"
#include "flow/camera/CoCamera.h"
#include "object/ComponentFamily.h"

class GameObject;
class WoGraphical;

/// The union of the world bounds of the shapes of the object's live pieces;
/// a piece broken off its ship more than 2 s ago no longer counts. The empty
/// box when no piece counts.
ViewBox piecesBounds(GameObject* object);

class CoCameraGameAuto : public ComponentT<CoCameraGameAuto> {
public:
    static constexpr const char* className = "CoCameraGameAuto";
    struct MyDef : ComponentDefT<CoCameraGameAuto> {
        MyDef();
    };

    /// The arrow's template: a placement and a child "textLabel" with a text.
    static constexpr const char* kArrowTempl = "/templs/ship/enemyIndicator/arrow";
    /// The view scale the framing assumes and writes.
    static constexpr float kViewScale = 0.35f;

    CoCameraGameAuto();
    ~CoCameraGameAuto() override;

    void start(int phase) override;
    void update(float dt) override;
    /// Lets go of the arrow, which may outlive the level in a holder's hands.
    void onKill() override;

    StrongPtr<GameObject> m_arrow;  ///< the arrow while it is shown
    bool m_firstFrame = false;      ///< the next framing places the view at once

private:
    /// Makes the arrow when there is none; false when its template is missing.
    bool showArrow();
    void hideArrow();
    /// Shows the arrow at the world point with the distance in units as its label.
    void placeArrow(WoGraphical* layer, const Vec2& point, float distance);

    bool m_missingReported = false;  ///< a missing arrow template is reported once
};
using CoTemplCoCameraGameAuto = CoTemplT<CoCameraGameAuto>;
