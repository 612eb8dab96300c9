/*
 * Checks how an object's filter group is found through its parents, and how the template carries a
 * group between XML and a component. The parameterised test builds a parent chain from a list of
 * numbers and asks for the group at the leaf, where the family nearest the root must win. The
 * other test parses a template, makes a component from it and writes the group back.
 */
#include "physics/CoFilterGroupFamily.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A chain root > ... > leaf; each entry is the family group of that object, or
// -1 for an object without a family.
struct ChainCase {
    std::string name;
    std::vector<int> groups;  // root first
    bool found;
    // Compared only when found is true.
    int group;
};

class FilterGroupFamily : public ::testing::TestWithParam<ChainCase> {};

TEST_P(FilterGroupFamily, TheFamilyNearestTheRootDecides) {
    const ChainCase& tc = GetParam();
    std::vector<StrongPtr<GameObject>> chain;
    // For {3, 5, -1} the root gets a family of group 3, its child one of group 5 and the leaf
    // none; asking at the leaf gives 3.
    for (int g : tc.groups) {
        StrongPtr<GameObject> o(new GameObject);
        if (!chain.empty()) {
            o->setParent(chain.back().get());
            chain.back()->addChild(o.get());
        }
        // Zero is a real entry and creates a family; only a negative number leaves the object
        // without one.
        if (g >= 0) {
            auto* family = new CoFilterGroupFamily;
            family->m_filterGroup = g;
            o->setComponent(CoFilterGroupFamily::typeName(), family);
        }
        chain.push_back(o);
    }
    // No case uses 99, so finding it afterwards shows that a failed lookup leaves the output
    // untouched.
    int group = 99;
    EXPECT_EQ(CoFilterGroupFamily::rootGroup(chain.back().get(), group), tc.found);
    EXPECT_EQ(group, tc.found ? tc.group : 99);
}

INSTANTIATE_TEST_SUITE_P(FilterGroupFamily, FilterGroupFamily,
                         ::testing::Values(ChainCase{"NoFamily", {-1, -1, -1}, false, 0},
                                           ChainCase{"OnTheObjectItself", {-1, 4}, true, 4},
                                           ChainCase{"ParentBeatsObject", {3, 5}, true, 3},
                                           ChainCase{"ZeroAboveFiveMeansNoGroup", {0, 5, -1}, true, 0},
                                           ChainCase{"RootShipPiece", {3, 5, -1}, true, 3}),
                         [](const auto& info) { return info.param.name; });

TEST(FilterGroupFamily, TemplateSetsTheGroupAndWritesItBack) {
    TiXmlDocument doc;
    doc.Parse("<filterGroupFamily><filterGroup>7</filterGroup></filterGroupFamily>");
    CoTemplCoFilterGroupFamily templ(doc.RootElement());
    StrongPtr<Component> made = templ.instantiate(nullptr);
    EXPECT_EQ(static_cast<CoFilterGroupFamily*>(made.get())->m_filterGroup, 7);
    EXPECT_TRUE(templ.hasOwnProperty("filterGroup"));

    TiXmlElement out("filterGroupFamily");
    templ.writeXml(out);
    ASSERT_NE(out.FirstChildElement("filterGroup"), nullptr);
    EXPECT_STREQ(out.FirstChildElement("filterGroup")->GetText(), "7");

    CoTemplCoFilterGroupFamily unset;
    EXPECT_FALSE(unset.hasOwnProperty("filterGroup"));
    // Writes into the same element as above, so there is an old filterGroup child to remove.
    unset.writeXml(out);
    EXPECT_EQ(out.FirstChildElement("filterGroup"), nullptr) << "an unset group removes the element";
}

}  // namespace
