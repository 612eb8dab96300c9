// The ground debug switch: it starts from its setting, toggles the outline
// on presses and writes each state back to the settings.

#include "AuxRenderTestLevel.h"

#include "fx/CoGroundDebugDraw.h"
#include "fx/CoShapeRender.h"
#include "object/GoTempl.h"

#include <gtest/gtest.h>

namespace {

using auxtest::Level;

class CoGroundDebugDrawTest : public auxtest::AuxRenderTest {};

// The ground's template; with `instance` false the test makes it itself.
std::string groundGo(const std::string& lineColor, bool instance = true) {
    // An empty lineColor leaves the element out altogether, so the outline keeps its own
    // transparent default; that is the case in which the switch falls back to red.
    return std::string("<go name=\"ground\" instance=\"") + (instance ? "true" : "false") +
           "\"><placement/><renderLayer/><shapeSource/><groundDebugDraw/><shapeRender>" +
           (lineColor.empty() ? "" : "<lineColor>" + lineColor + "</lineColor>") + "</shapeRender></go>";
}

TEST_F(CoGroundDebugDrawTest, GroundDebugDrawStartsFromTheSettingAndWritesItBack) {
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
        // The order matters: Level creates g_config, so the setting can only be stored after it,
        // and it must be there before the ground starts. That is why the ground is declared with
        // instance="false" and made by hand below.
        if (c.setting) g_config->setString("defaultGroundDebugDraw", c.setting);
        StrongPtr<GameObject> fresh =
            level.env->findTempl("/ground")->instantiate(level.env->m_rootDir.get(), nullptr, true, nullptr, true);
        CoShapeRender* outline = fresh->co<CoShapeRender>();
        EXPECT_EQ(outline->m_lineColor, c.color);
        // An outline that stays transparent is not registered with its world, so the two "off"
        // cases expect false.
        EXPECT_EQ(outline->m_registered, c.listed);
        // The opening tag and the value are searched as one string, so the value must belong to
        // this setting. With no settings file, starting alone still writes "false".
        EXPECT_NE(level.settingsFile().find(std::string("<defaultGroundDebugDraw>") + c.saved), std::string::npos)
            << level.settingsFile();
        fresh->kill();
    }
}

TEST_F(CoGroundDebugDrawTest, GroundDebugDrawTogglesOnPressesAndSavesEachState) {
    Level level(groundGo("0, 1, 0, 1"));
    CoGroundDebugDraw* debug = level.co<CoGroundDebugDraw>("/ground");
    CoShapeRender* outline = level.co<CoShapeRender>("/ground");
    // No setting was stored, so the switch starts off although the template has a colour.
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
    // Switching off only makes the colour transparent; the outline stays in the world's list, so
    // the count is still 1.
    EXPECT_EQ(level.space()->m_shapeRenders.size(), 1u);
}

}  // namespace
