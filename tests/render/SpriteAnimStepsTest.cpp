// A space's looping sprite animations, stepped together: a sprite source fed
// a quad of the space plays exactly as one that steps itself (the same frame,
// time and frame index after every think, the same requests done), through
// speed, reverse, a hold, an inactive object or ancestor, new requests,
// another sprite, a request changed while it plays, and its object killed.

#include "SpriteAnimTestArt.h"
#include "TestClock.h"

#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "render/AnimPlayParams.h"
#include "render/CoSpriteSource.h"
#include "render/Renderable.h"
#include "render/Sprite.h"
#include "render/SpriteAnim.h"
#include "render/SpriteQuad.h"
#include "render/WoGraphical.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The art every case plays: a loop, an animation that ends, and a loop of
// a set duration.
struct StepsArt : SpriteAnimArt {
    StepsArt() {
        add("spin", {0.04f, 0.09f, 0.12f, 0.2f}, true);
        add("once", {0.05f, 0.1f}, false);
        add("timed", {0.05f, 0.1f}, true).m_loopDuration = 0.3f;
    }
};

// One sprite source on a started object of the environment, under a parent
// of its own (held only here); fed a quad of the space, its looping
// animations may be stepped by the space's steps.
struct StepsSprite {
    StepsSprite(Env& env, WoGraphical* space, const StepsArt& art, bool fed)
        : parent(new GameObject()), object(new GameObject()) {
        object->setParent(parent.get());
        parent->addChild(object.get());
        object->m_envDir = env.m_rootDir.get();
        source = new CoSpriteSource();
        source->setSprite(art.m_base);
        object->setComponent(CoSpriteSource::typeName(), source.get());
        object->start();
        if (fed) {
            quad.m_owner = object.get();
            space->addSpriteQuad(&quad);
            source->feedSpriteQuad(space, &quad);
        }
    }
    std::string shown() const { return source->getSprite() ? source->getSprite()->m_name : "none"; }

    StrongPtr<GameObject> parent;
    StrongPtr<GameObject> object;
    StrongPtr<CoSpriteSource> source;
    Renderable quad;
};

// A fed sprite looping "spin" in an environment of its own, after that many thinks.
struct SpinningSprite {
    explicit SpinningSprite(int thinks)
        : env(new Env()),
          space(WoGraphical::of(*env, "default")),
          fed(*env, space, art, true),
          request(animRequest("spin", 1, false, 1)) {
        fed.source->playAnim(request.get());
        for (int i = 0; i < thinks; ++i) env->think(kDt);
    }
    StepsArt art;
    StrongPtr<Env> env;
    WoGraphical* space;
    StepsSprite fed;
    StrongPtr<AnimPlayParams> request;
};

// Each think: an action on both sprites (none when empty), then a think of the environment.
struct StepsAction {
    int beforeThink;  // the think it comes before, counting from 0
    std::function<void(StepsSprite&, std::vector<StrongPtr<AnimPlayParams>>&)> act;
};

