/*
 * Checks the definitions that describe component classes: their tag names, properties, start
 * phases and categories, and the registry that finds them by tag. A class's definition is a
 * singleton that enters itself in the registry while it is built, and from there templates for XML
 * elements are created. The registry is shared by all tests in the process, so a test that adds
 * entries has to take them out again. The last tests follow a definition at work, running install
 * hooks on an object and turning elements into templates.
 */
#include "ErrorCapture.h"
#include "TestComponents.h"

#include "object/CoPlacement.h"

#include <gtest/gtest.h>

TEST(ComponentDef, TagNameRule) {
    const struct {
        const char* className;
        const char* tag;
    } cases[] = {
        {"CoX", "x"},
        {"CoShipBuilder", "shipBuilder"},
        {"CoBuildZone", "buildZone"},
        {"CoBuilderSaveable", "builderSaveable"},
        {"CoAnimator", "animator"},
        {"Component", "mponent"},  // applied blindly to the base class too
    };
    // The rule drops the first two characters and lower-cases the next: CoShipBuilder becomes
    // ShipBuilder, then shipBuilder. It does not check that the two characters are "Co".
    for (const auto& c : cases) EXPECT_EQ(componentName(c.className), c.tag) << c.className;
}

TEST(ComponentDef, ClassDefinitionDefaults) {
    ComponentDef* def = CoProbe::MyDef::instance();
    EXPECT_EQ(def, CoProbe::MyDef::instance());  // one singleton
    EXPECT_EQ(def->m_tagName, "probe");
    EXPECT_EQ(def->m_typeName, "probe");
    EXPECT_EQ(CoProbe::typeName(), "probe");
    EXPECT_EQ(def->m_parent, Component::MyDef::instance());
    EXPECT_EQ(def->m_categories, std::vector<std::string>{"default"});
    // The mask holds the bit of "default", which is 1.
    EXPECT_EQ(def->m_categoryMask, 1u);
    EXPECT_EQ(def->m_startPhases, std::vector<int>{2});
    EXPECT_TRUE(def->m_defaultPhases);
    EXPECT_FALSE(def->m_trackInEnv);
    EXPECT_EQ(findDef("probe"), def);  // entered itself while being built
    StrongPtr<Component> c = def->createComponent();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getDef(), def);
    EXPECT_TRUE(dynamic_cast<CoProbe*>(c.get()));
}

TEST(ComponentDef, BaseDefinition) {
    Component::MyDef* base = Component::MyDef::instance();
    EXPECT_EQ(base->m_tagName, "mponent");
    EXPECT_EQ(base->m_typeName, "");
    EXPECT_EQ(base->m_parent, nullptr);
    EXPECT_TRUE(base->m_properties.empty());
    EXPECT_EQ(findDef("mponent"), base);
    EXPECT_EQ(base->createTemplate(nullptr), nullptr);
    // The base class cannot be created. Asking it for a template quietly gives null, while asking
    // for a component gives null and one error, so the capture starts between the two.
    ErrorCapture errors;
    EXPECT_EQ(base->createComponent(), nullptr);
    EXPECT_EQ(errors.errors().size(), 1u);
}

TEST(ComponentDef, PropertyIndicesFollowDeclarationNotNames) {
    ComponentDef* def = CoProbe::MyDef::instance();
    // The order matters here: sorted by name, "aim" would come first, but it is declared last and
    // so has index 6.
    const char* declared[] = {"speed", "count", "on", "label", "names", "numbers", "aim"};
    ASSERT_EQ(def->m_properties.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(def->m_properties.at(declared[i])->m_index, i) << declared[i];
        EXPECT_EQ(def->propertiesInOrder()[i]->m_name, declared[i]);
    }
}

TEST(ComponentDef, StartPhases) {
    EXPECT_EQ(CoA::MyDef::instance()->m_startPhases, std::vector<int>{2});
    // A phase named by the class replaces the default phase 2 instead of joining it.
    EXPECT_EQ(CoB::MyDef::instance()->m_startPhases, std::vector<int>{1});  // not {2, 1}

    ComponentDef def;
    // The first addPhase drops the default and later ones append, so the result is {1, 3} and
    // phase 2 is gone.
    def.addPhase(1);
    def.addPhase(3);
    EXPECT_EQ(def.m_startPhases, (std::vector<int>{1, 3}));
    EXPECT_FALSE(def.m_defaultPhases);
    EXPECT_TRUE(def.startsInPhase(3));
    EXPECT_FALSE(def.startsInPhase(2));
}

