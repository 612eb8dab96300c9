/*
 * Steers the game's view by moving a current box towards a target box, corner by corner. lookAt,
 * moveTo, moveCenterTo and zoomTo only set the target and the move mode; update then reads input,
 * moves the box, derives centre and scale from it, clamps both and writes them to the "default"
 * layer. The object given to setFocusGroup brings the zoom and cycle keys, and while it lives each
 * update also refreshes the indicators for ships outside the box.
 */
#include "flow/camera/CoCamera.h"

#include "builder/hud/CoBuilderLeftBar.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "engine/Input.h"
#include "engine/InputButtonHandler.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "render/CoTextRender.h"
#include "render/WoGraphical.h"
#include "ship/CoShip.h"
#include "ui/CoFocusGroup.h"
#include "ui/CoUiButton.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const float kShakeSeconds = 0.15f;
// Equals the distance between the two y limits below, 200 - (-5500) = 5700, so the tallest allowed
// view just fits between them. Change the three together.
const float kMaxViewHeight = 5700.0f;
const float kTopY = 200.0f;
const float kBottomY = -5500.0f;
const float kRightX = 9200.0f;
const float kLeftX = -9000.0f;
const float kCycleAhead = 100.0f;
const char* const kLeftIndicatorPath = "/templs/ship/enemyIndicator/left";
const char* const kRightIndicatorPath = "/templs/ship/enemyIndicator/right";

Vec2 unit(const Vec2& d) {
    const float len = std::sqrt(d.x() * d.x() + d.y() * d.y());
    // A zero vector stays zero instead of being divided by its length, which covers a corner
    // already at its target.
    return len > 0.0f ? Vec2(d.x() / len, d.y() / len) : Vec2(0.0f, 0.0f);
}

float length(const Vec2& d) { return std::sqrt(d.x() * d.x() + d.y() * d.y()); }

// Keeps the direction and limits the length: (3000, 4000) has length 5000, and with a limit of
// 4000 it becomes (2400, 3200).
Vec2 shortened(const Vec2& v, float maxLen) {
    const float len = length(v);
    return len > maxLen ? Vec2(v.x() * (maxLen / len), v.y() * (maxLen / len)) : v;
}

// Moves one corner towards its target by the move mode.
void moveCorner(int mode, float& x, float& y, float tx, float ty, Vec2& velocity, float dt) {
    const Vec2 d(tx - x, ty - y);
    if (mode == 1) {
        const float len = length(d);
        // Mode 1 moves a tenth of the remaining way, at least 200 units but no further than the
        // target. From 5000 units away the step is 500, from 1000 it is 200, and from 150 it is
        // 150, which lands exactly. The step is per call and does not depend on dt.
        const float step = std::min(len, std::max(200.0f, 0.1f * len));
        const Vec2 u = unit(d);
        x += u.x() * step;
        y += u.y() * step;
        // Kept up to date so that a switch to mode 2 in mid-move goes on from the present speed.
        velocity = dt > 0.0f ? Vec2(u.x() * step / dt, u.y() * step / dt) : Vec2(0.0f, 0.0f);
    } else if (mode == 2) {
        // Mode 2 steers by speed: five times the distance per second, capped at 4000, so braking
        // begins 800 units from the target. The change of speed is capped at 20000 per second,
        // which for a step of 0.02 s means at most 400.
        const Vec2 desired = shortened(Vec2(d.x() * 5.0f, d.y() * 5.0f), 4000.0f);
        if (dt > 0.0f) {
            const Vec2 accel =
                shortened(Vec2((desired.x() - velocity.x()) / dt, (desired.y() - velocity.y()) / dt), 20000.0f);
            velocity = Vec2(velocity.x() + accel.x() * dt, velocity.y() + accel.y() * dt);
        }
        x += velocity.x() * dt;
        y += velocity.y() * dt;
    } else {
        // Any other mode, 0 among them, jumps to the target and stops.
        x = tx;
        y = ty;
        velocity = Vec2(0.0f, 0.0f);
    }
}

}  // namespace

// Minimum above maximum marks a box that covers nothing; growing it by min and max to take in a
// first point yields just that point.
ViewBox ViewBox::empty() {
    const float big = std::numeric_limits<float>::max();
    ViewBox b;
    b.minX = b.minY = big;
    b.maxX = b.maxY = -big;
    return b;
}

