/*
 * Moves and turns ship pieces with the pointer. Presses from the build space, the handle's buttons
 * and the rotate key set `m_state`; the update then takes a pending press into a move, or runs one
 * step of a move or turn. `grabStart` takes the builder's selection, records the transforms of the
 * grabbed subtrees and cuts their welds, and the steps apply one common motion to that record.
 * `updateValidity` judges the new place, and `drop` or `dropBad` ends the grab. The ship's saves
 * are held from `grabStart` until the drop has finished.
 */
#include "builder/tools/CoBuilderToolGrab.h"

#include "builder/BuilderOverlaps.h"
#include "builder/CoBuilderSelectable.h"
#include "builder/CoShipBuilder.h"
#include "builder/CoTargetFlag.h"
#include "builder/ShipWelds.h"
#include "builder/WeldSites.h"
#include "builder/contracts/CameraPanHold.h"
#include "builder/contracts/RunningLevel.h"
#include "builder/hud/CoBuilderLeftBar.h"
#include "builder/tools/CoGrabDingus.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "engine/Input.h"
#include "engine/InputButtonHandler.h"
#include "engine/Mouse.h"
#include "engine/Sound.h"
#include "fx/CoTileLineBetween.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "render/CoSpriteRender.h"
#include "render/WoGraphical.h"
#include "render/contracts/Tintable.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeMulti.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/CoTeamOwned.h"
#include "ship/contracts/ShipSaveable.h"
#include "swf/CoSwfRender.h"
#include "swf/CoSwfSource.h"
#include "ui/CoFocusGroup.h"
#include "ui/CoUiButton.h"
#include "ui/CoUiDispatch.h"
#include "ui/CoUiTarget.h"

#include <algorithm>
#include <cmath>

namespace {

// The grab's sound cues are fire-and-forget.
void cue(const char* name) { playSound(name); }

// A null object, or one without a placement, counts as standing untransformed at the origin, so
// callers can multiply or invert the result without a test.
Mat3 worldTransformOf(GameObject* object) {
    auto* placement = object ? object->find<CoPlacement>() : nullptr;
    return placement ? placement->getStoredTransform() : Mat3::identity();
}

// Unlike the reader above, this needs a non-null object. It sets this object alone and does not
// carry the children along, which is why a grab records and moves whole subtrees entry by entry.
void setWorldTransform(GameObject* object, const Mat3& m) {
    if (auto* placement = object->find<CoPlacement>()) placement->setTransform(m);
}

CoBuilderSelectable* selectableOf(GameObject* piece) { return piece ? piece->find<CoBuilderSelectable>() : nullptr; }

// The pointer is cleared even when the object was already dead, so the call suits empty and stale
// pointers alike, and a later null test tells whether something is still shown.
void killAndRelease(StrongPtr<GameObject>& object) {
    if (object && !object->isDead()) object->kill();
    object = nullptr;
}

void moveRenderable(Renderable& r, Env* env, const std::string& space) {
    // The tree a renderable is linked in holds a reference to its object; the
    // new tree takes its own, so the old one is let go once the move is done.
    const bool wasLinked = r.isLinked();
    r.unlink();
    WoGraphical::of(*env, space)->addRenderable(&r);
    // A renderable that was not linked had no reference held by an old tree; releasing its owner
    // then would drop a reference that belongs to someone else.
    if (wasLinked && r.m_owner) r.m_owner->release();
}

}  // namespace

CoBuilderToolGrab::MyDef::MyDef() {
    m_steersTheGame = true;
    property("multi", &CoBuilderToolGrab::m_multi);
    property("invalidTempl", &CoBuilderToolGrab::setInvalidTempl);
    property("futureMotor", &CoBuilderToolGrab::setFutureMotor);
    property("futureWeld", &CoBuilderToolGrab::setFutureWeld);
}

CoBuilderToolGrab::CoBuilderToolGrab() = default;
CoBuilderToolGrab::~CoBuilderToolGrab() {
    // A tool freed without being killed still gives the system cursor back.
    if (m_cursorHidden) showCursor(true);
}

void CoBuilderToolGrab::setInvalidTempl(GoTempl* templ) { m_invalidTempl = templ; }
void CoBuilderToolGrab::setFutureMotor(GoTempl* templ) { m_futureMotor = templ; }
void CoBuilderToolGrab::setFutureWeld(GoTempl* templ) { m_futureWeld = templ; }

CoShipBuilder* CoBuilderToolGrab::builder() const { return CoShipBuilder::find(getOwner()->getEnv()); }

GameObject* CoBuilderToolGrab::ship() const {
    CoShipBuilder* b = builder();
    return b ? b->m_ship.get() : nullptr;
}

Vec2 CoBuilderToolGrab::mouseWorldPoint() const { return worldPointAt(mousePos()); }

// Screen points are taken as "ui" coordinates and mapped into the "default" space, where the ship
// stands. Without an environment the point comes back unchanged.
Vec2 CoBuilderToolGrab::worldPointAt(const Vec2& screen) const {
    Env* env = getOwner()->getEnv();
    return env ? WoGraphical::of(*env, "ui")->pointToSpace("default", screen) : screen;
}

void CoBuilderToolGrab::start(int /*phase*/) {
    GameObject* owner = getOwner();
    GameObject* parent = owner->getParent();
    bindRotateKey();
    // Made anywhere but under the build space, the tool takes no presses.
    if (auto* target = parent ? parent->find<CoUiTarget>() : nullptr)
        target->m_pressEvent->subscribe(owner, this, &CoBuilderToolGrab::onPress);
    addThinker(2.0f);
}

