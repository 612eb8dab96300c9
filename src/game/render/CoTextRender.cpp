/*
 * Turns a font's XML description into a `Font` and draws a component's text with it in the
 * graphical world that its placement names. Reading a font falls back value by value, so a bad
 * size or colour costs only that value, while a missing or unknown face gives no font at all.
 * `start` has to run before anything shows, because it registers the renderable whose callback is
 * `draw`. Changing the text or a key only marks the expanded string stale, and the next `draw`
 * rebuilds it before the layout.
 */
#include "render/CoTextRender.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/NumberList.h"
#include "object/NumberRefusals.h"
#include "render/FontFace.h"
#include "render/WoGraphical.h"

#include <tinyxml.h>

#include <cmath>

namespace {

const char* documentName(const TiXmlElement& e) {
    const TiXmlDocument* doc = e.GetDocument();
    return doc ? doc->Value() : "";
}

// `expected` and `fallback` are phrases that complete the message, so a caller must itself apply
// the fallback it names.
void logBadFontValue(const TiXmlElement& child, const char* expected, const char* fallback) {
    logLine("error", formatMessage("%s line %d: font %s \"%s\" is not %s; using %s", documentName(child), child.Row(),
                                   child.Value(), elementText(child), expected, fallback)
                         .c_str());
}

// A colour of the font: a malformed one keeps what could be read, one
// holding a number that is not finite keeps the colour as it was.
void readFontColor(const TiXmlElement& e, Vec4& color) {
    // Has to exist before the read: it counts the numbers refused meanwhile, which tells a
    // non-finite number from a merely malformed text.
    NumberRefusals refusals;
    // A copy, so that a refused number leaves the caller's colour untouched even if others were
    // read before it.
    Vec4 read = color;
    const bool good = PropertyCodec<Vec4>::read(e, read);
    if (refusals.count() > 0) {
        logBadFontValue(e, "four finite numbers", "the default");
    } else {
        if (!good) logBadFontValue(e, "four numbers", "what could be read");
        color = read;
    }
}

}  // namespace

Font* readFontProperty(const TiXmlElement& element) {
    const TiXmlElement* face = element.FirstChildElement("face");
    const std::string faceName = face ? elementText(*face) : "";
    if (faceName.empty()) {
        engError("Font needs a face");
        return nullptr;
    }
    int size = 12;
    if (const TiXmlElement* e = element.FirstChildElement("size")) {
        // Read whole: "4294967308" is past int's range, not 12, and "12px" is no size.
        int given = 0;
        const bool whole = readDataInt(elementText(*e), given) == DataNumber::Good;
        if (whole && given >= CoTextRender::kMinFontSize && given <= CoTextRender::kMaxFontSize) {
            size = given;
        } else {
            logBadFontValue(*e, "a size from 1 to 300", "12");
        }
    }
    bool antialiased = true;
    if (const TiXmlElement* e = element.FirstChildElement("antialiased")) {
        // An element without text keeps the default.
        const std::string text = elementText(*e);
        // Only the text "true" turns it on; "1", for example, turns it off.
        antialiased = text.empty() || text == "true";
    }
    // Records that a colour or a full outline was given, not that it differs from white: an
    // explicit 1, 1, 1, 1 makes another key than no colour element.
    bool coloured = false;
    Vec4 color(1, 1, 1, 1);
    if (const TiXmlElement* e = element.FirstChildElement("color")) {
        coloured = true;
        readFontColor(*e, color);
    }
    Vec4 outlineColor(1, 1, 1, 1);
    float outlineSize = 0;
    const TiXmlElement* outlineColorElement = element.FirstChildElement("outlineColor");
    const TiXmlElement* outlineSizeElement = element.FirstChildElement("outlineSize");
    // An outline needs both elements; one alone is ignored without a message.
    if (outlineColorElement && outlineSizeElement) {
        coloured = true;
        readFontColor(*outlineColorElement, outlineColor);
        NumberRefusals refusals;  // this value's own: the font keeps its other values
        float given = 0.0f;
        // Text that leaves `given` alone passes as width 0; a non-finite number or one out of
        // range, such as -1, is logged.
        const bool finite = readDataFloat(elementText(*outlineSizeElement), given) != DataNumber::NonFinite;
        if (finite && given >= 0 && given <= FontFace::kMaxOutlineSize) {
            outlineSize = given;
        } else {
            logBadFontValue(*outlineSizeElement, "a width from 0 to 64", "0");
        }
    }
    // Rasterised when first drawn or measured: templates name many fonts the
    // screen on show does not use. A style that then fails is logged there.
    FontFace* fontFace = FontFace::find(faceName);
    if (!fontFace) {
        logLine("error", formatMessage("%s line %d: the font of face %s could not be made; its text is not shown",
                                       documentName(element), element.Row(), faceName.c_str())
                             .c_str());
        return nullptr;
    }
    const FontKey key{size, antialiased, coloured, color, outlineColor, outlineSize};
    return fontFace->fontOnFirstUse(key).get();
}

