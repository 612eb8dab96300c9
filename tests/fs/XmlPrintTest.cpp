/*
 * Holds fs::printXml to the exact bytes that TinyXML's own SaveFile writes. Documents come from
 * three sources: parsed snippets, nodes linked by hand, and the sample object files on disk. They
 * go through expectPrintedAsTinyXmlSaves(), which prints the document into a string and compares
 * it with the save that tinyXmlSaved() captures in memory.
 */
#include "fs/FileSystem.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// What TinyXML's own save writes for the document.
std::string tinyXmlSaved(const TiXmlDocument& doc) {
    char* text = nullptr;
    size_t length = 0;
    std::FILE* stream = open_memstream(&text, &length);
    EXPECT_TRUE(stream);
    if (!stream) return {};
    EXPECT_TRUE(doc.SaveFile(stream));
    // open_memstream sets text and length reliably only after a flush or close, so the stream is
    // closed before they are read. The buffer then belongs to the caller, hence the free().
    std::fclose(stream);
    // Built from the length, so a NUL byte in the output would not cut the comparison short.
    std::string out(text, length);
    std::free(text);
    return out;
}

void expectPrintedAsTinyXmlSaves(const TiXmlDocument& doc, const std::string& what) {
    // Starts non-empty so that a print which appends instead of replacing fails the comparison.
    std::string printed = "left over from an earlier print";
    ASSERT_TRUE(fs::printXml(doc, printed)) << what;
    EXPECT_EQ(printed, tinyXmlSaved(doc)) << what;
}

}  // namespace

TEST(XmlPrint, ParsedDocumentsPrintAsTinyXmlSavesThem) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty document", ""},
        {"empty element", "<gos/>"},
        {"declaration, comment and unknown node",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><!-- made by hand --><!DOCTYPE gos><gos/>"},
        {"declaration with only a version", "<?xml version=\"1.0\"?><gos/>"},
        {"element with one text child", "<gos><name>ship</name></gos>"},
        {"nested elements and attributes",
         "<gos><go name=\"ship\" instance=\"false\"><placement><childOffset><translate>1, 2</translate>"
         "</childOffset></placement><ship/></go></gos>"},
        {"text mixed with elements", "<a>before<b>inside</b>after<c/>end</a>"},
        {"entities in text and attributes", "<a k=\"&lt;&amp;&gt;&apos;\">x &amp; y &lt; z &gt; &quot;q&quot;</a>"},
        {"attribute holding a double quote", "<a k='say \"hi\"' j=\"it's\"/>"},
        {"control characters", "<a k=\"tab&#x09;here\">line&#x0A;break&#x01;&#x1F;</a>"},
        {"CDATA alone and among elements", "<a><![CDATA[raw <b> & text]]></a><c><d/><![CDATA[more]]></c>"},
        {"bytes above 127", "<a k=\"\xc3\xa9t\xc3\xa9\">\xe2\x82\xac</a>"},
        {"byte-order mark", "\xef\xbb\xbf<gos><a>1</a></gos>"},
        {"comments inside elements", "<a><!-- one --><b/><!--two--></a>"},
    };
    for (const Case& c : cases) {
        TiXmlDocument doc;
        // The parse result is not checked: the empty document is a case too, and what matters is
        // that both writers agree on whatever tree came out.
        doc.Parse(c.text.c_str());
        expectPrintedAsTinyXmlSaves(doc, c.what);
    }
}

TEST(XmlPrint, DocumentsBuiltInCodePrintAsTinyXmlSavesThem) {
    TiXmlDocument doc;
    // InsertEndChild stores a copy and returns it, so later changes must go through the returned
    // pointer, not the temporary.
    TiXmlElement* root = doc.InsertEndChild(TiXmlElement("gos"))->ToElement();
    TiXmlElement* a = root->InsertEndChild(TiXmlElement("a"))->ToElement();
    // A value with a NUL inside: TinyXML writes element names up to it, and
    // encodes it in attribute values and text. (Linked, not inserted: a copy
    // would end the value at the NUL.)
    a->SetAttribute("k", std::string("x\0y", 3));
    a->LinkEndChild(new TiXmlText(std::string("t\0u", 3)));
    TiXmlText cdata("kept as it is");
    // Set before the insert, because the tree receives a copy of the node as it is at that moment.
    cdata.SetCDATA(true);
    root->InsertEndChild(cdata);
    root->LinkEndChild(new TiXmlElement(std::string("na\0me", 5)));
    // An element whose only child is an empty text is not childless: TinyXML writes separate start
    // and end tags for it rather than the short form.
    root->InsertEndChild(TiXmlElement("empty"))->ToElement()->InsertEndChild(TiXmlText(""));
    expectPrintedAsTinyXmlSaves(doc, "built in code");
}

TEST(XmlPrint, TheSampleDataPrintsAsTinyXmlSavesIt) {
    int files = 0;
    const std::filesystem::path objects = std::filesystem::path(TARNWING_SOURCE_DIR) / "data/objects";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(objects)) {
        if (entry.path().extension() != ".xml") continue;
        TiXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(entry.path().string().c_str())) << entry.path();
        expectPrintedAsTinyXmlSaves(doc, entry.path().string());
        ++files;
    }
    // Without this, a moved or empty folder would let the test pass with nothing compared.
    EXPECT_GT(files, 10);
}
