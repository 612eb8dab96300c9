#pragma once
/// `SpriteAnimSteps`: the looping sprite animations of one graphical space,
/// stepped together in one loop over a compact array instead of by a thinker
/// call per sprite source, so that a crowd of animated sprites costs a pass
/// over this array rather than a visit to every source and its object.
///
/// A sprite source joins (`CoSpriteSource::update`) when its head request
/// loops for good (looping, without a loop duration: nothing but a new
/// request ends it) and it feeds a quad of this space; it then goes
/// think-idle, and its time and frame live here. Each think, the steps' own
/// thinker, which runs just before the sprite sources' priority, advances
/// every member whose object is live and active with the arithmetic of
/// `CoSpriteSource::update` (speed, reverse, wrap, the frame shown). A member
/// leaves, and steps itself again, whenever something could change what it
/// plays: a new request, another sprite, another quad space, its object
/// killed, its request changed to one that no longer loops for good.
///
/// While it is a member, the sprite a source shows is the one kept here
/// (`CoSpriteSource::getSprite` reads it): a member's new frame goes straight
/// to its renderable's quad in the space, found by the quad's slot kept with
/// the member and checked against the renderable, without a read of the
/// source or the renderable. The new frames are handed over once every member
/// has stepped, in the members' order, so that their reads overlap.
///
/// A step asks each member's object whether it is live and active only when
/// something may have changed that since the last step asked
/// (`GameObject::liveActiveChangeCount` has moved, or a member joined);
/// otherwise every member's object is still as it was then.
///
/// Of each member, what every step reads (its request, animation, time, frame
/// and activity) is kept apart from what only a change reads (its source and
/// object): the loop streams the one compact array, which matters because a
/// frame's drawing leaves the caches cold for the next think.
///
/// The members step at the start of the sources' priority rather than each
/// at its own place within it; no thinker of that priority looks at a sprite
/// source. Main thread only.

#include "core/RefCounted.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class AnimPlayParams;
class Component;
class CoSpriteSource;
class Env;
class GameObject;
class Sprite;
class SpriteAnim;
class WoGraphical;
struct Renderable;

class SpriteAnimSteps {
public:
    /// One member: what its source would hold while it plays.
    struct Member {
        CoSpriteSource* source = nullptr;            ///< leaves before it goes
        WeakPtr<GameObject> owner;                   ///< the source's object, stepped while live and active
        AnimPlayParams* request = nullptr;           ///< the source's head request (its queue holds it)
        const SpriteAnim* anim = nullptr;            ///< the playing animation (the source holds it)
        Sprite* shown = nullptr;                     ///< the sprite the source shows (its animation holds it)
        const Renderable* quadRenderable = nullptr;  ///< the renderable whose quad shows it
        float time = 0;                              ///< seconds into the animation
        int frameIndex = 0;                          ///< index of the frame showing
        bool active = false;                         ///< whether its object was active when the steps last asked
    };

    /// The steps of that space's sprites, thinking in that environment.
    SpriteAnimSteps(Env* env, WoGraphical* space);
    /// Hands every member back to its own thinker with its time and frame.
    ~SpriteAnimSteps();
    SpriteAnimSteps(const SpriteAnimSteps&) = delete;
    SpriteAnimSteps& operator=(const SpriteAnimSteps&) = delete;

    /// Takes the member in; returns its slot. The source is then think-idle.
    /// Without an environment to think in, refuses it: -1.
    int join(const Member& member);
    /// Takes the member of that slot out and returns it (another member may
    /// move into the slot). The source is no longer think-idle.
    Member leave(int slot);
    /// The time and frame of the member of that slot.
    float time(int slot) const { return m_steps[size_t(slot)].time; }
    int frameIndex(int slot) const { return m_steps[size_t(slot)].frameIndex; }
    Sprite* shown(int slot) const { return m_steps[size_t(slot)].shown; }
    size_t size() const { return m_steps.size(); }

    /// Advances every member by dt seconds (the steps' thinker calls it).
    void stepAll(float dt);

private:
    /// A frame change found while stepping, handed to the quad once every member has stepped.
    struct Shown {
        size_t slot;
        Sprite* frame;
    };

    /// What a step reads of a member.
    struct Step {
        AnimPlayParams* request;
        const SpriteAnim* anim;
        Sprite* shown;
        float time;
        int frameIndex;
    };
    /// What only a change reads of a member.
    struct Held {
        CoSpriteSource* source;
        WeakPtr<GameObject> owner;
        const Renderable* quadRenderable;
        int quadSlot;  ///< its quad's slot in the space when last looked up; checked before use
    };

    /// Moves the member of slot `from` into slot `to` (whose member has left).
    void moveSlot(size_t from, size_t to);

    Env* m_env;
    WoGraphical* m_space;  // the space that holds these steps, and the quads they feed
    // One entry per member in each, at the member's slot.
    std::vector<Step> m_steps;
    std::vector<Held> m_held;
    std::vector<uint8_t> m_active;  // whether its object was active when the steps last asked
    /// The change count at which every member's activity was last learnt, its
    /// object then live; 0 when a member has joined since (the count starts at 1).
    uint64_t m_askedAt = 0;
    std::vector<Shown> m_shown;             // this step's frame changes; empty between steps
    StrongPtr<GameObject> m_stepperObject;  // holds the thinker below, in no directory and never started
    StrongPtr<Component> m_stepper;         // the thinker that calls stepAll; made at the first join
};
