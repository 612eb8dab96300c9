// The SWF source's frame timing: frames at 60 per second times the
// animator's and the request's speeds, looping, reverse, queued requests,
// and animations without frames.

#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "swf/CoSwfSource.h"
#include "swf/SwfSprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives a CoSwfSource by hand, with no environment or frame loop behind it. A test builds a
// Source, which joins the sample sprites, an animator and the source under test. It then queues
// requests through play, calls update with a fixed step, and reads back the frame index, the queue
// and the request's done flag. The step matches the 60 frames per second of the art, so at speed 1
// one update moves one frame and the expected values can be counted by hand.
constexpr float kStep = 1.0f / 60.0f;

// A base sprite with animations "walk" (10 frames), "jump" (4), "pair" (2),
// "still" (1) and "empty" (no frames).
struct Art {
    Art() {
        // One frame is enough for the base: it is what shows, at index 0, when no animation is
        // playing.
        base->frames.resize(1);
        walk->frames.resize(10);
        jump->frames.resize(4);
        pair->frames.resize(2);
        still->frames.resize(1);
        base->anims["walk"] = walk;
        base->anims["jump"] = jump;
        base->anims["pair"] = pair;
        base->anims["still"] = still;
        base->anims["empty"] = empty;
    }
    StrongPtr<SwfSprite> base{new SwfSprite(nullptr, 1)};
    StrongPtr<SwfSprite> walk{new SwfSprite(nullptr, 2)};
    StrongPtr<SwfSprite> jump{new SwfSprite(nullptr, 3)};
    StrongPtr<SwfSprite> empty{new SwfSprite(nullptr, 4)};
    StrongPtr<SwfSprite> pair{new SwfSprite(nullptr, 5)};
    StrongPtr<SwfSprite> still{new SwfSprite(nullptr, 6)};
};

// Members are built in declaration order, so art, animator and source all exist before the
// constructor body links them. They are destroyed in reverse, so the source goes before the
// animator and the art.
struct Source {
    Source() {
        source->setSprite(art.base.get());
        source->m_animator = animator.get();
    }
    // The caller gets a strong pointer so that it can still read m_done after the source has
    // dropped the request from its queue. With loopSet false the loop argument has no say and the
    // animation loops. By default a play replaces whatever is queued; pass clearQueue false to
    // line up behind it.
    StrongPtr<AnimPlayParams> play(const char* name, bool loopSet, bool loop, float speed = 1, bool reverse = false,
                                   bool clearQueue = true) {
        StrongPtr<AnimPlayParams> p(new AnimPlayParams());
        p->m_name = name;
        p->m_loopSet = loopSet;
        p->m_loop = loop;
        p->m_speed = speed;
        p->m_reverse = reverse;
        p->m_clearQueue = clearQueue;
        source->playAnim(p.get());
        return p;
    }
    Art art;
    StrongPtr<CoAnimator> animator{new CoAnimator()};
    StrongPtr<CoSwfSource> source{new CoSwfSource()};
};

// Each update moves the time by animator speed times request speed, in frames. At animator speed 2
// the ten frames of "walk" give 2, 4, 6, 8, then 10, which is the end: the index holds at the last
// frame, 9, and the request is done after update 5. A loop wraps instead, so its tenth update
// shows 0.
TEST(CoSwfSourceTest, FramesFollowTheTimingTable) {
    struct Case {
        const char* name;
        float animatorSpeed, requestSpeed;
        bool loopSet, loop, reverse;
        std::vector<int> frames;  // frame index after each update
        int doneAfter;            // updates until done; 0 = never
    } cases[] = {
        {"once at speed 1", 1, 1, true, false, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9}, 10},
        {"animator speed 2", 2, 1, true, false, false, {2, 4, 6, 8, 9, 9}, 5},
        {"both speeds", 2, 0.5f, true, false, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9}, 10},
        {"loops when not told", 1, 1, false, false, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2}, 0},
        {"reverse", 1, 1, true, false, true, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0}, 10},
        {"held at speed 0", 1, 0, true, false, false, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Source s;
        s.animator->m_speed = c.animatorSpeed;
        StrongPtr<AnimPlayParams> p = s.play("walk", c.loopSet, c.loop, c.requestSpeed, c.reverse);
        // Checked before any update: a reversed request already shows the last frame when it is
        // played. Its first update still shows 9, so it too needs ten updates to finish.
        EXPECT_EQ(s.source->currentFrameIndex(), c.reverse ? 9 : 0);
        for (size_t k = 0; k < c.frames.size(); ++k) {
            s.source->update(kStep);
            EXPECT_EQ(s.source->currentFrameIndex(), c.frames[k]) << "after update " << k + 1;
            // Done must appear on exactly the expected update and then stay set through the later
            // ones.
            EXPECT_EQ(p->m_done, c.doneAfter != 0 && int(k) + 1 >= c.doneAfter) << "after update " << k + 1;
            // Requests that never finish must keep their time inside the ten frames of "walk",
            // below 10 itself.
            if (c.doneAfter == 0) {
                EXPECT_GE(s.source->frameTime(), 0.0f);
                EXPECT_LT(s.source->frameTime(), 10.0f);
            }
        }
        // The animator learns the name only when a request finishes, so looping and held ones
        // leave it empty.
        EXPECT_EQ(s.animator->m_lastFinished, c.doneAfter ? "walk" : "");
    }
}