// Begins or ends a gesture. A release can arrive from the press target, the handle, the rotate key
// or the update's own polling, so it may come more than once: when the state is already idle, it
// does no more than let go of the camera.
void CoBuilderToolGrab::onPress(bool down) {
    CoShipBuilder* b = builder();
    if (!down) {
        setCameraPan(false);
        if (m_state == kPending) {
            m_state = kIdle;
        } else if (m_state == kMoving || m_state == kRotating) {
            // Set before the drop runs, so that `isCarrying` already answers false to whatever the
            // drop calls.
            m_state = kIdle;
            drop();
        }
        return;
    }
    if (!b) return;
    GameObject* hovered = b->hoveredNow();
    logLine("btg", formatString("target %s", hovered ? templPathOf(hovered) : std::string("none")).c_str());
    // A press on empty space clears the selection and lets the pointer drag the camera until the
    // release.
    if (!hovered) {
        b->setSelected(nullptr);
        setCameraPan(true);
        return;
    }
    // This comes before the team test: a flag is a child of the player's own ship, and could
    // otherwise go on to be selected and grabbed like a piece.
    if (removePressedFlag(hovered)) return;
    // An object of another team is not selected. It shows its tooltip, and its target flag is
    // switched on or off.
    if (findTeamId(hovered) != findTeamId(ship())) {
        b->showTooltip(hovered, CoShipBuilder::kPieceTooltip);
        toggleTargetFlag(hovered);
        return;
    }
    b->setSelected(hovered);
    showHandle();
    // With the rotate button held the turn begins at once, without the pending wait that a move
    // goes through.
    if (isButtonDown("buildRotate")) {
        startRotate(isButtonDown("buildModMultiGrab"), false);
        return;
    }
    // The press becomes a move once `kHoldTime` has passed or the pointer has gone further than
    // `kDragDistance`, whichever comes first. A release before that leaves a plain selection and
    // moves nothing.
    if (m_state == kIdle) {
        m_state = kPending;
        Env* env = getOwner()->getEnv();
        m_pendingDeadline = (env ? env->m_time : 0.0f) + kHoldTime;
        m_pressPos = mousePos();
    }
}

void CoBuilderToolGrab::update(float dt) {
    Env* env = getOwner()->getEnv();
    updateHandle(dt);
    if (m_state == kPending) {
        const float now = env ? env->m_time : 0.0f;
        if (now >= m_pendingDeadline || (mousePos() - m_pressPos).length() > kDragDistance) {
            m_multiGrab = isButtonDown("buildModMultiGrab");
            // Set before `grabStart`, which puts the state back to idle when there is nothing to
            // take. In the other order a move would go on running without pieces.
            m_state = kMoving;
            m_recorded.clear();
            // The piece is taken by the point the press went down on, not the
            // one the pointer has reached by now: a quick drag (or a slow frame)
            // covers many pixels before it is seen, and the piece would keep
            // that gap to the pointer and land that far from where it is aimed.
            grabStart(m_fromTray, m_pressPos);
        }
    } else if (m_state == kMoving) {
        // A piece from the tray stays in the "new" space while the pointer is over the left bar.
        // The first frame off the bar puts it into the world, and it stays there for the rest of
        // the grab even if the pointer returns to the bar.
        if (m_fromTray && !m_placedInWorld && !pointerOverLeftBar()) moveToWorld();
        // The button is polled as well, so the move ends even when no release event reached
        // `onPress`.
        if (!isButtonDown("buildSelect")) {
            onPress(false);
            return;
        }
        moveStep();
    } else if (m_state == kRotating) {
        rotateStep();
    }
    // Runs after the step, so that the overlaps, the marker and the weld previews match where the
    // pieces stand now. The state is tested afresh because `grabStart` may have gone back to idle,
    // and because a move that began in this frame must be judged too.
    if (m_state == kMoving || m_state == kRotating) updateValidity();
}

void CoBuilderToolGrab::onKill() {
    // A grab still running is undone, not completed: pieces of the ship go back to their recorded
    // places, and a new one from the tray is taken off the ship. The cleanup below partly repeats
    // what `dropBad` did, which the helpers allow for.
    if (m_state == kMoving || m_state == kRotating) dropBad();
    killAndRelease(m_handle);
    hideRotateHelpers();
    // The focus group keeps its handlers until the key is next pressed: let
    // go of the tool (and so of the pieces it last held) now.
    if (m_rotateKey) m_rotateKey->detach();
    m_rotateKey = nullptr;
    m_grabbed.clear();
    m_recorded.clear();
    removePreviews();
    killAndRelease(m_invalidMarker);
    setCameraPan(false);
    releaseShipSaves();
}

// Starts a move at once, without the pending wait. It takes whatever the builder has selected, so
// the caller must select the piece first. Ending the earlier grab may clear that selection, and
// `endRunningGrab` then puts it back.
void CoBuilderToolGrab::grabNew(bool multi, bool fromTray) {
    endRunningGrab();
    m_state = kMoving;
    m_recorded.clear();
    m_multiGrab = multi;
    grabStart(fromTray, mousePos());
}

bool CoBuilderToolGrab::isCarrying(const GameObject* piece) const {
    // The list outlives a good drop: only a running move or turn holds it.
    if (!piece || (m_state != kMoving && m_state != kRotating)) return false;
    return std::any_of(m_grabbed.begin(), m_grabbed.end(),
                       [piece](const StrongPtr<GameObject>& grabbed) { return grabbed.get() == piece; });
}

