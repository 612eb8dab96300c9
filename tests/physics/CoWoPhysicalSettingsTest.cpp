/*
 * Starts objects whose component was read from XML and checks what then stands in the box2d world
 * of their environment. The path runs from XML text through a template to a component, and the
 * object's start carries gravity and collision masks into the world. The tests read the result
 * back through WoPhysical::of, so they see what the engine holds and not just the component's
 * fields. The last test needs no level and checks the range of the step setting by itself.
 */
#include "physics/CoWoPhysicalSettings.h"

#include "LogCapture.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/ErrorCapture.h"
#include "physics/WoPhysical.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// An environment with one object directory to make objects in.
struct SettingsLevel {
    StrongPtr<Env> env{new Env};
    StrongPtr<EnvDir> dir{new EnvDir};
    SettingsLevel() { dir->m_env = env.get(); }

    // An object carrying the settings read from `xml`, started.
    StrongPtr<GameObject> startSettings(const std::string& xml, bool inEnvironment = true) {
        TiXmlDocument doc;
        doc.Parse(xml.c_str());
        CoTemplCoWoPhysicalSettings templ(doc.RootElement());
        StrongPtr<GameObject> o(new GameObject);
        // Without a directory the object has no way to the environment, so its start reports an
        // error and the world keeps its gravity.
        if (inEnvironment) o->m_envDir = dir.get();
        StrongPtr<Component> c = templ.instantiate(nullptr);
        o->setComponent(CoWoPhysicalSettings::typeName(), c.get());
        // The component must be attached by now, because starting the object is what writes its
        // settings to the world.
        o->start();
        return o;
    }
    b2World& engine() { return *WoPhysical::of(*env)->getWorld(); }
};

TEST(CoWoPhysicalSettings, StartWritesGravityAndMasksIntoTheWorld) {
    SettingsLevel level;
    StrongPtr<GameObject> o = level.startSettings(
        "<woPhysicalSettings><gravity>0, 300</gravity>"
        "<physicalBits><entry>shipPhysical</entry><entry>groundPhysical</entry></physicalBits>"
        "<filterGroupExcludeBits><entry>shipPhysical</entry></filterGroupExcludeBits>"
        "<filterGroupExcludeBits2><entry>crewLogical</entry></filterGroupExcludeBits2>"
        "<filterGroupIncludeBits><entry>bulletPhysical</entry></filterGroupIncludeBits>"
        "</woPhysicalSettings>");

    Vec2 g = WoPhysical::of(*level.env)->getGravity();
    EXPECT_NEAR(g.x(), 0.0f, 1e-4f);
    EXPECT_NEAR(g.y(), 300.0f, 1e-3f);
    // The entries of one mask are combined with OR, so two names give a mask with both bits.
    EXPECT_EQ(level.engine().GetPhysicalBits(),
              CollisionBits::bitOf("shipPhysical") | CollisionBits::bitOf("groundPhysical"));
    EXPECT_EQ(level.engine().GetFilterGroupExcludeBits(), CollisionBits::bitOf("shipPhysical"));
    EXPECT_EQ(level.engine().GetFilterGroupExcludeBits2(), CollisionBits::bitOf("crewLogical"));
    EXPECT_EQ(level.engine().GetFilterGroupIncludeBits(), CollisionBits::bitOf("bulletPhysical"));

    // Later changes stay in the component.
    o->co<CoWoPhysicalSettings>()->m_physicalBits = 0;
    EXPECT_NE(level.engine().GetPhysicalBits(), 0u);
}

TEST(CoWoPhysicalSettings, UnsetGravityKeepsTheWorldsOwn) {
    SettingsLevel level;
    // The returned object is not kept, since the checks below read only the world. The entry "*"
    // stands for all 32 bits.
    level.startSettings("<woPhysicalSettings><physicalBits><entry>*</entry></physicalBits></woPhysicalSettings>");
    EXPECT_NEAR(WoPhysical::of(*level.env)->getGravity().y(), 200.0f, 1e-3f);
    EXPECT_EQ(level.engine().GetPhysicalBits(), 0xFFFFFFFFu);
}

TEST(CoWoPhysicalSettings, NotANumberGravityNeverReachesTheWorld) {
    SettingsLevel level;
    LogCapture log;
    level.startSettings("<woPhysicalSettings><gravity>nan, 5</gravity></woPhysicalSettings>");
    // One bad number rejects the whole pair: the valid 5 is not taken either, and y stays at 200.
    EXPECT_TRUE(log.saw("error",
                        "Property gravity of woPhysicalSettings holds a number that is not finite "
                        "(\"nan, 5\"); it keeps its default"));
    Vec2 g = WoPhysical::of(*level.env)->getGravity();
    EXPECT_TRUE(std::isfinite(g.x()) && std::isfinite(g.y()));
    EXPECT_NEAR(g.y(), 200.0f, 1e-3f);  // the default: the world keeps its own

    // The setter is a second way in that skips the XML reading. It refuses NaN itself, through the
    // error path instead of a log line, and leaves gravity marked as unset.
    ErrorCapture direct;
    CoWoPhysicalSettings settings;
    settings.setGravity(Vec2(std::nanf(""), 1.0f));
    EXPECT_TRUE(direct.saw("is not a number"));
    EXPECT_FALSE(settings.m_gravitySet);
}

TEST(CoWoPhysicalSettings, OutsideAnEnvironmentIsReported) {
    SettingsLevel level;
    ErrorCapture errors;
    level.startSettings("<woPhysicalSettings><gravity>0, 1</gravity></woPhysicalSettings>", false);
    EXPECT_TRUE(errors.saw("outside an environment"));
    EXPECT_NEAR(WoPhysical::of(*level.env)->getGravity().y(), 200.0f, 1e-3f);
}

// "physicsSteps" is bounded: each solver iteration costs time in every step.
TEST(PhysicsSteps, SettingIsBoundedWithALogLine) {
    // Both ends, 1 and 1000, are accepted silently. Above the range the value is clamped, so 1001
    // gives 1000, but 0 and -7 give 100 and not the lower end 1.
    struct Case {
        int setting, steps;
        bool logged;
    } cases[] = {{100, 100, false},        {1, 1, false},  {1000, 1000, false}, {1001, 1000, true},
                 {2000000000, 1000, true}, {0, 100, true}, {-7, 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // A fresh capture for each case keeps a line logged for 1001 from counting for a later
        // one.
        LogCapture log("physics");
        EXPECT_EQ(checkedPhysicsSteps(c.setting), c.steps);
        EXPECT_EQ(log.saw("physicsSteps"), c.logged);
    }
}

}  // namespace