TEST(CoSwfSourceTest, AQueuedRequestStartsAtTimeZeroInTheUpdateTheFirstEnds) {
    Source s;
    StrongPtr<AnimPlayParams> first = s.play("jump", true, false);
    StrongPtr<AnimPlayParams> second = s.play("walk", true, false, 1, false, false);
    // "jump" has four frames, so the fourth update both ends it and brings in "walk", which gets
    // none of that step's time.
    for (int k = 0; k < 4; ++k) s.source->update(kStep);
    EXPECT_TRUE(first->m_done);
    EXPECT_FALSE(second->m_done);
    EXPECT_EQ(s.source->animSprite(), s.art.walk.get());
    EXPECT_EQ(s.source->frameTime(), 0.0f);
    EXPECT_EQ(s.source->currentAnim(), second.get());
}

TEST(CoSwfSourceTest, ClearQueueDropsThePlayingRequestWithoutMarkingItDone) {
    Source s;
    StrongPtr<AnimPlayParams> first = s.play("walk", true, false);
    s.source->update(kStep);
    StrongPtr<AnimPlayParams> second = s.play("jump", true, false);
    EXPECT_FALSE(first->m_done);
    EXPECT_EQ(s.source->queue().size(), 1u);
    EXPECT_EQ(s.source->animSprite(), s.art.jump.get());
    EXPECT_EQ(s.source->frameTime(), 0.0f);
}

TEST(CoSwfSourceTest, AnUnknownNameIsDoneAtOnceAndTheBaseSpriteShows) {
    Source s;
    s.play("walk", true, false);
    // This play also clears the queue, so "walk" is gone as well and nothing is left to show but
    // the base.
    StrongPtr<AnimPlayParams> p = s.play("fly", true, false);
    EXPECT_TRUE(p->m_done);
    EXPECT_TRUE(s.source->queue().empty());
    EXPECT_EQ(s.source->animSprite(), nullptr);
    EXPECT_EQ(s.source->currentFrameIndex(), 0);
    EXPECT_TRUE(s.source->hasAnim("jump"));
    EXPECT_FALSE(s.source->hasAnim("fly"));
}

TEST(CoSwfSourceTest, AnAnimationWithoutFramesNeverDividesByItsZeroLength) {
    Source looping;
    // Not told whether to loop, the request loops: with no length to reach, its time stays at 0
    // and it never finishes. Played once, as below, it is done on the first update.
    StrongPtr<AnimPlayParams> p = looping.play("empty", false, false);
    for (int k = 0; k < 3; ++k) looping.source->update(kStep);
    EXPECT_EQ(looping.source->frameTime(), 0.0f);
    EXPECT_EQ(looping.source->currentFrameIndex(), 0);
    EXPECT_FALSE(p->m_done);

    Source once;
    StrongPtr<AnimPlayParams> q = once.play("empty", true, false);
    once.source->update(kStep);
    EXPECT_TRUE(q->m_done);
    EXPECT_EQ(once.source->currentFrameIndex(), 0);
}

TEST(CoSwfSourceTest, ASourceWithNothingToPlayIdlesUntilAnAnimationIsPlayed) {
    Source s;
    s.source->update(kStep);
    EXPECT_TRUE(s.source->isThinkIdle()) << "still art";
    StrongPtr<AnimPlayParams> p = s.play("jump", true, false);
    EXPECT_FALSE(s.source->isThinkIdle());
    for (int k = 0; k < 4; ++k) {
        EXPECT_FALSE(s.source->isThinkIdle()) << "while it plays, update " << k;
        s.source->update(kStep);
    }
    EXPECT_TRUE(p->m_done);
    // Idleness is checked one update after the request finished, when the source has found nothing
    // left to play.
    s.source->update(kStep);
    EXPECT_TRUE(s.source->isThinkIdle()) << "once the last request is done";
    s.play("walk", false, false);
    EXPECT_FALSE(s.source->isThinkIdle());
}

TEST(CoSwfSourceTest, ALoopOnOneFrameOrNoneIdlesAfterItsFirstUpdateAndAPlayWakesIt) {
    struct Case {
        const char* name;
        bool reverse;
        bool idles;  // after the first update
    } cases[] = {
        {"still", false, true}, {"still", true, true}, {"empty", false, true},
        {"pair", false, false}, {"walk", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.reverse ? " reversed" : ""));
        Source s;
        StrongPtr<AnimPlayParams> looping = s.play(c.name, false, false, 1, c.reverse);
        // Queued without clearing, this request can start only when the loop ends, which it never
        // does. Its waiting must not keep the source awake either.
        StrongPtr<AnimPlayParams> behind = s.play("jump", true, false, 1, false, false);
        for (int k = 0; k < 3; ++k) {
            s.source->update(kStep);
            EXPECT_EQ(s.source->isThinkIdle(), c.idles) << "after update " << k + 1;
            if (c.idles) {
                EXPECT_EQ(s.source->currentFrameIndex(), 0) << "after update " << k + 1;
            }
        }
        EXPECT_FALSE(looping->m_done);
        EXPECT_EQ(s.source->currentAnim(), looping.get()) << "the request behind a loop waits";
        s.play("jump", true, false);
        EXPECT_FALSE(s.source->isThinkIdle()) << "a play wakes it";
    }
}

// Unlike an unknown name on a base sprite, which is done at once, a request made with no base
// stays queued and unfinished, even through an update.
TEST(CoSwfSourceTest, WithoutABaseSpriteNothingPlaysAndRequestsWait) {
    CoSwfSource source;
    EXPECT_FALSE(source.hasAnim("walk"));
    StrongPtr<AnimPlayParams> p(new AnimPlayParams());
    p->m_name = "walk";
    source.playAnim(p.get());
    source.update(kStep);
    EXPECT_FALSE(p->m_done);
    EXPECT_EQ(source.queue().size(), 1u);
    EXPECT_EQ(source.currentFrameIndex(), 0);
}

}  // namespace