// Common start of moves and turns; the caller has already set `m_state` and `m_multiGrab`. The
// first entry of `m_grabbed` is the reference piece: the grab point is stored in its coordinates,
// and the steps work out the group's motion from it.
void CoBuilderToolGrab::grabStart(bool fromTray, const Vec2& pointer) {
    CoShipBuilder* b = builder();
    GameObject* selected = b ? b->m_selected.get() : nullptr;
    if (!selected) {
        // Nothing to take: the press ends as a click would.
        m_state = kIdle;
        return;
    }
    cue("grabStart");
    m_fromTray = fromTray;
    m_grabbed.clear();
    if (m_multiGrab && selected->find<CoPiece>()) {
        // The group is read from the welds, so it has to be collected before `unweldGrabbed` cuts
        // them at the end.
        selected->find<CoPiece>()->collectWeldedGroup(m_grabbed);
    } else {
        m_grabbed.push_back(selected);
    }
    // Saves are held before the pieces change space or lose their welds, so that no save catches
    // the ship halfway through a grab.
    holdShipSaves();
    if (fromTray) {
        m_placedInWorld = false;
        moveToSpace(m_grabbed.front().get(), "new");
    }
    m_recorded.clear();
    for (const StrongPtr<GameObject>& piece : m_grabbed) record(piece.get());
    // The pointer's place in the first piece's own coordinates. An unturned piece at (100, 50)
    // taken at the world point (110, 55) gives (10, 5), and `moveStep` keeps that local point
    // under the pointer.
    m_grabPoint = worldTransformOf(m_grabbed.front().get()).inverse().transformPoint(worldPointAt(pointer));
    for (const StrongPtr<GameObject>& piece : m_grabbed) {
        if (CoBuilderSelectable* s = selectableOf(piece.get())) {
            // The pieces count as attached and well placed until the first `updateValidity` of
            // this grab decides.
            s->setGrabbed(true);
            s->setAttached(true);
            s->setPlaceValid(true);
        }
    }
    unweldGrabbed();
}

// Gives every live object with a placement in the subtree an entry of its own, as setting a
// parent's transform does not move its children. An object without a placement gets no entry, but
// its children are still visited.
void CoBuilderToolGrab::record(GameObject* object) {
    if (!object || object->isDead()) return;
    if (object->find<CoPlacement>()) m_recorded[object] = worldTransformOf(object);
    for (const StrongPtr<GameObject>& child : object->children()) record(child.get());
}

void CoBuilderToolGrab::moveStep() {
    if (m_grabbed.empty()) return;
    GameObject* first = m_grabbed.front().get();
    auto recorded = m_recorded.find(first);
    if (recorded == m_recorded.end()) return;
    const Mat3& r = recorded->second;
    Mat3 t = worldTransformOf(first);
    // Keep the turn and scale so far; move so the grabbed point is under the
    // pointer.
    const Vec2 shift = mouseWorldPoint() - (t.transformPoint(m_grabPoint) - t.getPosition());
    // The bracket above is the grab point's offset from the piece's origin, with turn and scale
    // applied. With an offset of (10, 5) and the pointer at (200, 80), the origin goes to (190,
    // 75).
    t(0, 2) = shift.x();
    t(1, 2) = shift.y();
    // The motion that takes the first piece from its recorded pose to the new one, since motion *
    // r gives t. Applied to all the recorded poses, it keeps the pieces in place relative to one
    // another.
    const Mat3 motion = t * r.inverse();
    for (const auto& entry : m_recorded) {
        if (!entry.first->isDead()) setWorldTransform(entry.first, motion * entry.second);
    }
}

// Completes a grab, or hands it to `dropBad` when the pieces overlap something or a tray piece has
// not left the tray. `m_invalid` dates from the last `updateValidity`, so a caller outside the
// frame's normal course has to run that first, as `endRunningGrab` does.
void CoBuilderToolGrab::drop() {
    if (m_grabbed.empty()) return;
    if (m_invalid || (m_fromTray && !m_placedInWorld)) {
        dropBad();
        return;
    }
    CoBuilderSelectable* first = selectableOf(m_grabbed.front().get());
    cue(first && first->isAttached() ? "grabEndGood" : "grabEndLoose");
    moveToWorld();
    removePreviews();
    for (const StrongPtr<GameObject>& piece : m_grabbed) {
        if (CoBuilderSelectable* s = selectableOf(piece.get())) s->setGrabbed(false);
    }
    // The order matters: the welds are rebuilt at the new place, then the save is requested, and
    // the hold on saves is lifted last, so that the saved ship has its new welds.
    rebuildWelds();
    if (GameObject* s = ship()) s->co<CoShip>()->requestSave();
    hideRotateHelpers();
    m_fromTray = false;
    releaseShipSaves();
}

// Undoes a grab. A piece from the tray is removed from the ship and the selection is cleared with
// it; pieces that were already on the ship get their recorded transforms back, children included.
void CoBuilderToolGrab::dropBad() {
    if (m_grabbed.empty()) return;
    cue("grabEndBad");
    for (const StrongPtr<GameObject>& piece : m_grabbed) {
        if (CoBuilderSelectable* s = selectableOf(piece.get())) s->setGrabbed(false);
    }
    moveToWorld();
    removePreviews();
    if (m_fromTray) {
        for (const StrongPtr<GameObject>& piece : m_grabbed) {
            if (ShipSaveable* saveable = findShipSaveable(piece.get())) saveable->removeFromShip();
        }
        if (GameObject* s = ship()) s->co<CoShip>()->requestSave();
        if (CoShipBuilder* b = builder()) {
            // Both may still point at the piece just removed, so they are cleared before the
            // handle or another press uses them.
            b->setHovered(nullptr);
            b->setSelected(nullptr);
        }
        killAndRelease(m_handle);
    } else {
        for (const auto& entry : m_recorded) {
            if (!entry.first->isDead()) setWorldTransform(entry.first, entry.second);
        }
    }
    // Once the list is empty, a further `drop` or `dropBad` returns at its first line.
    m_grabbed.clear();
    m_state = kIdle;
    // Done after the poses are restored, so that the welds cut by `grabStart` can be made again at
    // the old places.
    rebuildWelds();
    hideRotateHelpers();
    killAndRelease(m_invalidMarker);
    m_invalid = false;
    m_fromTray = false;
    releaseShipSaves();
}

