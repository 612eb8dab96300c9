/*
 * Checks the conversion between the text of an XML element and typed values, in both directions.
 * Reading goes from text through a parsed document to a value and a success flag; writing fills a
 * fresh element named "p" and prints it on one line for comparison. The tables check value and
 * flag separately, because a malformed text still leaves a definite value behind. Lists are built
 * from the same item conversions, and the last test prints the schema elements the codecs describe
 * themselves with.
 */
#include "object/PropertyCodec.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

namespace {
// Parses one element from its XML text.
struct Xml {
    // The document owns the parsed tree, so an element from root() is valid only while this object
    // lives. The text must hold a root element, since root() dereferences it unchecked.
    explicit Xml(const char* text) { doc.Parse(text); }
    const TiXmlElement& root() const { return *doc.RootElement(); }
    TiXmlDocument doc;
};

// The result starts value-initialised, so a read that leaves it alone yields 0, false or an empty
// container. The flag is optional, for callers that look only at the value.
template <class T>
T decode(const char* xml, bool* good = nullptr) {
    Xml x(xml);
    T out{};
    bool ok = PropertyCodec<T>::read(x.root(), out);
    if (good) *good = ok;
    return out;
}

// Stream printing drops indentation and line breaks, which is what lets the expected texts be
// plain one-line strings.
template <class T>
std::string encode(const T& value) {
    TiXmlElement e("p");
    PropertyCodec<T>::write(e, value);
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    e.Accept(&printer);
    return printer.Str();
}
}  // namespace

// A number followed by other text keeps the number but counts as malformed: "1.5abc" gives 1.5 and
// false. Text that names no finite float gives 0, and so does 1e39, which is beyond the largest
// float of about 3.4e38; it does not become infinity.
TEST(PropertyCodec, Float) {
    const struct {
        const char* xml;
        float value;
        bool good;
    } cases[] = {
        {"<p>1.5</p>", 1.5f, true},   {"<p>-2</p>", -2.f, true},   {"<p> 3e2 </p>", 300.f, true},
        {"<p>abc</p>", 0.f, false},   {"<p/>", 0.f, false},        {"<p>1.5abc</p>", 1.5f, false},
        {"<p><x/>4</p>", 0.f, false},  // the first child is no text: no text at all
        {"<p>nan</p>", 0.f, false},   {"<p>-inf</p>", 0.f, false}, {"<p>1e39</p>", 0.f, false},
    };
    for (const auto& c : cases) {
        bool good = false;
        EXPECT_EQ(decode<float>(c.xml, &good), c.value) << c.xml;
        EXPECT_EQ(good, c.good) << c.xml;
    }
    EXPECT_EQ(encode(1.5f), "<p>1.5</p>");
    EXPECT_EQ(encode(-0.25f), "<p>-0.25</p>");
}

// A fraction is cut and reported: "3.7" gives 3 and false. The smallest int is spelled -2147483647
// - 1 because 2147483648 does not fit an int before the minus is applied.
TEST(PropertyCodec, Int) {
    const struct {
        const char* xml;
        int value;
        bool good;
    } cases[] = {
        {"<p>42</p>", 42, true},
        {"<p>-7</p>", -7, true},
        {"<p>2147483647</p>", 2147483647, true},
        {"<p>-2147483648</p>", -2147483647 - 1, true},
        {"<p>3.7</p>", 3, false},
        {"<p>12abc</p>", 12, false},
        {"<p>x</p>", 0, false},
        {"<p></p>", 0, false},
        // Past int's range: clamped, never cut to 32 bits.
        {"<p>2147483648</p>", 2147483647, false},
        {"<p>-2147483649</p>", -2147483647 - 1, false},
        {"<p>99999999999</p>", 2147483647, false},
        {"<p>-99999999999</p>", -2147483647 - 1, false},
        {"<p>99999999999999999999999</p>", 2147483647, false},
    };
    for (const auto& c : cases) {
        bool good = false;
        EXPECT_EQ(decode<int>(c.xml, &good), c.value) << c.xml;
        EXPECT_EQ(good, c.good) << c.xml;
    }
    EXPECT_EQ(encode(-12), "<p>-12</p>");
}

// Only the exact lower-case words are good. A malformed text also reads as false, so the flag
// alone tells it from a real "false".
TEST(PropertyCodec, Bool) {
    const struct {
        const char* xml;
        bool value;
        bool good;
    } cases[] = {
        {"<p>true</p>", true, true}, {"<p>false</p>", false, true}, {"<p>True</p>", false, false},
        {"<p>1</p>", false, false},  {"<p/>", false, false},
    };
    for (const auto& c : cases) {
        bool good = false;
        EXPECT_EQ(decode<bool>(c.xml, &good), c.value) << c.xml;
        EXPECT_EQ(good, c.good) << c.xml;
    }
    EXPECT_EQ(encode(true), "<p>true</p>");
    EXPECT_EQ(encode(false), "<p>false</p>");
}

// Unlike for numbers, an empty element is well formed here: it is the empty string.
TEST(PropertyCodec, String) {
    bool good = false;
    EXPECT_EQ(decode<std::string>("<p>hello world</p>", &good), "hello world");
    EXPECT_TRUE(good);
    EXPECT_EQ(decode<std::string>("<p/>", &good), "");
    EXPECT_TRUE(good);
    EXPECT_EQ(encode(std::string("a<b")), "<p>a&lt;b</p>");
}

// Only "entry" children become items; the "other" element between them is skipped without making
// the list malformed.
TEST(PropertyCodec, Lists) {
    bool good = false;
    EXPECT_EQ(decode<std::vector<std::string>>("<p><entry>a</entry><other>x</other><entry>b</entry></p>", &good),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(good);
    EXPECT_TRUE(decode<std::vector<std::string>>("<p>loose text</p>").empty());
    EXPECT_EQ(decode<std::vector<int>>("<p><entry>1</entry><entry>-2</entry></p>", &good), (std::vector<int>{1, -2}));
    EXPECT_TRUE(good);
    // A bad item keeps its place (as 0) and marks the list malformed.
    EXPECT_EQ(decode<std::vector<int>>("<p><entry>1</entry><entry>two</entry></p>", &good), (std::vector<int>{1, 0}));
    EXPECT_FALSE(good);

    EXPECT_EQ(encode(std::vector<std::string>{"a", "b"}), "<p><entry>a</entry><entry>b</entry></p>");
    EXPECT_EQ(encode(std::vector<int>{3, 4}), "<p><entry>3</entry><entry>4</entry></p>");
    // An empty list adds no children, so the printer closes the element at once.
    EXPECT_EQ(encode(std::vector<int>{}), "<p />");
}

// A float is described as a plain string, so this schema does not itself reject text that is no
// number. For lists, minOccurs 0 admits the empty list.
TEST(PropertyCodec, Schemas) {
    // Takes over the schema element, which is freed on return; the text is returned as a copy, so
    // it outlives the printer.
    auto text = [](std::unique_ptr<TiXmlElement> e) {
        TiXmlPrinter printer;
        printer.SetStreamPrinting();
        e->Accept(&printer);
        return printer.Str();
    };
    EXPECT_EQ(text(PropertyCodec<float>::schema()), "<xs:element type=\"xs:string\" />");
    EXPECT_EQ(text(PropertyCodec<std::vector<std::string>>::schema()),
              "<xs:element><xs:complexType><xs:sequence><xs:element name=\"entry\" type=\"xs:string\" "
              "minOccurs=\"0\" maxOccurs=\"unbounded\" /></xs:sequence></xs:complexType></xs:element>");
}
