#pragma once
/// The text forms in which property values are read from and written to the
/// XML of component templates. `PropertyCodec<T>` has, for each supported value
/// type T:
///   kind()          what the text should hold, for error messages;
///   read(e, out)    decodes e's value into out; returns false when the text is
///                   malformed (out then holds the fallback the rules give:
///                   0, false, empty);
///   write(e, v)     appends v's encoding to the element, which the caller emptied;
///   schema()        a new element describing the value for an XML schema.
/// "Text" is the element's first child when that is a text node, else empty.
/// A component class with a value type of its own specialises the codec in its
/// own header.

#include "core/Matrix.h"
#include "object/NumberList.h"

#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

template <class T>
struct PropertyCodec;  // no codec for this value type

/// The element's text: its first child when that is a text node, else "".
const char* elementText(const TiXmlElement& element);
/// What an element holds, for reports: its text, or, when it has none, its
/// child elements as compact XML (a value made of steps or entries), cut to
/// a few hundred characters.
std::string elementContent(const TiXmlElement& element);
/// Appends one text node.
void appendText(TiXmlElement& element, const std::string& text);
/// Where an element stands, for reports: "file:line" (the document's name is
/// the file; empty for an element outside a document).
std::string elementLocation(const TiXmlElement& element);
/// A bad value or element in data: logged on channel "error" after the
/// element's location (unless a `DataReportMemory` scope holds the line
/// already). The caller goes on with the fallback.
void logDataError(const TiXmlElement& at, const std::string& text);

/// Appends one "entry" element per pair of the map, in its order: a "key"
/// holding the key's text and a "val" written by the value's codec.
template <class Map>
void writeKeyValEntries(const Map& map, TiXmlElement& element);

/// `xs:element` with `type` "xs:string": the schema of every scalar value.
std::unique_ptr<TiXmlElement> scalarSchema();
/// `xs:element` > `xs:complexType` > `xs:sequence` > an unbounded `xs:element` named "entry".
std::unique_ptr<TiXmlElement> listSchema();

template <>
struct PropertyCodec<float> {
    static const char* kind() { return "a number"; }
    static bool read(const TiXmlElement& e, float& out);  // `readDataFloat` of the text
    static void write(TiXmlElement& e, const float& v);   // `dataFloatText`
    static std::unique_ptr<TiXmlElement> schema() { return scalarSchema(); }
};

template <>
struct PropertyCodec<int> {
    static const char* kind() { return "a whole number"; }
    /// `readDataInt` of the text: its leading number (0 without one; beyond
    /// int's range, the bound on its side); good only for a whole number in
    /// range and nothing else.
    static bool read(const TiXmlElement& e, int& out);
    static void write(TiXmlElement& e, const int& v);  // "%d"
    static std::unique_ptr<TiXmlElement> schema() { return scalarSchema(); }
};

template <>
struct PropertyCodec<bool> {
    static const char* kind() { return "true or false"; }
    static bool read(const TiXmlElement& e, bool& out);  // true exactly for "true"
    static void write(TiXmlElement& e, const bool& v);
    static std::unique_ptr<TiXmlElement> schema() { return scalarSchema(); }
};

template <>
struct PropertyCodec<std::string> {
    static const char* kind() { return "text"; }
    static bool read(const TiXmlElement& e, std::string& out);  // the text unchanged
    static void write(TiXmlElement& e, const std::string& v);
    static std::unique_ptr<TiXmlElement> schema() { return scalarSchema(); }
};

/// 2-vector: the first two numbers of the first 66 characters of the text,
/// read by `readNumberList` (a missing one is 0, further ones are ignored); 66
/// holds any vector the codecs write. Text beyond the 66 characters is not
/// read; when it holds more than separators the value is reported as
/// malformed.
template <>
struct PropertyCodec<Vec2> {
    static const char* kind() { return "two numbers"; }
    static bool read(const TiXmlElement& e, Vec2& out);
    static void write(TiXmlElement& e, const Vec2& v);  // "a, b", each by `dataFloatText`
    static std::unique_ptr<TiXmlElement> schema() { return scalarSchema(); }
};