// Renames the space on every placement in the live subtree. The renderables are moved to the new
// space's tree only for a started object; for the others the change of name is all that happens.
void CoBuilderToolGrab::moveToSpace(GameObject* object, const std::string& space) {
    if (!object || object->isDead()) return;
    if (auto* placement = object->find<CoPlacement>()) {
        placement->m_spaceName = space;
        Env* env = object->getEnv();
        if (env && object->getState() == GameObject::Started) {
            auto* swf = object->find<CoSwfRender>();
            if (swf && object->find<CoSwfSource>()) moveRenderable(swf->m_renderable, env, space);
            if (auto* sprite = object->find<CoSpriteRender>()) moveRenderable(sprite->m_renderable, env, space);
            if (auto* line = object->find<CoTileLineBetween>()) moveRenderable(line->m_renderable, env, space);
        }
    }
    for (const StrongPtr<GameObject>& child : object->children()) moveToSpace(child.get(), space);
}

// Reverses the change of space that `grabStart` made on the first piece. It does nothing for a
// piece that did not come from the tray or is already in the world, so both kinds of drop can call
// it without a test.
void CoBuilderToolGrab::moveToWorld() {
    if (!m_fromTray || m_placedInWorld || m_grabbed.empty()) return;
    m_placedInWorld = true;
    moveToSpace(m_grabbed.front().get(), "default");
}

bool CoBuilderToolGrab::pointerOverLeftBar() const {
    CoShipBuilder* b = builder();
    GameObject* dispatchObject = b ? b->getOwner()->findChildWithComponent(CoUiDispatch::typeKey()) : nullptr;
    // Only a direct child's dispatcher serves the builder's interface.
    if (!dispatchObject || dispatchObject->getParent() != b->getOwner()) return false;
    // Climbs from the hovered target to the root, as the pointer is usually on something inside
    // the bar. With nothing hovered the answer is false, which lets the update put a tray piece
    // into the world.
    for (GameObject* o = dispatchObject->co<CoUiDispatch>()->m_hoveredTarget.get(); o; o = o->getParent()) {
        if (o->find<CoBuilderLeftBar>()) return true;
    }
    return false;
}

void CoBuilderToolGrab::setCameraPan(bool on) {
    CameraPanHold* camera = findCameraPanHold(getOwner()->getEnv());
    if (!camera) return;
    if (on)
        camera->holdPan(getOwner());
    else
        camera->releasePan(getOwner());
}

// Remembers the ship it held, because the builder may have another one by the time of the release.
// A repeated call for the same ship does nothing, and a different ship is let go first, so one
// hold is matched by one release.
void CoBuilderToolGrab::holdShipSaves() {
    GameObject* s = ship();
    if (!s || m_holdsSavesOf.get() == s) return;
    releaseShipSaves();
    s->co<CoShip>()->holdSaves(true);
    m_holdsSavesOf = s;
}

void CoBuilderToolGrab::releaseShipSaves() {
    if (!m_holdsSavesOf) return;
    if (auto* s = m_holdsSavesOf->find<CoShip>()) s->holdSaves(false);
    m_holdsSavesOf = nullptr;
}

void CoBuilderToolGrab::removePreviews() {
    for (StrongPtr<GameObject>& preview : m_previews) killAndRelease(preview);
    m_previews.clear();
}

void CoBuilderToolGrab::unweldGrabbed() { unweldPieces(m_grabbed); }

void CoBuilderToolGrab::rebuildWelds() { rebuildShipWelds(ship()); }

// Judges the grabbed pieces where they stand. Overlaps make the place invalid and show the marker;
// without overlaps, weld sites shared with pieces at rest make the group attached and show
// previews. An invalid place gets no previews and counts as unattached.
void CoBuilderToolGrab::updateValidity() {
    GameObject* owner = getOwner();
    Env* env = owner->getEnv();
    std::vector<GameObject*> grabbed;
    for (const StrongPtr<GameObject>& piece : m_grabbed) {
        if (isLiveObject(piece.get())) grabbed.push_back(piece.get());
    }
    std::vector<BuilderOverlap> overlaps;
    computeBuilderOverlaps(grabbed, overlaps);

    m_invalid = !overlaps.empty();
    if (m_invalid) {
        StrongPtr<ShapeMulti> shape(new ShapeMulti);
        for (const BuilderOverlap& overlap : overlaps) shape->addShape(overlap.shape);
        shape->rebuild();
        // A marker that already exists just gets the new shape. A new one is created unstarted and
        // receives its shape before it starts.
        if (m_invalidMarker) {
            if (auto* source = m_invalidMarker->find<CoShapeSource>()) source->setShape(shape);
        } else if (m_invalidTempl) {
            m_invalidMarker = m_invalidTempl->create(owner, false);
            if (m_invalidMarker) {
                if (auto* source = m_invalidMarker->find<CoShapeSource>()) source->setShape(shape);
                m_invalidMarker->start();
            }
        }
    } else {
        killAndRelease(m_invalidMarker);
    }

    // The previews are thrown away and made afresh on each call, since the sites shift as the
    // pieces move.
    removePreviews();
    bool attached = false;
    GameObject* s = ship();
    if (!m_invalid && s) {
        std::vector<GameObject*> pieces;
        collectShipPieces(s, pieces);
        std::vector<WeldSite> sites;
        findWeldSitesOfMoved(pieces, grabbed, sites);
        const float now = env ? env->m_time : 0.0f;
        // Pulses between 1.175 and 1.425 times the template's size.
        const float pulse = 1.3f + 0.125f * std::cos(4.0f * now);
        for (const WeldSite& site : sites) {
            bool withGrabbed = false, withOther = false;
            for (GameObject* piece : site.joinedPieces) {
                const bool isGrabbed = std::find(grabbed.begin(), grabbed.end(), piece) != grabbed.end();
                withGrabbed = withGrabbed || isGrabbed;
                withOther = withOther || !isGrabbed;
            }
            // Only a site that joins a grabbed piece to one at rest counts. A site between two
            // pieces of the grabbed group, or between two resting ones, says nothing about whether
            // the group holds at its new place.
            if (!withGrabbed || !withOther) continue;
            // Set before the preview is made: a missing template costs the picture, but does not
            // make the pieces count as loose.
            attached = true;
            GoTempl* templ = (isWheelSite(site) ? m_futureMotor : m_futureWeld).get();
            StrongPtr<GameObject> preview = templ ? templ->create(owner, false) : StrongPtr<GameObject>();
            if (!preview) continue;
            setWorldTransform(preview.get(), Mat3::translation(site.centre));
            if (auto* swf = preview->find<CoSwfRender>()) {
                swf->setScale(swf->m_scale.x() * pulse);
                swf->setColorAdd(Vec4(0.2f, 0.3f, 0.2f, 0.0f));
            }
            preview->start();
            m_previews.push_back(preview);
        }
    }
    // The whole group shares one answer, so a single weld to a resting piece attaches all of it.
    // `drop` later reads this from the first piece to choose its sound.
    for (const StrongPtr<GameObject>& piece : m_grabbed) {
        if (CoBuilderSelectable* sel = selectableOf(piece.get())) {
            sel->setAttached(attached);
            sel->setPlaceValid(!m_invalid);
        }
    }
}

