// The auxiliary components that take part in drawing without adding to the
// picture (health bar, screen darkening, lob path), the shape outline's
// registration, the ground debug switch with its setting, the trail's fade,
// and the vertex colour bytes.

#include "AuxRenderTestLevel.h"
#include "render/RenderTestSupport.h"

#include "fx/CoBarRender.h"
#include "fx/CoGroundDebugDraw.h"
#include "fx/CoLobPathRender.h"
#include "fx/CoScreenDarken.h"
#include "fx/CoShapeRender.h"
#include "fx/CoTileLineBetween.h"
#include "fx/CoTrailFx.h"
#include "fx/FxDraw.h"
#include "object/GoTempl.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>

namespace {

using auxtest::Level;
using auxtest::placed;

std::vector<int> bytesOf(const Vec4& c) {
    uint8_t b[4];
    colorToBytes(c, b);
    return {b[0], b[1], b[2], b[3]};
}

TEST(ColorBytes, ComponentsAreTruncatedAndClampedNotWrapped) {
    struct Case {
        const char* name;
        Vec4 color;
        std::vector<int> bytes;
    } cases[] = {
        {"orange", Vec4(1, 0.5f, 0, 1), {255, 127, 0, 255}},
        {"above one stays full", Vec4(1.2f, 2, 100, 1.0001f), {255, 255, 255, 255}},
        {"below zero is zero", Vec4(-0.5f, -1, 0, -3), {0, 0, 0, 0}},
        {"not a number is zero", Vec4(std::nanf(""), 0.25f, INFINITY, -INFINITY), {0, 63, 255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bytesOf(c.color), c.bytes);
    }
}

class AuxComponentsTest : public ::testing::Test {
protected:
    void SetUp() override { ensureRenderManager(); }
    LogCapture m_log;
};

TEST_F(AuxComponentsTest, BarRenderKeepsItsSettingsAndATenUnitBoxOnItsObject) {
    Level level(placed("ship", 5, 5, "") +
                placed("bar", 100, 50,
                       "<barRender><healthColor>1, 0, 0, 0.5</healthColor><targetGo>/ship</targetGo>"
                       "<hpProp>hp</hpProp></barRender>") +
                placed("plain", 0, 0, "<barRender/>"));
    CoBarRender* bar = level.co<CoBarRender>("/bar");
    EXPECT_EQ(bar->m_healthColor, Vec4(1, 0, 0, 0.5f));
    EXPECT_EQ(bar->m_healthHistoryColor, Vec4(1, 1, 0, 1));
    EXPECT_EQ(bar->m_targetGo.get(), level.go("/ship"));
    EXPECT_EQ(bar->m_hpProp, "hp");
    EXPECT_EQ(bar->m_maxHpProp, "");
    const Renderable& r = bar->m_renderable;
    EXPECT_TRUE(r.m_hasBounds);
    EXPECT_EQ(std::vector<float>(r.m_bounds, r.m_bounds + 4), (std::vector<float>{95, 45, 105, 55}));

    // Rotation and scale leave the box 10 by 10 about the new position.
    level.go("/bar")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(-20, 30)) * Mat3::rotation(0.7f) *
                                                      Mat3::scale(Vec2(3, 3)));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(r.m_bounds[i], (std::vector<float>{-25, 25, -15, 35})[size_t(i)], 1e-4f);
    }

    // Defaults where the template sets nothing.
    CoBarRender* plain = level.co<CoBarRender>("/plain");
    EXPECT_EQ(plain->m_healthColor, Vec4(0, 1, 0, 1));
    EXPECT_EQ(plain->m_targetGo.get(), nullptr);

    // The target stays in memory while the bar holds it, even once killed.
    WeakPtr<GameObject> target(level.go("/ship"));
    level.go("/ship")->kill();
    EXPECT_TRUE(target.get() != nullptr);
    EXPECT_TRUE(m_log.lines("error").empty());
}

TEST_F(AuxComponentsTest, DrawOnlyComponentsAreCalledEachFrameWhileActiveAndDrawNothing) {
    Level level(placed("darken", 0, 0, "<screenDarken><darkenScale>0.6</darkenScale></screenDarken>") +
                placed("lob", 3000, 3000, "<spriteSource/><lobPathRender><target>/darken</target></lobPathRender>") +
                placed("bar", 0, 0, "<barRender/>"));
    CoScreenDarken* darken = level.co<CoScreenDarken>("/darken");
    CoLobPathRender* lob = level.co<CoLobPathRender>("/lob");
    EXPECT_FLOAT_EQ(darken->m_darkenScale, 0.6f);
    EXPECT_EQ(lob->m_target.get(), level.go("/darken"));
    EXPECT_FALSE(darken->m_renderable.m_hasBounds);

    int darkenCalls = 0, lobCalls = 0, barCalls = 0;
    auto count = [](Renderable& r, int& calls) {
        std::function<void()> inner = r.m_draw;
        r.m_draw = [inner, &calls] {
            ++calls;
            inner();
        };
    };
    count(darken->m_renderable, darkenCalls);
    count(lob->m_renderable, lobCalls);
    count(level.co<CoBarRender>("/bar")->m_renderable, barCalls);
    const int commandsBefore = g_renderManager->numCommands();
    level.space()->render();
    // The lob path is far out of view and still called: it has no bounds.
    EXPECT_EQ(darkenCalls, 1);
    EXPECT_EQ(lobCalls, 1);
    EXPECT_EQ(barCalls, 1);
    EXPECT_EQ(g_renderManager->numCommands(), commandsBefore);

    level.go("/darken")->setActive(false);
    level.space()->render();
    EXPECT_EQ(darkenCalls, 1);
    EXPECT_EQ(lobCalls, 2);
}

