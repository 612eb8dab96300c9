// The sprite source's frame timing and request queue, and the animator that
// forwards to it: which frame shows after each update, when a request is
// done, and what shows once the queue runs empty.

#include "SpriteAnimTestArt.h"
#include "SpriteTestSupport.h"

#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"
#include "render/CoAnimator.h"
#include "render/CoSpriteSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Names the sprite on show, so that a failed comparison prints a frame name and not a pointer. The
// tests that use it set a base sprite first, which lets them tell a frame such as "a1" from
// "base"; "none" would mean the sprite was lost.
std::string shown(const CoSpriteSource& source) { return source.getSprite() ? source.getSprite()->m_name : "none"; }

// Each case plays one request on a fresh source. In "forward", three steps of 0.05 reach 0.05,
// 0.10 and 0.15: past 0.04 shows a1, past 0.08 shows a2, and past the length 0.12 ends the
// request.
TEST(CoSpriteSourceTest, FrameShownAfterEachUpdate) {
    struct Case {
        const char* name;
        // End times counted from the start of the animation, not durations of single frames. They
        // must not decrease, and the last one is the animation's length.
        std::vector<float> times;
        // A looping animation wraps instead of ending: 0.10 + 0.05 is 0.15, which is 0.03 past the
        // length 0.12, so a0 shows again and the request stays unfinished.
        bool animLoops;
        // Scales dt before it is added. At speed 2 two steps of 0.03 give 0.06 and then 0.12;
        // doubling is exact in floating point, so the second step lands on the end time 0.12f
        // itself and a2 still shows.
        float speed;
        bool reverse;
        // The loop below indexes the next two lists by this one without checking their sizes:
        // frames needs one entry more than dts, and done needs as many.
        std::vector<float> dts;
        std::vector<std::string> frames;  // at start, then after each update (the base once it ends)
        std::vector<bool> done;           // after each update
    } cases[] = {
        {"forward",
         {0.04f, 0.08f, 0.12f},
         false,
         1,
         false,
         {0.05f, 0.05f, 0.05f},
         {"a0", "a1", "a2", "base"},
         {false, false, true}},
        {"reverse",
         {0.04f, 0.08f, 0.12f},
         false,
         1,
         true,
         {0.05f, 0.05f, 0.05f},
         {"a2", "a1", "a0", "base"},
         {false, false, true}},
        {"a frame's end time still shows it", {0.04f, 0.08f, 0.12f}, false, 1, false, {0.04f}, {"a0", "a0"}, {false}},
        {"the length neither ends nor wraps", {0.04f, 0.08f, 0.12f}, false, 1, false, {0.12f}, {"a0", "a2"}, {false}},
        {"looping wraps with fmod",
         {0.04f, 0.08f, 0.12f},
         true,
         1,
         false,
         {0.10f, 0.05f},
         {"a0", "a2", "a0"},
         {false, false}},
        {"speed scales dt", {0.04f, 0.08f, 0.12f}, false, 2, false, {0.03f, 0.03f}, {"a0", "a1", "a2"}, {false, false}},
        {"speed 0 never advances", {0.04f, 0.08f}, false, 0, false, {1.0f, 100.0f}, {"a0", "a0", "a0"}, {false, false}},
        {"one long step skips to the end", {0.04f, 0.08f, 0.12f}, false, 1, false, {5.0f}, {"a0", "base"}, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteAnimArt art;
        art.add("a", c.times, c.animLoops);
        StrongPtr<CoSpriteSource> source(new CoSpriteSource());
        source->setSprite(art.m_base);
        StrongPtr<AnimPlayParams> r = animRequest("a", c.speed, c.reverse);
        // The first frame goes up inside playAnim(), before the first update(): a0, or a2 when
        // reversed.
        source->playAnim(r.get());
        EXPECT_EQ(shown(*source), c.frames[0]);
        for (size_t i = 0; i < c.dts.size(); ++i) {
            source->update(c.dts[i]);
            EXPECT_EQ(shown(*source), c.frames[i + 1]) << "after update " << i;
            EXPECT_EQ(r->m_done, c.done[i]) << "after update " << i;
        }
    }
}

// Time left over when a request ends counts toward the next one, so a chain of animations does not
// lose part of a step at each join.
TEST(CoSpriteSourceTest, TheOvershootOfAFinishedRequestGoesToTheNext) {
    SpriteAnimArt art;
    art.add("a", {0.04f, 0.08f, 0.12f});
    art.add("b", {0.02f, 0.04f, 0.06f});
    StrongPtr<CoSpriteSource> source(new CoSpriteSource());
    source->setSprite(art.m_base);
    StrongPtr<AnimPlayParams> first = animRequest("a");
    // The last argument, false, queues this request behind the first. With the default it would
    // clear the queue and take the first one's place.
    StrongPtr<AnimPlayParams> second = animRequest("b", 1, false, -1, false);
    source->playAnim(first.get());
    source->playAnim(second.get());
    source->update(0.05f);
    source->update(0.05f);
    EXPECT_EQ(shown(*source), "a2");
    source->update(0.05f);  // reaches 0.15: 0.03 left over
    EXPECT_TRUE(first->m_done);
    EXPECT_EQ(source->currentAnim(), second.get());
    // Adding 0.05f three times brings rounding with it, hence the tolerance. At 0.03 the second
    // animation is past its first end time, 0.02, and within its second, 0.04, so b1 shows.
    EXPECT_NEAR(source->time(), 0.03f, 1e-6);
    EXPECT_EQ(shown(*source), "b1");
}

// The duration is compared with time already scaled by speed. At speed 2 four steps of 0.1 make
// 0.8, short of 1.0, and the fifth brings it to about 1.0002, so this loop lasts about half a
// second of update time.
TEST(CoSpriteSourceTest, LoopDurationEndsALoopingRequestAtItsSpeed) {
    SpriteAnimArt art;
    art.add("spin", {0.1f, 0.2f}, true).m_loopDuration = 1.0f;
    StrongPtr<CoSpriteSource> source(new CoSpriteSource());
    source->setSprite(art.m_base);
    StrongPtr<AnimPlayParams> r = animRequest("spin", 2);
    source->playAnim(r.get());
    for (int i = 0; i < 4; ++i) source->update(0.1f);
    EXPECT_FALSE(r->m_done);
    // The extra 0.0001 puts the sum clearly past 1.0, so that rounding in the additions cannot
    // decide the result.
    source->update(0.1001f);
    EXPECT_TRUE(r->m_done);
    EXPECT_EQ(source->currentAnim(), nullptr);
    EXPECT_EQ(shown(*source), "base");
}

// The flag decides what stays on screen, not whether the request ends: in both runs the source is
// left with no request and no animation.
TEST(CoSpriteSourceTest, WhatShowsWhenTheQueueRunsEmpty) {
    for (bool maintainLast : {false, true}) {
        SCOPED_TRACE(maintainLast);
        SpriteAnimArt art;
        art.add("a", {0.04f, 0.08f}).m_maintainLast = maintainLast;
        StrongPtr<CoSpriteSource> source(new CoSpriteSource());
        source->setSprite(art.m_base);
        // The test keeps no reference to this request, so it has to live on through the source
        // until the update ends it.
        source->playAnim(animRequest("a").get());
        source->update(1.0f);
        EXPECT_EQ(source->currentAnim(), nullptr);
        EXPECT_EQ(source->animation(), nullptr);
        EXPECT_EQ(shown(*source), maintainLast ? "a1" : "base");
        source->update(1.0f);  // idle: nothing changes
        EXPECT_EQ(shown(*source), maintainLast ? "a1" : "base");
    }
}

// The steps share one source, so their order matters: each playAnim() meets the queue that the
// step before left behind.
TEST(CoSpriteSourceTest, QueueRules) {
    SpriteAnimArt art;
    art.add("a", {0.1f, 0.2f, 0.3f, 0.4f});
    art.add("b", {0.1f});
    StrongPtr<CoSpriteSource> source(new CoSpriteSource());
    source->setSprite(art.m_base);

    // Clearing the queue on frame 3 shows the base at once, then the new request's first frame.
    StrongPtr<AnimPlayParams> old = animRequest("a");
    source->playAnim(old.get());
    // 0.35 lies between the end times 0.3 and 0.4, so the request is on its last frame but still
    // unfinished when the queue is cleared.
    source->update(0.35f);
    EXPECT_EQ(shown(*source), "a3");
    StrongPtr<AnimPlayParams> waiting = animRequest("b", 1, false, -1, false);
    source->playAnim(waiting.get());
    // A name that cannot play still clears the queue, taking both the running and the waiting
    // request with it. Neither gets m_done, so code that waits for m_done alone would wait on
    // after a clear.
    StrongPtr<AnimPlayParams> unknown = animRequest("nope");
    source->playAnim(unknown.get());
    EXPECT_EQ(shown(*source), "base");
    EXPECT_EQ(source->currentAnim(), nullptr);
    EXPECT_FALSE(old->m_done);
    EXPECT_FALSE(waiting->m_done);
    EXPECT_FALSE(unknown->m_done);  // a sprite source drops an unknown name without done

    StrongPtr<AnimPlayParams> b = animRequest("b");
    source->playAnim(b.get());
    EXPECT_EQ(shown(*source), "b0");

    // Behind a looping request without a duration, a request that does not clear never starts.
    StrongPtr<AnimPlayParams> looping = animRequest("a", 1, false, 1);
    source->playAnim(looping.get());
    StrongPtr<AnimPlayParams> behind = animRequest("b", 1, false, -1, false);
    source->playAnim(behind.get());
    // Twenty steps make 2.0, five times the length 0.4, so a request that could end by itself
    // would have done so.
    for (int i = 0; i < 20; ++i) source->update(0.1f);
    EXPECT_EQ(source->currentAnim(), looping.get());
    EXPECT_FALSE(behind->m_done);
}

// Animations are looked up in the sprite. A source without one knows no names, so it treats the
// request like one with an unknown name.
TEST(CoSpriteSourceTest, WithoutASpriteEveryRequestIsDropped) {
    StrongPtr<CoSpriteSource> source(new CoSpriteSource());
    EXPECT_FALSE(source->hasAnim("a"));
    StrongPtr<AnimPlayParams> r = animRequest("a");
    source->playAnim(r.get());
    EXPECT_EQ(source->currentAnim(), nullptr);
    EXPECT_FALSE(r->m_done);
    // update() has to cope with a source that has neither a sprite nor a request.
    source->update(1.0f);

    SpriteAnimArt art;
    art.add("a", {0.1f});
    source->setSprite(art.m_base);
    EXPECT_TRUE(source->hasAnim("a"));
    EXPECT_FALSE(source->hasAnim("b"));
}

// An animation without frames, or a loop of no length, cannot be timed: the
// request ends at once and the base sprite shows, in either direction.
TEST(CoSpriteSourceTest, UnplayableAnimationsEndAtOnce) {
    struct Case {
        const char* name;
        std::vector<float> times;
        // -1 leaves looping to the animation's own flag, which is set for "empty" below; 1 asks
        // for a loop in the request itself.
        int loop;
    } cases[] = {
        {"no frames", {}, -1},
        {"zero-length loop", {0.0f, 0.0f}, 1},
        {"zero-length loop by default", {0.0f}, -1},
    };
    for (const Case& c : cases) {
        for (bool reverse : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reverse ? " reversed" : ""));
            SpriteAnimArt art;
            art.add("a", {0.1f, 0.2f});
            art.add("empty", c.times, true);
            StrongPtr<CoSpriteSource> source(new CoSpriteSource());
            source->setSprite(art.m_base);
            // Another animation is brought to its second frame first, so that "base" below proves
            // a change and is not just the state the source started in.
            source->playAnim(animRequest("a").get());
            source->update(0.15f);
            StrongPtr<AnimPlayParams> r = animRequest("empty", 1, reverse, c.loop);
            StrongPtr<AnimPlayParams> next = animRequest("a", 1, false, -1, false);
            source->playAnim(r.get());
            // The request is done inside playAnim(), with no update() in between. Wrapping by a
            // length of 0 with fmod would give NaN, which fits no frame, so such a loop must be
            // caught before it is timed.
            EXPECT_TRUE(r->m_done);
            EXPECT_EQ(shown(*source), "base");
            source->playAnim(next.get());
            EXPECT_EQ(shown(*source), "a0");  // the queue goes on
            // Had the 0.15 reached earlier been kept, this step would make 0.20 and show a1.
            // Seeing a0 means the time began again at 0.
            source->update(0.05f);
            EXPECT_EQ(shown(*source), "a0");
        }
    }
}