// ---- The grab handle ----

namespace {

// Searches the live subtree depth first and stops at the first hovered target, so that pointing at
// any one button counts as pointing at the handle.
bool anyTargetHovered(GameObject* object) {
    if (auto* target = object->find<CoUiTarget>()) {
        if (target->m_hovered) return true;
    }
    for (const StrongPtr<GameObject>& child : object->children()) {
        if (isLiveObject(child.get()) && anyTargetHovered(child.get())) return true;
    }
    return false;
}

// Transforms are stored per object: the handle's buttons are carried along
// at their offsets.
void placeSubtree(GameObject* object, const Mat3& transform) {
    auto* placement = object->find<CoPlacement>();
    if (!placement) return;
    placement->setTransform(transform);
    for (const StrongPtr<GameObject>& child : object->children()) {
        // The offset is applied inside the parent's transform, so a turned parent swings its
        // children round with it. With the parent moved to (300, 200), a child offset by (40, 0)
        // lands on (340, 200). A child without a placement ends the descent on its branch.
        if (auto* childPlacement = child->find<CoPlacement>())
            placeSubtree(child.get(), transform * childPlacement->m_childOffset);
    }
}

bool isRootPiece(GameObject* object) {
    GoTempl* templ = object->getTempl();
    return templ && templ->m_name == "root";
}

}  // namespace

Vec2 CoBuilderToolGrab::worldToUi(const Vec2& point) const {
    Env* env = getOwner()->getEnv();
    return env ? WoGraphical::of(*env, "default")->pointToSpace("ui", point) : point;
}

// The way back from the handle to the ship: the handle stands in "ui" coordinates, while pivots
// and pieces are in world ones.
Vec2 CoBuilderToolGrab::uiToWorld(const Vec2& point) const {
    Env* env = getOwner()->getEnv();
    return env ? WoGraphical::of(*env, "ui")->pointToSpace("default", point) : point;
}

// Replaces the handle with a new one for the current selection. It is called when a press selects
// a piece, and by `updateHandle` whenever a live selection has no live handle. Without a live
// selection the old handle goes and none is made.
void CoBuilderToolGrab::showHandle() {
    killAndRelease(m_handle);
    CoShipBuilder* b = builder();
    GameObject* selected = b ? b->m_selected.get() : nullptr;
    if (!isLiveObject(selected)) return;
    Env* env = getOwner()->getEnv();
    // The builder needs no null test here, because the live selection was read from it.
    GameObject* buildSpace = b->getOwner()->findDescendant("buildSpace");
    GoTempl* templ = env ? env->findTempl(kHandleTempl) : nullptr;
    if (!templ || !buildSpace) {
        // Asked every frame while a piece is selected: say it once.
        if (!m_reportedNoHandle)
            logLine("error", formatString("builderToolGrab: no grab handle: %s",
                                          templ ? "the builder has no \"buildSpace\"" : kHandleTempl)
                                 .c_str());
        m_reportedNoHandle = true;
        return;
    }
    StrongPtr<GameObject> handle = templ->create(buildSpace, true);
    if (!handle) return;
    m_handle = handle;
    bindHandleButton("buttonTranslate", &CoBuilderToolGrab::onHandleTranslate, true);
    bindHandleButton("buttonTranslateMore", &CoBuilderToolGrab::onHandleTranslateMore, true);
    bindHandleButton("buttonRotate", &CoBuilderToolGrab::onHandleRotate, true);
    bindHandleButton("buttonRotateMore", &CoBuilderToolGrab::onHandleRotateMore, true);
    bindHandleButton("buttonDelete", &CoBuilderToolGrab::deleteSelected, false);
    // The ship's root piece cannot be deleted from the handle.
    if (GameObject* button = m_handle->findDescendant("buttonDelete")) button->setActive(!isRootPiece(selected));
    placeSubtree(m_handle.get(), Mat3::translation(worldToUi(positionOf(selected))));
    m_handleAlpha = 0.0f;
    // Transparent from its first drawing on; the update fades it in.
    setColorScaleRecursive(m_handle.get(), Vec4(0, 0, 0, 0));
}

