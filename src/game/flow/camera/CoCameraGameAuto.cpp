/*
 * Turns the piece boxes of two ships into one view centre for the level camera. Each update goes
 * from the player's ship through its gun manager's target to the ship above that target, measures
 * both with `piecesBounds`, picks a centre that favours the player when the two are far apart, and
 * hands it to the camera as a target shift. The arrow is handled on the way, judged against the
 * layer's centre as it stood before this update's framing. A failed lookup returns early, leaving
 * the camera target and an arrow already shown as they were.
 */
#include "flow/camera/CoCameraGameAuto.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "render/CoTextRender.h"
#include "render/WoGraphical.h"
#include "shape/CoShapeSource.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoGunManager.h"

#include <algorithm>
#include <vector>

namespace {

// A piece broken off its ship still frames the battle this long.
const float kDisconnectedGrace = 2.0f;
// The player's ship stays this far inside its edge of the view.
const float kPlayerMargin = 500.0f;
// The left arrow stands this far inside the left edge, clear of the edge's art.
const float kLeftArrowInset = 200.0f;
// 1 / 0.35: view units per screen unit at the framing scale.
const float kUnitsPerPixel = 2.857143f;

// The first live ship of team 0, or null.
GameObject* findPlayerShip(Env& env) {
    // The list's order decides when several live ships belong to team 0.
    for (const StrongPtr<GameObject>& ship : env.objectsWithComponent(CoShip::typeName())) {
        if (isLiveObject(ship.get()) && findTeamId(ship.get()) == 0) return ship.get();
    }
    return nullptr;
}

// An empty box adds nothing here: its minima are the largest float and its maxima the negation, so
// the other box's corners win.
ViewBox unite(const ViewBox& a, const ViewBox& b) {
    ViewBox u;
    u.minX = std::min(a.minX, b.minX);
    u.minY = std::min(a.minY, b.minY);
    u.maxX = std::max(a.maxX, b.maxX);
    u.maxY = std::max(a.maxY, b.maxY);
    return u;
}

}  // namespace

// Starts from the empty box so that the first counted piece sets all four sides. If no piece
// counts, the box stays empty and callers must test `isEmpty()` before using its centre or
// corners.
ViewBox piecesBounds(GameObject* object) {
    ViewBox box = ViewBox::empty();
    Env* env = object->getEnv();
    const float now = env ? env->m_time : 0.0f;
    std::vector<GameObject*> pieces;
    object->collectDescendantsWithComponent(CoPiece::typeKey(), pieces);
    for (GameObject* piece : pieces) {
        CoShapeSource* source = piece->find<CoShapeSource>();
        // A piece without a shape has no extent to add, so it is passed over rather than counted
        // as a point.
        if (!source || !source->getShape()) continue;
        const CoPiece* coPiece = piece->find<CoPiece>();
        // A connected piece counts whatever its disconnect time. One that broke off at 10.0 still
        // counts at 11.9 and is left out at 12.1, so debris drifting away stops stretching the
        // view.
        if (!coPiece->m_connected && now - coPiece->m_disconnectTime > kDisconnectedGrace) continue;
        const ShapeBox b = source->getShape()->bounds(source->getTransform());
        box.minX = std::min(box.minX, b.minX);
        box.minY = std::min(box.minY, b.minY);
        box.maxX = std::max(box.maxX, b.maxX);
        box.maxY = std::max(box.maxY, b.maxY);
    }
    return box;
}

CoCameraGameAuto::MyDef::MyDef() { m_steersTheGame = true; }

CoCameraGameAuto::CoCameraGameAuto() = default;

CoCameraGameAuto::~CoCameraGameAuto() = default;

void CoCameraGameAuto::start(int /*phase*/) {
    addThinker(1.0f);
    m_firstFrame = true;
}

void CoCameraGameAuto::onKill() { hideArrow(); }