// The animator: one per object with a sprite source, bound to it, playing its start animation.
class AnimatorTest : public SpriteFileTest {
protected:
    // A started object of a template with that XML (inside a "gos" element).
    GameObject* instantiate(const std::string& xml) {
        // The XML has to name its object "thing", which is looked up at the end. The file must be
        // written before open() reads the directory, and the templates opened before the Env is
        // built on them.
        m_scratch.write("objects/objects.xml", "<gos>" + xml + "</gos>");
        fs::mount("/objects", new fs::MountImplFopen(m_scratch.at("objects")));
        m_templates = new TemplDir();
        m_templates->open("/objects/");
        m_env = new Env(m_templates.get());
        return m_env->findGo("thing");
    }
    // Objects go while their Env still exists, then the Env, then the templates it was built on,
    // and the mount before the base class cleans up. m_env is null here when a test has called
    // TearDown() and SetUp() by hand without another instantiate().
    void TearDown() override {
        if (m_env) m_env->destroyAllObjects();
        m_env = nullptr;
        m_templates = nullptr;
        fs::mount("/objects", nullptr);
        SpriteFileTest::TearDown();
    }
    // Declared before m_env, so that if both are destroyed as members the Env goes first.
    StrongPtr<TemplDir> m_templates;
    StrongPtr<Env> m_env;
};

