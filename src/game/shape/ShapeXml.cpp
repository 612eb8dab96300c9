/*
 * Turns shapes into XML elements and back. Reading picks a concrete class by the element's name,
 * decodes its value children through the property codecs, hands them to the setters and rebuilds
 * the shape last. Writing goes the other way, choosing the element by type id and storing only the
 * source values, not the derived pieces. Compound shapes recurse in both directions through
 * "entry" children, each of which acts as a holder for one shape. The element and child names used
 * on the two sides have to stay in step, or saved data will not load again.
 */
#include "shape/ShapeXml.h"

#include "core/FormatString.h"
#include "object/PropertyCodec.h"
#include "shape/ShapeCircle.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeLine.h"
#include "shape/ShapeMulti.h"
#include "shape/ShapePoly.h"
#include "shape/ShapePolyLine.h"
#include "shape/ShapeSpline.h"

#include <tinyxml.h>

#include <strings.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

/// Decodes a value child of a shape element with the property codecs; a
/// malformed text is logged on "error" and leaves the codec's fallback (0, empty).
template <class T>
void readValue(const TiXmlElement* shape, const TiXmlElement* child, T& out) {
    if (PropertyCodec<T>::read(*child, out)) return;
    // The caller is not told of the failure, so one bad value does not stop the rest of the shape
    // from being read.
    logDataError(*child,
                 formatString("Bad value \"%s\" for %s of shape %s: expected %s; read as its fallback",
                              elementText(*child), child->ValueStr(), shape->ValueStr(), PropertyCodec<T>::kind()));
}

// LinkEndChild hands the new element over to the parent, which deletes it with the tree; callers
// must not delete the returned pointer.
TiXmlElement* appendChild(TiXmlElement* parent, const char* name) {
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

// The codec follows from the type of the value, so a getter passed here must yield the type that
// readElement decodes for the same child name.
template <class T>
void appendValue(TiXmlElement* parent, const char* name, const T& value) {
    PropertyCodec<T>::write(*appendChild(parent, name), value);
}

// Finds the first child of that exact name; later duplicates are ignored.
const TiXmlElement* child(const TiXmlElement* element, const char* name) { return element->FirstChildElement(name); }

bool sameIgnoringCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// Fills locals first and passes them to the setters, so a missing child simply leaves the local's
// initial value. An unknown name leaves the shape null.
StrongPtr<Shape> readElement(const TiXmlElement* element) {
    const char* name = element->Value();
    StrongPtr<Shape> shape;
    if (sameIgnoringCase(name, "poly")) {
        StrongPtr<ShapePoly> poly(new ShapePoly);
        std::vector<VertexList> rings;
        if (const TiXmlElement* c = child(element, "rings")) readValue(element, c, rings);
        poly->setRings(rings);
        shape = poly;
    } else if (sameIgnoringCase(name, "convexPoly")) {
        StrongPtr<ShapeConvexPoly> convex(new ShapeConvexPoly);
        VertexList vertices;
        if (const TiXmlElement* c = child(element, "vertices")) readValue(element, c, vertices);
        convex->setVertices(vertices);
        shape = convex;
    } else if (sameIgnoringCase(name, "circle")) {
        StrongPtr<ShapeCircle> circle(new ShapeCircle);
        Vec2 center;
        float radius = 0.0f;
        if (const TiXmlElement* c = child(element, "center")) readValue(element, c, center);
        if (const TiXmlElement* c = child(element, "radius")) readValue(element, c, radius);
        circle->setCenter(center);
        circle->setRadius(radius);
        shape = circle;
    } else if (sameIgnoringCase(name, "line")) {
        StrongPtr<ShapeLine> line(new ShapeLine);
        Vec2 v0, v1;
        if (const TiXmlElement* c = child(element, "v0")) readValue(element, c, v0);
        if (const TiXmlElement* c = child(element, "v1")) readValue(element, c, v1);
        line->setV0(v0);
        line->setV1(v1);
        shape = line;
    } else if (std::strcmp(name, "polyLine") == 0) {
        StrongPtr<ShapePolyLine> polyLine(new ShapePolyLine);
        VertexList vertices;
        if (const TiXmlElement* c = child(element, "vertices")) readValue(element, c, vertices);
        polyLine->setVertices(vertices);
        shape = polyLine;
    } else if (std::strcmp(name, "spline") == 0) {
        StrongPtr<ShapeSpline> spline(new ShapeSpline);
        VertexList vertices;
        if (const TiXmlElement* c = child(element, "vertices")) readValue(element, c, vertices);
        spline->setVertices(vertices);
        // Handle types and the cyclic flag are set only when their child exists; otherwise the
        // spline keeps its own initial values.
        if (const TiXmlElement* c = child(element, "handleTypes")) {
            std::vector<int> types;
            readValue(element, c, types);
            spline->setHandleTypes(types);
        }
        if (const TiXmlElement* c = child(element, "cyclic")) {
            bool cyclic = false;
            readValue(element, c, cyclic);
            spline->setCyclic(cyclic);
        }
        shape = spline;
    } else if (sameIgnoringCase(name, "multi")) {
        StrongPtr<ShapeMulti> multi(new ShapeMulti);
        // Each entry is read as a holder of its own, so compounds can nest. An entry that yields
        // no shape is skipped: of three entries with an empty second one, two shapes are added.
        for (const TiXmlElement* entry = element->FirstChildElement("entry"); entry;
             entry = entry->NextSiblingElement("entry"))
            if (StrongPtr<Shape> item = readShape(entry)) multi->addShape(item);
        shape = multi;
    }
    // Has to come after the setters: a spline's band pieces, for instance, are made from both its
    // points and its cyclic flag. Items of a compound were already rebuilt by their own
    // readElement call.
    if (shape) shape->rebuild();
    return shape;
}

}  // namespace

