#include "object/PropertyCodec.h"

#include "core/MatrixTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

const float kPi = 3.14159265f;

// Parses "<t>...</t>" and reads it as a transform.
Mat3 readFrom(const std::string& xml, bool* ok = nullptr) {
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    EXPECT_FALSE(doc.Error()) << xml;
    Mat3 m;
    const bool result = PropertyCodec<Mat3>::read(*doc.RootElement(), m);
    if (ok) *ok = result;
    return m;
}

// The children written for m, as compact XML text.
std::string writeTo(const Mat3& m) {
    TiXmlElement root("t");
    PropertyCodec<Mat3>::write(root, m);
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    root.Accept(&printer);
    return printer.CStr();
}

}  // namespace

TEST(TransformXml, StepsAreAppendedOnTheRight) {
    const Vec2 a =
        readFrom("<t><translate>10, 20</translate><rotate>1.5707963</rotate></t>").transformPoint(Vec2(1, 0));
    EXPECT_NEAR(a.x(), 10.0f, 1e-5f);
    EXPECT_NEAR(a.y(), 21.0f, 1e-5f);
    const Vec2 b =
        readFrom("<t><rotate>1.5707963</rotate><translate>10, 20</translate></t>").transformPoint(Vec2(1, 0));
    EXPECT_NEAR(b.x(), -20.0f, 1e-4f);
    EXPECT_NEAR(b.y(), 11.0f, 1e-4f);
}

TEST(TransformXml, ReadCases) {
    struct Case {
        const char* xml;
        Mat3 expected;
    };
    const Mat3 mirror = [] {
        Mat3 m = Mat3::identity();
        m.setMirrored(true);
        return m;
    }();
    const Case cases[] = {
        {"<t/>", Mat3::identity()},
        {"<t>ignored text<other>1</other></t>", Mat3::identity()},
        {"<t><translate>5</translate></t>", Mat3::translation(Vec2(5, 0))},
        {"<t><translate></translate></t>", Mat3::identity()},
        {"<t><translate>10,20</translate></t>", Mat3::translation(Vec2(10, 20))},
        {"<t><translate>10 20</translate></t>", Mat3::translation(Vec2(10, 20))},
        {"<t><translate> 10 ,, 20 </translate></t>", Mat3::translation(Vec2(10, 20))},
        {"<t><translate>1e1, -2.5E+1</translate></t>", Mat3::translation(Vec2(10, -25))},
        {"<t><translate>+.5, 3.</translate></t>", Mat3::translation(Vec2(0.5f, 3))},
        {"<t><translate>1, 2</translate><translate>3, 4</translate></t>", Mat3::translation(Vec2(4, 6))},
        {"<t><xmirror>anything</xmirror></t>", mirror},
        {"<t><xmirror/><xmirror/></t>", mirror},
        {"<t><scale>2, 3</scale></t>", Mat3::scale(Vec2(2, 3))},
        {"<t><Translate>9, 9</Translate></t>", Mat3::identity()},  // names are case-sensitive
        // Reading stops where the number ends; the rest of the token is ignored.
        {"<t><translate>7px, 8</translate></t>", Mat3::translation(Vec2(7, 8))},
        {"<t><translate>0x10, 8</translate></t>", Mat3::translation(Vec2(0, 8))},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const Mat3 m = readFrom(c.xml, &ok);
        EXPECT_TRUE(ok) << c.xml;
        expectNear(m, c.expected, 1e-6f);
    }
}

TEST(TransformXml, MalformedNumbersGiveIdentityAndFail) {
    const char* cases[] = {
        "<t><translate>10, 20</translate><rotate>abc</rotate></t>",
        "<t><translate>x, 20</translate></t>",
        "<t><scale>2, nan</scale></t>",
        "<t><scale>inf, 1</scale></t>",
        "<t><translate>1e999, 0</translate></t>",
    };
    for (const char* xml : cases) {
        bool ok = true;
        const Mat3 m = readFrom(xml, &ok);
        EXPECT_FALSE(ok) << xml;
        EXPECT_EQ(m, Mat3::identity()) << xml;
    }
}

// A transform must stay one that bodies and renderers can multiply and invert:
// its position within 1e6, each column's length and its area within the
// scale bounds, its turn within 1000 radians. Beyond them the value is bad as
// a malformed one is, and reads as the identity.
TEST(TransformXml, BoundsOfAUsableTransform) {
    const struct {
        const char* xml;
        bool good;
    } cases[] = {
        {"<t><scale>0</scale></t>", false},  // the missing sy is 0 too
        {"<t><scale>0, 0</scale></t>", false},
        {"<t><scale>-0, 1</scale></t>", false},
        {"<t><scale>2</scale></t>", false},
        {"<t><scale>1e20, 1e20</scale></t>", false},
        {"<t><scale>1e30, 1e30</scale></t>", false},
        {"<t><rotate>1e30</rotate><scale>1e30, 1e30</scale></t>", false},
        {"<t><rotate>1e30</rotate></t>", false},
        {"<t><rotate>-1001</rotate></t>", false},
        {"<t><translate>1e30, 0</translate></t>", false},
        {"<t><translate>0, -1000001</translate></t>", false},
        {"<t><scale>1e-5, 1</scale></t>", false},
        {"<t><scale>1, 10001</scale></t>", false},
        // Steps each within bounds that add or multiply out of them.
        {"<t><translate>600000, 0</translate><translate>600000, 0</translate></t>", false},
        {"<t><scale>100, 100</scale><scale>101, 101</scale></t>", false},
        {"<t><scale>100000, 1</scale><scale>0.1, 1</scale></t>", false},  // an overflow is not undone later
        // Columns of usable lengths that lie almost on one line enclose no area.
        {"<t><scale>10000, 0.0001</scale><rotate>0.7853982</rotate><scale>0.0001, 0.0001</scale>"
         "<scale>0.5, 0.5</scale></t>",
         false},
        {"<t><translate>1000000, -1000000</translate></t>", true},
        {"<t><rotate>-1000</rotate></t>", true},
        {"<t><scale>0.0001, -10000</scale></t>", true},
        {"<t><xmirror/><scale>0.05, 0.05</scale><rotate>3.1415927</rotate></t>", true},
        {"<t><scale>100, 100</scale><scale>0.01, 0.01</scale></t>", true},
    };
    for (const auto& c : cases) {
        bool ok = !c.good;
        const Mat3 m = readFrom(c.xml, &ok);
        EXPECT_EQ(ok, c.good) << c.xml;
        EXPECT_TRUE(isUsableTransform(m)) << c.xml;
        if (!c.good) {
            EXPECT_EQ(m, Mat3::identity()) << c.xml;
        }
    }
}