TEST_F(AuxComponentsTest, LobPathWritesItsTargetPathBackAsItWasRead) {
    Level level(placed("a", 0, 0, ""));
    TiXmlDocument doc;
    doc.Parse("<lobPathRender><target>../ships/enemy</target></lobPathRender>");
    StrongPtr<CoTempl> templ = CoLobPathRender::MyDef::instance()->createTemplate(doc.RootElement());
    TiXmlElement out("lobPathRender");
    templ->writeXml(out);
    ASSERT_NE(out.FirstChildElement("target"), nullptr);
    EXPECT_STREQ(out.FirstChildElement("target")->GetText(), "../ships/enemy");
    templ->unset("target");
    templ->writeXml(out);
    EXPECT_EQ(out.FirstChildElement("target"), nullptr);
}

TEST_F(AuxComponentsTest, OutlineEntersItsWorldOnceWhenItsColourFirstShows) {
    Level level(placed("hidden", 0, 0, "<shapeSource/><shapeRender><depth>2</depth></shapeRender>") +
                placed("shown", 0, 0, "<shapeSource/><shapeRender><lineColor>0, 0, 1, 1</lineColor></shapeRender>") +
                "<go name=\"ui\"><placement><spaceName>ui</spaceName></placement><renderLayer/><shapeSource/>"
                "<shapeRender><lineColor>1, 1, 1, 0.5</lineColor></shapeRender></go>");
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
    hidden->setLineColor(Vec4(0, 0, 0, 0));
    hidden->setLineColor(Vec4(0, 1, 0, 1));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(hidden->m_lineColor, Vec4(0, 1, 0, 1));

    // The list keeps the component after its object has gone.
    level.go("/shown")->kill();
    EXPECT_EQ(list[0]->getOwner(), level.go("/shown"));
}

TEST_F(AuxComponentsTest, OutlineColourSetWhileBuildingOnlyStores) {
    Level level("");
    StrongPtr<GameObject> o = makeLayered(nullptr, 0);
    o->m_envDir = level.env->m_rootDir.get();
    StrongPtr<CoShapeRender> outline(new CoShapeRender());
    o->setComponent(CoShapeRender::typeName(), outline.get());
    outline->setLineColor(Vec4(1, 1, 1, 1));
    EXPECT_TRUE(level.space()->m_shapeRenders.empty());
    o->start();
    EXPECT_EQ(level.space()->m_shapeRenders.size(), 1u);
    o->kill();
}

// The ground's template; with `instance` false the test makes it itself.
std::string groundGo(const std::string& lineColor, bool instance = true) {
    return std::string("<go name=\"ground\" instance=\"") + (instance ? "true" : "false") +
           "\"><placement/><renderLayer/><shapeSource/><groundDebugDraw/><shapeRender>" +
           (lineColor.empty() ? "" : "<lineColor>" + lineColor + "</lineColor>") + "</shapeRender></go>";
}

