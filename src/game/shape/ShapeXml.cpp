#include "shape/ShapeXml.h"

#include "engine/EngError.h"
#include "shape/ShapeCircle.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeLine.h"
#include "shape/ShapeMulti.h"
#include "shape/ShapePoly.h"
#include "shape/ShapePolyLine.h"
#include "shape/ShapeSpline.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

namespace {

// ---- Value codecs: malformed text reads as 0, false or empty, never an error.

const char* textOf(const TiXmlElement* element) {
    const TiXmlNode* first = element ? element->FirstChild() : nullptr;
    if (first && first->ToText()) return first->Value();
    return "";
}

float readFloat(const TiXmlElement* element) { return static_cast<float>(std::atof(textOf(element))); }

int readInt(const TiXmlElement* element) { return std::atoi(textOf(element)); }

bool readBool(const TiXmlElement* element) { return std::strcmp(textOf(element), "true") == 0; }

/// The first two tokens of the text's first 50 characters, split at commas
/// and spaces; a missing token reads as 0.
Vec2 readVec2(const TiXmlElement* element) {
    std::string text(textOf(element));
    text.resize(std::min<size_t>(text.size(), 50));
    float values[2] = {0.0f, 0.0f};
    size_t pos = 0;
    for (int i = 0; i < 2; ++i) {
        pos = text.find_first_not_of(", ", pos);
        if (pos == std::string::npos) break;
        const size_t end = text.find_first_of(", ", pos);
        values[i] = static_cast<float>(std::atof(text.substr(pos, end - pos).c_str()));
        pos = end;
    }
    return Vec2(values[0], values[1]);
}

template <class Item, class ReadItem>
std::vector<Item> readList(const TiXmlElement* element, ReadItem readItem) {
    std::vector<Item> out;
    if (!element) return out;
    for (const TiXmlElement* entry = element->FirstChildElement("entry"); entry;
         entry = entry->NextSiblingElement("entry"))
        out.push_back(readItem(entry));
    return out;
}

VertexList readVertices(const TiXmlElement* element) { return readList<Vec2>(element, readVec2); }

TiXmlElement* appendChild(TiXmlElement* parent, const char* name) {
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

void appendText(TiXmlElement* parent, const char* name, const std::string& text) {
    appendChild(parent, name)->LinkEndChild(new TiXmlText(text));
}

void appendVec2(TiXmlElement* parent, const char* name, const Vec2& v) {
    appendText(parent, name, formatMessage("%f, %f", static_cast<double>(v.x()), static_cast<double>(v.y())));
}

void appendVertices(TiXmlElement* parent, const char* name, const VertexList& vertices) {
    TiXmlElement* list = appendChild(parent, name);
    for (const Vec2& v : vertices) appendVec2(list, "entry", v);
}

const TiXmlElement* child(const TiXmlElement* element, const char* name) { return element->FirstChildElement(name); }

bool sameIgnoringCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

StrongPtr<Shape> readElement(const TiXmlElement* element) {
    const char* name = element->Value();
    StrongPtr<Shape> shape;
    if (sameIgnoringCase(name, "poly")) {
        StrongPtr<ShapePoly> poly(new ShapePoly);
        poly->setRings(readList<VertexList>(child(element, "rings"), readVertices));
        shape = poly;
    } else if (sameIgnoringCase(name, "convexPoly")) {
        StrongPtr<ShapeConvexPoly> convex(new ShapeConvexPoly);
        convex->setVertices(readVertices(child(element, "vertices")));
        shape = convex;
    } else if (sameIgnoringCase(name, "circle")) {
        StrongPtr<ShapeCircle> circle(new ShapeCircle);
        if (const TiXmlElement* c = child(element, "center")) circle->setCenter(readVec2(c));
        if (const TiXmlElement* r = child(element, "radius")) circle->setRadius(readFloat(r));
        shape = circle;
    } else if (sameIgnoringCase(name, "line")) {
        StrongPtr<ShapeLine> line(new ShapeLine);
        if (const TiXmlElement* v = child(element, "v0")) line->setV0(readVec2(v));
        if (const TiXmlElement* v = child(element, "v1")) line->setV1(readVec2(v));
        shape = line;
    } else if (std::strcmp(name, "polyLine") == 0) {
        StrongPtr<ShapePolyLine> polyLine(new ShapePolyLine);
        polyLine->setVertices(readVertices(child(element, "vertices")));
        shape = polyLine;
    } else if (std::strcmp(name, "spline") == 0) {
        StrongPtr<ShapeSpline> spline(new ShapeSpline);
        spline->setVertices(readVertices(child(element, "vertices")));
        if (const TiXmlElement* types = child(element, "handleTypes"))
            spline->setHandleTypes(readList<int>(types, readInt));
        if (const TiXmlElement* cyclic = child(element, "cyclic")) spline->setCyclic(readBool(cyclic));
        shape = spline;
    } else if (sameIgnoringCase(name, "multi")) {
        StrongPtr<ShapeMulti> multi(new ShapeMulti);
        for (const TiXmlElement* entry = element->FirstChildElement("entry"); entry;
             entry = entry->NextSiblingElement("entry"))
            if (StrongPtr<Shape> item = readShape(entry)) multi->addShape(item);
        shape = multi;
    }
    if (shape) shape->rebuild();
    return shape;
}

}  // namespace

StrongPtr<Shape> readShape(const TiXmlElement* holder) {
    const TiXmlElement* element = holder ? holder->FirstChildElement() : nullptr;
    if (!element) return nullptr;
    return readElement(element);
}

void writeShape(const Shape& shape, TiXmlElement* holder) {
    switch (shape.typeId()) {
    case ShapeMulti::kTypeId: {
        TiXmlElement* element = appendChild(holder, "multi");
        for (const auto& item : static_cast<const ShapeMulti&>(shape).shapes())
            writeShape(*item, appendChild(element, "entry"));
        break;
    }
    case ShapePoly::kTypeId: {
        TiXmlElement* rings = appendChild(appendChild(holder, "poly"), "rings");
        for (const VertexList& ring : static_cast<const ShapePoly&>(shape).rings()) appendVertices(rings, "entry", ring);
        break;
    }
    case ShapePolyLine::kTypeId:
        appendVertices(appendChild(holder, "polyLine"), "vertices", static_cast<const ShapePolyLine&>(shape).vertices());
        break;
    case ShapeSpline::kTypeId: {
        const auto& spline = static_cast<const ShapeSpline&>(shape);
        TiXmlElement* element = appendChild(holder, "spline");
        appendVertices(element, "vertices", spline.vertices());
        TiXmlElement* types = appendChild(element, "handleTypes");
        for (int type : spline.handleTypes()) appendText(types, "entry", formatMessage("%d", type));
        appendText(element, "cyclic", spline.cyclic() ? "true" : "false");
        break;
    }
    case ShapeConvexPoly::kTypeId:
        appendVertices(appendChild(holder, "convexPoly"), "vertices",
                       static_cast<const ShapeConvexPoly&>(shape).vertices());
        break;
    case ShapeCircle::kTypeId: {
        const auto& circle = static_cast<const ShapeCircle&>(shape);
        TiXmlElement* element = appendChild(holder, "circle");
        appendVec2(element, "center", circle.center());
        appendText(element, "radius", formatMessage("%f", static_cast<double>(circle.radius())));
        break;
    }
    case ShapeLine::kTypeId: {
        // Written in the form the reader takes, so a line survives a save.
        const auto& line = static_cast<const ShapeLine&>(shape);
        TiXmlElement* element = appendChild(holder, "line");
        appendVec2(element, "v0", line.v0());
        appendVec2(element, "v1", line.v1());
        break;
    }
    default:
        break;
    }
}