// Needs `m_handle` to be set. For a drag button the click event begins the gesture and the release
// event ends it through `onPress(false)`. A button missing from the template is logged, and the
// remaining ones are still bound.
void CoBuilderToolGrab::bindHandleButton(const char* name, void (CoBuilderToolGrab::*onClick)(), bool dragButton) {
    GameObject* object = m_handle->findDescendant(name);
    CoUiButton* button = object ? object->find<CoUiButton>() : nullptr;
    if (!button) {
        logLine("error", formatString("builderToolGrab: the grab handle has no button \"%s\"", name).c_str());
        return;
    }
    GameObject* owner = getOwner();
    button->m_clickEvent->subscribe(owner, this, onClick);
    if (dragButton) button->m_releaseEvent->subscribe(owner, this, &CoBuilderToolGrab::onHandleRelease);
}

void CoBuilderToolGrab::startHandleMove(bool multi) {
    endRunningGrab();
    m_state = kMoving;
    m_recorded.clear();
    m_multiGrab = multi;
    // The pointer is on a handle button, not necessarily on the piece. The grab point may
    // therefore lie outside the piece, and the gap between the two is kept throughout the move.
    grabStart(false, mousePos());
}

void CoBuilderToolGrab::onHandleTranslate() { startHandleMove(isButtonDown("buildModMultiGrab")); }

void CoBuilderToolGrab::onHandleTranslateMore() { startHandleMove(true); }

void CoBuilderToolGrab::onHandleRotate() { startRotate(isButtonDown("buildModMultiGrab"), false); }

void CoBuilderToolGrab::onHandleRotateMore() { startRotate(true, false); }

void CoBuilderToolGrab::onHandleRelease() { onPress(false); }

// Keeps the handle on the selection's origin in every frame, also while the piece moves. The
// handle is removed when there is no live selection, and while a tray piece is not yet in the
// world.
void CoBuilderToolGrab::updateHandle(float dt) {
    CoShipBuilder* b = builder();
    GameObject* selected = b ? b->m_selected.get() : nullptr;
    if (!isLiveObject(selected) || (m_fromTray && !m_placedInWorld)) {
        killAndRelease(m_handle);
        return;
    }
    if (!m_handle || m_handle->isDead()) showHandle();
    // `showHandle` can fail for want of its template or the build space, so the pointer is tested
    // again.
    if (!m_handle) return;
    placeSubtree(m_handle.get(), Mat3::translation(worldToUi(positionOf(selected))));
    // A handle without its look settings shows fully.
    float target = 1.0f;
    if (const CoGrabDingus* look = m_handle->find<CoGrabDingus>()) {
        target = m_state != kIdle                   ? look->m_alphaMoving
                 : anyTargetHovered(m_handle.get()) ? look->m_alphaHover
                                                    : look->m_alphaIdle;
    }
    // Rises gradually but falls at once. With `kHandleFadeRate * dt` at 0.1, an alpha of 0.2 goes
    // to 0.3 on its way to 1, while a target of 0.1 is taken in the same frame. The `min` keeps
    // the rise from overshooting.
    m_handleAlpha = target >= m_handleAlpha ? std::min(target, m_handleAlpha + kHandleFadeRate * dt) : target;
    setColorScaleRecursive(m_handle.get(), Vec4(m_handleAlpha, m_handleAlpha, m_handleAlpha, m_handleAlpha));
}

void CoBuilderToolGrab::deleteSelected() {
    CoShipBuilder* b = builder();
    if (!b) return;
    GameObject* selected = b->m_selected.get();
    GameObject* s = ship();
    // The delete button was switched on or off for the piece selected when the handle was made.
    // The root and team tests are repeated here because they must hold for the selection at the
    // time of the click.
    if (isLiveObject(selected) && isLiveObject(s) && !isRootPiece(selected) && findTeamId(selected) == findTeamId(s)) {
        if (ShipSaveable* saveable = findShipSaveable(selected)) {
            cue("pieceDelete");
            saveable->removeFromShip();
        }
    }
    if (s) s->co<CoShip>()->requestSave();
    // Hover, selection and handle are cleared even if the tests above stopped the removal.
    b->setHovered(nullptr);
    b->setSelected(nullptr);
    killAndRelease(m_handle);
}

// ---- Rotation ----

void CoBuilderToolGrab::bindRotateKey() {
    GameObject* owner = getOwner();
    CoFocusGroup* focus = owner->findAncestor<CoFocusGroup>();
    // Made outside the builder, the tool turns pieces only from the handle.
    if (!focus || !focus->getGroup()) return;
    // Both edges of the key go to `onPress`. Pressing it over a piece of the ship therefore acts
    // like a click with the rotate button held and starts a turn; letting go drops the piece.
    m_rotateKey = new InputButtonHandler(
        "buildRotate", focus->getGroup(), owner, [this](bool pressed) { onPress(pressed); }, false);
}

// Finishes a running move or turn as a release would, so that the next grab can reuse the lists. A
// pending press is left alone, as it has taken nothing yet.
void CoBuilderToolGrab::endRunningGrab() {
    if ((m_state != kMoving && m_state != kRotating) || m_grabbed.empty()) return;
    CoShipBuilder* b = builder();
    // A strong reference, so the object stays valid for the test below even if the drop clears the
    // builder's selection.
    StrongPtr<GameObject> wanted = b ? b->m_selected : StrongPtr<GameObject>();
    // The drop judges the pieces where they are now.
    updateValidity();
    m_state = kIdle;
    drop();
    // Throwing a new piece away clears the selection the rotation is for.
    if (b && !b->m_selected && isLiveObject(wanted.get())) b->setSelected(wanted.get());
}