// A null holder counts as an empty one. Only the first child element is looked at; any siblings
// after it are ignored.
StrongPtr<Shape> readShape(const TiXmlElement* holder) {
    const TiXmlElement* element = holder ? holder->FirstChildElement() : nullptr;
    if (!element) return nullptr;
    return readElement(element);
}

// The static casts rely on typeId naming the exact concrete class, so a new shape class needs an
// id of its own as well as a case here and a branch in readElement.
void writeShape(const Shape& shape, TiXmlElement* holder) {
    switch (shape.typeId()) {
    case ShapeMulti::kTypeId: {
        TiXmlElement* element = appendChild(holder, "multi");
        // The entry is appended before its item is written, so an item of a type without a case
        // leaves an empty entry, which the reader skips.
        for (const auto& item : static_cast<const ShapeMulti&>(shape).shapes())
            writeShape(*item, appendChild(element, "entry"));
        break;
    }
    case ShapePoly::kTypeId: {
        appendValue(appendChild(holder, "poly"), "rings", static_cast<const ShapePoly&>(shape).rings());
        break;
    }
    case ShapePolyLine::kTypeId:
        appendValue(appendChild(holder, "polyLine"), "vertices", static_cast<const ShapePolyLine&>(shape).vertices());
        break;
    // The band pieces are left out because rebuild derives them again from the points and the
    // cyclic flag.
    case ShapeSpline::kTypeId: {
        const auto& spline = static_cast<const ShapeSpline&>(shape);
        TiXmlElement* element = appendChild(holder, "spline");
        appendValue(element, "vertices", spline.vertices());
        appendValue(element, "handleTypes", spline.handleTypes());
        appendValue(element, "cyclic", spline.cyclic());
        break;
    }
    case ShapeConvexPoly::kTypeId:
        appendValue(appendChild(holder, "convexPoly"), "vertices",
                    static_cast<const ShapeConvexPoly&>(shape).vertices());
        break;
    case ShapeCircle::kTypeId: {
        const auto& circle = static_cast<const ShapeCircle&>(shape);
        TiXmlElement* element = appendChild(holder, "circle");
        appendValue(element, "center", circle.center());
        appendValue(element, "radius", circle.radius());
        break;
    }
    case ShapeLine::kTypeId: {
        // Written in the form the reader takes, so a line survives a save.
        const auto& line = static_cast<const ShapeLine&>(shape);
        TiXmlElement* element = appendChild(holder, "line");
        appendValue(element, "v0", line.v0());
        appendValue(element, "v1", line.v1());
        break;
    }
    // A type without a case adds nothing to the holder and reports nothing.
    default: break;
    }
}
