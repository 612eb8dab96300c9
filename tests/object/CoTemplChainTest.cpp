#include "object/TemplTestSupport.h"

#include "object/CoTempl.h"

TEST_F(TemplTest, HasPropertyLooksThroughTheInheritanceChain) {
    StrongPtr<TemplDir> root = openTree();
    StrongPtr<Env> env(new Env(root.get()));
    auto probeOf = [&](const char* path) { return env->findTempl(path)->ownComponentTempl("probe"); };

    CoTempl* red = probeOf("red");  // sets speed; its parent "base" sets speed and label
    EXPECT_FALSE(red->hasOwnProperty("label"));
    EXPECT_TRUE(red->hasProperty("label"));
    EXPECT_FALSE(red->hasProperty("count"));

    CoTempl* mixedOwn = probeOf("mixedOwn");  // parents red and blue; blue sets count
    EXPECT_TRUE(mixedOwn->hasProperty("count"));
    EXPECT_TRUE(mixedOwn->hasProperty("speed"));
    EXPECT_FALSE(mixedOwn->hasProperty("on"));
    EXPECT_FALSE(mixedOwn->hasProperty("noSuchProperty"));

    // A nested template inherits from its namesakes in the outer template's parents.
    CoTempl* bigGun = probeOf("bigShip.gun");
    EXPECT_FALSE(bigGun->hasOwnProperty("label"));
    EXPECT_TRUE(bigGun->hasProperty("label"));
}
