/*
 * Checks how the selectable's flags choose a mode, and how the mode tints the plate's art over
 * time. Setters work out the mode and the tint at once, and frames then move the fade and the
 * pulse along. A grab wins over selection, and selection wins over hover. The look is read back
 * from the art as a colour that is added and one that scales.
 */
#include "builder/CoBuilderSelectable.h"

#include "ship/ShipTestLevel.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace shiptest;

namespace {

// A ship with one selectable plate "/blue.P" whose SWF art records its tint.
struct SelectLevel {
    // Members are initialised in this order, and the later two need the level, so the order must
    // stay.
    ShipLevel level{ship("blue", 0, 0, piece("P", "/plate", 0, 0, "<builderSelectable/>"))};
    GameObject* plate = level.go("/blue.P");
    CoBuilderSelectable* sel = plate->co<CoBuilderSelectable>();

    // The first added channel stands for the tint's strength: the hover and selected looks add 0.2
    // at full strength.
    float add() { return artColorAdd(plate)[0]; }
};

void expectVec(const Vec4& v, float a, float b, float c, float d) {
    EXPECT_NEAR(v[0], a, 1e-5f);
    EXPECT_NEAR(v[1], b, 1e-5f);
    EXPECT_NEAR(v[2], c, 1e-5f);
    EXPECT_NEAR(v[3], d, 1e-5f);
}

}  // namespace

TEST(CoBuilderSelectable, HoverFadesInOverAboutHalfASecondThenPulses) {
    SelectLevel t;
    t.sel->setHover(true);
    EXPECT_EQ(t.sel->m_mode, 2);
    EXPECT_EQ(t.sel->m_phase, CoBuilderSelectable::kFadeIn);
    EXPECT_NEAR(t.add(), 0.0f, 1e-6f) << "the fade starts at strength 0";
    expectVec(artColorScale(t.plate), 1, 1, 1, 1);
    // Strength grows by 2 a second at 60 frames a second, so 12 frames give 0.4 and an added 0.08.
    // The fade ends at 0.45 s with strength 0.9, the middle of the pulse's range, so the pulse
    // takes over without a jump.
    t.level.frames(12);  // 0.2 s: strength 0.4
    EXPECT_NEAR(t.add(), 0.2f * 0.4f, 1e-4f);
    t.level.frames(14);  // 0.433 s: still fading
    EXPECT_EQ(t.sel->m_phase, CoBuilderSelectable::kFadeIn);
    t.level.frames(2);  // past 0.45 s
    EXPECT_EQ(t.sel->m_phase, CoBuilderSelectable::kPulse);
    // The pulse swings between 0.8 and 1.0 of the full look.
    float lo = 1, hi = 0;
    // Samples four seconds for the extremes: 0.8 and 1.0 of 0.2 are 0.16 and 0.20. The looser
    // tolerance allows for frames that fall beside the exact peaks.
    for (int i = 0; i < 240; ++i) {
        t.level.frames(1);
        lo = std::min(lo, t.add());
        hi = std::max(hi, t.add());
    }
    EXPECT_NEAR(lo, 0.16f, 2e-3f);
    EXPECT_NEAR(hi, 0.20f, 2e-3f);
    expectVec(artColorScale(t.plate), 1, 1, 1, 1);
}

TEST(CoBuilderSelectable, SelectionWinsOverHoverAndLeavingItPulsesAtOnce) {
    SelectLevel t;
    t.sel->setHover(true);
    t.sel->setSelected(true);
    EXPECT_EQ(t.sel->m_mode, 1);
    EXPECT_EQ(t.sel->m_phase, CoBuilderSelectable::kSteady);
    EXPECT_NEAR(t.add(), 0.2f, 1e-6f);
    // Clearing hover on the selected object changes nothing.
    t.sel->setHover(false);
    EXPECT_EQ(t.sel->m_mode, 1);
    t.level.frames(10);
    EXPECT_NEAR(t.add(), 0.2f, 1e-6f);
    // Hovered again, then deselected: a pulse from 0.9 without a fade.
    t.sel->setHover(true);
    EXPECT_EQ(t.sel->m_mode, 1);
    t.sel->setSelected(false);
    EXPECT_EQ(t.sel->m_mode, 2);
    EXPECT_EQ(t.sel->m_phase, CoBuilderSelectable::kPulse);
    // Strength 0.9 of the added 0.2, the level at which a finished fade would have handed over.
    EXPECT_NEAR(t.add(), 0.18f, 1e-6f);
    t.level.frames(30);  // half a period on: rising
    EXPECT_GT(t.add(), 0.18f);
}