// Ends any running grab, fixes the pivot and then takes the pieces. The pivot is settled first
// because it can depend on welds that `grabStart` cuts.
void CoBuilderToolGrab::startRotate(bool multi, bool fromTray) {
    endRunningGrab();
    CoShipBuilder* b = builder();
    GameObject* selected = b ? b->m_selected.get() : nullptr;
    if (!isLiveObject(selected)) {
        m_state = kIdle;
        return;
    }
    m_state = kRotating;
    m_recorded.clear();
    m_multiGrab = multi;
    const Vec2 pointer = mouseWorldPoint();
    // The handle stands on the selection's origin; a drop just now may have moved the piece under it.
    if (isLiveObject(m_handle.get())) placeSubtree(m_handle.get(), Mat3::translation(worldToUi(positionOf(selected))));
    // The default pivot is the handle's position, or the selection's origin when there is no
    // handle. A group turns about this point.
    m_pivot = isLiveObject(m_handle.get()) ? uiToWorld(positionOf(m_handle.get())) : positionOf(selected);
    if (!multi) {
        // Taken before the grab unwelds the piece.
        float farthest = -1.0f;
        // A single piece turns about the weld farthest from the pointer: with welds 10 and 90
        // away, it is the one at 90. The search starts at -1 so that a weld right under the
        // pointer can be chosen too. A piece without welds keeps the default pivot.
        if (auto* piece = selected->find<CoPiece>()) {
            for (const StrongPtr<GameObject>& weld : piece->getWelds()) {
                const float d = (positionOf(weld.get()) - pointer).length();
                if (d > farthest) {
                    farthest = d;
                    m_pivot = positionOf(weld.get());
                }
            }
        }
    }
    // The pivot in the piece's own coordinates, which stays the same as the piece turns;
    // `rotateStep` uses it to hold that point still.
    m_pivotLocal = worldTransformOf(selected).inverse().transformPoint(m_pivot);
    m_rotateArmed = true;
    grabStart(fromTray, mousePos());
    // `grabStart` goes back to idle when it finds nothing to take; no markers are shown then, and
    // the cursor stays.
    if (m_state != kRotating) return;
    showRotateHelpers();
}

void CoBuilderToolGrab::rotateStep() {
    if (m_grabbed.empty() || !isLiveObject(m_grabbed.front().get())) return;
    GameObject* first = m_grabbed.front().get();
    const Vec2 pointer = mouseWorldPoint();
    const Vec2 v = pointer - m_pivot;
    const Mat3 current = worldTransformOf(first);
    const float pointerAngle = std::atan2(v.y(), v.x());
    if (m_rotateArmed) {
        // The turn waits until the pointer is far enough from the pivot, because close to it a
        // tiny movement swings the angle widely. The distance is measured in "ui" units, so the
        // camera's zoom does not change it.
        if ((worldToUi(m_pivot) - mousePos()).length() > kRotateArmDistance) {
            m_rotateArmed = false;
            // Keeps the piece from jumping when the turn begins. With the pointer at 0.5 rad and
            // the piece at 0.2 the offset is 0.3, so a pointer at 0.9 later turns the piece to
            // 0.6.
            m_angleOffset = pointerAngle - current.getAngle();
        }
    } else {
        auto recorded = m_recorded.find(first);
        if (recorded == m_recorded.end()) return;
        const Mat3& r = recorded->second;
        // A pure turn, mirrored like the piece was; any scale is dropped.
        Mat3 t = Mat3::rotation(pointerAngle - m_angleOffset);
        t.setMirrored(r.isMirrored());
        // The pivot stays where it is.
        const Vec2 shift = current.transformPoint(m_pivotLocal) - t.transformPoint(m_pivotLocal);
        // Up to here t has no translation, so the difference is exactly the origin that puts the
        // pivot back in place. If the pivot stands at (110, 50) and the turn maps its local point
        // to (0, 10), the origin becomes (110, 40).
        t(0, 2) = shift.x();
        t(1, 2) = shift.y();
        const Mat3 motion = t * r.inverse();
        for (const auto& entry : m_recorded) {
            if (!entry.first->isDead()) setWorldTransform(entry.first, motion * entry.second);
        }
    }
    // The markers and the line follow the pointer even while the turn is still waiting and the
    // pieces stand still.
    const Mat3 turn = Mat3::rotation(worldTransformOf(first).getAngle());
    if (isLiveObject(m_rotateDingus.get())) setWorldTransform(m_rotateDingus.get(), Mat3::translation(m_pivot) * turn);
    if (isLiveObject(m_rotateDingusEnd.get()))
        setWorldTransform(m_rotateDingusEnd.get(), Mat3::translation(pointer) * turn);
    if (auto* line = m_rotateLine ? m_rotateLine->find<CoTileLineBetween>() : nullptr) {
        line->m_p0 = m_pivot;
        line->m_p1 = pointer;
    }
}

// Makes one marker and starts it after its transform and, for a line, its two ends are set. A
// missing template is logged and gives null, so the turn works without that marker.
// `hideRotateHelpers` has to kill what this returns.
StrongPtr<GameObject> CoBuilderToolGrab::makeRotateHelper(const char* path, const Mat3& transform) {
    GameObject* owner = getOwner();
    Env* env = owner->getEnv();
    GoTempl* templ = env ? env->findTempl(path) : nullptr;
    if (!templ) {
        logLine("error", formatString("builderToolGrab: no rotation marker %s", path).c_str());
        return StrongPtr<GameObject>();
    }
    StrongPtr<GameObject> helper = templ->instantiate(owner->m_envDir.get(), nullptr, false, nullptr, true);
    if (!helper) return helper;
    setWorldTransform(helper.get(), transform);
    if (auto* line = helper->find<CoTileLineBetween>()) {
        line->m_p0 = m_pivot;
        line->m_p1 = transform.getPosition();
    }
    helper->start();
    return helper;
}

