#include "PropertyCodec.h"

#include "object/FormatString.h"

#include <cerrno>
#include <climits>
#include <cmath>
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

bool PropertyCodec<Vec2>::read(const TiXmlElement& e, Vec2& out) {
    std::string text = std::string(elementText(e)).substr(0, 50);
    out = Vec2(0.0f, 0.0f);
    bool good = true;
    int index = 0;
    size_t pos = 0;
    while (index < 2) {
        pos = text.find_first_not_of(", ", pos);
        if (pos == std::string::npos) break;
        size_t end = text.find_first_of(", ", pos);
        std::string token = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        char* stop = nullptr;
        double v = std::strtod(token.c_str(), &stop);
        // Not-a-number and infinities would poison positions and velocities downstream.
        if (stop == token.c_str() || !onlyBlanksFrom(stop) || !std::isfinite(static_cast<float>(v))) {
            good = false;
        } else {
            out[index] = static_cast<float>(v);
        }
        ++index;
        pos = end;
    }
    return good;
}

void PropertyCodec<Vec2>::write(TiXmlElement& e, const Vec2& v) {
    appendText(e, formatString("%f, %f", v.x(), v.y()));
}
