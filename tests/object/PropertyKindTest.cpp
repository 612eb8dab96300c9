// The kind check of a named template: what its object makes, through all it
// inherits, against what the kind needs; and anything it builds that steers
// the game, which no kind takes.

#include "object/CoPlacement.h"
#include "object/PropertyKind.h"
#include "object/TemplTestSupport.h"

namespace {

// Stands for a component of the game's own flow (a builder, a menu).
class CoSteerer : public ComponentT<CoSteerer> {
public:
    static constexpr const char* className = "CoSteerer";
    struct MyDef : ComponentDefT<CoSteerer> {
        // This flag is what makes a template that builds the component unfit for every kind tried
        // below.
        MyDef() { m_steersTheGame = true; }
    };
};

// The static local gives one kind object with a fixed address. A property keeps a pointer to its
// kind, so the kind must outlive the definition, and the last test can compare addresses.
const PropertyKind& kindTestPlacedKind() {
    static const PropertyKind s = PropertyKind::templMaking<CoPlacement>("a placed thing");
    return s;
}

const PropertyKind& kindTestMetalKind() {
    static const PropertyKind s = PropertyKind::oneOf("a metal", {"brass", "steel"});
    return s;
}

// Declares a kind for two of its three properties.
class CoKindHolder : public ComponentT<CoKindHolder> {
public:
    static constexpr const char* className = "CoKindHolder";
    struct MyDef : ComponentDefT<CoKindHolder> {
        MyDef() {
            // A kind is an extra last argument to the registration. It works with a setter, as
            // here, and with a plain field, as for "metal"; without it the property has no kind.
            property("placedTempl", &CoKindHolder::setPlacedTempl, kindTestPlacedKind());
            property("anyTempl", &CoKindHolder::setAnyTempl);
            property("metal", &CoKindHolder::m_metal, kindTestMetalKind());
        }
    };
    void setPlacedTempl(GoTempl* templ) { m_placedTempl = templ; }
    void setAnyTempl(GoTempl* templ) { m_anyTempl = templ; }

    StrongPtr<GoTempl> m_placedTempl;
    StrongPtr<GoTempl> m_anyTempl;
    std::string m_metal;
};

class PropertyKindTest : public TemplTest {
protected:
    void SetUp() override {
        TemplTest::SetUp();
        CoSteerer::MyDef::instance();
        CoPlacement::MyDef::instance();
        m_tree = openTree();
    }
    // Looks the template up under "/kinds/" and returns its fault, "" meaning that it fits. When
    // the template is missing, the expectation fails but the test goes on: "no template" matches
    // no expected text, and the null is never dereferenced.
    std::string fault(const PropertyKind& kind, const std::string& name) {
        GoTempl* templ = m_tree->findTempl("/kinds/" + name, nullptr);
        EXPECT_TRUE(templ) << name;
        return templ ? templKindFault(kind, *templ) : "no template";
    }

    // Opened anew for each test, and held here so that the tree stays alive while its templates
    // are checked.
    StrongPtr<TemplDir> m_tree;
};

// The fault names a class that is lacking, then the kind's description. "placed" has the placement
// and lacks the probe, so the probe is named. The class appears without its "Co" and in lower
// case: CoProbe becomes "probe".
TEST_F(PropertyKindTest, ATemplateIsOfAKindWhenItsObjectMakesEveryNeededClassOwnOrInherited) {
    const PropertyKind placedProbe = PropertyKind::templMaking<CoPlacement, CoProbe>("a placed probe");
    const struct {
        const char* templ;
        const char* fault;  // "" when of the kind
    } cases[] = {
        {"placedProbe", ""},
        {"inheritsPlaced", ""},
        {"inheritsFromRoot", ""},
        {"placed", "it makes no probe: not a placed probe"},
        {"bare", "it makes no placement: not a placed probe"},
        // A child's placement is another object's.
        {"childPlaced", "it makes no placement: not a placed probe"},
        {"loopA", "it makes no placement: not a placed probe"},
        {"missingParent", "it makes no probe: not a placed probe"},
    };
    for (const auto& c : cases) EXPECT_EQ(fault(placedProbe, c.templ), c.fault) << c.templ;
    // with() yields a kind that needs one class more and has its own description. "placedProbe"
    // already meets the first two needs, so only the steerer can be at fault.
    EXPECT_EQ(fault(placedProbe.with<CoSteerer>("more"), "placedProbe"), "it makes no steerer: not more");
}

// The steering check does not depend on what the kind needs: even the kind that accepts every
// ordinary template refuses these three. The end of the message uses the kind's description, or "a
// named template" when any template will do.
TEST_F(PropertyKindTest, NoKindTakesATemplateThatBuildsWhatSteersTheGameAnywhere) {
    const PropertyKind placed = PropertyKind::templMaking<CoPlacement>("an effect");
    for (const char* name : {"steering", "steeringChild", "steeringParent"}) {
        EXPECT_EQ(fault(placed, name), "it makes a steerer, which steers the game; an effect never does") << name;
        EXPECT_EQ(fault(PropertyKind::anyTemplate(), name),
                  "it makes a steerer, which steers the game; a named template never does")
            << name;
    }
    // "bare" was refused above for lacking a placement; a kind that needs no class takes it.
    EXPECT_EQ(fault(PropertyKind::anyTemplate(), "bare"), "");
}

// Names are compared exactly, so a different case or an empty name is refused, and the fault
// quotes the name as it was given.
TEST_F(PropertyKindTest, ANameKindTakesOnlyItsNames) {
    const PropertyKind metals = PropertyKind::oneOf("a metal", {"brass", "steel"});
    EXPECT_FALSE(metals.isTemplKind());
    EXPECT_EQ(nameKindFault(metals, "steel"), "");
    EXPECT_EQ(nameKindFault(metals, "unobtainium"), "\"unobtainium\" is not a metal");
    EXPECT_EQ(nameKindFault(metals, ""), "\"\" is not a metal");
    EXPECT_EQ(nameKindFault(metals, "Steel"), "\"Steel\" is not a metal");
}

// Needs only the component's definition, so it runs without the fixture and its tree. Properties
// come back in the order they were registered, which the indices rely on.
TEST(PropertyKind, APropertyRegisteredWithAKindCarriesItAndOthersNone) {
    const ComponentDef* def = CoKindHolder::MyDef::instance();
    // Fatal on a wrong count, because the lines below index into the list.
    ASSERT_EQ(def->propertiesInOrder().size(), 3u);
    EXPECT_EQ(def->propertiesInOrder()[0]->m_kind, &kindTestPlacedKind());
    EXPECT_TRUE(def->propertiesInOrder()[0]->namesTemplate());
    EXPECT_EQ(def->propertiesInOrder()[1]->m_kind, nullptr);
    EXPECT_EQ(def->propertiesInOrder()[2]->m_kind, &kindTestMetalKind());
    EXPECT_FALSE(def->propertiesInOrder()[2]->namesTemplate());
}

}  // namespace