void CoBuilderToolGrab::showRotateHelpers() {
    // Markers already shown are kept, and the cursor is not hidden a second time. `m_cursorHidden`
    // pairs one `showCursor(false)` with one `showCursor(true)`.
    if (m_rotateDingus || m_cursorHidden) return;
    CoShipBuilder* b = builder();
    GameObject* selected = b ? b->m_selected.get() : nullptr;
    const Vec2 pointer = mouseWorldPoint();
    m_rotateDingus = makeRotateHelper(kRotateDingusTempl, worldTransformOf(selected));
    m_rotateDingusEnd = makeRotateHelper(kRotateDingusEndTempl, Mat3::translation(pointer));
    m_rotateLine = makeRotateHelper(kRotateLineTempl, Mat3::translation(pointer));
    // The end marker stands in for the system cursor; without it the cursor stays.
    if (m_rotateDingusEnd) {
        showCursor(false);
        m_cursorHidden = true;
    }
}

void CoBuilderToolGrab::hideRotateHelpers() {
    killAndRelease(m_rotateDingus);
    killAndRelease(m_rotateDingusEnd);
    killAndRelease(m_rotateLine);
    // Tested by the flag and not by the marker, so calls without a turn leave the cursor alone.
    if (m_cursorHidden) {
        m_cursorHidden = false;
        showCursor(true);
    }
}

namespace {

// The environment's live target flags, in its list's order: a copy, as a
// removal takes a flag out of the list.
std::vector<StrongPtr<GameObject>> targetFlagObjects(Env* env) {
    if (!env) return {};
    return env->objectsWithComponent(CoTargetFlag::typeName());
}

// The key of the running level; empty outside the campaign.
std::string runningLevelKey(Env* env) {
    RunningLevel* level = findRunningLevel(env);
    return level ? level->levelKey() : std::string();
}

}  // namespace

// True means that the press is used up, so `onPress` neither selects nor grabs. That holds even
// for a flag that has no saveable to remove.
bool CoBuilderToolGrab::removePressedFlag(GameObject* hovered) {
    if (!hovered || !hovered->find<CoTargetFlag>()) return false;
    if (ShipSaveable* saveable = findShipSaveable(hovered)) saveable->removeFromShip();
    renumberTargetFlags();
    return true;
}

// Switches the flag on an enemy piece. A flag refers to its target by ship name and piece name, so
// an existing one is found by comparing both; the first match is removed and the call ends.
// Without a match a new flag is made on the player's ship.
void CoBuilderToolGrab::toggleTargetFlag(GameObject* target) {
    GameObject* playerShip = ship();
    Env* env = getOwner()->getEnv();
    if (!target || !playerShip || !env) return;
    const std::string shipName = targetNameOf(ownerOf(target->findAncestor<CoShip>()));
    const std::string pieceName = targetNameOf(target);
    for (const StrongPtr<GameObject>& flag : targetFlagObjects(env)) {
        const CoTargetFlag* f = flag->find<CoTargetFlag>();
        if (!f || f->m_targetShipName != shipName || f->m_targetName != pieceName) continue;
        if (ShipSaveable* saveable = findShipSaveable(flag.get())) saveable->removeFromShip();
        renumberTargetFlags();
        return;
    }
    GoTempl* shipTempl = playerShip->getTempl();
    GoTempl* base = env->findTempl(kTargetFlagTempl);
    if (!shipTempl || !base) {
        logLine("error", formatString("no target flag template %s, or the ship has no template: %s is not flagged",
                                      kTargetFlagTempl, templPathOf(target).c_str())
                             .c_str());
        return;
    }
    // The flag gets a template of its own, based on the flag template and placed in the directory
    // of the ship's template.
    StrongPtr<GoTempl> templ = base->createInDir(shipTempl->m_dir, shipTempl);
    templ->setName(playerShip->co<CoShip>()->nextPieceName("flag"));
    StrongPtr<GameObject> flag = templ->create(playerShip, false);
    CoTargetFlag* f = flag ? flag->find<CoTargetFlag>() : nullptr;
    if (!f) {
        // Both halves are undone, the object and its template, so that a failed attempt leaves no
        // half-made flag with the ship.
        if (flag) flag->kill();
        templ->detachFromDir();
        logLine("error", formatString("%s makes no target flag: %s is not flagged", kTargetFlagTempl,
                                      templPathOf(target).c_str())
                             .c_str());
        return;
    }
    // The flag's id, level and target names are filled in before it starts, and the save is
    // requested after that.
    f->m_id = nextTargetFlagId();
    f->m_forLevel = runningLevelKey(env);
    f->m_targetShipName = shipName;
    f->m_targetName = pieceName;
    flag->start();
    playerShip->co<CoShip>()->requestSave();
}

// One above the highest id in use, or 0 without flags: ids 0, 1 and 4 give 5.
int CoBuilderToolGrab::nextTargetFlagId() const {
    int next = 0;
    for (const StrongPtr<GameObject>& flag : targetFlagObjects(getOwner()->getEnv())) {
        if (const CoTargetFlag* f = flag->find<CoTargetFlag>()) next = std::max(next, f->m_id + 1);
    }
    return next;
}

// Closes the gap a removed flag leaves while keeping the order: ids 0, 2 and 3 become 0, 1 and 2.
// The stable sort leaves flags with equal ids in the order of the environment's list.
void CoBuilderToolGrab::renumberTargetFlags() {
    std::vector<CoTargetFlag*> flags;
    for (const StrongPtr<GameObject>& flag : targetFlagObjects(getOwner()->getEnv())) {
        if (CoTargetFlag* f = flag->find<CoTargetFlag>()) flags.push_back(f);
    }
    std::stable_sort(flags.begin(), flags.end(),
                     [](const CoTargetFlag* a, const CoTargetFlag* b) { return a->m_id < b->m_id; });
    for (size_t i = 0; i < flags.size(); ++i) flags[i]->setId(int(i));
}
