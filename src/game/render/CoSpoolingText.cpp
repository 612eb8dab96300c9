/*
 * Wraps a text once with the renderer's font, then hands the renderer a growing prefix of the
 * result. Text arriving before the renderer is wired waits in m_pendingText, and start wraps it.
 * From then on update advances a fractional count of code points and a matching byte offset into
 * m_wrappedText, and the two must be reset together, as wrap does.
 */
#include "render/CoSpoolingText.h"

#include "core/Log.h"
#include "core/Utf8.h"
#include "engine/Localize.h"
#include "object/CoPlacement.h"
#include "render/CoTextRender.h"
#include "render/Font.h"

#include <cmath>
#include <sstream>

namespace {

// Matches ASCII bytes only. Bytes of a multi-byte UTF-8 character are all 0x80 or above, so a scan
// byte by byte never splits one.
bool isWhitespace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string describe(const Vec2& v) {
    std::ostringstream out;
    out << "Vec2(" << v.x() << ", " << v.y() << ")";
    return out.str();
}

// The marker's position; (0, 0) when there is none.
Vec2 markerPosition(GameObject* parent, const char* name) {
    GameObject* marker = parent ? parent->findDescendant(name) : nullptr;
    return marker && marker->find<CoPlacement>() ? positionOf(marker) : Vec2(0, 0);
}

}  // namespace

CoSpoolingText::MyDef::MyDef() {
    property("textSpeed", &CoSpoolingText::m_textSpeed);
    property("text", &CoSpoolingText::setTemplateText);
    componentRef(&CoSpoolingText::m_textRender);
}

CoSpoolingText::CoSpoolingText() = default;

void CoSpoolingText::setText(const std::string& text) {
    if (!m_textRender) {
        // Not started yet: the text renderer and the markers come with the start.
        m_pendingText = text;
        m_hasPendingText = true;
        return;
    }
    wrap(text);
}

void CoSpoolingText::setTemplateText(const std::string& text) {
    const std::string shown = localize(text);
    setText(shown.empty() || isWhitespace(static_cast<unsigned char>(shown.back())) ? shown : shown + " ");
}

void CoSpoolingText::wrap(const std::string& text) {
    m_wrappedText.clear();
    m_revealedBytes = 0;
    m_revealed = 0;
    m_finished = false;
    m_totalChars = 0;
    Font* font = m_textRender ? m_textRender->getFont() : nullptr;
    // The total stays 0 here, so the next update sets m_finished and nothing waits forever on a
    // text that cannot show.
    if (!font) return;  // nothing to measure with, nothing to show in

    GameObject* parent = getOwner() ? getOwner()->getParent() : nullptr;
    const Vec2 min = markerPosition(parent, "attachTextMin");
    const Vec2 max = markerPosition(parent, "attachTextMax");
    logLine("spool", (describe(min) + " " + describe(max)).c_str());
    // With both markers missing the width is 0, and every word of positive width goes on a new
    // line.
    const float width = max.x() - min.x();

    float x = 0;
    size_t wordStart = 0;
    // A coloured part may span words: each is measured from where the markup stood before it.
    TextMarkup markup = TextMarkup::Outside;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!isWhitespace(c)) continue;
        if (i > wordStart) {
            const std::string word = text.substr(wordStart, i - wordStart);
            TextMarkup inkMarkup = markup;
            // Whether a word fits is judged by its ink width, while x moves on by its advance
            // width. The ink pass works on a copy of the markup state, so that the word's markup
            // is applied to the running state just once. With width 100, x at 80 and ink 25, 105
            // is too wide: a break goes in and x restarts at the word's advance.
            const float inkWidth = font->measure(word, false, &inkMarkup).x();
            const float advanceWidth = font->measure(word, true, &markup).x();
            if (x + inkWidth > width) {
                m_wrappedText += '\n';
                x = advanceWidth;
            } else {
                x += advanceWidth;
            }
            m_wrappedText += word;
        }
        x += font->measure(std::string(1, char(c)), true, &markup).x();
        m_wrappedText += char(c);
        wordStart = i + 1;
        if (c == '\n') x = 0;
    }
    // Counted after wrapping, since the inserted line breaks are code points that the reveal steps
    // over too.
    m_totalChars = utf8Length(m_wrappedText);
}

void CoSpoolingText::start(int /*phase*/) {
    if (m_textRender) m_textRender->setText("");
    if (m_hasPendingText) {
        m_hasPendingText = false;
        wrap(m_pendingText);
        m_pendingText.clear();
    }
    addThinker(2.0f);
}

void CoSpoolingText::update(float dt) {
    // Subtracting whole parts carries fractions over: at 1.5 code points per update, the first
    // update reveals 1 and the second, going from 1.5 to 3.0, reveals 2.
    const int before = int(m_revealed);
    m_revealed += m_textSpeed * dt;
    if (!(m_revealed < float(m_totalChars))) {  // not-a-number ends the reveal too
        m_revealed = float(m_totalChars);
        m_finished = true;
    }
    const size_t length = m_wrappedText.size();
    size_t bytes = size_t(m_revealedBytes);
    for (int n = int(m_revealed) - before; n > 0 && bytes < length; --n) utf8NextCodePoint(m_wrappedText, bytes);
    m_revealedBytes = int(bytes);
    if (m_textRender) m_textRender->setText(m_wrappedText.substr(0, bytes));
}
