/*
 * Exercises the table that maps damage types to factors, first as bare XML and then on pieces of a
 * live ship. The reading tests turn a string into an element, pass it through `readXmlFloatMap`
 * and compare the whole map, so a leftover or missing row fails too. Rejected rows are checked
 * through a `LogCapture`, which has to exist before the read. The level tests look at the factors
 * and health that result on a piece.
 */
#include "ship/CoShipMaterial.h"

#include "LogCapture.h"
#include "ShipTestLevel.h"
#include "object/CoTempl.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

using namespace shiptest;

namespace {

// Returns a deep copy, because the document and the nodes it owns die on return. The XML must have
// a root element, since the pointer is dereferenced unchecked.
TiXmlElement parse(const std::string& xml) {
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    return *doc.RootElement();
}

DamageScaleMap read(const std::string& xml) {
    DamageScaleMap map;
    readXmlFloatMap(map, parse(xml));
    return map;
}

// The second fire row (2) loses to the first (0.5). An empty key element still counts as a key,
// and the value "x", which is no number, reads as 0.
TEST(CoShipMaterial, ReadsEntriesOfKeyAndValueAndKeepsTheFirstOfAKey) {
    EXPECT_EQ(read("<damageScale><entry><key>fire</key><val>0.5</val></entry>"
                   "<entry><key>fire</key><val>2</val></entry><entry><key/><val>x</val></entry>"
                   "<entry><key>ice</key><val>3</val></entry></damageScale>"),
              (DamageScaleMap{{"fire", 0.5f}, {"", 0.0f}, {"ice", 3.0f}}));
}

TEST(CoShipMaterial, SkipsAnEntryWithoutKeyOrValueWithALogLine) {
    LogCapture log("error");
    EXPECT_EQ(read("<damageScale>\n<entry><val>1</val></entry>\n<entry><key>fire</key></entry>\n"
                   "<entry><key>ice</key><val>0.5</val></entry></damageScale>"),
              (DamageScaleMap{{"ice", 0.5f}}));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find(":2:"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("\"key\""), std::string::npos);
    EXPECT_NE(log.lines()[1].find("\"val\""), std::string::npos);
}

TEST(CoShipMaterial, AFactorThatIsNotFiniteIsLoggedAndItsRowSkipped) {
    // 1e39 is finite as a double but beyond the float range of about 3.4e38, so it is rejected
    // like the written infinities.
    for (const char* factor : {"nan", "-inf", "Infinity", "1e39"}) {
        SCOPED_TRACE(factor);
        LogCapture log("error");
        // The document is named and stays alive during the read, so that the log line can start
        // with "wood.xml:2".
        TiXmlDocument doc("wood.xml");
        doc.Parse((std::string("<damageScale>\n<entry><key>fire</key><val>") + factor +
                   "</val></entry>\n<entry><key>ice</key><val>0.5</val></entry></damageScale>")
                      .c_str());
        DamageScaleMap map;
        readXmlFloatMap(map, *doc.RootElement());
        EXPECT_EQ(map, (DamageScaleMap{{"ice", 0.5f}}));
        EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("wood.xml:2: damage scale \"") + factor +
                                                        "\" of \"fire\" is not a finite number; the row is skipped"});
    }
    // On a piece, fire then bites as an unlisted type would: a hit is no longer fatal.
    LogCapture quiet("error");
    ShipLevel level(ship("ship", 0, 0,
                         piece("V", "/core", 0, 0) +
                             piece("P", "/plate", 40, 0,
                                   "<shipMaterial><damageScale><entry><key>fire</key><val>nan</val></entry>"
                                   "</damageScale></shipMaterial>") +
                             weld("w", 20, 0, {"V", "P"})));
    // The call returns the factor of an unlisted type, 0.19, while the health lost is 10 x 0.19 =
    // 1.9.
    EXPECT_NEAR(level.healthOf("/ship.P")->damage(10, "fire"), 0.19f, 1e-6f);
    EXPECT_NEAR(level.healthOf("/ship.P")->m_hp, 100 - 1.9f, 1e-4f);
}

TEST(CoShipMaterial, WritesRowsInKeyOrderAsTheFloatCodecDoes) {
    TiXmlElement out("damageScale");
    writeXmlFloatMap({{"ice", 1.0f}, {"crush", 0.25f}}, out);
    TiXmlPrinter printer;
    // Stream printing leaves out indentation and line breaks, so the result can be compared as one
    // string.
    printer.SetStreamPrinting();
    out.Accept(&printer);
    EXPECT_EQ(std::string(printer.CStr()),
              "<damageScale><entry><key>crush</key><val>0.25</val></entry>"
              "<entry><key>ice</key><val>1</val></entry></damageScale>");
}

struct ScaleCase {
    const char* type;
    float freezeLevel;
    float factor;
};

TEST(CoShipMaterial, FactorOfATypeWithAndWithoutIce) {
    ShipLevel level(ship("ship", 0, 0,
                         piece("P", "/plate", 0, 0,
                               "<shipMaterial><damageScale><entry><key>fire</key><val>0</val></entry>"
                               "<entry><key>ice</key><val>0.3</val></entry></damageScale></shipMaterial>")));
    // An unlisted type gets 0.19. Ice on the piece adds 0.2 whatever its level: fire goes from 0
    // to 0.2 at level 2, crush from 0.19 to 0.39 at 0.01. The ice type itself stays at 0.3.
    const std::vector<ScaleCase> cases = {
        {"fire", 0, 0.0f}, {"fire", 2, 0.2f}, {"crush", 0, 0.19f}, {"crush", 0.01f, 0.39f},
        {"ice", 2, 0.3f},  {"ice", 0, 0.3f},  {"bite", 0, 0.19f},
    };
    CoShipMaterial* material = level.go("/ship.P")->co<CoShipMaterial>();
    for (const ScaleCase& c : cases) {
        // All cases share one piece, so the level is set each time, also back to 0.
        level.pieceOf("/ship.P")->setFreezeLevel(c.freezeLevel);
        EXPECT_NEAR(material->damageScale(c.type), c.factor, 1e-6f) << c.type << " at ice " << c.freezeLevel;
    }
}

TEST(CoShipMaterial, AChildTemplatesTableReplacesItsParentsWhole) {
    ShipLevel level(ship("ship", 0, 0,
                         piece("P", "/plate", 0, 0,
                               "<shipMaterial><damageScale><entry><key>ice</key><val>4</val></entry>"
                               "</damageScale></shipMaterial>")));
    EXPECT_EQ(level.go("/ship.P")->co<CoShipMaterial>()->m_damageScale, (DamageScaleMap{{"ice", 4.0f}}));
    // The piece's own material gives no name, so this one is still inherited although the table
    // was replaced.
    EXPECT_EQ(level.go("/ship.P")->co<CoShipMaterial>()->m_name, "wood");
}

}  // namespace
