// The shape outline's registration with its world: once, when its colour
// first shows, and only once its object has started.

#include "AuxRenderTestLevel.h"

#include "fx/CoShapeRender.h"

#include <gtest/gtest.h>

namespace {

using auxtest::Level;
using auxtest::placed;

class CoShapeRenderTest : public auxtest::AuxRenderTest {};

TEST_F(CoShapeRenderTest, OutlineEntersItsWorldOnceWhenItsColourFirstShows) {
    // "hidden" sets no line colour and so starts transparent and unlisted. The ui outline belongs
    // to a different space and must appear in that space's list, not in the default one.
    Level level(placed("hidden", 0, 0, "<shapeSource/><shapeRender><depth>2</depth></shapeRender>") +
                placed("shown", 0, 0, "<shapeSource/><shapeRender><lineColor>0, 0, 1, 1</lineColor></shapeRender>") +
                "<go name=\"ui\"><placement><spaceName>ui</spaceName></placement><renderLayer/><shapeSource/>"
                "<shapeRender><lineColor>1, 1, 1, 0.5</lineColor></shapeRender></go>");
    // A reference, so the later checks see the live list and not a copy.
    auto& list = level.space()->m_shapeRenders;
    CoShapeRender* hidden = level.co<CoShapeRender>("/hidden");
    CoShapeRender* shown = level.co<CoShapeRender>("/shown");
    EXPECT_FLOAT_EQ(hidden->m_depth, 2);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].get(), shown);
    ASSERT_EQ(level.space("ui")->m_shapeRenders.size(), 1u);

    hidden->setLineColor(Vec4(1, 0, 0, 0.5f));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].get(), hidden);
    // Going transparent does not take the outline off the list, and showing again must not add it
    // twice: the size stays 2.
    hidden->setLineColor(Vec4(0, 0, 0, 0));
    hidden->setLineColor(Vec4(0, 1, 0, 1));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(hidden->m_lineColor, Vec4(0, 1, 0, 1));

    // The list keeps the component after its object has gone.
    level.go("/shown")->kill();
    EXPECT_EQ(list[0]->getOwner(), level.go("/shown"));
}

TEST_F(CoShapeRenderTest, OutlineColourSetWhileBuildingOnlyStores) {
    Level level("");
    StrongPtr<GameObject> o = makeLayered(nullptr, 0);
    // This object is built by hand and not from a template, so it has to be told which world
    // directory it belongs to before it starts.
    o->m_envDir = level.env->m_rootDir.get();
    StrongPtr<CoShapeRender> outline(new CoShapeRender());
    o->setComponent(CoShapeRender::typeName(), outline.get());
    // The colour is visible, yet the object has not started, so it is only stored. start() then
    // registers the outline, and the list goes from 0 to 1.
    outline->setLineColor(Vec4(1, 1, 1, 1));
    EXPECT_TRUE(level.space()->m_shapeRenders.empty());
    o->start();
    EXPECT_EQ(level.space()->m_shapeRenders.size(), 1u);
    o->kill();
}

}  // namespace
