/*
 * Checks that bit names map to bit positions and that bit templates read, apply and write as
 * expected. In the XML tests, text becomes a value of set bits and clear bits, apply() turns a
 * current mask into a new one, and writeXml() turns a value back into elements. The collision
 * names live in one registry shared by the tests, so a test that adds names counts from its
 * present size, and the overflow test fills a registry with its own tag. The last part gives a
 * component a bit property and merges one template onto another.
 */
#include "physics/BitCollection.h"

#include "object/ErrorCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CollisionBits::TemplValue readXml(const std::string& xml) {
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    EXPECT_FALSE(doc.Error()) << xml;
    return CollisionBits::readXml(*doc.RootElement());
}

// Flattens the child elements to "tag:text", so that one vector comparison checks order, tag and
// text together. An element without text gives "tag:".
std::vector<std::string> children(const TiXmlElement& e) {
    std::vector<std::string> out;
    for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement())
        out.push_back(c->ValueStr() + ":" + (c->GetText() ? c->GetText() : ""));
    return out;
}

TEST(BitCollection, StartupNamesHoldTheFirstSixIndices) {
    EXPECT_EQ(CollisionBits::bitIndex("bulletPhysical"), 0);
    EXPECT_EQ(CollisionBits::bitIndex("groundPhysical"), 1);
    EXPECT_EQ(CollisionBits::bitOf("shipPhysical"), 8u);
    EXPECT_EQ(CollisionBits::bitName(5), "shipChainedPhysical");
    EXPECT_EQ(g_bulletMask, 1u);
    // 0x3E is bits 1 to 5, so groundPhysical up to shipChainedPhysical; the bullet's bit 0 is left
    // out.
    EXPECT_EQ(g_shipMask, 0x3Eu);
}

TEST(BitCollection, NewNamesGetTheNextIndexOnce) {
    // Indices are handed out without gaps, so the registry's size is the next free one. Reading it
    // here keeps the test independent of names that were added earlier.
    int next = int(CollisionBits::bitStringMap().size());
    EXPECT_EQ(CollisionBits::bitIndex("bitTestFreshA"), next);
    EXPECT_EQ(CollisionBits::bitIndex("bitTestFreshB"), next + 1);
    EXPECT_EQ(CollisionBits::bitIndex("bitTestFreshA"), next);

    const std::string xml = "<collideWith><entry>bitTestFreshC</entry><entry>shipPhysical</entry></collideWith>";
    unsigned first = readXml(xml).setBits;
    EXPECT_EQ(readXml(xml).setBits, first) << "reading the same template again gives the same bits";
    // bitTestFreshC is the third new name. With next = 6 it gets index 8, and the mask is 256 | 8
    // = 264.
    EXPECT_EQ(first, (1u << (next + 2)) | 8u);
}

TEST(BitCollection, SetAndClearByName) {
    CollisionBits bits;
    bits.set("shipPhysical", true);
    bits.set("groundPhysical", true);
    bits.set("shipPhysical", false);
    EXPECT_EQ(bits.bits(), 2u);
    // "*" addresses all 32 bits at once, those without a name included.
    bits.set("*", true);
    EXPECT_EQ(bits.bits(), 0xFFFFFFFFu);
    bits.set("*", false);
    EXPECT_EQ(bits.bits(), 0u);
}

struct ApplyCase {
    std::string name;
    std::string xml;
    unsigned current;  // the value before the template is applied
    unsigned expected;
};

class BitCollectionXml : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(BitCollectionXml, ReadAndApply) {
    const ApplyCase& tc = GetParam();
    // Without a merge the current value is dropped: 1 with entries 8 and 2 gives 10. With
    // merge="true" it is kept: 5 with 8 and 2 added is 15, and removing 4 leaves 11. Removals win
    // over entries.
    EXPECT_EQ(readXml(tc.xml).apply(tc.current), tc.expected);
}

// bulletPhysical = 1, groundPhysical = 2, crewLogical = 4, shipPhysical = 8.
INSTANTIATE_TEST_SUITE_P(
    BitCollection, BitCollectionXml,
    ::testing::Values(
        ApplyCase{"EntriesReplace", "<c><entry>shipPhysical</entry><entry>groundPhysical</entry></c>", 1, 10},
        ApplyCase{"MergeAddsAndRemoves",
                  "<c merge=\"true\"><entry>shipPhysical</entry><entry>groundPhysical</entry>"
                  "<remove>crewLogical</remove></c>",
                  5, 11},
        ApplyCase{"MergeInCapitals", "<c merge=\"TRUE\"><entry>shipPhysical</entry></c>", 1, 9},
        ApplyCase{"OtherMergeValueReplaces", "<c merge=\"yes\"><entry>shipPhysical</entry></c>", 1, 8},
        ApplyCase{"MergeWithOneRemoveTakesOneBit", "<c merge=\"true\"><remove>groundPhysical</remove></c>", 15, 13},
        ApplyCase{"StarEntryIsEveryBit", "<c><entry>*</entry></c>", 0, 0xFFFFFFFFu},
        ApplyCase{"StarRemoveBeatsEntries", "<c><entry>shipPhysical</entry><remove>*</remove></c>", 0, 0},
        ApplyCase{"NoChildrenGivesZero", "<c/>", 7, 0},
        ApplyCase{"OtherChildrenIgnored", "<c><bit>shipPhysical</bit><entry>crewLogical</entry></c>", 0, 4},
        ApplyCase{"EmptyEntryIgnored", "<c><entry></entry><entry>crewLogical</entry></c>", 0, 4}),
    [](const auto& info) { return info.param.name; });

