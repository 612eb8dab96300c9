/*
 * Checks that making the tutorial component logs one line and that its definition has no
 * properties; the log capture must start before the component is made.
 */
#include "builder/CoBuildTutorial.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

TEST(CoBuildTutorial, ItsConstructionIsLoggedAndItHasNoProperties) {
    LogCapture log("CoBuildTutorial");
    StrongPtr<Component> made = CoBuildTutorial::MyDef::instance()->createComponent();
    ASSERT_TRUE(made);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"CoBuildTutorial"}));
    EXPECT_TRUE(CoBuildTutorial::MyDef::instance()->m_properties.empty());
}