bool PropertyCodec<Font*>::read(const TiXmlElement& e, Font*& out) {
    out = readFontProperty(e);
    // True even for a null font: the failure is already reported, and the property counts as read.
    return true;
}

CoTextRender::MyDef::MyDef() {
    // Text goes through its setter so that it marks the expansion stale; colour, alignment and
    // wrap width can be plain fields because `draw` reads them each time.
    property("text", &CoTextRender::setText);
    property("font", &CoTextRender::setFont);
    property("color", &CoTextRender::m_color);
    property("xAlign", &CoTextRender::m_xAlign);
    property("yAlign", &CoTextRender::m_yAlign);
    property("wrapWidth", &CoTextRender::m_wrapWidth);
    property("posOnly", &CoTextRender::m_posOnly);
    componentRef(&CoTextRender::m_placement);
}

// `textKey("fiz")` gives "hello" until `setTextKey` replaces it.
CoTextRender::CoTextRender() { m_textKeys["fiz"] = "hello"; }

void CoTextRender::setText(const std::string& text) {
    m_text = text;
    m_dirty = true;
}

void CoTextRender::setTextKey(const std::string& name, const std::string& value) {
    m_textKeys[name] = value;
    m_dirty = true;
}

// A name that was never set reads the same as one set to an empty value.
std::string CoTextRender::textKey(const std::string& name) const {
    auto it = m_textKeys.find(name);
    return it == m_textKeys.end() ? std::string() : it->second;
}

void CoTextRender::start(int /*phase*/) {
    // A font that could not be made has been reported where it was read.
    if (!m_fontGiven) engError("CoTextRender needs a font");
    GameObject* owner = getOwner();
    Env* env = owner ? owner->getEnv() : nullptr;
    if (!env || !m_placement) return;  // nowhere to be drawn (a missing placement is reported when wired)
    m_renderable.m_owner = owner;
    // The callback keeps `this` and the world receives the address of a member, so the component
    // must stay where it is while registered.
    m_renderable.m_draw = [this] { draw(); };
    m_renderable.m_translucent = true;
    WoGraphical::of(*env, m_placement->m_spaceName)->addRenderable(&m_renderable);
}

void CoTextRender::draw() {
    TextClip clip = TextClip::unbounded();
    // Only x is bounded: a width of 200 clips to 0 through 200, and zero or less leaves the text
    // unbounded.
    if (m_wrapWidth > 0) {
        clip.min.x() = 0;
        clip.max.x() = m_wrapWidth;
    }
    if (m_dirty) {
        m_dirty = false;
        m_expandedText = localize(m_text, &m_textKeys);
    }
    if (!m_font || !m_placement) return;
    const float depth = m_renderable.m_drawDepth;
    // Passing the position alone keeps the object's rotation and scale from reaching the text.
    if (m_posOnly) {
        m_font->layoutText(depth, m_placement->getTransform().getPosition(), m_color, m_expandedText, clip, m_xAlign,
                           m_yAlign);
    } else {
        m_font->layoutText(depth, m_placement->getTransform(), m_color, m_expandedText, clip, m_xAlign, m_yAlign);
    }
}