TEST(TransformXml, WriteCases) {
    struct Case {
        Mat3 m;
        const char* xml;
    };
    const Case cases[] = {
        {Mat3::identity(), "<t><translate>0, 0</translate></t>"},
        {canonical(0, 0, 0, 1, 1, true), "<t><translate>0, 0</translate><xmirror /></t>"},
        {canonical(0, 0, 0, 1.005f, 1, false), "<t><translate>0, 0</translate></t>"},
        {canonical(0, 0, 0, 1.02f, 1, false), "<t><translate>0, 0</translate><scale>1.02, 1</scale></t>"},
        {canonical(12.5f, -3, 0.25f, 2, 3, false),
         "<t><translate>12.5, -3</translate><rotate>0.25</rotate><scale>2, 3</scale></t>"},
        {Mat3::scale(Vec2(1, -1)), "<t><translate>0, 0</translate><rotate>-3.1415927</rotate><xmirror /></t>"},
    };
    for (const Case& c : cases) EXPECT_EQ(writeTo(c.m), c.xml);
}

TEST(TransformXml, RoundTripTable) {
    struct Case {
        float x, y, angle, sx, sy;
        bool mirrored;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 1, false},
        {0, 0, 0, 1, 1, true},
        {10, 20, 1.5f, 1, 1, false},
        {-300.25f, 48, -2.5f, 1, 1, true},
        {1, 2, 3.0f, 2, 0.5f, false},
        {1, 2, -0.75f, 0.25f, 4, true},
        {640, 360, kPi / 2, 1.5f, 1.5f, true},
    };
    for (const Case& c : cases) {
        const Mat3 m = canonical(c.x, c.y, c.angle, c.sx, c.sy, c.mirrored);
        const std::string written = writeTo(m);
        const Mat3 back = readFrom(written);
        expectNear(back, m, 1e-5f);
        EXPECT_EQ(back.isMirrored(), c.mirrored) << written;
        EXPECT_EQ(writeTo(back), written);
    }
    // (1, -1) comes back as a turn by pi plus a mirror: the same matrix.
    expectNear(readFrom(writeTo(Mat3::scale(Vec2(1, -1)))), Mat3::scale(Vec2(1, -1)), 1e-5f);
    // A scale within 0.01 of 1 comes back as exactly 1.
    EXPECT_EQ(readFrom(writeTo(Mat3::scale(Vec2(1.005f, 1)))), Mat3::identity());
}

// A written transform's numbers read back as they were: without a turn the
// transform comes back exactly, however small or large its numbers. A scale
// too small to use is written as it is and refused when read, as the same
// steps written by hand are, never written as a scale of 0.
TEST(TransformXml, WrittenNumbersReadBackExactly) {
    const struct {
        float x, y, sx, sy;
        bool mirrored;
    } cases[] = {
        {0.1f, 123456.7f, 0.1f, 3, false},
        {-3.25e-5f, 1e-7f, 1.2345678e-4f, 0.1f, true},
        {-999999.94f, 0.333333343f, 9999.999f, 123.4567f, false},
    };
    for (const auto& c : cases) {
        const Mat3 m = canonical(c.x, c.y, 0, c.sx, c.sy, c.mirrored);
        const std::string written = writeTo(m);
        bool ok = false;
        EXPECT_EQ(readFrom(written, &ok), m) << written;
        EXPECT_TRUE(ok) << written;
    }

    const Mat3 tiny = canonical(10, 20, 0, 1e-7f, 1e-7f, false);
    const std::string written = writeTo(tiny);
    EXPECT_EQ(written, "<t><translate>10, 20</translate><scale>1e-07, 1e-07</scale></t>");
    bool ok = true;
    EXPECT_EQ(readFrom(written, &ok), Mat3::identity());
    EXPECT_FALSE(ok);
    bool byHandOk = true;
    EXPECT_EQ(readFrom("<t><translate>10, 20</translate><scale>1e-7, 1e-7</scale></t>", &byHandOk), Mat3::identity());
    EXPECT_FALSE(byHandOk);
}

TEST(TransformXml, SchemaListsTheFourSteps) {
    const std::unique_ptr<TiXmlElement> schema = PropertyCodec<Mat3>::schema();
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    schema->Accept(&printer);
    EXPECT_EQ(std::string(printer.CStr()),
              "<xs:element><xs:complexType><xs:sequence><xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\">"
              "<xs:element name=\"translate\" type=\"xs:string\" />"
              "<xs:element name=\"rotate\" type=\"xs:string\" />"
              "<xs:element name=\"xmirror\" type=\"xs:string\" />"
              "<xs:element name=\"scale\" type=\"xs:string\" />"
              "</xs:choice></xs:sequence></xs:complexType></xs:element>");
}