ViewBox ViewBox::shifted(const Vec2& d) const {
    ViewBox b = *this;
    b.minX += d.x();
    b.maxX += d.x();
    b.minY += d.y();
    b.maxY += d.y();
    return b;
}

// The scale is pixels per unit and must not be zero, since it divides. A viewport 1000 wide at
// scale 0.5 shows 2000 units, 1000 on each side of the centre.
ViewBox viewBoxAt(const Vec2& centre, float scale, const Vec2& viewport) {
    const float hx = viewport.x() * 0.5f / scale;
    const float hy = viewport.y() * 0.5f / scale;
    ViewBox b;
    b.minX = centre.x() - hx;
    b.maxX = centre.x() + hx;
    b.minY = centre.y() - hy;
    b.maxY = centre.y() + hy;
    return b;
}

void clampView(Vec2& centre, float& scale, const Vec2& viewport) {
    ViewBox b = viewBoxAt(centre, scale, viewport);
    // Height comes first, because the shifts below can only satisfy both y limits once the box is
    // no taller than the space between them.
    if (b.height() > kMaxViewHeight) {
        scale = viewport.y() / kMaxViewHeight;
        b = viewBoxAt(centre, scale, viewport);
    }
    if (b.maxY > kTopY) {
        // Moves the centre by the overshoot: an edge at 500 against the limit of 200 shifts the
        // view by -300. The box is then computed again, as the next check needs the moved edges.
        centre.y() += kTopY - b.maxY;
        b = viewBoxAt(centre, scale, viewport);
    }
    if (b.minY < kBottomY) {
        centre.y() -= b.minY - kBottomY;
        b = viewBoxAt(centre, scale, viewport);
    }
    if (b.maxX > kRightX) {
        centre.x() += kRightX - b.maxX;
        b = viewBoxAt(centre, scale, viewport);
    }
    // The width has no limit of its own, so this last check wins for a view wider than the level:
    // one 20000 wide ends up spanning -9000 to 11000.
    if (b.minX < kLeftX) centre.x() -= b.minX - kLeftX;
}

CoCamera::MyDef::MyDef() {
    m_steersTheGame = true;
    m_trackInEnv = true;
    property("setInitial", &CoCamera::m_setInitial);
    property("initialCenter", &CoCamera::m_initialCenter);
    property("initialScale", &CoCamera::m_initialScale);
}

CoCamera::CoCamera() = default;

CoCamera::~CoCamera() = default;

ViewBox CoCamera::viewBoxAt(const Vec2& centre, float scale) const {
    return ::viewBoxAt(centre, scale, m_viewportSize);
}

void CoCamera::start(int /*phase*/) {
    addThinker(2.0f);
    // Gives the first update a starting point, so that its pan distance is not measured from an
    // unrelated position.
    m_lastMouse = mousePos();
    WoGraphical* layer = WoGraphical::of(*getOwner()->getEnv(), "default");
    m_viewportSize = layer->viewportSize();
    // A start view replaces even a target that was set before the start.
    if (m_setInitial) {
        layer->m_viewCenter = m_initialCenter;
        layer->m_viewScale = m_initialScale;
        // The box is the viewport's size on each side of the centre: scale
        // 0.5, whatever the initial scale says; the space follows the box
        // from the first update on.
        m_current.minX = m_initialCenter.x() - m_viewportSize.x();
        m_current.maxX = m_initialCenter.x() + m_viewportSize.x();
        m_current.minY = m_initialCenter.y() - m_viewportSize.y();
        m_current.maxY = m_initialCenter.y() + m_viewportSize.y();
        m_target = m_current;
    } else {
        // Without a start view the boxes begin as what the space shows; a
        // target set before the start stays.
        m_current = viewBoxAt(layer->m_viewCenter, layer->m_viewScale);
        if (!m_boxesSet) m_target = m_current;
    }
    m_boxesSet = true;
}

void CoCamera::holdPan(GameObject* holder) { m_panHolder = holder; }

void CoCamera::releasePan(GameObject* holder) {
    // Only the present holder can let go, so a late release from an earlier one does not end
    // somebody else's pan.
    if (m_panHolder.get() == holder) m_panHolder = nullptr;
}

