/*
 * Drives the builder's resource meter by polling. Each update retries setUp until the builder has
 * a ship; setUp then measures the dial from its marker children, makes the slices and bulbs and
 * collects the digit wheels. After that, update reads the limits and the ship's counts once a
 * frame and hands them to updateDial, updateDigits and updateBulbs. The arm is integrated on every
 * such frame, while wheels and bulbs compare the new count with the state kept for them and start
 * animations only on a difference.
 */
#include "builder/hud/CoBuilderResourceDisplay.h"

#include "builder/CoResourceManager.h"
#include "builder/CoShipBuilder.h"
#include "builder/contracts/ResourceLimits.h"
#include "builder/contracts/RunningLevel.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "object/CoPlacement.h"
#include "object/CoTransformAttach.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "render/CoRenderLayer.h"
#include "shape/CoShapeSource.h"
#include "shape/PolygonAlgorithms.h"
#include "shape/ShapePoly.h"

#include <algorithm>
#include <cmath>

namespace {

// Indexed directly by a gun tier, so levelGunTier must give 0 to 2 and the order here must match
// its tiers.
const char* const kTierAnims[] = {"bronze", "silver", "gold"};
const float kTwoPi = 6.283185f;
// The bronze slice reaches this far past both ends of the dial.
const float kArcSpare = 0.02f;

// Does nothing for a null object or one without an animator, so callers pass missing wheels
// straight in. With clearQueue the animation replaces what was waiting; without it, it follows on,
// which is how rollDigit and updateBulbs chain several.
void play(GameObject* object, const std::string& name, float speed, bool reverse, bool loop, bool clearQueue) {
    CoAnimator* animator = object ? object->find<CoAnimator>() : nullptr;
    if (!animator) return;
    AnimPlayRequest request(name);
    request.setLoop(loop);
    request.setClearQueue(clearQueue);
    request->m_speed = speed;
    request->m_reverse = reverse;
    animator->playAnim(request.params());
}

// The share of the budget, in [0, 1]; a budget of 0 or less, or a quotient
// that is not a number, gives the empty dial's 0 or the full one's 1 as the
// count says.
float share(int used, int maximum) {
    if (maximum <= 0) return 0.0f;
    const float f = float(used) / float(maximum);
    if (!(f < 1.0f)) return 1.0f;
    return f <= 0.0f ? 0.0f : f;
}

}  // namespace

CoBuilderResourceDisplay::MyDef::MyDef() {
    m_steersTheGame = true;
    property("templBulb", &CoBuilderResourceDisplay::setTemplBulb);
    property("templBulbFx", &CoBuilderResourceDisplay::setTemplBulbFx);
    property("templGunTierHint", &CoBuilderResourceDisplay::setTemplGunTierHint);
    property("templFillBronze", &CoBuilderResourceDisplay::setTemplFillBronze);
    property("templFillSilver", &CoBuilderResourceDisplay::setTemplFillSilver);
    property("templFillGold", &CoBuilderResourceDisplay::setTemplFillGold);
}

CoBuilderResourceDisplay::CoBuilderResourceDisplay() = default;

CoBuilderResourceDisplay::~CoBuilderResourceDisplay() = default;

void CoBuilderResourceDisplay::start(int /*phase*/) { addThinker(2.0f); }

void CoBuilderResourceDisplay::update(float dt) {
    if (!m_ship) setUp();
    if (!m_ship) return;
    // Read once a frame: the dial, the wheels and the bulbs all show them.
    Env* env = getOwner()->getEnv();
    const ResourceLimits limits = env ? levelResourceLimits(*env) : ResourceLimits();
    const CoResourceManager* resources = m_ship->find<CoResourceManager>();
    const int material = resources ? resources->m_materialUsed : 0;
    updateDial(dt, material, limits.maxMaterial);
    updateDigits(material);
    updateBulbs(resources ? resources->m_gunsUsed : 0, limits.maxGuns);
}