void CoCameraGameAuto::update(float /*dt*/) {
    Env* env = getOwner()->getEnv();
    CoCamera* camera = findCamera(env);
    if (!camera || camera->m_userActive) return;
    GameObject* player = findPlayerShip(*env);
    if (!player) return;
    CoGunManager* guns = player->find<CoGunManager>();
    GameObject* target = guns ? guns->m_target.get() : nullptr;
    if (!isLiveObject(target)) return;
    GameObject* enemy = ownerOf(target->findAncestor<CoShip>());
    if (!enemy) return;
    const ViewBox P = piecesBounds(player);
    const ViewBox E = piecesBounds(enemy);
    // Nothing left to frame on one side: the rules below would centre on the
    // empty box's huge corners.
    if (P.isEmpty() || E.isEmpty()) return;

    WoGraphical* layer = WoGraphical::of(*env, "default");
    // Half the width of the view in world units. A viewport 1400 pixels wide shows about 4000
    // units at this scale, so halfW is about 2000.
    const float halfW = layer->viewportSize().x() * kUnitsPerPixel * 0.5f;
    const Vec2 uc = unite(P, E).centre();
    const Vec2 pc = P.centre();
    Vec2 c;
    // The enemy is taken to be on the right when its left edge lies right of the player's left
    // edge; equal edges fall to the other branch.
    if (E.minX > P.minX) {
        const float x = P.minX - kPlayerMargin + halfW;
        // x is the rightmost centre that keeps the player 500 units inside the left edge. With
        // halfW 2000 and the player at 0 to 400, x is 1500. An enemy at 1000 to 1600 gives a union
        // centre of 800, which is used; one at 5000 to 5600 gives 2800, so the view stops at 1500
        // and stays level with the player.
        c = x > uc.x() ? uc : Vec2(x, pc.y());
    } else {
        // The mirror case: x is now the leftmost centre allowed, so the union centre is used only
        // when it lies to the right of x.
        const float x = P.maxX + kPlayerMargin - halfW;
        c = x < uc.x() ? uc : Vec2(x, pc.y());
    }

    // Against the view the camera showed last frame.
    const float right = layer->m_viewCenter.x() + halfW;
    const float left = layer->m_viewCenter.x() - halfW;
    const float ey = E.centre().y();
    // Only an enemy wholly past the edge gets an arrow; a single visible strip of its box hides
    // it.
    if (right < E.minX) {
        placeArrow(layer, Vec2(right, ey), E.minX - right);
    } else if (left > E.maxX) {
        // The inset moves the arrow only; the distance is still measured from the true left edge.
        placeArrow(layer, Vec2(left + kLeftArrowInset, ey), left - E.maxX);
    } else {
        hideArrow();
    }

    camera->shiftTargetTo(c);
    // The shift above changes the camera's target, not the layer, so the first framing also writes
    // the centre into the layer directly.
    if (m_firstFrame) {
        m_firstFrame = false;
        layer->m_viewCenter = c;
    }
    layer->m_viewScale = kViewScale;
}

// `showArrow` must succeed first, because the lines below use `m_arrow` unchecked.
void CoCameraGameAuto::placeArrow(WoGraphical* layer, const Vec2& point, float distance) {
    if (!showArrow()) return;
    if (CoPlacement* placement = m_arrow->find<CoPlacement>())
        placement->setTransform(Mat3::translation(layer->pointToSpace("ui", point)));
    if (GameObject* label = m_arrow->findChild("textLabel")) {
        // Truncated to whole metres: 1550 units read "15m", and less than 100 units reads "0m".
        if (CoTextRender* text = label->find<CoTextRender>())
            text->setText(formatMessage("%dm", int(distance * 0.01f)));
    }
}

// Keeps a live arrow from frame to frame and replaces one that was killed elsewhere. Once the
// template was found missing, later calls return before looking it up again.
bool CoCameraGameAuto::showArrow() {
    if (isLiveObject(m_arrow.get())) return true;
    m_arrow = nullptr;
    if (m_missingReported) return false;
    GoTempl* templ = getOwner()->getEnv()->findTempl(kArrowTempl);
    if (!templ) {
        m_missingReported = true;
        logLine("error",
                formatMessage("battle camera: the arrow \"%s\" is missing; it is not shown", kArrowTempl).c_str());
        return false;
    }
    m_arrow = templ->create(getOwner(), true);
    return bool(m_arrow);
}

// Can be called on every frame without an arrow. The reference is dropped even if the arrow is
// already dead, so the next `showArrow` makes a new one.
void CoCameraGameAuto::hideArrow() {
    if (isLiveObject(m_arrow.get())) m_arrow->kill();
    m_arrow = nullptr;
}