void CoCamera::onKill() {
    // Detaches the key handlers, whose callbacks hold a plain pointer to this camera.
    setFocusGroup(nullptr);
    m_panHolder = nullptr;
    dropIndicator(m_leftIndicator);
    dropIndicator(m_rightIndicator);
}

void CoCamera::update(float dt) {
    WoGraphical* layer = WoGraphical::of(*getOwner()->getEnv(), "default");
    m_viewportSize = layer->viewportSize();
    // Input comes before the boxes move, so a drag or zoom, which uses mode 0, shows in the same
    // frame.
    updateInput(dt);
    moveBoxes(dt);
    Vec2 centre = m_current.centre();
    float scale = currentScale();
    // Works on copies: the boxes themselves may lie beyond the limits, and only what the layer
    // shows is held inside them.
    clampView(centre, scale, m_viewportSize);
    layer->m_viewCenter = centre;
    layer->m_viewScale = scale;
    if (m_shakeTime > 0.0f) {
        // Added after the clamp and only to the layer, so a shake neither moves the boxes nor gets
        // cut off at a limit. Dividing by the scale keeps the swing at 5 pixels on screen: 10
        // units at scale 0.5.
        layer->m_viewCenter.y() = centre.y() + 5.0f * std::cos(80.0f * m_shakeTime) / scale;
        m_shakeTime -= dt;
    }
    updateEnemyIndicators();
}

void CoCamera::updateInput(float dt) {
    if (m_inputLocked) return;
    WoGraphical* layer = WoGraphical::of(*getOwner()->getEnv(), "default");
    const Vec2 mouse = mousePos();
    if (isButtonDown("mousePan") || isLiveObject(m_panHolder.get())) {
        const Vec2 delta(mouse.x() - m_lastMouse.x(), mouse.y() - m_lastMouse.y());
        const float s = layer->m_viewScale;
        // The view moves against the mouse: a drag of 100 pixels to the right at scale 0.5 moves
        // the centre 200 units to the left. Starting from the layer's clamped centre keeps a drag
        // against a limit from piling up distance that would have to be dragged back.
        moveCenterTo(Vec2(layer->m_viewCenter.x() - delta.x() / s, layer->m_viewCenter.y() - delta.y() / s), 0);
        m_activity = 1.0f;
    }
    if (!isLiveObject(m_panHolder.get())) m_panHolder = nullptr;
    if (m_zoomSteps != 0) {
        // Each step multiplies the scale by 2^0.2, about 1.15, so five steps double it and five
        // opposite steps halve it. Steps gathered since the last update are applied together.
        zoomTo(currentScale() * std::pow(2.0f, 0.2f * float(m_zoomSteps)), 0);
        m_zoomSteps = 0;
        m_activity = 1.0f;
    }
    // m_activity is set to 1 by each pan or zoom and runs down by dt, so the user counts as active
    // for about a second after the last one.
    m_userActive = m_activity > 0.0f;
    if (m_activity > 0.0f) m_activity -= dt;
    m_lastMouse = mouse;
}

void CoCamera::moveBoxes(float dt) {
    moveCorner(m_moveMode, m_current.minX, m_current.minY, m_target.minX, m_target.minY, m_velocityMin, dt);
    moveCorner(m_moveMode, m_current.maxX, m_current.maxY, m_target.maxX, m_target.maxY, m_velocityMax, dt);
}

void CoCamera::shake() { m_shakeTime = kShakeSeconds; }

void CoCamera::lookAt(const Vec2& centre, float scale, int mode) {
    m_target = viewBoxAt(centre, scale);
    m_moveMode = mode;
    m_boxesSet = true;
}

void CoCamera::moveTo(const ViewBox& box, int mode) {
    m_target = box;
    m_moveMode = mode;
    m_boxesSet = true;
}

void CoCamera::moveCenterTo(const Vec2& point, int mode) {
    // Mode 0 shifts the box now shown, which keeps the visible zoom and gives up a move in
    // progress. The other modes shift the target, so a zoom still under way is completed at the
    // new place.
    if (mode == 0) {
        const Vec2 c = m_current.centre();
        m_target = m_current.shifted(Vec2(point.x() - c.x(), point.y() - c.y()));
    } else {
        const Vec2 c = m_target.centre();
        m_target = m_target.shifted(Vec2(point.x() - c.x(), point.y() - c.y()));
    }
    m_moveMode = mode;
    m_boxesSet = true;
}

