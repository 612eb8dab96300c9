#pragma once
/// `CoSwfSource` (tag "swfSource"): which SWF sprite its object shows and which
/// frame of it is current. It holds the base sprite, the queue of animation
/// requests the object's animator hands it (bound through the animator's
/// install hook), the animation sprite being played and the frame time. The
/// SWF renderer beside it draws what it says.
///
/// An animation is the sprite in the base sprite's `anims` under the
/// request's name. Time counts frames at 60 per second whatever rate the file
/// declares, times the animator's `m_speed` and the request's `m_speed`. A
/// request loops unless it sets `loop` false; a non-looping one ends when the
/// frame time reaches the frame count: `done`, its name in the animator's
/// `m_lastFinished`, and the next request starts at frame time 0 in the same
/// update without the rest of dt. The last frame reached stays on screen
/// once the queue runs empty. A request whose name the base sprite lacks is
/// `done` at once; without a base sprite nothing plays and requests wait.
///
/// An animation without frames has no length: a looping request on it stays
/// at frame time 0 (never fmod by 0) and a non-looping one ends in its first
/// update. A looping request on at most one frame shows frame 0 whatever the
/// time, so its time stops after its first update and the source thinks idle
/// until the next play, as it does with nothing to play. Main thread only;
/// updates run in the thinker pass (priority 0).

#include "object/ComponentFamily.h"
#include "render/AnimPlayParams.h"
#include "swf/SwfSprite.h"

#include <string>
#include <vector>

class CoAnimator;

/// The "sprite" property is kept as the sprite's path (its `name`) and found
/// with `findSwfSprite` when a template is instantiated; an empty or unknown
/// path sets no sprite.
template <>
struct PropertyKept<SwfSprite*> {
    using Type = std::string;
    static SwfSprite* resolve(const std::string& path);
};

class CoSwfSource : public ComponentT<CoSwfSource> {
public:
    static constexpr const char* className = "CoSwfSource";
    struct MyDef : ComponentDefT<CoSwfSource> {
        MyDef();
        /// A `CoTemplCoSwfSource`.
        StrongPtr<CoTempl> createTemplate(const TiXmlElement* element) override;
    };
    /// Frames per second of SWF animation time.
    static constexpr float kFramesPerSecond = 60.0f;

    CoSwfSource();

    /// Stores the base sprite; the queue and the frame time stay as they are.
    void setSprite(SwfSprite* sprite) { m_sprite = sprite; }
    SwfSprite* sprite() const { return m_sprite.get(); }
    /// The sprite being played, or null (the base sprite shows at frame 0).
    SwfSprite* animSprite() const { return m_animSprite.get(); }

    /// The three operations the animator binds.
    void playAnim(AnimPlayParams* params);
    AnimPlayParams* currentAnim() const;
    bool hasAnim(const std::string& name) const;

    void start(int phase) override;
    void update(float dt) override;

    /// The frame of the animation sprite to show: 0 without one; otherwise the
    /// frame time truncated (frame count minus it when reversed), within the frames.
    int currentFrameIndex() const;
    float frameTime() const { return m_frameTime; }
    const std::vector<StrongPtr<AnimPlayParams>>& queue() const { return m_queue; }

    CoAnimator* m_animator = nullptr;  ///< sibling "animator", set when the object starts

private:
    /// Makes the head request play, dropping heads whose name the base sprite lacks.
    void startNextAnim();

    StrongPtr<SwfSprite> m_sprite;
    std::vector<StrongPtr<AnimPlayParams>> m_queue;
    StrongPtr<SwfSprite> m_animSprite;
    float m_frameTime = 0;
    bool m_reverse = false;
};

/// The template of a "swfSource": the SWF art it names may be replaced by a
/// compiled bitmap while an object is built, so it is the template the
/// substitution service is asked about.
///
/// A "sprite" that names no loaded export (a typo, or art dropped from its
/// movie) is a data fault: the first object built from the template logs it
/// on "error" with the element's file and line, and every object built from
/// it shows nothing, as without a sprite.
class CoTemplCoSwfSource : public CoTemplT<CoSwfSource> {
public:
    explicit CoTemplCoSwfSource(const TiXmlElement* element = nullptr);
    bool isSubstitutable() const override { return true; }
    StrongPtr<Component> instantiate(Component* existing) override;

private:
    std::string m_spriteLocation;  ///< file and line of the "sprite" element, for the report
    bool m_missingReported = false;
};