// The strong pointers would otherwise keep the ship and the arm alive after this display is
// killed. The bulbs are raw pointers, so the list is emptied with them.
void CoBuilderResourceDisplay::onKill() {
    m_ship.reset();
    m_dialArm.reset();
    m_bulbs.clear();
}

void CoBuilderResourceDisplay::reportOnce(const std::string& what, const std::string& text) {
    if (std::find(m_reported.begin(), m_reported.end(), what) != m_reported.end()) return;
    m_reported.push_back(what);
    logLine("error", formatString("builderResourceDisplay on %s: %s", templPathOf(getOwner()), text).c_str());
}

GameObject* CoBuilderResourceDisplay::child(const std::string& name) {
    GameObject* found = getOwner()->findChild(name);
    if (!found) reportOnce(name, formatString("no child \"%s\"; it is left out", name));
    return found;
}

void CoBuilderResourceDisplay::setUp() {
    if (m_ship) return;
    Env* env = getOwner()->getEnv();
    CoShipBuilder* builder = CoShipBuilder::find(env);
    if (!builder || !builder->m_ship) return;  // tried again next update
    // A set m_ship also marks the set-up as done: from here on it is not tried again, even if some
    // of the parts below turn out to be missing.
    m_ship = builder->m_ship;
    m_dialArm = child("dialArm");
    const Vec2 c = positionOf(m_dialArm.get());
    GameObject* minMarker = child("attachDialArmMin");
    GameObject* maxMarker = child("attachDialArmMax");
    // Both markers count as directions from the arm's position. A missing one falls back to
    // straight along negative x for the minimum, positive x for the maximum.
    const Vec2 vmin = minMarker ? positionOf(minMarker) - c : Vec2(-1, 0);
    const Vec2 vmax = maxMarker ? positionOf(maxMarker) - c : Vec2(1, 0);
    // atan2 gives angles from -pi to pi, so the minimum can come out above the maximum and is then
    // moved back a full turn. With the fallback directions the minimum is 3.14 and the maximum 0;
    // the minimum becomes -3.14 and the dial sweeps half a turn up to 0.
    m_dialMinAngle = std::atan2(vmin.y(), vmin.x());
    m_dialMaxAngle = std::atan2(vmax.y(), vmax.x());
    // The dial always runs from min to max through increasing angles.
    if (m_dialMaxAngle < m_dialMinAngle) m_dialMinAngle -= kTwoPi;
    m_dialAngle = m_dialMinAngle;
    m_dialSpeed = 0.0f;
    // Only the minimum marker's distance sets the slices' radius; the maximum marker gives just an
    // angle.
    const float r = vmin.length();

    RunningLevel* level = findRunningLevel(env);
    GameObject* background = getOwner()->findDescendant("dialBackground");
    if (!background) reportOnce("dialBackground", "no \"dialBackground\": the dial has no medal slices");
    // The slices are centred on the arm's position, so without an arm none are made.
    if (background && m_dialArm) {
        const int maximum = levelResourceLimits(*env).maxMaterial;
        // The same blend as in updateDial, so a slice ends exactly where the arm rests at that
        // count. From -3.14 to 0, a threshold of 30 out of 120 is a share of 0.25 and lands at
        // -2.36.
        const auto angleAt = [this](float f) { return m_dialMinAngle * (1.0f - f) + m_dialMaxAngle * f; };
        const float from = m_dialMinAngle - kArcSpare;
        addArcFill(m_templFillBronze.get(), background, c, r, from, m_dialMaxAngle + kArcSpare);
        // Without a budget the thresholds mean nothing: the dial stays empty.
        if (maximum > 0 && level) {
            addArcFill(m_templFillSilver.get(), background, c, r, from,
                       angleAt(share(level->levelSilverMaterial(), maximum)));
            addArcFill(m_templFillGold.get(), background, c, r, from,
                       angleAt(share(level->levelGoldMaterial(), maximum)));
        }
    }
    createBulbs();
    for (int i = 0; i < 4; ++i) {
        m_digits[i].number = child(formatString("number%d", i));
        // Nothing is played here: the wheels are taken to stand at 0 already, and rollDigit skips
        // a target equal to the digit shown.
        m_digits[i].shown = 0;
    }
}

