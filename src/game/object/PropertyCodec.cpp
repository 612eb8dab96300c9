/*
 * Turns property values into XML and back. Scalar reads take the element's text through
 * `elementText`, vector reads add a length limit in `readVector`, and a transform is built up from
 * child elements, checked after each step. Reads report bad input through their result and log
 * nothing themselves; `logDataError` is there for whoever handles that result. Writers only
 * append, so an element that still holds old content would end up with both.
 */
#include "PropertyCodec.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "object/DataReportMemory.h"
#include "object/NumberList.h"

#include <cmath>
#include <cstring>

// The pointer belongs to the text node, so it must not be kept once the element changes or goes. A
// comment ahead of the text makes the result empty, since only the first child is looked at.
const char* elementText(const TiXmlElement& element) {
    const TiXmlNode* first = element.FirstChild();
    if (first && first->ToText()) return first->Value();
    return "";
}

std::string elementContent(const TiXmlElement& element) {
    const char* text = elementText(element);
    if (*text || !element.FirstChildElement()) return text;
    // Enough to show the step or entry at fault in any value a person writes.
    const size_t kShown = 200;
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    // The size is tested before each child, so a long value is not printed whole. One big child
    // can still overshoot, which is why the text is cut again below.
    for (const TiXmlNode* c = element.FirstChild(); c && printer.Size() <= kShown; c = c->NextSibling())
        c->Accept(&printer);
    std::string shown = printer.Str();
    if (shown.size() > kShown) shown = shown.substr(0, kShown) + "...";
    return shown;
}

std::string elementLocation(const TiXmlElement& element) {
    const TiXmlDocument* doc = element.GetDocument();
    // An element built in code instead of parsed has no known row, and TinyXML gives 0 for it.
    return formatString("%s:%d", doc ? doc->Value() : "", element.Row());
}

void logDataError(const TiXmlElement& at, const std::string& text) {
    const std::string line = elementLocation(at) + ": " + text;
    // The location is part of the remembered line, so the same mistake in two places is reported
    // for both.
    if (DataReportMemory::firstReport(line)) logLine("error", line.c_str());
}

void appendText(TiXmlElement& element, const std::string& text) { element.LinkEndChild(new TiXmlText(text)); }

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
    // `InsertEndChild` stores a copy, so the tree is put together from the inside out: anything
    // added to `entry` after this line would be missing from the schema.
    sequence.InsertEndChild(entry);
    complexType.InsertEndChild(sequence);
    e->InsertEndChild(complexType);
    return e;
}

bool PropertyCodec<float>::read(const TiXmlElement& e, float& out) {
    return readDataFloat(elementText(e), out) == DataNumber::Good;
}

void PropertyCodec<float>::write(TiXmlElement& e, const float& v) { appendText(e, dataFloatText(v)); }

bool PropertyCodec<int>::read(const TiXmlElement& e, int& out) {
    return readDataInt(elementText(e), out) == DataNumber::Good;
}

void PropertyCodec<int>::write(TiXmlElement& e, const int& v) { appendText(e, formatString("%d", v)); }

bool PropertyCodec<bool>::read(const TiXmlElement& e, bool& out) {
    const char* text = elementText(e);
    // The match is exact: "TRUE" or "1" leaves `out` false and also returns false, which tells it
    // apart from a real "false".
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
// Only the first characters of a vector's text are read: room for four
// numbers as `dataFloatText` writes them at their longest ("-1.00071476e-28")
// and the ", " between them, so a written vector always reads back. A cut
// that drops more than separators is reported.
const size_t kVectorTextLength = 4 * 15 + 3 * 2;

bool readVector(const TiXmlElement& e, float* out, int n) {
    const std::string text = elementText(e);
    bool cutClean = true;
    // The tail starts at index 66. A digit there marks the value as malformed, while a tail of
    // separators alone does not.
    for (size_t i = kVectorTextLength; i < text.size(); ++i) cutClean = cutClean && isNumberSeparator(text[i]);
    // Read before the cut is judged, so `out` gets the numbers of the first 66 characters even
    // when the result is false.
    const bool good = readNumberList(text.substr(0, kVectorTextLength).c_str(), out, n);
    return good && cutClean;
}
}  // namespace

bool PropertyCodec<Vec2>::read(const TiXmlElement& e, Vec2& out) { return readVector(e, out.data(), 2); }

namespace {
// The numbers as a list reads them: "a, b, ...".
std::string numberListText(const float* v, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += (i ? ", " : "") + dataFloatText(v[i]);
    return text;
}
}  // namespace

void PropertyCodec<Vec2>::write(TiXmlElement& e, const Vec2& v) { appendText(e, numberListText(v.data(), 2)); }

