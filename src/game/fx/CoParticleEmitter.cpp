/*
 * Turns elapsed time into particle births. After start has set the timers and found the system,
 * update first waits out any delay, then lowers the spawn timer by the step and calls spawnOne
 * until the timer is positive again; each birth pushes it forward by one interval. When a limited
 * period runs out, endPeriod either sets the delay and duration for another round or kills the
 * owner. The position saved by each update lets the next one spread its births along the path
 * travelled.
 */
#include "fx/CoParticleEmitter.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Strings.h"
#include "fx/CoParticleSystem.h"
#include "fx/ParticleStats.h"
#include "object/CoPlacement.h"
#include "object/GoTempl.h"
#include "shape/CoShapeSource.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Truncated toward zero; out of range and not-a-number are held to the int range (NaN: 0).
int truncToInt(float v) {
    if (!(v == v)) return 0;
    // Converting a float outside the int range is undefined in C++. float(INT_MAX) rounds up to
    // 2147483648, so the test has to be >= to hold that value back too.
    if (v >= float(INT_MAX)) return INT_MAX;
    if (v <= float(INT_MIN)) return INT_MIN;
    return int(v);
}

}  // namespace

CoParticleEmitter::MyDef::MyDef() {
    property("shapeGo", &CoParticleEmitter::setShapeGo);
    property("duration", &CoParticleEmitter::m_duration);
    property("lifetime", &CoParticleEmitter::m_lifetime);
    property("spawnRate", &CoParticleEmitter::m_spawnRate);
    property("launchSpeed", &CoParticleEmitter::m_launchSpeed);
    property("launchDirClamp", &CoParticleEmitter::m_launchDirClamp);
    property("launchDirSkew", &CoParticleEmitter::m_launchDirSkew);
    property("launchDirPosOffset", &CoParticleEmitter::m_launchDirPosOffset);
    property("angle", &CoParticleEmitter::m_angle);
    property("angleVel", &CoParticleEmitter::m_angleVel);
    property("color", &CoParticleEmitter::m_color);
    property("scale", &CoParticleEmitter::m_scale);
    property("repeatCount", &CoParticleEmitter::m_repeatCount);
    property("repeatDelay", &CoParticleEmitter::m_repeatDelay);
    property("initialDelay", &CoParticleEmitter::m_initialDelay);
    componentRef(&CoParticleEmitter::m_placement);
    componentRef(&CoParticleEmitter::m_shapeSource);
}

CoParticleEmitter::CoParticleEmitter() = default;
CoParticleEmitter::~CoParticleEmitter() = default;

CoParticleSystem* CoParticleEmitter::system() const {
    GameObject* object = m_systemObject.get();
    if (!isLiveObject(object)) return nullptr;
    return object->find<CoParticleSystem>();
}

void CoParticleEmitter::start(int /*phase*/) {
    GameObject* owner = getOwner();
    addThinker(1.0f);
    GameObject* systemObject = owner->findChild("system");
    if (!systemObject) {
        engError("particle emitter needs a system");
    } else if (auto* system = systemObject->co<CoParticleSystem>()) {
        // The system outlives the emitter's object until its last particle ends.
        systemObject->m_killWithParent = false;
        system->setEmitterObject(owner);
        m_systemObject = systemObject;
    }
    if (!m_placement) {
        logLine("error",
                formatMessage("particle emitter on %s needs a placement; it emits nothing", templPathOf(owner).c_str())
                    .c_str());
        // With no system object, system() returns null and update leaves before it reaches the
        // null m_placement.
        m_systemObject = nullptr;
    }
    // Written as a negated >= so that a NaN is refused as well. One bad end replaces the whole
    // range.
    if (!(m_spawnRate.min >= 0.0f) || !(m_spawnRate.max >= 0.0f)) {
        logLine("error", formatMessage("particle emitter on %s: spawnRate %g to %g is below 0; it uses 10",
                                       templPathOf(owner).c_str(), double(m_spawnRate.min), double(m_spawnRate.max))
                             .c_str());
        m_spawnRate.min = m_spawnRate.max = 10.0f;
    }
    // Checked once here, so that spawning can trust what it finds.
    if (GameObject* shapeObject = m_shapeGo.get()) {
        if (!shapeObject->co<CoShapeSource>() || !shapeObject->co<CoPlacement>()) m_shapeGo = nullptr;
    }
    m_durationLeft = m_duration.draw();
    m_repeatsLeft = truncToInt(m_repeatCount.draw());
    m_delayLeft = m_initialDelay.draw();
    // At 0 a particle is due at once, so the first emitting update spawns at the start of its
    // step.
    m_spawnTimer = 0.0f;
    if (m_placement) m_lastPosition = m_placement->getTransform().getPosition();
}