void CoBuilderResourceDisplay::addArcFill(GoTempl* templ, GameObject* parent, const Vec2& c, float r, float from,
                                          float to) {
    if (!templ) return;
    // A slice of no angle has no area to show.
    if (to <= from) return;
    // A pie outline: the centre, rim points every kArcStep, then the exact end angle, which the
    // steps rarely hit. From 0 to 0.1 the rim has points at 0, 0.035, 0.070 and 0.1.
    VertexList ring{c};
    for (float a = from; a < to; a += kArcStep) ring.push_back(c + Vec2(std::cos(a), std::sin(a)) * r);
    ring.push_back(c + Vec2(std::cos(to), std::sin(to)) * r);
    StrongPtr<GameObject> fill = templ->create(parent, false);
    if (!fill) return;
    // The slice is worked out where the dial stands; the shape is drawn in
    // the fill's own space.
    placeUnderParent(fill.get());
    CoPlacement* placement = fill->find<CoPlacement>();
    const Mat3 toLocal = placement ? placement->getTransform().inverse() : Mat3::identity();
    for (Vec2& p : ring) p = toLocal.transformPoint(p);
    // Outlines run counter-clockwise in the shapes' own sense.
    if (!isCounterClockwise(ring)) std::reverse(ring.begin(), ring.end());
    StrongPtr<ShapePoly> shape(new ShapePoly);
    shape->setRings({ring});
    shape->rebuild();
    if (CoShapeSource* source = fill->find<CoShapeSource>()) source->setShape(shape);
    if (CoRenderLayer* layer = fill->find<CoRenderLayer>()) layer->setLayer(-1.0f);
    fill->start();
}

void CoBuilderResourceDisplay::createBulbs() {
    Env* env = getOwner()->getEnv();
    RunningLevel* level = findRunningLevel(env);
    const int slots = env ? levelResourceLimits(*env).maxGuns : 0;
    GameObject* owner = getOwner();
    for (int i = 0; i < slots; ++i) {
        // Stopping at the first gap, instead of skipping it, keeps m_bulbs[i] the bulb of gun slot
        // i, as updateBulbs expects. With anchors 00, 01 and 03 and four slots, two bulbs are
        // made.
        GameObject* anchor = owner->findChild(formatString("attachBulb%02d", i));
        if (!anchor || !m_templBulb) break;
        const CoTransformAttach* anchorAttach = anchor->find<CoTransformAttach>();
        const Mat3 offset = anchorAttach ? anchorAttach->m_offset : Mat3::identity();
        StrongPtr<GameObject> bulb = m_templBulb->create(owner, false);
        if (!bulb) break;
        if (CoTransformAttach* attach = bulb->find<CoTransformAttach>()) {
            attach->setTarget(owner);
            attach->setOffset(offset);
        }
        bulb->start();
        BulbSlot slot;
        slot.bulb = bulb.get();
        m_bulbs.push_back(slot);
        play(bulb.get(), "off", 1.0f, false, false, true);
        StrongPtr<GameObject> hint = m_templGunTierHint ? m_templGunTierHint->create(owner, false) : nullptr;
        // The slot is already stored, so a bulb works without its hint.
        if (!hint) continue;
        if (CoTransformAttach* attach = hint->find<CoTransformAttach>()) {
            attach->setTarget(owner);
            attach->setOffset(offset);
        }
        if (CoRenderLayer* layer = hint->find<CoRenderLayer>()) {
            layer->setLayerParent(bulb.get());
            layer->setLayer(-1.0f);
        }
        hint->start();
        // What the ship would earn with this many guns.
        play(hint.get(), formatString("%d", level->levelGunTier(i + 1)), 1.0f, false, true, true);
    }
}