TEST(SpriteAnimStepsTest, ASteppedSourcePlaysAsOneSteppingItself) {
    const auto play = [](const char* name, float speed, bool reverse, int loop, bool clearQueue = true) {
        return [=](StepsSprite& s, std::vector<StrongPtr<AnimPlayParams>>& requests) {
            requests.push_back(animRequest(name, speed, reverse, loop, clearQueue));
            s.source->playAnim(requests.back().get());
        };
    };
    struct Case {
        const char* name;
        std::vector<StepsAction> actions;  // the first plays before the first think
        bool batched;                      // the fed one is stepped by the space at some point
    } cases[] = {
        {"loops forward", {{0, play("spin", 1, false, 1)}}, true},
        {"reverse at twice the speed", {{0, play("spin", 2, true, 1)}}, true},
        {"the animation's own loop", {{0, play("spin", 1.5f, false, -1)}}, true},
        {"speed 0 holds", {{0, play("spin", 0, false, 1)}}, true},
        {"an inactive object holds its time",
         {{0, play("spin", 1, false, 1)},
          {4, [](StepsSprite& s, auto&) { s.object->setActive(false); }},
          {9, [](StepsSprite& s, auto&) { s.object->setActive(true); }}},
         true},
        {"a new request ends the loop, and a loop after it is stepped again",
         {{0, play("spin", 1, false, 1)}, {5, play("once", 1, false, 0)}, {12, play("spin", 0.5f, true, 1)}},
         true},
        {"a request queued behind the loop waits",
         {{0, play("spin", 1, false, 1)}, {3, play("once", 1, false, 0, false)}},
         true},
        {"another sprite set while it loops",
         {{0, play("spin", 1, false, 1)},
          {6, [](StepsSprite& s, auto&) { s.source->setSprite(s.source->getSprite()->m_anims->m_baseSprite); }}},
         true},
        {"the request changed to play once while it loops",
         {{0, play("spin", 1, false, 1)}, {5, [](StepsSprite&, auto& requests) { requests.back()->m_loop = false; }}},
         true},
        {"the request changed to reverse while it loops",
         {{0, play("spin", 1, false, 1)}, {5, [](StepsSprite&, auto& requests) { requests.back()->m_reverse = true; }}},
         true},
        {"a loop with a duration steps itself", {{0, play("timed", 1, false, 1)}}, false},
        {"killed while it loops",
         {{0, play("spin", 1, false, 1)}, {7, [](StepsSprite& s, auto&) { s.object->kill(); }}},
         true},
        // Nothing else changes between the steps around these: a step that
        // went on what it learnt before would miss them.
        {"an ancestor made inactive and active again",
         {{0, play("spin", 1, false, 1)},
          {4, [](StepsSprite& s, auto&) { s.parent->setActive(false); }},
          {9, [](StepsSprite& s, auto&) { s.parent->setActive(true); }}},
         true},
        {"an inactive ancestor destroyed",
         {{0, play("spin", 1, false, 1)},
          {4, [](StepsSprite& s, auto&) { s.parent->setActive(false); }},
          {9, [](StepsSprite& s, auto&) { s.parent = nullptr; }}},
         true},
        {"taken off an inactive parent, then put back under it",
         {{0, play("spin", 1, false, 1)},
          {4,
           [](StepsSprite& s, auto&) {
               s.parent->setActive(false);
               s.object->setParent(nullptr);
           }},
          {9, [](StepsSprite& s, auto&) { s.object->setParent(s.parent.get()); }}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepsArt art;
        StrongPtr<Env> env(new Env());
        WoGraphical* space = WoGraphical::of(*env, "default");
        StepsSprite fed(*env, space, art, true), own(*env, space, art, false);
        std::vector<StrongPtr<AnimPlayParams>> fedRequests, ownRequests;
        bool everBatched = false;
        for (int think = 0; think < 24; ++think) {
            for (const StepsAction& a : c.actions) {
                if (a.beforeThink != think) continue;
                a.act(fed, fedRequests);
                a.act(own, ownRequests);
            }
            env->think(kDt);
            ASSERT_FALSE(own.source->isStepBatched());
            everBatched = everBatched || fed.source->isStepBatched();
            // Idle while stepped by the space, or while no request plays.
            for (const StepsSprite* s : {&fed, &own}) {
                const bool playing = !s->source->queue().empty() && s->source->animation();
                EXPECT_EQ(s->source->isThinkIdle(), s->source->isStepBatched() || (!playing && !s->object->isDead()))
                    << (s == &fed ? "fed" : "own") << ", after think " << think;
            }
            EXPECT_EQ(fed.shown(), own.shown()) << "after think " << think;
            EXPECT_EQ(fed.source->time(), own.source->time()) << "after think " << think;
            EXPECT_EQ(fed.source->currentFrameIndex(), own.source->currentFrameIndex()) << "after think " << think;
            EXPECT_EQ(fed.source->queue().size(), own.source->queue().size()) << "after think " << think;
            for (size_t i = 0; i < fedRequests.size(); ++i) {
                EXPECT_EQ(fedRequests[i]->m_done, ownRequests[i]->m_done) << "request " << i << ", think " << think;
            }
        }
        EXPECT_EQ(everBatched, c.batched);
        if (fed.object->isDead()) {
            EXPECT_EQ(space->animSteps().size(), 0u);
        }
        space->removeSpriteQuad(&fed.quad);
        fed.object->kill();
        own.object->kill();
        env->destroyAllObjects();
    }
}

// A crowd stepped at staggered phases, so that many change frame in one
// think, while some leave mid-step (their request changed to play once) and
// some hold (their object inactive): after every think each fed quad shows
// the frame its source shows, and that is the frame of a twin stepping itself.
TEST(SpriteAnimStepsTest, ACrowdsQuadsShowEachSourcesFrame) {
    constexpr int kCrowd = 40;
    StepsArt art;
    StrongPtr<Env> env(new Env());
    WoGraphical* space = WoGraphical::of(*env, "default");
    std::vector<std::unique_ptr<StepsSprite>> fed, own;
    std::vector<StrongPtr<AnimPlayParams>> fedRequests, ownRequests;
    for (int i = 0; i < kCrowd; ++i) {
        fed.push_back(std::make_unique<StepsSprite>(*env, space, art, true));
        own.push_back(std::make_unique<StepsSprite>(*env, space, art, false));
        for (auto* s : {fed.back().get(), own.back().get()}) {
            auto& requests = s == fed.back().get() ? fedRequests : ownRequests;
            requests.push_back(animRequest("spin", 1, i % 3 == 0, 1));
            s->source->playAnim(requests.back().get());
            s->source->update(0.013f * float(i));
        }
    }
    for (int think = 0; think < 30; ++think) {
        for (int i = 0; i < kCrowd; ++i) {
            if (think == 6 && i % 4 == 1) fedRequests[size_t(i)]->m_loop = ownRequests[size_t(i)]->m_loop = false;
            if (i % 5 == 2) {
                fed[size_t(i)]->object->setActive(think < 4 || think > 9);
                own[size_t(i)]->object->setActive(think < 4 || think > 9);
            }
        }
        env->think(kDt);
        for (int i = 0; i < kCrowd; ++i) {
            const SpriteQuad* quad = space->spriteQuadOf(&fed[size_t(i)]->quad);
            ASSERT_NE(quad, nullptr);
            EXPECT_EQ(fed[size_t(i)]->shown(), own[size_t(i)]->shown()) << "sprite " << i << ", think " << think;
            EXPECT_EQ(quad->shown.get(), fed[size_t(i)]->source->getSprite()) << "sprite " << i << ", think " << think;
        }
    }
    EXPECT_GT(space->animSteps().size(), 0u);
    for (int i = 0; i < kCrowd; ++i) {
        space->removeSpriteQuad(&fed[size_t(i)]->quad);
        fed[size_t(i)]->object->kill();
        own[size_t(i)]->object->kill();
    }
    env->destroyAllObjects();
}

// A member's new frames go to its renderable's quad wherever that now is: not
// to the slot it had once another renderable has taken that slot over.
TEST(SpriteAnimStepsTest, AMembersFramesFollowItsQuadToAnotherSlot) {
    SpinningSprite spinning(3);
    WoGraphical* space = spinning.space;
    StepsSprite& fed = spinning.fed;
    ASSERT_TRUE(fed.source->isStepBatched());
    const int oldSlot = fed.quad.m_spriteQuad;
    space->removeSpriteQuad(&fed.quad);
    Renderable other;
    other.m_owner = fed.object.get();
    space->addSpriteQuad(&other);
    space->addSpriteQuad(&fed.quad);
    ASSERT_EQ(other.m_spriteQuad, oldSlot);
    ASSERT_NE(fed.quad.m_spriteQuad, oldSlot);
    for (int i = 0; i < 12; ++i) spinning.env->think(kDt);
    ASSERT_TRUE(fed.source->isStepBatched());
    EXPECT_EQ(space->spriteQuadOf(&other)->shown.get(), nullptr);
    EXPECT_EQ(space->spriteQuadOf(&fed.quad)->shown.get(), fed.source->getSprite());
    space->removeSpriteQuad(&other);
    space->removeSpriteQuad(&fed.quad);
    fed.object->kill();
}

// A space made without an environment has no thinker to step anyone with:
// a source fed its quad goes on stepping itself.
TEST(SpriteAnimStepsTest, ASpaceWithoutAnEnvironmentLeavesItsSourcesToThemselves) {
    StepsArt art;
    StrongPtr<Env> env(new Env());
    StrongPtr<WoGraphical> loose(new WoGraphical(nullptr));
    StepsSprite fed(*env, loose.get(), art, true);
    StrongPtr<AnimPlayParams> r = animRequest("spin", 1, false, 1);
    fed.source->playAnim(r.get());
    float time = 0;
    for (int i = 0; i < 5; ++i) {
        env->think(kDt);
        time += kDt;
    }
    EXPECT_FALSE(fed.source->isStepBatched());
    EXPECT_FALSE(fed.source->isThinkIdle());
    EXPECT_EQ(loose->animSteps().size(), 0u);
    EXPECT_EQ(fed.source->time(), time);
    loose->removeSpriteQuad(&fed.quad);
    fed.object->kill();
}

// The space's steps go before a source that is stepped there: the source
// takes its time and frame back and steps itself again.
TEST(SpriteAnimStepsTest, ASourceOutlivingItsSpaceKeepsItsTime) {
    SpinningSprite spinning(5);
    StepsSprite& fed = spinning.fed;
    ASSERT_TRUE(fed.source->isStepBatched());
    const float time = fed.source->time();
    const int frame = fed.source->currentFrameIndex();
    const Sprite* sprite = fed.source->getSprite();
    ASSERT_NE(sprite, spinning.art.m_base.get());
    spinning.space->removeSpriteQuad(&fed.quad);
    spinning.env = nullptr;  // the space and its steps go; the object is held here
    EXPECT_FALSE(fed.source->isStepBatched());
    EXPECT_FALSE(fed.source->isThinkIdle());
    EXPECT_EQ(fed.source->time(), time);
    EXPECT_EQ(fed.source->currentFrameIndex(), frame);
    EXPECT_EQ(fed.source->getSprite(), sprite);
    fed.source->update(kDt);
    EXPECT_EQ(fed.source->time(), time + kDt);
}

}  // namespace
