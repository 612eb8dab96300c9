/*
 * Converts a 3x3 transform to and from a list of XML child elements, and builds the schema element
 * for that list. Reading starts from the identity and multiplies each step on the right, in
 * document order. Writing splits the matrix into translate, rotate, xmirror and scale, in the
 * order in which reading them back rebuilds a matrix without shear.
 */
#include "core/Matrix.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"

#include <tinyxml.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool isSeparator(char c) {
    // The cast matters: isspace is undefined for negative char values other than EOF.
    return c == ',' || std::isspace(static_cast<unsigned char>(c));
}

// Length of the decimal number at the start of s ([sign] digits [. digits]
// [exponent]), 0 when s does not begin with one. Written by hand because
// strtof follows the locale and accepts hex, "inf" and "nan".
size_t scanDecimal(const char* s) {
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    // Counts digits on both sides of the point, so "5." and ".5" are numbers while "." and "-" are
    // not.
    size_t digits = 0;
    while (std::isdigit(static_cast<unsigned char>(s[i]))) { ++i; ++digits; }
    if (s[i] == '.') {
        ++i;
        while (std::isdigit(static_cast<unsigned char>(s[i]))) { ++i; ++digits; }
    }
    if (digits == 0) return 0;
    if (s[i] == 'e' || s[i] == 'E') {
        // Looks ahead with j and moves i only if a digit follows: "2e3" has length 3, but "2em"
        // has length 1.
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
bool readNumbers(const char* text, float* out, int count) {
    // Zeroing first lets the early returns leave a full result: "5" read as two numbers gives 5
    // and 0.
    for (int i = 0; i < count; ++i) out[i] = 0.0f;
    if (!text) return true;
    const char* p = text;
    for (int i = 0; i < count; ++i) {
        while (*p && isSeparator(*p)) ++p;
        if (!*p) return true;
        const size_t len = scanDecimal(p);
        if (len == 0) return false;
        // from_chars does not accept a leading plus, so it is stepped over; the end is still p +
        // len.
        const char* begin = (*p == '+') ? p + 1 : p;
        float value = 0.0f;
        const auto res = std::from_chars(begin, p + len, value);
        if (res.ec != std::errc() || !std::isfinite(value)) return false;
        out[i] = value;
        // Reading stops where the number ends; the rest of the token is skipped.
        p += len;
        while (*p && !isSeparator(*p)) ++p;
    }
    return true;
}

void appendText(TiXmlElement* parent, const char* name, const char* text) {
    // TinyXML's InsertEndChild stores a copy, so locals and temporaries will do, but a child must
    // be complete before it is inserted.
    TiXmlElement child(name);
    if (text) child.InsertEndChild(TiXmlText(text));
    parent->InsertEndChild(child);
}

}  // namespace

bool readTransformXml(Mat3& out, const TiXmlElement* element) {
    out = Mat3::identity();
    if (!element) return true;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string& name = child->ValueStr();
        float n[2];
        // Only these three names fill n, and only their branches read it. An element with an
        // unknown name is ignored.
        const bool takesNumbers = name == "translate" || name == "rotate" || name == "scale";
        if (takesNumbers && !readNumbers(child->GetText(), n, name == "rotate" ? 1 : 2)) {
            const char* text = child->GetText();
            logLine("error", formatMessage("Malformed transform: \"%s\" of line %d holds \"%s\", which is not a list of numbers; using the identity",
                                           name.c_str(), child->Row(), text ? text : "")
                                 .c_str());
            // Drops the steps already applied, so the caller never gets half a transform.
            out = Mat3::identity();
            return false;
        }
        if (name == "translate") {
            // Later steps act on a point first. With translate "10, 0" followed by a quarter-turn
            // rotate, (1, 0) turns to (0, 1) and then moves to (10, 1).
            out = out * Mat3::translation(Vec2(n[0], n[1]));
        } else if (name == "rotate") {
            out = out * Mat3::rotation(n[0]);
        } else if (name == "xmirror") {
            // Sets the mirroring instead of toggling it, so two xmirror elements in a row mirror
            // once.
            out.setMirrored(true);
        } else if (name == "scale") {
            out = out * Mat3::scale(Vec2(n[0], n[1]));
        }
    }
    return true;
}

void writeTransformXml(const Mat3& m, TiXmlElement* element) {
    char text[128];
    const Vec2 position = m.getPosition();
    // The largest float takes 47 characters with sign and six decimals, so two of them with the
    // separator fit in 128.
    std::snprintf(text, sizeof text, "%f, %f", position.x(), position.y());
    appendText(element, "translate", text);

    const float angle = m.getAngle();
    // For the identity getAngle gives -0, which compares equal to 0, so no rotate is written.
    if (angle != 0.0f) {
        std::snprintf(text, sizeof text, "%f", angle);
        appendText(element, "rotate", text);
    }
    if (m.isMirrored()) appendText(element, "xmirror", nullptr);

    const Vec2 scale = m.getScale();
    // A scale within 0.01 of 1 on both axes is left out, so 1.005 reads back as 1. getScale
    // returns column lengths, which are never negative; the flip is carried by xmirror alone.
    if (std::fabs(scale.x() - 1.0f) > 0.01f || std::fabs(scale.y() - 1.0f) > 0.01f) {
        std::snprintf(text, sizeof text, "%f, %f", scale.x(), scale.y());
        appendText(element, "scale", text);
    }
}

TiXmlElement transformSchemaElement() {
    TiXmlElement choice("xs:choice");
    // Allows any number of steps in any order, as the reading loop does.
    choice.SetAttribute("minOccurs", "0");
    choice.SetAttribute("maxOccurs", "unbounded");
    for (const char* step : {"translate", "rotate", "xmirror", "scale"}) {
        TiXmlElement alternative("xs:element");
        alternative.SetAttribute("name", step);
        alternative.SetAttribute("type", "xs:string");
        choice.InsertEndChild(alternative);
    }
    // Built from the inside out, because each insertion copies the element as it is at that
    // moment.
    TiXmlElement sequence("xs:sequence");
    sequence.InsertEndChild(choice);
    TiXmlElement complexType("xs:complexType");
    complexType.InsertEndChild(sequence);
    TiXmlElement element("xs:element");
    element.InsertEndChild(complexType);
    return element;
}
