#include "PropertyCodec.h"

#include "core/FormatString.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// True when nothing but white space follows the parsed number.
bool onlyBlanksFrom(const char* p) {
    while (*p && isBlank(*p)) ++p;
    return *p == 0;
}
}

const char* elementText(const TiXmlElement& element) {
    const TiXmlNode* first = element.FirstChild();
    if (first && first->ToText()) return first->Value();
    return "";
}

void appendText(TiXmlElement& element, const std::string& text) {
    element.LinkEndChild(new TiXmlText(text));
}

std::unique_ptr<TiXmlElement> scalarSchema() {
    auto e = std::make_unique<TiXmlElement>("xs:element");
    e->SetAttribute("type", "xs:string");
    return e;
}

std::unique_ptr<TiXmlElement> listSchema() {
    auto e = std::make_unique<TiXmlElement>("xs:element");
    TiXmlElement complexType("xs:complexType");
    TiXmlElement sequence("xs:sequence");
    TiXmlElement entry("xs:element");
    entry.SetAttribute("name", "entry");
    entry.SetAttribute("type", "xs:string");
    entry.SetAttribute("minOccurs", "0");
    entry.SetAttribute("maxOccurs", "unbounded");
    sequence.InsertEndChild(entry);
    complexType.InsertEndChild(sequence);
    e->InsertEndChild(complexType);
    return e;
}

bool PropertyCodec<float>::read(const TiXmlElement& e, float& out) {
    const char* text = elementText(e);
    char* end = nullptr;
    out = static_cast<float>(std::strtod(text, &end));  // what atof gives
    return end != text && onlyBlanksFrom(end);
}

void PropertyCodec<float>::write(TiXmlElement& e, const float& v) { appendText(e, formatString("%f", v)); }

bool PropertyCodec<int>::read(const TiXmlElement& e, int& out) {
    const char* text = elementText(e);
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    // atoi has no defined result out of range; clamp, and call it malformed.
    bool inRange = errno != ERANGE && v >= INT_MIN && v <= INT_MAX;
    out = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
    return inRange && end != text && onlyBlanksFrom(end);
}

void PropertyCodec<int>::write(TiXmlElement& e, const int& v) { appendText(e, formatString("%d", v)); }

bool PropertyCodec<bool>::read(const TiXmlElement& e, bool& out) {
    const char* text = elementText(e);
    out = std::strcmp(text, "true") == 0;
    return out || std::strcmp(text, "false") == 0;
}

void PropertyCodec<bool>::write(TiXmlElement& e, const bool& v) { appendText(e, v ? "true" : "false"); }

bool PropertyCodec<std::string>::read(const TiXmlElement& e, std::string& out) {
    out = elementText(e);
    return true;
}

void PropertyCodec<std::string>::write(TiXmlElement& e, const std::string& v) { appendText(e, v); }

namespace {
// Reads up to n numbers from the first 50 characters of the text, split at
// commas and spaces; missing ones are 0 (so an empty text is the zero vector).
// False when a token is not a finite number, or when the cut at 50 characters
// drops something that is not a separator.
bool readNumbers(const TiXmlElement& e, float* out, int n) {
    const std::string all = elementText(e);
    const std::string text = all.substr(0, 50);
    for (int i = 0; i < n; ++i) out[i] = 0;
    bool good = all.size() <= 50 || all.find_first_not_of(", \t\n\r", 50) == std::string::npos;
    int found = 0;
    size_t pos = 0;
    while (found < n) {
        pos = text.find_first_not_of(", \t\n\r", pos);
        if (pos == std::string::npos) break;
        size_t end = text.find_first_of(", \t\n\r", pos);
        if (end == std::string::npos) end = text.size();
        const std::string token = text.substr(pos, end - pos);
        char* stop = nullptr;
        out[found++] = static_cast<float>(std::strtod(token.c_str(), &stop));  // atof
        // Not-a-number and infinities would poison positions and velocities downstream.
        if (stop == token.c_str() || *stop || !std::isfinite(out[found - 1])) {
            good = false;
            out[found - 1] = 0;
        }
        pos = end;
    }
    return good;
}
}

bool PropertyCodec<Vec2>::read(const TiXmlElement& e, Vec2& out) { return readNumbers(e, out.data(), 2); }

void PropertyCodec<Vec2>::write(TiXmlElement& e, const Vec2& v) {
    appendText(e, formatString("%f, %f", v[0], v[1]));
}

bool PropertyCodec<Vec4>::read(const TiXmlElement& e, Vec4& out) { return readNumbers(e, out.data(), 4); }

void PropertyCodec<Vec4>::write(TiXmlElement& e, const Vec4& v) {
    appendText(e, formatString("%f, %f, %f, %f", v[0], v[1], v[2], v[3]));
}

bool PropertyCodec<Mat3>::read(const TiXmlElement& e, Mat3& out) { return readTransformXml(out, &e); }

void PropertyCodec<Mat3>::write(TiXmlElement& e, const Mat3& v) { writeTransformXml(v, &e); }

std::unique_ptr<TiXmlElement> PropertyCodec<Mat3>::schema() {
    return std::make_unique<TiXmlElement>(transformSchemaElement());
}
