#pragma once
/// `CoAnimator` (tag "animator"): the one way game code plays a named
/// animation on an object, whatever draws it. It forwards each request to the
/// object's animation source (a sprite source, or an SWF source), whose three
/// operations it holds bound. Every object that gets a source gets an
/// animator through the source definition's install hook (`setSource`), bound
/// to the source created last.
///
/// By itself it only plays `m_startAnim` (or, when that is empty,
/// `m_defaultAnim`) once, when its object starts. Before a source is bound
/// its operations do nothing (`currentAnim` null, `hasAnim` false) and
/// report the misuse once on channel "error".

#include "object/ComponentFamily.h"
#include "render/AnimPlayParams.h"

#include <functional>
#include <string>

class CoAnimator : public ComponentT<CoAnimator> {
public:
    static constexpr const char* className = "CoAnimator";
    struct MyDef : ComponentDefT<CoAnimator> {
        MyDef();
    };

    CoAnimator();

    /// Binds the three operations to a source (any class with `playAnim`,
    /// `currentAnim` and `hasAnim`), replacing an earlier binding.
    template <class Source>
    void setSource(Source* source) {
        m_playAnim = [source](AnimPlayParams* p) { source->playAnim(p); };
        m_currentAnim = [source]() { return source->currentAnim(); };
        m_hasAnim = [source](const std::string& name) { return source->hasAnim(name); };
    }

    /// Queues a request on the source (see the source for its timing).
    void playAnim(AnimPlayParams* params);
    /// The request the source is playing, or null when it is idle.
    AnimPlayParams* currentAnim();
    /// Whether the source's art has an animation of that name.
    bool hasAnim(const std::string& name);

    void start(int phase) override;

    std::function<void(AnimPlayParams*)> m_playAnim;
    std::function<AnimPlayParams*()> m_currentAnim;
    std::function<bool(const std::string&)> m_hasAnim;
    std::string m_startAnim;     ///< played once at start
    std::string m_defaultAnim;   ///< stands in for an empty m_startAnim at start
    float m_speed = 1.0f;        ///< factor on the rate of every request (SWF sources only)
    std::string m_lastFinished;  ///< the last request an SWF source played to its end

private:
    bool unbound();
    bool m_reportedUnbound = false;
};
using CoTemplCoAnimator = CoTemplT<CoAnimator>;