void CoCamera::zoomTo(float scale, int mode) {
    // Chosen as in moveCenterTo: a jump zooms around what is shown, a gradual move around where
    // the camera is heading.
    const Vec2 centre = mode == 0 ? m_current.centre() : m_target.centre();
    m_target = viewBoxAt(centre, scale);
    m_moveMode = mode;
    m_boxesSet = true;
}

void CoCamera::shiftTargetTo(const Vec2& point) {
    const Vec2 c = m_current.centre();
    m_target = m_target.shifted(Vec2(point.x() - c.x(), point.y() - c.y()));
}

float CoCamera::currentScale() const {
    // The smaller ratio makes the whole box fit: a box of 2000 by 2000 in a viewport of 1000 by
    // 500 gives min(0.25, 0.5) = 0.25. The lower bound of 1 avoids dividing by zero for a flat
    // box.
    return std::min(m_viewportSize.y() / std::max(m_current.height(), 1.0f),
                    m_viewportSize.x() / std::max(m_current.width(), 1.0f));
}

void CoCamera::setFocusGroup(GameObject* object) {
    for (WeakPtr<InputButtonHandler>* handler : {&m_zoomInHandler, &m_zoomOutHandler, &m_cycleHandler}) {
        // The old handlers go first, or one key press would act through both groups. They are held
        // weakly and may be gone already.
        if (InputButtonHandler* h = handler->get()) h->detach();
    }
    m_zoomInHandler = m_zoomOutHandler = m_cycleHandler = nullptr;
    m_focusObject = object;
    // Null only clears, which is how onKill uses it. An object without a CoFocusGroup brings no
    // keys but is still remembered for the indicators.
    if (!object) return;
    CoFocusGroup* focus = object->co<CoFocusGroup>();
    if (!focus) return;
    InputFocusGroup* group = focus->getGroup();
    GameObject* owner = getOwner();
    m_zoomInHandler = new InputButtonHandler(
        "cameraZoomIn", group, owner, [this](bool) { zoomStep(1); }, true);
    m_zoomOutHandler = new InputButtonHandler(
        "cameraZoomOut", group, owner, [this](bool) { zoomStep(-1); }, true);
    m_cycleHandler = new InputButtonHandler(
        "cameraCycle", group, owner, [this](bool) { cycleShips(); }, true);
}

std::vector<ViewBox> CoCamera::collectShipBounds() {
    std::vector<ViewBox> boxes;
    // A copy: a ship's bounds drop dead pieces, which must not disturb the list walked.
    const std::vector<StrongPtr<GameObject>> ships = getOwner()->getEnv()->objectsWithComponent(CoShip::typeName());
    for (const auto& ship : ships) {
        if (!isLiveObject(ship.get())) continue;
        CoShip* co = ship->find<CoShip>();
        if (!co) continue;
        const ShapeBox& b = co->getBounds();
        ViewBox v;
        v.minX = b.minX;
        v.minY = b.minY;
        v.maxX = b.maxX;
        v.maxY = b.maxY;
        boxes.push_back(v);
    }
    // Left to right by centre: cycleShips and updateEnemyIndicators both stop at the first match
    // and depend on this order.
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const ViewBox& a, const ViewBox& b) { return a.centre().x() < b.centre().x(); });
    return boxes;
}

void CoCamera::cycleShips() {
    const std::vector<ViewBox> boxes = collectShipBounds();
    if (boxes.empty()) return;
    // Starts 100 units past the target so that the ship just chosen is not found again, and uses
    // the target so that quick presses advance while the camera still moves. With ships at -3000,
    // 0 and 4000 and the target at 0, the search from 100 picks 4000; the next, from 4100, finds
    // none and wraps round to -3000.
    const float from = m_target.centre().x() + kCycleAhead;
    const ViewBox* pick = &boxes.front();
    for (const ViewBox& b : boxes) {
        if (b.centre().x() >= from) {
            pick = &b;
            break;
        }
    }
    // A centre on the y limit puts half the view beyond it; clampView then shifts what is shown
    // until its edge rests on the limit.
    moveCenterTo(Vec2(pick->centre().x(), kTopY), 1);
}

