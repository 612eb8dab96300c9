// The random animator: it plays a drawn name whenever the animator is idle,
// stays idle while another request plays, and does nothing without names.

#include "core/RefCounted.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "render/CoRandomAnimator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A source that plays each request until `finish` is called.
struct FakeSource {
    // Holds a reference to each request, so a test can still read its fields after the request has
    // finished.
    std::vector<StrongPtr<AnimPlayParams>> played;
    StrongPtr<AnimPlayParams> current;
    void playAnim(AnimPlayParams* p) {
        played.emplace_back(p);
        current = StrongPtr<AnimPlayParams>(p);
    }
    AnimPlayParams* currentAnim() { return current.get(); }
    bool hasAnim(const std::string&) { return true; }
    // Sets the done flag before letting go of the request, as the animator's side may still look
    // at it. Does nothing when no request is current.
    void finish() {
        if (current) current->m_done = true;
        current = StrongPtr<AnimPlayParams>();
    }
};

// Wires the random animator to an animator that plays on the fake source. The animator is given
// the address of `source`, so a Rig must stay where it was built.
struct Rig {
    FakeSource source;
    StrongPtr<CoAnimator> animator{new CoAnimator()};
    StrongPtr<CoRandomAnimator> random{new CoRandomAnimator()};
    explicit Rig(std::vector<std::string> names) {
        animator->setSource(&source);
        random->m_animator = animator.get();
        random->m_animNames = std::move(names);
    }
};

TEST(CoRandomAnimatorTest, OneNamePlaysOnceAtATimeOverAndOver) {
    Rig rig({"idle"});
    rig.random->update(0.1f);
    ASSERT_EQ(rig.source.played.size(), 1u);
    rig.random->update(0.1f);  // still playing: no new request
    EXPECT_EQ(rig.source.played.size(), 1u);
    for (int i = 0; i < 3; ++i) {
        rig.source.finish();
        rig.random->update(0.1f);
    }
    // The first update made one request and each of the three finishes let one more through: 1 + 3
    // = 4.
    ASSERT_EQ(rig.source.played.size(), 4u);
    for (size_t i = 0; i < rig.source.played.size(); ++i) {
        const AnimPlayParams& p = *rig.source.played[i];
        EXPECT_EQ(p.m_name, "idle");
        EXPECT_TRUE(p.m_loopSet);
        EXPECT_FALSE(p.m_loop);
        EXPECT_TRUE(p.m_clearQueue);
        EXPECT_EQ(p.m_speed, 1.0f);
        // Only the last request is still running; the three before it were ended by finish().
        EXPECT_EQ(p.m_done, i + 1 < rig.source.played.size());
    }
}

TEST(CoRandomAnimatorTest, DrawsEveryNameOfItsList) {
    Rig rig({"a", "b", "c"});
    std::vector<int> seen(3, 0);
    // Each round ends its request, so each update draws anew. With even, independent draws, the
    // chance that 60 rounds miss one of the three names is about 3 x (2/3)^60, below one in a
    // billion.
    for (int i = 0; i < 60; ++i) {
        rig.random->update(0.1f);
        // The letter is the index, 'b' - 'a' = 1, so the names must be single letters from "a" to
        // "c".
        seen[rig.source.current->m_name[0] - 'a']++;
        rig.source.finish();
    }
    for (int n : seen) EXPECT_GT(n, 0);
}

TEST(CoRandomAnimatorTest, StaysIdleWhileAnotherRequestPlays) {
    Rig rig({"blink"});
    AnimPlayRequest other("spin");
    other.setLoop(true);
    rig.animator->playAnim(other.params());
    for (int i = 0; i < 5; ++i) rig.random->update(0.1f);
    // The one entry is "spin" itself, which went through the same animator; the five updates added
    // nothing to it.
    ASSERT_EQ(rig.source.played.size(), 1u);
    rig.source.finish();
    rig.random->update(0.1f);
    ASSERT_EQ(rig.source.played.size(), 2u);
    EXPECT_EQ(rig.source.played[1]->m_name, "blink");
}

TEST(CoRandomAnimatorTest, AnEmptyListPlaysNothing) {
    Rig rig({});
    for (int i = 0; i < 3; ++i) rig.random->update(0.1f);
    EXPECT_TRUE(rig.source.played.empty());
}

}  // namespace