bool PropertyCodec<Vec4>::read(const TiXmlElement& e, Vec4& out) { return readVector(e, out.data(), 4); }

void PropertyCodec<Vec4>::write(TiXmlElement& e, const Vec4& v) { appendText(e, numberListText(v.data(), 4)); }

namespace {
// Appends a child element named name, holding text when it is not null.
void appendStep(TiXmlElement& parent, const char* name, const char* text) {
    // Linked, not inserted: inserting copies the node.
    TiXmlNode* child = parent.LinkEndChild(new TiXmlElement(name));
    if (text) child->LinkEndChild(new TiXmlText(text));
}
}  // namespace

bool isUsableTransform(const Mat3& m) {
    using Codec = PropertyCodec<Mat3>;
    // This has to come first: every comparison with NaN is false, so a NaN position would pass the
    // `>` tests below. The bottom row is not looked at.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(m(r, c))) return false;
    const Vec2 position = m.getPosition();
    if (std::fabs(position.x()) > Codec::kMaxPosition || std::fabs(position.y()) > Codec::kMaxPosition) return false;
    const Vec2 scale = m.getScale();
    // The absolute determinant, so mirrored transforms pass too. Columns (1, 0) and (1, 1e-9) both
    // have a length of about 1, but their area of 1e-9 lies below the minimum of 1e-4 * 1e-4 =
    // 1e-8.
    const float area = std::fabs(m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0));
    const float minArea = Codec::kMinScale * Codec::kMinScale;
    const float maxArea = Codec::kMaxScale * Codec::kMaxScale;
    // The area too: two columns of sane lengths can still lie almost on one line.
    return scale.x() >= Codec::kMinScale && scale.x() <= Codec::kMaxScale && scale.y() >= Codec::kMinScale &&
           scale.y() <= Codec::kMaxScale && area >= minArea && area <= maxArea;
}

namespace {
// Appends the step the element names to m (other names add nothing). False
// when its numbers are refused or the transform it gives is not usable: a
// later step cannot be trusted to undo an overflow.
bool appendTransformStep(const TiXmlElement& step, Mat3& m) {
    const std::string& name = step.ValueStr();
    // Left unset on purpose of speed or not, it is read only in branches where `readNumberList`
    // has filled it; "rotate" fills just the first number.
    float n[2];
    const bool takesNumbers = name == "translate" || name == "rotate" || name == "scale";
    if (takesNumbers && !readNumberList(elementText(step), n, name == "rotate" ? 1 : 2)) return false;
    if (name == "translate") {
        m = m * Mat3::translation(Vec2(n[0], n[1]));
    } else if (name == "rotate") {
        // Written as a negated `<=` so that a NaN angle is refused as well.
        if (!(std::fabs(n[0]) <= PropertyCodec<Mat3>::kMaxAngle)) return false;
        m = m * Mat3::rotation(n[0]);
    } else if (name == "xmirror") {
        m.setMirrored(true);
    } else if (name == "scale") {
        m = m * Mat3::scale(Vec2(n[0], n[1]));
    }
    // A "scale" holding only "2" is read as 2 and 0, so its second column has no length and the
    // step is refused here.
    return isUsableTransform(m);
}
}  // namespace

bool PropertyCodec<Mat3>::read(const TiXmlElement& e, Mat3& out) {
    out = Mat3::identity();
    for (const TiXmlElement* child = e.FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (!appendTransformStep(*child, out)) {
            // Drops the product of the steps before the bad one, so a caller never gets half a
            // transform. An element without children is good and gives the identity.
            out = Mat3::identity();
            return false;
        }
    }
    return true;
}

void PropertyCodec<Mat3>::write(TiXmlElement& e, const Mat3& v) {
    const Vec2 position = v.getPosition();
    // The steps are written in the order translate, rotate, mirror, scale, because `read`
    // multiplies them in document order and another order would give another transform.
    appendStep(e, "translate", numberListText(position.data(), 2).c_str());

    const float angle = v.getAngle();
    if (angle != 0.0f) appendStep(e, "rotate", dataFloatText(angle).c_str());
    if (v.isMirrored()) appendStep(e, "xmirror", nullptr);

    const Vec2 scale = v.getScale();
    // One axis off by more than 0.01 writes both: 1.02 and 1 give a step, while 1.005 and 1 give
    // none and read back as exactly 1.
    if (std::fabs(scale.x() - 1.0f) > 0.01f || std::fabs(scale.y() - 1.0f) > 0.01f)
        appendStep(e, "scale", numberListText(scale.data(), 2).c_str());
}

std::unique_ptr<TiXmlElement> PropertyCodec<Mat3>::schema() {
    TiXmlElement choice("xs:choice");
    // An unbounded choice allows the steps in any order and number, as `read` does; a plain
    // sequence of the four would fix their order.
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