void CoBuilderResourceDisplay::updateDial(float dt, int material, int maxMaterial) {
    const float p = share(material, maxMaterial);
    const float target = m_dialMinAngle * (1.0f - p) + m_dialMaxAngle * p;
    // The speed is updated first and the angle then moves by the new speed. At rest 1.57 short of
    // the target, a step of 1/60 s gives a speed of about 0.42 and a move of about 0.007.
    m_dialSpeed += ((target - m_dialAngle) * kStiffness - m_dialSpeed * kDamping) * dt;
    m_dialAngle += dt * m_dialSpeed;
    CoPlacement* placement = m_dialArm ? m_dialArm->find<CoPlacement>() : nullptr;
    if (!placement) return;
    Mat3 m = placement->getTransform();
    // The arm keeps its scale along each of its own axes (the columns).
    const float sx = Vec2(m(0, 0), m(1, 0)).length();
    const float sy = Vec2(m(0, 1), m(1, 1)).length();
    // The scales are measured before this call, which overwrites the columns they come from, and
    // multiplied back in afterwards.
    m.setRotation(m_dialAngle);
    m(0, 0) *= sx;
    m(1, 0) *= sx;
    m(0, 1) *= sy;
    m(1, 1) *= sy;
    placement->setTransform(m);
}

void CoBuilderResourceDisplay::updateDigits(int material) {
    // A negative count has no digits to show: it reads as 0.
    int v = std::max(0, material);
    // Peels digits off from the units up: 12345 sets the wheels to 5, 4, 3 and 2, and the leading
    // 1 is dropped.
    for (DigitWheel& wheel : m_digits) {
        rollDigit(wheel, v % 10);
        v /= 10;
    }
}

// The target must be 0 to 9, or the loop below never ends; updateDigits ensures it by clamping
// negatives first. From 8 to 1 the wheel plays 9, 0, 1; from 5 down to 4 it goes through nine
// digits. The field shown reaches the target at once, ahead of the animation, so later frames with
// the same count leave the queue alone.
void CoBuilderResourceDisplay::rollDigit(DigitWheel& wheel, int target) {
    if (wheel.shown == target) return;
    wheel.shown = (wheel.shown + 1) % 10;
    // The wheel drops what it was rolling through and goes on from here.
    play(wheel.number, formatString("%d", wheel.shown), 1.0f, false, false, true);
    while (wheel.shown != target) {
        wheel.shown = (wheel.shown + 1) % 10;
        play(wheel.number, formatString("%d", wheel.shown), 1.0f, false, false, false);
    }
}

// The tier belongs to the whole gun count, so one more gun can recolour every lit bulb. If a third
// gun raises the tier from 0 to 1, bulbs 0 and 1 change from bronze to silver and bulb 2 lights in
// silver.
void CoBuilderResourceDisplay::updateBulbs(int guns, int slots) {
    RunningLevel* level = findRunningLevel(getOwner()->getEnv());
    const int tier = level ? level->levelGunTier(guns) : 0;
    for (int i = 0; i < slots && i < int(m_bulbs.size()); ++i) {
        BulbSlot& s = m_bulbs[size_t(i)];
        if (i < guns) {
            if (s.lit && s.tier == tier) continue;
            if (s.lit) {
                // Runs the old colour backwards, then queues the new one. This needs the old
                // s.tier, so the slot is updated only afterwards.
                play(s.bulb, kTierAnims[s.tier], 2.0f, true, false, true);
                play(s.bulb, kTierAnims[tier], 2.0f, false, false, false);
            } else {
                play(s.bulb, kTierAnims[tier], 1.0f, false, false, true);
            }
            s.tier = tier;
            s.lit = true;
            // Unchanged bulbs have already been skipped, so the effect appears once per lighting
            // or change of colour, not every frame.
            StrongPtr<GameObject> fx = m_templBulbFx ? m_templBulbFx->create(s.bulb, false) : nullptr;
            if (fx) {
                placeUnderParent(fx.get());
                if (CoPlacement* placement = fx->find<CoPlacement>())
                    placement->setTransform(Mat3::translation(positionOf(s.bulb)));
                fx->start();
            }
        } else if (s.lit) {
            // The tier may stay stale here: with lit false, the next lighting does not read it.
            play(s.bulb, kTierAnims[s.tier], 2.0f, true, false, true);
            s.lit = false;
        }
    }
}
