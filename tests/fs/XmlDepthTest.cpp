/*
 * Compares the element depth found by a text scan with the depth of the tree TinyXML builds from
 * the same text, then checks that loading a file applies the same limit. The helpers feed one
 * another: nested() builds deep input, scannedDepth() runs the scan on it, and treeDepth()
 * measures what the parser made. The loading tests write to a scratch folder that the fixture
 * mounts as /data, so the mount must be in place before a document is loaded.
 */
#include "FsTestSupport.h"

#include "LogCapture.h"
#include "fs/MountImplFopen.h"
#include "fs/XmlDepth.h"

#include <tinyxml.h>

#include <chrono>
#include <string>

namespace {

std::string nested(size_t depth, const std::string& inner = "") {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += "<e>";
    text += inner;
    for (size_t i = 0; i < depth; ++i) text += "</e>";
    return text;
}

size_t scannedDepth(const std::string& text) {
    // The extra NULs keep a look a few bytes past the end of the text inside the buffer; the
    // parser gets the same padding below.
    const std::string padded = text + std::string(4, '\0');
    return fs::xmlElementDepth(padded.c_str(), fs::kMaxXmlDepth);
}

// The depth of what the parser itself built (kept even when it gave up).
size_t treeDepth(const TiXmlNode* node) {
    size_t deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        // Text, comments and declarations add no level. For <a><b/></a>, b returns 0, a returns 1
        // and the document returns 2.
        if (child->ToElement()) deepest = std::max(deepest, 1 + treeDepth(child));
    }
    return deepest;
}

TEST(XmlDepthTest, CountsEveryLevelTheParserEnters) {
    struct Case {
        const char* what;
        std::string text;
        size_t depth;
    } cases[] = {
        {"empty", "", 0},
        {"one empty element", "<a/>", 1},
        {"siblings and children", "<a><b/><c><d/></c><e>text</e></a>", 3},
        {"ten deep", nested(10), 10},
        {"end tags inside a comment", "<a><!-- </a></a> --><b><c/></b></a>", 3},
        {"end tags inside CDATA", "<a><![CDATA[</a></a>]]><b><c/></b></a>", 3},
        {"end tags inside an attribute", "<a x=\"</a></a>\"><b><c/></b></a>", 3},
        {"an empty-tag mark inside an attribute", "<a x='/>'><b/></a>", 2},
        {"a declaration and a doctype", "<?xml version=\"1.0\"?><!DOCTYPE a><a><b/></a>", 2},
        // A numeric entity runs to the next ';' when everything back to its
        // last 'x' is a hex digit, so these end tags are text to the parser.
        {"end tags inside an entity", "<a>&#x</a></a>x1;<b><c/></b></a>", 3},
        // In UTF-8 (a declaration without an encoding) a four-byte lead byte
        // takes the next three bytes with it, end tag or not.
        {"an end tag inside a UTF-8 sequence", "<?xml version=\"1.0\"?><a>\xF0</a><b><c/></b></a>", 3},
        {"at the limit", nested(fs::kMaxXmlDepth), fs::kMaxXmlDepth},
        {"one past the limit", nested(fs::kMaxXmlDepth + 1), fs::kMaxXmlDepth + 1},
        {"fifty thousand deep", nested(50000), fs::kMaxXmlDepth + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scannedDepth(c.text), c.depth);
        // Past the limit the scan answers limit + 1 whatever the real depth (50000 gives the same
        // as one too many), so there is nothing exact to compare. It also keeps the recursive
        // parser and treeDepth() off very deep input.
        if (c.depth <= fs::kMaxXmlDepth) {
            // The scan agrees with the parser.
            TiXmlDocument doc;
            doc.Parse((c.text + std::string(4, '\0')).c_str());
            EXPECT_EQ(treeDepth(&doc), c.depth);
        }
    }
}

class XmlLoadTest : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        fs::mount("/data", new fs::MountImplFopen(m_folder.path()));
    }
    ScratchFolder m_folder;
};

TEST_F(XmlLoadTest, DocumentsNestedPastTheLimitAreRefusedBeforeParsing) {
    struct Case {
        size_t depth;
        bool loads;
    } cases[] = {{1, true}, {fs::kMaxXmlDepth, true}, {fs::kMaxXmlDepth + 1, false}, {60000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        m_folder.write("deep.xml", nested(c.depth, "leaf"));
        // A fresh capture for each depth, so a refusal logged for one case cannot count for the
        // next.
        LogCapture log("fs");
        TiXmlDocument doc;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(fs::loadXml(doc, "/data/deep.xml"), c.loads);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(log.saw("elements nest more than 256 levels deep"), !c.loads);
        if (c.loads) {
            EXPECT_EQ(treeDepth(&doc), c.depth);
        }
    }
    EXPECT_EQ(errors(), "");
}

TEST_F(XmlLoadTest, LineEndsAreReadAsTheParserReadsThem) {
    // The \r\n must count as one line break, or <b> would not be on row 2. The lone \r inside <b>
    // is white space, which TinyXML condenses to a single space.
    m_folder.write("lines.xml", "<a>\r\n<b>x\ry</b>\r</a>");
    TiXmlDocument doc;
    ASSERT_TRUE(fs::loadXml(doc, "/data/lines.xml"));
    EXPECT_STREQ(doc.RootElement()->FirstChildElement("b")->GetText(), "x y");
    EXPECT_EQ(doc.RootElement()->FirstChildElement("b")->Row(), 2);
}

}  // namespace