TEST_F(AnimatorTest, ASpriteSourceGetsAnAnimatorThatPlaysItsStartAnimation) {
    install("/t/walker.png", animatedFile("walk", 2, {0.1f, 0.2f}));
    struct Case {
        const char* name;
        const char* animator;
        const char* playing;  // or null
    } cases[] = {
        {"no animator element", "", nullptr},
        {"neither start nor default", "<animator/>", nullptr},
        {"default stands in", "<animator><defaultAnim>walk</defaultAnim></animator>", "walk"},
        {"start wins", "<animator><startAnim>walk</startAnim><defaultAnim>x</defaultAnim></animator>", "walk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o =
            instantiate(std::string("<go name=\"thing\"><placement/>") +
                        "<spriteSource><sprite>/t/walker.png</sprite></spriteSource>" + c.animator + "</go>");
        ASSERT_NE(o, nullptr);
        // The first case's XML has no animator element, yet the object must have the component, on
        // account of its sprite source. The cast is unchecked and relies on the name "animator"
        // belonging to CoAnimator.
        CoAnimator* animator = static_cast<CoAnimator*>(o->findComponent("animator"));
        ASSERT_NE(animator, nullptr);
        CoSpriteSource* source = o->co<CoSpriteSource>();
        ASSERT_NE(source->getSprite(), nullptr);
        EXPECT_TRUE(animator->hasAnim("walk"));
        AnimPlayParams* current = animator->currentAnim();
        if (c.playing) {
            ASSERT_NE(current, nullptr);
            EXPECT_EQ(current->m_name, c.playing);
            // With only defaultAnim given, its name is taken over into m_startAnim, so both
            // playing cases read the same here.
            EXPECT_EQ(animator->m_startAnim, c.playing);
            // Source's default looping: the animation's own flag (true here).
            EXPECT_FALSE(current->m_loopSet);
            // Time reaches the sprite source through the Env here, not by a direct update(). 0.15
            // is past the first end time, 0.1, and within the second, 0.2.
            m_env->think(0.15f);
            EXPECT_EQ(source->currentFrameIndex(), 1);
        } else {
            EXPECT_EQ(current, nullptr);
        }
        // instantiate() replaces the templates and the Env without destroying earlier objects, so
        // each case needs this reset. The last SetUp() pairs with the TearDown() that gtest calls
        // after the test.
        TearDown();
        SetUp();
        install("/t/walker.png", animatedFile("walk", 2, {0.1f, 0.2f}));
    }
}

// Goes from XML to template to object, then from the template back to XML. The path has to come
// out as it was read, so that the written element names the same sprite.
TEST_F(AnimatorTest, SpriteSourceTemplateWritesItsSpritePathBack) {
    install("/t/walker.png", animatedFile("walk", 1, {0.1f}));
    GameObject* o = instantiate(
        "<go name=\"thing\"><placement/><spriteSource><sprite>/t/walker.png</sprite><wrapX>true</wrapX>"
        "</spriteSource></go>");
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->co<CoSpriteSource>()->m_wrapX);
    CoTempl* templ = m_env->findTempl("thing")->getComponentTempl("spriteSource");
    ASSERT_NE(templ, nullptr);
    TiXmlElement element("spriteSource");
    templ->writeXml(element);
    ASSERT_NE(element.FirstChildElement("sprite"), nullptr);
    EXPECT_STREQ(element.FirstChildElement("sprite")->GetText(), "/t/walker.png");
}

// The animator is made without a game object, so it has no sprite source to bind to. start(),
// currentAnim() and hasAnim() each have to cope with that, and together they log one error, not
// one per call.
TEST(CoAnimatorTest, AnAnimatorWithoutASourceReportsOnceAndDoesNothing) {
    LogCapture log("error");
    StrongPtr<CoAnimator> animator(new CoAnimator());
    animator->m_startAnim = "walk";
    animator->start(2);
    EXPECT_EQ(animator->currentAnim(), nullptr);
    EXPECT_FALSE(animator->hasAnim("walk"));
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