TEST(BitCollection, EmptyNameIsReportedAndIgnored) {
    ErrorCapture errors;
    EXPECT_EQ(readXml("<collideWith><entry/><remove> </remove></collideWith>").setBits, 0u);
    EXPECT_TRUE(errors.saw("<entry> in <collideWith> has no bit name"));
}

TEST(BitCollection, WritesEntriesInBitOrder) {
    CollisionBits::TemplValue v;
    // The ship's bit is put in first here, yet the bullet's entry must come out first, because the
    // writer goes by bit index (0 before 3).
    v.setBits = CollisionBits::bitOf("shipPhysical") | CollisionBits::bitOf("bulletPhysical");
    v.clearBits = CollisionBits::bitOf("crewLogical");
    TiXmlElement e("collideWith");
    CollisionBits::writeXml(v, e);
    EXPECT_EQ(children(e),
              (std::vector<std::string>{"entry:bulletPhysical", "entry:shipPhysical", "remove:crewLogical"}));
    // Bits to clear do not by themselves make the writer add a merge attribute.
    EXPECT_EQ(e.Attribute("merge"), nullptr);
}

TEST(BitCollection, WrittenValueReadsBackTheSame) {
    for (const char* xml : {"<c><entry>*</entry><remove>shipPhysical</remove></c>",
                            "<c><entry>groundPhysical</entry><entry>rootPhysical</entry></c>"}) {
        CollisionBits::TemplValue v = readXml(xml);
        TiXmlElement e("c");
        CollisionBits::writeXml(v, e);
        CollisionBits::TemplValue back = CollisionBits::readXml(e);
        EXPECT_EQ(back.setBits, v.setBits) << xml;
        EXPECT_EQ(back.clearBits, v.clearBits) << xml;
    }
}

// A registry of its own, so filling it does not disturb the collision names.
typedef BitCollection<struct OverflowTestTag, unsigned int> OverflowBits;

TEST(BitCollection, ThirtyThirdNameSharesBitZeroAndIsReported) {
    for (int i = 0; i < 32; ++i) OverflowBits::bitIndex("name" + std::to_string(i));
    // Capturing starts after the 32 names that fit, so the count below covers the 33rd name alone.
    // Its index 32 does not fit the mask and falls back to bit 0.
    ErrorCapture errors;
    unsigned bit = OverflowBits::bitOf("name32");
    EXPECT_EQ(bit, OverflowBits::bitOf("name0"));
    EXPECT_EQ(bit, 1u);
    EXPECT_TRUE(errors.saw("Too many bit names: \"name32\"")) << errors.errors().size();
    EXPECT_EQ(errors.errors().size(), 1u) << "reported once, when the name is first met";
}

}  // namespace

#include "object/ComponentFamily.h"

namespace {

// A component with one bit-collection property, as bodies and world settings have.
class CoBitsProbe : public ComponentT<CoBitsProbe> {
public:
    static constexpr const char* className = "CoBitsProbe";
    struct MyDef : ComponentDefT<CoBitsProbe> {
        MyDef() { property("collideWith", &CoBitsProbe::setCollideWith); }
    };
    // The member's current value goes into apply(), so a merging template builds on what an
    // earlier template left there.
    void setCollideWith(const CollisionBits::TemplValue& v) { m_collideWith = v.apply(m_collideWith); }
    unsigned m_collideWith = 0;
};

StrongPtr<CoTempl> probeTemplate(const std::string& xml) {
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    return StrongPtr<CoTempl>(new CoTemplT<CoBitsProbe>(doc.RootElement()));
}

TEST(BitCollection, DerivedTemplateMergesOntoItsParentsBits) {
    StrongPtr<CoTempl> parent = probeTemplate(
        "<bitsProbe><collideWith><entry>shipPhysical</entry><entry>crewLogical</entry></collideWith></bitsProbe>");
    StrongPtr<CoTempl> derived =
        probeTemplate("<bitsProbe><collideWith merge=\"true\"><remove>crewLogical</remove></collideWith></bitsProbe>");
    StrongPtr<Component> c = parent->instantiate(nullptr);
    // The derived template is applied to the component the parent made: the parent left 8 | 4 =
    // 12, and removing crewLogical leaves 8.
    derived->instantiate(c.get());
    EXPECT_EQ(static_cast<CoBitsProbe*>(c.get())->m_collideWith, CollisionBits::bitOf("shipPhysical"));

    TiXmlElement out("bitsProbe");
    parent->writeXml(out);
    ASSERT_NE(out.FirstChildElement("collideWith"), nullptr);
    EXPECT_EQ(children(*out.FirstChildElement("collideWith")),
              (std::vector<std::string>{"entry:crewLogical", "entry:shipPhysical"}));
}

}  // namespace
