/*
 * Reads and writes a random range as XML and builds its schema, with one set of templates behind
 * both the float and the four-number codec. Reading gathers one result over all the parts it
 * finds. Writing uses min and max children only when the two ends differ.
 */
#include "fx/RandRange.h"

namespace {

template <class T>
bool readRange(const TiXmlElement& e, RandRange<T>& out) {
    bool good = true;
    if (const TiXmlElement* lo = e.FirstChildElement("min")) {
        good = PropertyCodec<T>::read(*lo, out.min);
        const TiXmlElement* hi = e.FirstChildElement("max");
        if (hi) {
            // The read stands before the && so that it runs even when min was malformed.
            good = PropertyCodec<T>::read(*hi, out.max) && good;
        } else {
            out.max = out.min;
            good = false;
        }
    } else {
        // Without a min child the element's own text sets both ends, and a max child is not looked
        // at.
        good = PropertyCodec<T>::read(e, out.min);
        out.max = out.min;
    }
    // Set back first, so an element without this child does not keep an earlier value of out.
    out.androidScale = 1.0f;
    if (const TiXmlElement* scale = e.FirstChildElement("androidScale")) {
        good = PropertyCodec<float>::read(*scale, out.androidScale) && good;
    }
    return good;
}

template <class T>
void appendChild(TiXmlElement& e, const char* name, const T& value) {
    TiXmlElement child(name);
    // Filled before it is inserted, because InsertEndChild stores a copy.
    PropertyCodec<T>::write(child, value);
    e.InsertEndChild(child);
}

template <class T>
void writeRange(TiXmlElement& e, const RandRange<T>& v) {
    if (v.max == v.min) {
        PropertyCodec<T>::write(e, v.min);
    } else {
        appendChild(e, "min", v.min);
        appendChild(e, "max", v.max);
    }
    // 1 is what reading restores when the child is absent, so it is left out.
    if (v.androidScale != 1.0f) appendChild(e, "androidScale", v.androidScale);
}

// Mixed content: the plain text, or the optional children.
std::unique_ptr<TiXmlElement> rangeSchema() {
    TiXmlElement sequence("xs:sequence");
    for (const char* name : {"min", "max", "androidScale"}) {
        TiXmlElement child("xs:element");
        child.SetAttribute("name", name);
        child.SetAttribute("type", "xs:string");
        // Each child is optional here, so the schema accepts min without max, which readRange
        // still reports as malformed.
        child.SetAttribute("minOccurs", "0");
        sequence.InsertEndChild(child);
    }
    TiXmlElement complexType("xs:complexType");
    complexType.SetAttribute("mixed", "true");
    complexType.InsertEndChild(sequence);
    auto element = std::make_unique<TiXmlElement>("xs:element");
    element->InsertEndChild(complexType);
    return element;
}

}  // namespace

bool PropertyCodec<RandRange<float>>::read(const TiXmlElement& e, RandRange<float>& out) { return readRange(e, out); }
void PropertyCodec<RandRange<float>>::write(TiXmlElement& e, const RandRange<float>& v) { writeRange(e, v); }
std::unique_ptr<TiXmlElement> PropertyCodec<RandRange<float>>::schema() { return rangeSchema(); }

bool PropertyCodec<RandRange<Vec4>>::read(const TiXmlElement& e, RandRange<Vec4>& out) { return readRange(e, out); }
void PropertyCodec<RandRange<Vec4>>::write(TiXmlElement& e, const RandRange<Vec4>& v) { writeRange(e, v); }
std::unique_ptr<TiXmlElement> PropertyCodec<RandRange<Vec4>>::schema() { return rangeSchema(); }
