#include "physics/BitCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CollisionBits::TemplValue readXml(const std::string& xml)
{
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    EXPECT_FALSE(doc.Error()) << xml;
    return CollisionBits::readXml(*doc.RootElement());
}

std::vector<std::string> children(const TiXmlElement& e)
{
    std::vector<std::string> out;
    for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement())
        out.push_back(c->ValueStr() + ":" + (c->GetText() ? c->GetText() : ""));
    return out;
}

TEST(BitCollection, StartupNamesHoldTheFirstSixIndices)
{
    EXPECT_EQ(CollisionBits::bitIndex("bulletPhysical"), 0);
    EXPECT_EQ(CollisionBits::bitIndex("groundPhysical"), 1);
    EXPECT_EQ(CollisionBits::bitOf("shipPhysical"), 8u);
    EXPECT_EQ(CollisionBits::bitName(5), "shipChainedPhysical");
    EXPECT_EQ(g_bulletMask, 1u);
    EXPECT_EQ(g_shipMask, 0x3Eu);
}

TEST(BitCollection, NewNamesGetTheNextIndexOnce)
{
    int next = int(CollisionBits::bitStringMap().size());
    EXPECT_EQ(CollisionBits::bitIndex("bitTestFreshA"), next);
    EXPECT_EQ(CollisionBits::bitIndex("bitTestFreshB"), next + 1);
    EXPECT_EQ(CollisionBits::bitIndex("bitTestFreshA"), next);

    const std::string xml = "<collideWith><entry>bitTestFreshC</entry><entry>shipPhysical</entry></collideWith>";
    unsigned first = readXml(xml).setBits;
    EXPECT_EQ(readXml(xml).setBits, first) << "reading the same template again gives the same bits";
    EXPECT_EQ(first, (1u << (next + 2)) | 8u);
}

TEST(BitCollection, SetAndClearByName)
{
    CollisionBits bits;
    bits.set("shipPhysical", true);
    bits.set("groundPhysical", true);
    bits.set("shipPhysical", false);
    EXPECT_EQ(bits.bits(), 2u);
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

TEST_P(BitCollectionXml, ReadAndApply)
{
    const ApplyCase& tc = GetParam();
    EXPECT_EQ(readXml(tc.xml).apply(tc.current), tc.expected);
}

// bulletPhysical = 1, groundPhysical = 2, crewLogical = 4, shipPhysical = 8.
INSTANTIATE_TEST_SUITE_P(BitCollection, BitCollectionXml, ::testing::Values(
    ApplyCase{"EntriesReplace", "<c><entry>shipPhysical</entry><entry>groundPhysical</entry></c>", 1, 10},
    ApplyCase{"MergeAddsAndRemoves",
              "<c merge=\"true\"><entry>shipPhysical</entry><entry>groundPhysical</entry>"
              "<remove>crewLogical</remove></c>", 5, 11},
    ApplyCase{"MergeInCapitals", "<c merge=\"TRUE\"><entry>shipPhysical</entry></c>", 1, 9},
    ApplyCase{"OtherMergeValueReplaces", "<c merge=\"yes\"><entry>shipPhysical</entry></c>", 1, 8},
    ApplyCase{"MergeWithOneRemoveTakesOneBit", "<c merge=\"true\"><remove>groundPhysical</remove></c>", 15, 13},
    ApplyCase{"StarEntryIsEveryBit", "<c><entry>*</entry></c>", 0, 0xFFFFFFFFu},
    ApplyCase{"StarRemoveBeatsEntries", "<c><entry>shipPhysical</entry><remove>*</remove></c>", 0, 0},
    ApplyCase{"NoChildrenGivesZero", "<c/>", 7, 0},
    ApplyCase{"OtherChildrenIgnored", "<c><bit>shipPhysical</bit><entry>crewLogical</entry></c>", 0, 4},
    ApplyCase{"EmptyEntryIgnored", "<c><entry></entry><entry>crewLogical</entry></c>", 0, 4}),
    [](const auto& info) { return info.param.name; });

TEST(BitCollection, WritesEntriesInBitOrder)
{
    CollisionBits::TemplValue v;
    v.setBits = CollisionBits::bitOf("shipPhysical") | CollisionBits::bitOf("bulletPhysical");
    v.clearBits = CollisionBits::bitOf("crewLogical");
    TiXmlElement e("collideWith");
    CollisionBits::writeXml(v, e);
    EXPECT_EQ(children(e), (std::vector<std::string>{"entry:bulletPhysical", "entry:shipPhysical", "remove:crewLogical"}));
    EXPECT_EQ(e.Attribute("merge"), nullptr);
}

TEST(BitCollection, WrittenValueReadsBackTheSame)
{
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

TEST(BitCollection, ThirtyThirdNameSharesBitZeroAndIsReported)
{
    for (int i = 0; i < 32; ++i) OverflowBits::bitIndex("name" + std::to_string(i));
    testing::internal::CaptureStdout();
    unsigned bit = OverflowBits::bitOf("name32");
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(bit, OverflowBits::bitOf("name0"));
    EXPECT_EQ(bit, 1u);
    EXPECT_NE(log.find("Too many bit names"), std::string::npos) << log;
    EXPECT_NE(log.find("name32"), std::string::npos) << log;
}

}  // namespace