TEST(ComponentDef, RegistryReplacesAndKeepsCountsBalanced) {
    StrongPtr<ComponentDef> first(new ComponentDef);
    first->m_tagName = "registryProbe";
    StrongPtr<ComponentDef> second(new ComponentDef);
    second->m_tagName = "registryProbe";

    registerDef(first.get());
    registerDef(first.get());  // the same definition again changes nothing
    EXPECT_EQ(defRegistry().count("registryProbe"), 1u);
    // One reference is held by the local pointer and one by the registry; registering twice must
    // not add a third.
    EXPECT_EQ(first->refCount(), 2);

    registerDef(second.get());  // replaces and releases the first
    EXPECT_EQ(findDef("registryProbe"), second.get());
    EXPECT_EQ(first->refCount(), 1);
    EXPECT_EQ(second->refCount(), 2);

    // Without this the entry would outlive the test, and the walk over the whole registry in the
    // next test would meet a definition whose type name and parent were not set here.
    defRegistry().erase("registryProbe");
    EXPECT_EQ(second->refCount(), 1);
}

TEST(ComponentDef, RegistryLooksUpExactTags) {
    EXPECT_EQ(findDef("Probe"), nullptr);  // tags are case-sensitive
    EXPECT_EQ(findDef("noSuchTag"), nullptr);
    for (const auto& entry : defRegistry()) {
        const ComponentDef* def = entry.second.get();
        EXPECT_EQ(entry.first, def->m_tagName);
        // The base definition has an empty type name and no parent, so the two checks below do not
        // apply to it.
        if (def == Component::MyDef::instance()) continue;
        EXPECT_EQ(def->m_typeName, def->m_tagName) << entry.first;
        EXPECT_EQ(def->m_parent, Component::MyDef::instance()) << entry.first;
    }
}

TEST(ComponentDef, CategoryBitsDoublePerNewName) {
    EXPECT_EQ(categoryBit("default"), 1u);
    // The names must be new to the process and asked for one right after the other, since the
    // doubling holds between neighbours in order of first use.
    uint32_t a = categoryBit("categoryTestA");
    uint32_t b = categoryBit("categoryTestB");
    EXPECT_EQ(b, a * 2);
    EXPECT_EQ(categoryBit("categoryTestA"), a);  // stable
}

TEST(ComponentDef, InstallHookGivesTheObjectItsHelperOnce) {
    StrongPtr<GameObject> o(new GameObject);
    ComponentDef* guestDef = CoGuest::MyDef::instance();
    StrongPtr<Component> first = guestDef->createComponent();
    o->setComponent(CoGuest::typeName(), first.get());
    guestDef->runInstallHooks(*o, *first);
    CoHost* host = o->co<CoHost>();
    ASSERT_TRUE(host);
    EXPECT_EQ(host->getOwner(), o.get());
    // The second guest is never set on the object, just passed to the hook, which still adds it to
    // the existing host's sources.
    StrongPtr<Component> second = guestDef->createComponent();
    guestDef->runInstallHooks(*o, *second);
    EXPECT_EQ(o->co<CoHost>(), host);  // the existing helper is reused
    EXPECT_EQ(host->m_sources, (std::vector<Component*>{first.get(), second.get()}));
}

TEST(ComponentDef, TemplatesForElementsComeFromTheRegistry) {
    TiXmlDocument doc;
    doc.Parse("<go>\n<probe><count>4</count></probe>\n<Probe/>\n<noSuchThing/></go>");
    const TiXmlElement* probe = doc.RootElement()->FirstChildElement();
    StrongPtr<CoTempl> t = createTemplateForElement(*probe);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getDef(), CoProbe::MyDef::instance());
    EXPECT_EQ(*t->get<int>("count"), 4);

    LogCapture log;
    EXPECT_EQ(createTemplateForElement(*probe->NextSiblingElement()), nullptr);
    EXPECT_EQ(createTemplateForElement(*probe->NextSiblingElement()->NextSiblingElement()), nullptr);
    EXPECT_EQ(log.lines("error"), (std::vector<std::string>{":3: Unknown component Probe; ignored",
                                                            ":4: Unknown component noSuchThing; ignored"}));
    EXPECT_TRUE(log.lines("engError").empty());
}