void CoParticleEmitter::update(float dt) {
    ++g_emitterUpdates;
    ObjectKeepAlive keep(getOwner());  // the end of a period may kill it
    CoParticleSystem* target = system();
    if (!target) return;
    if (m_delayLeft > 0.0f) {
        // Emission starts with the next update; the overshoot is not carried.
        m_delayLeft -= dt;
        // Kept current while waiting; otherwise the first births would be spread over the whole
        // distance moved during the delay.
        m_lastPosition = m_placement->getTransform().getPosition();
        return;
    }
    const Mat3 m = m_placement->getTransform();
    // The last step of a limited period is cut short: with 0.01 s left and a dt of 0.016, only
    // 0.01 s of births are made. A duration of 0 or less means no limit, so the full dt counts.
    const float h = m_durationLeft > 0.0f ? std::min(dt, m_durationLeft) : dt;
    const Vec2 cur = m.getPosition();
    const Vec2 prev = m_lastPosition;
    m_spawnTimer -= h;
    // The test on h also guards the division below.
    if (m_spawnTimer <= 0.0f && h > 0.0f) {
        const float inverseStep = 1.0f / h;
        // Reads the rotation from where the transform sends the local y axis: for a pure rotation
        // by t, m[3] is -sin t and m[4] is cos t, which gives back t.
        const float baseAngle = std::atan2(-m[3], m[4]);
        // The shape object does not move while this update spawns: look it up once.
        SpawnShape shape;
        if (GameObject* shapeObject = m_shapeGo.get()) {
            auto* source = shapeObject->find<CoShapeSource>();
            auto* placement = shapeObject->find<CoPlacement>();
            if (source && placement && source->getShape()) {
                shape.shape = source->getShape().get();
                shape.transform = placement->getTransform();
            }
        }
        int born = 0;
        // With a rate of 100, a step of 0.016 and a timer of 0.004 beforehand, the timer is now
        // -0.012. One particle is born at -0.012 (w 0.75) and one at -0.002 (w 0.125); the timer
        // ends at 0.008, which carries over to the next update.
        while (m_spawnTimer <= 0.0f) {
            if (born == kMaxSpawnsPerUpdate) {
                if (!m_reportedCap) {
                    m_reportedCap = true;
                    logLine("error", formatMessage("particle emitter on %s would spawn more than %d particles in "
                                                   "one update; the rest are dropped",
                                                   templPathOf(getOwner()).c_str(), kMaxSpawnsPerUpdate)
                                         .c_str());
                }
                // Forgets the overdue time; if it were kept, the next update would have to catch
                // up on it as well.
                m_spawnTimer = 0.0f;
                break;
            }
            if (!target->hasRoom()) {
                // Dropped like the spawns past the per-update cap.
                m_spawnTimer = 0.0f;
                break;
            }
            spawnOne(*target, m, shape, cur, prev, -m_spawnTimer * inverseStep, baseAngle);
            ++born;
        }
    }
    // Since h is never more than the time left here, the subtraction stops at 0 and does not
    // overshoot.
    if (m_durationLeft > 0.0f) {
        m_durationLeft -= h;
        if (m_durationLeft <= 0.0f) endPeriod();
    }
    m_lastPosition = m_placement->getTransform().getPosition();
}

// The caller checks hasRoom first, as a slot is taken here without asking. The draws below run in
// a fixed order; moving one changes which random number every later value receives.
void CoParticleEmitter::spawnOne(CoParticleSystem& system, const Mat3& m, const SpawnShape& shape, const Vec2& cur,
                                 const Vec2& prev, float w, float baseAngle) {
    Particle& p = system.allocParticle();
    Vec2 point = shape.shape ? shape.transform.transformPoint(shape.shape->randomPoint()) : cur;
    // Where the emitter was at this particle's spawn moment.
    point -= (cur - prev) * w;

    // Maps the random number evenly onto the cone: 0 gives -m_launchDirClamp and GAME_RAND_MAX
    // gives +m_launchDirClamp.
    const float a = float(gameRand()) * m_launchDirClamp * (2.0f / float(GAME_RAND_MAX)) - m_launchDirClamp;
    const float lx = std::cos(a) * m_launchDirSkew.x(), ly = std::sin(a) * m_launchDirSkew.y();
    // The transform's linear part: its scale and the skew set the length.
    const Vec2 d(m[0] * lx + m[3] * ly, m[1] * lx + m[4] * ly);
    const float speed = m_launchSpeed.draw();
    const float offset = m_launchDirPosOffset.draw();
    p.position = point + d * offset;
    p.velocity = d * speed;
    p.angle = m_angle.draw() + baseAngle;
    p.angularVelocity = m_angleVel.draw();
    p.color = m_color.draw();
    p.scale = m_scale.draw();
    p.life = m_lifetime.draw();
    p.stepTime = 0.0f;
    // The timer is 0 or below here, so this is the time since the particle was due. It must be
    // read before the timer moves on to the next birth.
    p.spawnAge = -m_spawnTimer;
    p.colorRate = Vec4(0, 0, 0, 0);
    p.scaleRate = 0.0f;
    // A rate of 0 makes the wait endless: no particle follows.
    m_spawnTimer += 1.0f / m_spawnRate.draw();
    // Born without life: it never lives, and its slot goes straight back.
    if (p.life <= 0.0f) system.freeParticle(system.slotIndex(p));
}

// A repeat needs a delay range with a maximum above 0, even when repeats are endless. A repeat
// count drawn as 2.9 is cut to 2, giving three periods in all. The spawn timer is not reset, so
// its remainder carries into the next period.
void CoParticleEmitter::endPeriod() {
    const bool forEver = m_repeatCount.max == 0.0f;
    if (m_repeatDelay.max > 0.0f && (m_repeatsLeft > 0 || forEver)) {
        if (m_repeatsLeft > 0) --m_repeatsLeft;
        m_delayLeft = m_repeatDelay.draw();
        // A draw of 0 or less makes the coming period unlimited, and the emitter then does not get
        // back here.
        m_durationLeft = m_duration.draw();
        return;
    }
    getOwner()->kill();
}
