#pragma once
/// `CoSpriteSource` (tag "spriteSource"): decides which `Sprite` its object
/// shows — the base sprite, or the current frame of an animation — and plays
/// the sprite's animations on request through the object's animator. The
/// sprite renderer draws whatever `getSprite` returns at that moment.
///
/// Requests (`AnimPlayParams`) wait in a queue; the head plays. Timing, per
/// update of dt seconds: the head's time advances by its speed x dt; frame i
/// shows while times[i-1] < t <= times[i] (exact comparisons: a time equal to
/// a frame's end still shows that frame, and a time equal to the length
/// neither wraps nor ends). Past the length a looping request wraps, a
/// non-looping one shows its last frame, becomes done and leaves the queue,
/// and the rest of dt goes to the next request. A looping request with a
/// loop duration ends, done, once that has run. When the queue runs empty the
/// base sprite shows again, unless the animation keeps its last frame.
///
/// An animation without frames or of zero length cannot be played: its
/// request ends at once, done, and the base sprite shows. Main thread only;
/// updates run in the thinker pass.
///
/// While its head request loops for good and it feeds a quad of a space, the
/// source is stepped by that space's `SpriteAnimSteps` with the rest of the
/// space's looping sprites, and is think-idle meanwhile; `time` and
/// `currentFrameIndex` read its state there. With no request playing it is
/// think-idle too, until the next request.

#include "object/ComponentFamily.h"
#include "render/AnimPlayParams.h"
#include "render/Sprite.h"
#include "render/SpriteAnim.h"
#include "render/SpriteAnimSteps.h"

#include <string>
#include <vector>

class CoPlacement;
class WoGraphical;
struct Renderable;

/// The "sprite" property is kept as its path and resolved with `Sprite::find`
/// when a template is instantiated; it is written back as that path.
template <>
struct PropertyKept<StrongPtr<Sprite>> {
    using Type = std::string;
    static StrongPtr<Sprite> resolve(const std::string& path);
};

class CoSpriteSource : public ComponentT<CoSpriteSource> {
public:
    static constexpr const char* className = "CoSpriteSource";
    struct MyDef : ComponentDefT<CoSpriteSource> {
        MyDef();
    };

    /// The thinker priority of every sprite source.
    static constexpr float kThinkPriority = 1.0f;

    CoSpriteSource();
    ~CoSpriteSource() override;

    void setSprite(const StrongPtr<Sprite>& sprite);
    Sprite* getSprite() const;

    /// The three operations the animator binds.
    void playAnim(AnimPlayParams* params);
    AnimPlayParams* currentAnim() const;
    bool hasAnim(const std::string& name) const;

    void start(int phase) override;
    void update(float dt) override;
    void onKill() override;

    const std::vector<StrongPtr<AnimPlayParams>>& queue() const { return m_queue; }
    SpriteAnim* animation() const { return m_animation.get(); }
    float time() const;
    /// The index of the frame showing now within the playing animation's frames.
    int currentFrameIndex() const;
    /// Whether a space's `SpriteAnimSteps` steps it now (test seam).
    bool isStepBatched() const { return m_animStep >= 0; }

    /// Whether a request of the animation loops and nothing but a new request ends it.
    static bool loopsForGood(const AnimPlayParams& request, const SpriteAnim& anim);
    /// The frame showing at `time`, counting on from frame `from`: frame i
    /// shows while times[i-1] < time <= times[i]; never past the last frame.
    static int frameIndexAt(const std::vector<float>& times, size_t frameCount, int from, float time);

    /// From now on every sprite shown anew is handed to that renderable's
    /// quad of the space (`SpriteQuad::shown`), which draws it under the
    /// transform and scale it was placed with. Set by the sprite renderer
    /// beside it as it starts (an object has one of each); the last call wins.
    void feedSpriteQuad(WoGraphical* space, const Renderable* renderable);
    CoPlacement* m_placement = nullptr;  ///< sibling "placement"; not used by the source itself
    bool m_wrapX = false;                ///< stored and written back only
    bool m_wrapY = false;                ///< stored and written back only

private:
    friend class SpriteAnimSteps;

    /// Shows that sprite, and hands it to the fed quad.
    void show(Sprite* sprite);
    /// Joins the fed space's steps when the head request loops for good.
    void joinAnimSteps();
    /// Takes the time and frame back from the steps and steps itself again.
    void leaveAnimSteps();
    /// Takes back the state of a member that left the steps.
    void resumeFrom(const SpriteAnimSteps::Member& member);
    /// The steps moved this source's member to another slot.
    void movedToAnimStep(int slot) { m_animStep = slot; }
    /// Makes the head request play, dropping heads whose name the sprite lacks.
    void startNextAnim();
    /// Ends the head request: done, out of the queue, the next one started.
    void finishHead();
    /// Think-idle while no request plays (an update would do nothing), awake
    /// while one does. Only while it steps itself.
    void thinkOnlyWhilePlaying();

    StrongPtr<Sprite> m_sprite;  // the sprite shown, but while the steps step it: theirs then
    std::vector<StrongPtr<AnimPlayParams>> m_queue;
    StrongPtr<SpriteAnim> m_animation;
    float m_time = 0;
    int m_frameIndex = 0;
    float m_loopLeft = 0;
    WeakPtr<WoGraphical> m_quadSpace;              // the space whose quad the shown sprite feeds
    const Renderable* m_quadRenderable = nullptr;  // that quad's renderable: compared, never followed
    int m_animStep = -1;                           // slot in the fed space's steps; -1 when stepping itself
};
using CoTemplCoSpriteSource = CoTemplT<CoSpriteSource>;
