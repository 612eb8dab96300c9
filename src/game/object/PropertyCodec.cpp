#include "PropertyCodec.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Strings.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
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

namespace {
bool isTransformSeparator(char c) {
    return c == ',' || std::isspace(static_cast<unsigned char>(c));
}

// Length of the decimal number at the start of s ([sign] digits [. digits]
// [exponent]), 0 when s does not begin with one. Written by hand because
// strtof follows the locale and accepts hex, "inf" and "nan".
size_t scanDecimal(const char* s) {
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    size_t digits = 0;
    while (std::isdigit(static_cast<unsigned char>(s[i]))) { ++i; ++digits; }
    if (s[i] == '.') {
        ++i;
        while (std::isdigit(static_cast<unsigned char>(s[i]))) { ++i; ++digits; }
    }
    if (digits == 0) return 0;
    if (s[i] == 'e' || s[i] == 'E') {
        size_t j = i + 1;
        if (s[j] == '+' || s[j] == '-') ++j;
        if (std::isdigit(static_cast<unsigned char>(s[j]))) {
            while (std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            i = j;
        }
    }
    return i;
}

// Reads up to count numbers; missing ones are 0. Fails on a token that does
// not begin with a number or holds a number beyond float range.
bool readTransformNumbers(const char* text, float* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = 0.0f;
    const char* p = text;
    for (int i = 0; i < count; ++i) {
        while (*p && isTransformSeparator(*p)) ++p;
        if (!*p) return true;
        const size_t len = scanDecimal(p);
        if (len == 0) return false;
        const char* begin = (*p == '+') ? p + 1 : p;
        float value = 0.0f;
        const auto res = std::from_chars(begin, p + len, value);
        if (res.ec != std::errc() || !std::isfinite(value)) return false;
        out[i] = value;
        // Reading stops where the number ends; the rest of the token is skipped.
        p += len;
        while (*p && !isTransformSeparator(*p)) ++p;
    }
    return true;
}

// Appends a child element named name, holding text when it is not null.
void appendStep(TiXmlElement& parent, const char* name, const char* text) {
    TiXmlElement child(name);
    if (text) child.InsertEndChild(TiXmlText(text));
    parent.InsertEndChild(child);
}
}

bool PropertyCodec<Mat3>::read(const TiXmlElement& e, Mat3& out) {
    out = Mat3::identity();
    for (const TiXmlElement* child = e.FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string& name = child->ValueStr();
        float n[2];
        const bool takesNumbers = name == "translate" || name == "rotate" || name == "scale";
        if (takesNumbers && !readTransformNumbers(elementText(*child), n, name == "rotate" ? 1 : 2)) {
            logLine("error", formatMessage("Malformed transform: \"%s\" of line %d holds \"%s\", which is not a list of numbers; using the identity",
                                           name.c_str(), child->Row(), elementText(*child))
                                 .c_str());
            out = Mat3::identity();
            return false;
        }
        if (name == "translate") {
            out = out * Mat3::translation(Vec2(n[0], n[1]));
        } else if (name == "rotate") {
            out = out * Mat3::rotation(n[0]);
        } else if (name == "xmirror") {
            out.setMirrored(true);
        } else if (name == "scale") {
            out = out * Mat3::scale(Vec2(n[0], n[1]));
        }
    }
    return true;
}

void PropertyCodec<Mat3>::write(TiXmlElement& e, const Mat3& v) {
    char text[128];
    const Vec2 position = v.getPosition();
    std::snprintf(text, sizeof text, "%f, %f", position.x(), position.y());
    appendStep(e, "translate", text);

    const float angle = v.getAngle();
    if (angle != 0.0f) {
        std::snprintf(text, sizeof text, "%f", angle);
        appendStep(e, "rotate", text);
    }
    if (v.isMirrored()) appendStep(e, "xmirror", nullptr);

    const Vec2 scale = v.getScale();
    if (std::fabs(scale.x() - 1.0f) > 0.01f || std::fabs(scale.y() - 1.0f) > 0.01f) {
        std::snprintf(text, sizeof text, "%f, %f", scale.x(), scale.y());
        appendStep(e, "scale", text);
    }
}

std::unique_ptr<TiXmlElement> PropertyCodec<Mat3>::schema() {
    TiXmlElement choice("xs:choice");
    choice.SetAttribute("minOccurs", "0");
    choice.SetAttribute("maxOccurs", "unbounded");
    for (const char* step : {"translate", "rotate", "xmirror", "scale"}) {
        TiXmlElement alternative("xs:element");
        alternative.SetAttribute("name", step);
        alternative.SetAttribute("type", "xs:string");
        choice.InsertEndChild(alternative);
    }
    TiXmlElement sequence("xs:sequence");
    sequence.InsertEndChild(choice);
    TiXmlElement complexType("xs:complexType");
    complexType.InsertEndChild(sequence);
    auto element = std::make_unique<TiXmlElement>("xs:element");
    element->InsertEndChild(complexType);
    return element;
}
