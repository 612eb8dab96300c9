/*
 * Checks that the builder's three marker components can be found by tag, made from a template and
 * attached to an object. An empty element is enough for each template, and instantiate is given no
 * owner.
 */
#include "builder/CoBuildZone.h"
#include "builder/CoBuilderNonoverlap.h"
#include "builder/CoBuilderRivetable.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

TEST(BuilderTags, RegisteredUnderTheirTagNamesAndMadeFromTemplates) {
    struct Case {
        const char* tag;
        ComponentDef* def;
    };
    const Case cases[] = {
        {"builderRivetable", CoBuilderRivetable::MyDef::instance()},
        {"builderNonoverlap", CoBuilderNonoverlap::MyDef::instance()},
        {"buildZone", CoBuildZone::MyDef::instance()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Compares pointers: the lookup by tag must give the very definition that the class's own
        // accessor returns.
        ASSERT_EQ(findDef(c.tag), c.def);
        TiXmlElement element(c.tag);
        StrongPtr<CoTempl> templ = c.def->createTemplate(&element);
        ASSERT_TRUE(templ);
        StrongPtr<Component> made = templ->instantiate(nullptr);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->getDef(), c.def);
    }
    // Only zones are listed by their environment.
    EXPECT_TRUE(CoBuildZone::MyDef::instance()->m_trackInEnv);
    EXPECT_FALSE(CoBuilderRivetable::MyDef::instance()->m_trackInEnv);
    EXPECT_FALSE(CoBuilderNonoverlap::MyDef::instance()->m_trackInEnv);

    GameObject object;
    // The component is stored under typeName() and looked up by tag, so the check also shows that
    // the two names agree. The temporary strong pointer keeps the component alive until the
    // statement ends.
    object.setComponent(CoBuilderRivetable::typeName(), CoBuilderRivetable::MyDef::instance()->createComponent().get());
    EXPECT_TRUE(object.hasComponent("builderRivetable"));
    EXPECT_FALSE(object.hasComponent("builderNonoverlap"));
}
