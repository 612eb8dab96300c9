#pragma once
/// `CoParticleEmitter` (tag "particleEmitter"): decides when the particles of
/// an effect are born and how they start. It feeds the `CoParticleSystem` of
/// its object's child named "system": after an initial delay it spawns at a
/// rate drawn per particle for a drawn duration, may repeat after a drawn
/// pause a drawn number of times, and when a limited duration ends for good
/// it kills its own object (the system lives on until its last particle ends).
///
/// Particles start at the emitter's position, or at random points of the
/// shape of the "shapeGo" object, and fly off within a cone of half-width
/// "launchDirClamp" around the emitter's x axis, through the emitter's
/// transform. A spawn that falls between two updates is placed where the
/// emitter was at that moment and aged by the time since.
///
/// Random draws come from `gameRand`, per particle in this order: the shape's
/// point (with a shape object), the launch angle, launchSpeed,
/// launchDirPosOffset, angle, angleVel, color, scale, lifetime, spawnRate;
/// at start: duration, repeatCount, initialDelay; at a repeat: repeatDelay,
/// duration.
///
/// Refused, with a line on "error": a spawn rate below 0 (the default is
/// used). At most `kMaxSpawnsPerUpdate` particles are born in one update; the
/// rest of that update's are dropped (reported once); so are those its
/// system has no room for (`CoParticleSystem::kMaxLive`). Without a "system"
/// child the start reports "particle emitter needs a system" and the emitter
/// stays inert, as it does once its system is dead. Main thread only.

#include "core/Matrix.h"
#include "fx/RandRange.h"
#include "object/ComponentFamily.h"

class CoParticleSystem;
class CoPlacement;
class CoShapeSource;
class Shape;

class CoParticleEmitter : public ComponentT<CoParticleEmitter> {
public:
    static constexpr const char* className = "CoParticleEmitter";
    struct MyDef : ComponentDefT<CoParticleEmitter> {
        MyDef();
    };

    /// Most particles born in one update.
    static constexpr int kMaxSpawnsPerUpdate = 2000;

    CoParticleEmitter();
    ~CoParticleEmitter() override;

    void start(int phase) override;
    void update(float dt) override;

    /// The system fed, or null when it is missing or dead.
    CoParticleSystem* system() const;

    CoPlacement* m_placement = nullptr;      ///< sibling "placement"
    CoShapeSource* m_shapeSource = nullptr;  ///< sibling "shapeSource"; unused (the shape comes from shapeGo)

    // Properties, in the order of the definition's table.
    /// The object whose shape particles start on (held weakly: in an effect
    /// it is often the emitter's own parent); null: they start at the emitter.
    void setShapeGo(GameObject* object) { m_shapeGo = object; }
    GameObject* shapeGo() const { return m_shapeGo.get(); }
    RandRange<float> m_duration = {0, 0};                            ///< seconds per period; 0 or less: unlimited
    RandRange<float> m_lifetime = {1, 1};                            ///< a particle's life, seconds
    RandRange<float> m_spawnRate = {10, 10};                         ///< particles per second; not below 0
    RandRange<float> m_launchSpeed = {100, 100};                     ///< times the launch direction
    float m_launchDirClamp = 3.1415925f;                             ///< half-width of the launch cone, radians
    Vec2 m_launchDirSkew = Vec2(1, 1);                               ///< scales the local launch direction's x and y
    RandRange<float> m_launchDirPosOffset = {0, 0};                  ///< start this far along the launch direction
    RandRange<float> m_angle = {0, 0};                               ///< rotation added to the emitter's, radians
    RandRange<float> m_angleVel = {0, 0};                            ///< radians per second
    RandRange<Vec4> m_color = {Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1)};  ///< initial colour
    RandRange<float> m_scale = {1, 1};                               ///< initial scale
    RandRange<float> m_repeatCount = {0, 0};                         ///< repeats (truncated); a maximum of 0: for ever
    RandRange<float> m_repeatDelay = {0, 0};                         ///< pause before a repeat; a maximum <= 0: none
    RandRange<float> m_initialDelay = {0, 0};                        ///< pause before the first emission

    float durationLeft() const { return m_durationLeft; }
    float spawnTimer() const { return m_spawnTimer; }
    int repeatsLeft() const { return m_repeatsLeft; }
    float delayLeft() const { return m_delayLeft; }

private:
    /// The shape particles start on in one update, and its world transform;
    /// no shape: they start at the emitter.
    struct SpawnShape {
        const Shape* shape = nullptr;
        Mat3 transform = Mat3::identity();
    };
    /// Takes a slot and fills it; w is the share of the step since the spawn moment.
    void spawnOne(CoParticleSystem& system, const Mat3& m, const SpawnShape& shape, const Vec2& cur, const Vec2& prev,
                  float w, float baseAngle);
    /// A limited period has run out: repeat, or end the emitter's object.
    void endPeriod();

    WeakPtr<GameObject> m_shapeGo;       // see setShapeGo
    WeakPtr<GameObject> m_systemObject;  // the "system" child
    float m_durationLeft = 0.0f;         // seconds of this period left; 0 or less: unlimited
    float m_spawnTimer = 0.0f;           // seconds until the next particle is due
    int m_repeatsLeft = 0;               // repeats still allowed
    float m_delayLeft = 0.0f;            // seconds of initial or repeat delay left
    Vec2 m_lastPosition = Vec2(0, 0);    // world position at the end of the previous update
    bool m_reportedCap = false;          // the spawn cap is reported once
};
using CoTemplCoParticleEmitter = CoTemplT<CoParticleEmitter>;