/// 4-vector: the same with four numbers.
template <>
struct PropertyCodec<Vec4> {
    static const char* kind() { return "four numbers"; }
    static bool read(const TiXmlElement& e, Vec4& out);
    static void write(TiXmlElement& e, const Vec4& v);  // "a, b, c, d", each by `dataFloatText`
    static std::unique_ptr<TiXmlElement> schema() { return scalarSchema(); }
};

/// 3x3 transform: a list of steps, one child element each.
template <>
struct PropertyCodec<Mat3> {
    /// The bounds of a usable transform (`isUsableTransform`). Levels span a
    /// few thousand pixels and art is scaled by at most tens, so these lie far
    /// beyond any real data; inside them every product a body or a renderer
    /// forms with a shape (and its inverse) stays finite and keeps its
    /// meaning, while a zero scale (which has no inverse) or a number near
    /// float's range (whose products overflow) is out.
    static constexpr float kMaxPosition = 1e6f;  ///< pixels, either axis
    static constexpr float kMinScale = 1e-4f;    ///< each column's length, and its square the area's
    static constexpr float kMaxScale = 1e4f;     ///< the same, from above
    /// Radians: a larger angle is too coarse a float to say which way it points.
    static constexpr float kMaxAngle = 1000.0f;

    static const char* kind() {
        return "a transform whose steps hold numbers, turn by at most 1000 radians and keep each scale between "
               "0.0001 and 10000 and the position within 1000000";
    }
    /// Reads the child elements in document order, each step appended on the
    /// right: "translate" (x, y), "rotate" (radians), "xmirror" (mirror unless
    /// already mirrored), "scale" (sx, sy); other children are skipped. The
    /// numbers are read by `readNumberList`; a missing one is 0. A step with a
    /// token that list refuses, a turn beyond `kMaxAngle`, or one after which
    /// the transform is not usable makes the value bad: out is the identity
    /// and the result false (the caller reports it).
    static bool read(const TiXmlElement& e, Mat3& out);
    /// Appends "translate" (always), "rotate" (when the angle is not 0),
    /// "xmirror" (when mirrored) and "scale" (when a column length differs from
    /// 1 by more than 0.01), with the numbers written by `dataFloatText`, so
    /// each reads back as it was: a scale too small to be usable is written
    /// as it is and refused when read, never written as 0.
    static void write(TiXmlElement& e, const Mat3& v);
    /// An "xs:element" holding a sequence of any number of "translate",
    /// "rotate", "xmirror" and "scale" string elements; the caller names it.
    static std::unique_ptr<TiXmlElement> schema();
};

/// Lists: one "entry" child per item, in document order, each read with the
/// item's codec; other children are ignored.
template <class T>
struct PropertyCodec<std::vector<T>> {
    static const char* kind() { return "\"entry\" elements"; }
    static bool read(const TiXmlElement& e, std::vector<T>& out) {
        out.clear();
        bool good = true;
        for (const TiXmlElement* c = e.FirstChildElement("entry"); c; c = c->NextSiblingElement("entry")) {
            out.emplace_back();
            good = PropertyCodec<T>::read(*c, out.back()) && good;
        }
        return good;
    }
    static void write(TiXmlElement& e, const std::vector<T>& v) {
        // Linked, not inserted: inserting copies the whole entry.
        for (const T& item : v) PropertyCodec<T>::write(*e.LinkEndChild(new TiXmlElement("entry"))->ToElement(), item);
    }
    static std::unique_ptr<TiXmlElement> schema() { return listSchema(); }
};

/// Whether m is a transform data may give: its entries finite, its position
/// within `kMaxPosition`, its column lengths and its area within the scale
/// bounds of `PropertyCodec<Mat3>`.
bool isUsableTransform(const Mat3& m);

template <class Map>
void writeKeyValEntries(const Map& map, TiXmlElement& element) {
    for (const auto& pair : map) {
        TiXmlElement entry("entry");
        TiXmlElement key("key");
        appendText(key, pair.first);
        TiXmlElement val("val");
        PropertyCodec<typename Map::mapped_type>::write(val, pair.second);
        entry.InsertEndChild(key);
        entry.InsertEndChild(val);
        element.InsertEndChild(entry);
    }
}