void CoCamera::dropIndicator(StrongPtr<GameObject>& indicator) {
    if (isLiveObject(indicator.get())) indicator->kill();
    indicator = nullptr;
}

void CoCamera::showIndicator(bool right, const ViewBox& ship, float distance) {
    // The indicator is created on first need and reused while it lives. Its click callback reads
    // the jump point when clicked, so it follows the value stored at the end of each call.
    StrongPtr<GameObject>& indicator = right ? m_rightIndicator : m_leftIndicator;
    if (!isLiveObject(indicator.get())) {
        indicator = nullptr;
        // A missing template is reported once; the camera goes on without it.
        if (m_missingReported[right ? 1 : 0]) return;
        const char* path = right ? kRightIndicatorPath : kLeftIndicatorPath;
        GoTempl* templ = getOwner()->getEnv()->findTempl(path);
        if (!templ) {
            m_missingReported[right ? 1 : 0] = true;
            logLine("error",
                    formatMessage("camera: the enemy indicator \"%s\" is missing; it is not shown", path).c_str());
            return;
        }
        indicator = templ->create(m_focusObject.get(), true);
        if (!indicator) return;
        if (CoUiButton* button = indicator->find<CoUiButton>()) {
            if (right)
                button->m_clickEvent->subscribe(getOwner(), [this]() { moveCenterTo(m_rightJump, 1); });
            else
                button->m_clickEvent->subscribe(getOwner(), [this]() { moveCenterTo(m_leftJump, 1); });
        }
    }
    float f = 1.0f;
    // The right indicator is placed at the full viewport width. The left one is placed at 0, or
    // further in by kLeftBarShare of the width while a builder left bar exists.
    if (!right)
        f = getOwner()->getEnv()->objectsWithComponent(CoBuilderLeftBar::typeName()).empty() ? 0.0f : kLeftBarShare;
    if (CoPlacement* placement = indicator->find<CoPlacement>())
        placement->setTransform(Mat3::translation(Vec2(f * m_viewportSize.x(), m_viewportSize.y() * 2.0f / 3.0f)));
    if (GameObject* label = indicator->findChild("textLabel")) {
        // The distance is cut to an integer and divided by 100 without rounding, so 1290 units
        // read "12m".
        if (CoTextRender* text = label->find<CoTextRender>()) text->setText(formatMessage("%dm", int(distance) / 100));
    }
    (right ? m_rightJump : m_leftJump) = Vec2(ship.centre().x(), kTopY);
}

void CoCamera::updateEnemyIndicators() {
    if (!isLiveObject(m_focusObject.get())) return;
    if (!m_indicatorsOn) {
        dropIndicator(m_leftIndicator);
        dropIndicator(m_rightIndicator);
        return;
    }
    const std::vector<ViewBox> boxes = collectShipBounds();
    const ViewBox* rightShip = nullptr;
    for (const ViewBox& b : boxes) {
        if (b.minX > b.maxX) continue;
        // Only a ship wholly past the edge counts; one partly in view gets no indicator. The first
        // match from the left is the nearest by centre.
        if (b.minX >= m_current.maxX) {
            rightShip = &b;
            break;
        }
    }
    if (rightShip)
        showIndicator(true, *rightShip, rightShip->minX - m_current.maxX);
    else
        dropIndicator(m_rightIndicator);
    const ViewBox* leftShip = nullptr;
    // Walks the same list backwards, so that the first match is the nearest ship on the left.
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        if (it->minX > it->maxX) continue;
        if (it->maxX <= m_current.minX) {
            leftShip = &*it;
            break;
        }
    }
    if (leftShip)
        showIndicator(false, *leftShip, m_current.minX - leftShip->maxX);
    else
        dropIndicator(m_leftIndicator);
}

void CoCamera::setInputLocked(bool locked) {
    // Cleared on locking and unlocking alike, so activity from before the change does not count as
    // the user steering.
    m_activity = 0.0f;
    m_inputLocked = locked;
    m_userActive = false;
}

CoCamera* findCamera(Env* env) { return env ? env->first<CoCamera>() : nullptr; }