TEST_F(AuxComponentsTest, GroundDebugDrawStartsFromTheSettingAndWritesItBack) {
    struct Case {
        const char* name;
        const char* setting;  // null: no settings file
        const char* lineColor;
        Vec4 color;
        bool listed;
        const char* saved;
    } cases[] = {
        {"no setting: off", nullptr, "0, 0, 1, 1", Vec4(0, 0, 0, 0), false, "false"},
        {"on with the template's colour", "true", "0, 0, 1, 1", Vec4(0, 0, 1, 1), true, "true"},
        {"on with a transparent template colour: red", "true", "", Vec4(1, 0, 0, 1), true, "true"},
        {"off written back", "false", "0, 0, 1, 1", Vec4(0, 0, 0, 0), false, "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level(groundGo(c.lineColor, false));
        if (c.setting) g_config->setString("defaultGroundDebugDraw", c.setting);
        StrongPtr<GameObject> fresh =
            level.env->findTempl("/ground")->instantiate(level.env->m_rootDir.get(), nullptr, true, nullptr, true);
        CoShapeRender* outline = fresh->co<CoShapeRender>();
        EXPECT_EQ(outline->m_lineColor, c.color);
        EXPECT_EQ(outline->m_registered, c.listed);
        EXPECT_NE(level.settingsFile().find(std::string("<defaultGroundDebugDraw>") + c.saved), std::string::npos)
            << level.settingsFile();
        fresh->kill();
    }
}

TEST_F(AuxComponentsTest, GroundDebugDrawTogglesOnPressesAndSavesEachState) {
    Level level(groundGo("0, 1, 0, 1"));
    CoGroundDebugDraw* debug = level.co<CoGroundDebugDraw>("/ground");
    CoShapeRender* outline = level.co<CoShapeRender>("/ground");
    EXPECT_FALSE(debug->m_shown);
    debug->onToggle(true);
    EXPECT_TRUE(debug->m_shown);
    EXPECT_EQ(outline->m_lineColor, Vec4(0, 1, 0, 1));
    EXPECT_EQ(level.space()->m_shapeRenders.size(), 1u);
    EXPECT_NE(level.settingsFile().find("<defaultGroundDebugDraw>true"), std::string::npos);
    debug->onToggle(false);  // a release changes nothing
    EXPECT_TRUE(debug->m_shown);
    debug->onToggle(true);
    EXPECT_FALSE(debug->m_shown);
    EXPECT_EQ(outline->m_lineColor, Vec4(0, 0, 0, 0));
    EXPECT_NE(level.settingsFile().find("<defaultGroundDebugDraw>false"), std::string::npos);
    EXPECT_EQ(level.space()->m_shapeRenders.size(), 1u);
}

TEST_F(AuxComponentsTest, MissingSiblingsAreReportedNotDereferenced) {
    Level level(
        "<go name=\"a\"><barRender/><screenDarken/><tileLineBetween/><groundDebugDraw/></go>"
        "<go name=\"b\"><placement/><trailFx/></go>");
    for (const char* tag : {"barRender", "screenDarken", "tileLineBetween", "trailFx", "groundDebugDraw"}) {
        SCOPED_TRACE(tag);
        bool seen = false;
        for (const std::string& line : m_log.lines("error")) seen = seen || line.find(tag) != std::string::npos;
        EXPECT_TRUE(seen);
    }
    // The trail without a strip still ends after its fade.
    for (int i = 0; i < 21; ++i) level.co<CoTrailFx>("/b")->update(0);
    EXPECT_EQ(level.go("/b")->getState(), GameObject::Dead);
}

// The trail's fade without drawing: the strip's ends and colours per step.
TEST_F(AuxComponentsTest, TrailFollowsThenFadesOverTwentyStepsAndEnds) {
    Level level(placed("shell", 40, 10, "") +
                "<go name=\"trail\" instance=\"false\"><placement><transform><translate>"
                "10, 20</translate></transform></placement><renderLayer/><spriteSource/>"
                "<tileLineBetween/><trailFx/></go>");
    StrongPtr<GameObject> trail =
        level.env->findTempl("/trail")->instantiate(level.env->m_rootDir.get(), nullptr, false, nullptr, true);
    CoTrailFx* fx = trail->co<CoTrailFx>();
    fx->m_target = level.go("/shell");
    fx->m_color0 = Vec4(0.7f, 0.7f, 0.7f, 0.3f);
    fx->m_color1 = Vec4(0.7f, 0.7f, 0.7f, 0.5f);
    trail->start();
    CoTileLineBetween* strip = trail->co<CoTileLineBetween>();
    EXPECT_EQ(strip->m_p0, Vec2(10, 20));
    EXPECT_EQ(strip->m_p1, Vec2(10, 20));
    EXPECT_EQ(strip->m_color0, Vec4(0.7f, 0.7f, 0.7f, 0.3f));

    level.go("/shell")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(90, 30)));
    fx->update(0.5f);
    EXPECT_EQ(strip->m_p0, Vec2(10, 20));
    EXPECT_EQ(strip->m_p1, Vec2(90, 30));

    level.go("/shell")->kill();
    for (int step = 1; step <= 20; ++step) {
        SCOPED_TRACE(step);
        fx->update(step % 2 ? 100.0f : 0.0f);  // the time step plays no part
        EXPECT_EQ(strip->m_p1, Vec2(90, 30));
        EXPECT_FLOAT_EQ(strip->m_color0.w(), 0);
        EXPECT_FLOAT_EQ(strip->m_color1.w(), float(20 - step) * 0.5f / 20);
        EXPECT_EQ(trail->getState(), GameObject::Started);
    }
    fx->update(0);
    EXPECT_EQ(trail->getState(), GameObject::Dead);
}

TEST_F(AuxComponentsTest, TrailWithoutTargetFadesFromItsFirstStep) {
    Level level("<go name=\"trail\"><placement/><renderLayer/><spriteSource/><tileLineBetween/><trailFx/></go>");
    CoTrailFx* fx = level.co<CoTrailFx>("/trail");
    fx->update(0);
    EXPECT_EQ(fx->m_fadeCount, 0);
    EXPECT_FLOAT_EQ(level.co<CoTileLineBetween>("/trail")->m_color1.w(), 19 * fx->m_color1.w() / 20);
}

}  // namespace