TEST(CoBuilderSelectable, GrabbedModesAndTheirLooks) {
    struct Case {
        bool placeValid;
        bool attached;
        int mode;
        Vec4 add;
        Vec4 scale;
    };
    // The last two rows show that an invalid place decides the look whether or not the piece is
    // attached; attachment matters only when the place is valid.
    const Case cases[] = {
        {true, true, 3, Vec4(0.2f, 0.4f, 0.2f, 0), Vec4(1, 1, 1, 1)},
        {true, false, 5, Vec4(0, 0, 0, 0), Vec4(0.75f, 0.75f, 0.75f, 0.75f)},
        {false, true, 4, Vec4(0.3f, 0, 0, 0), Vec4(0.5f, 0.3f, 0.3f, 0.5f)},
        {false, false, 4, Vec4(0.3f, 0, 0, 0), Vec4(0.5f, 0.3f, 0.3f, 0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "valid " << c.placeValid << " attached " << c.attached);
        SelectLevel t;
        // Selected and hovered are both set first, so the expected modes also show that a grab
        // overrides them.
        t.sel->setSelected(true);
        t.sel->setHover(true);
        t.sel->setPlaceValid(c.placeValid);
        t.sel->setAttached(c.attached);
        t.sel->setGrabbed(true);
        EXPECT_EQ(t.sel->m_mode, c.mode);
        expectVec(artColorAdd(t.plate), c.add[0], c.add[1], c.add[2], c.add[3]);
        expectVec(artColorScale(t.plate), c.scale[0], c.scale[1], c.scale[2], c.scale[3]);
        // Letting go of everything untints at once, without a fade.
        t.sel->setGrabbed(false);
        t.sel->setSelected(false);
        t.sel->setHover(false);
        EXPECT_EQ(t.sel->m_mode, 0);
        EXPECT_EQ(t.sel->m_phase, CoBuilderSelectable::kSteady);
        expectVec(artColorAdd(t.plate), 0, 0, 0, 0);
        expectVec(artColorScale(t.plate), 1, 1, 1, 1);
    }
}

TEST(CoBuilderSelectable, OnlyAttachedRefreshesWhenSetToItsPresentValue) {
    SelectLevel t;
    // A flag changed behind the setters' back shows only after a refresh.
    t.sel->m_isGrabbed = true;
    // These three calls repeat values the flags already hold, so they return without working out
    // the mode, and the directly written flag stays unseen.
    t.sel->setPlaceValid(true);
    t.sel->setHover(false);
    t.sel->setSelected(false);
    EXPECT_EQ(t.sel->m_mode, 0);
    expectVec(artColorAdd(t.plate), 0, 0, 0, 0);
    t.sel->setAttached(true);
    // Mode 3 needs the grabbed flag, so the refresh must have read every flag and not just the one
    // passed in.
    EXPECT_EQ(t.sel->m_mode, 3);
    expectVec(artColorAdd(t.plate), 0.2f, 0.4f, 0.2f, 0);
    EXPECT_TRUE(t.sel->isAttached());
}

TEST(CoBuilderSelectable, TintsTheWholeTree) {
    ShipLevel level(ship("blue", 0, 0,
                         "<go name=\"P\" templs=\"/plate\"><builderSelectable/>"
                         "<go name=\"Q\"><placement/><swfRender/></go></go>"));
    GameObject* plate = level.go("/blue.P");
    GameObject* inner = level.go("/blue.P.Q");
    ASSERT_TRUE(inner);
    // Set on the plate and read from its child, which has art of its own but no selectable.
    plate->co<CoBuilderSelectable>()->setSelected(true);
    expectVec(artColorAdd(inner), 0.2f, 0.2f, 0.2f, 0);
}
