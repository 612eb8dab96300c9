#pragma once
/// `CoSpoolingText` (tag "spoolingText"): reveals a text character by
/// character, like a typewriter, in the "textRender" of its object. The text
/// is word-wrapped once, when it is set, to the x distance between the marker
/// objects "attachTextMin" and "attachTextMax" under the object's parent, so
/// words never jump lines while they are revealed. Only words followed by
/// whitespace are kept: callers end their texts with a space.
///
/// A thinker at priority 2: each update reveals `m_textSpeed` x dt more code
/// points (multi-byte characters whole) and sets the text renderer's text to
/// the revealed prefix; `m_finished` is set once all of it shows. Without a
/// text renderer, or one without a font, nothing is wrapped or shown. A text
/// given before the object starts (in its template) is wrapped at start.
/// Main thread only.

#include "object/ComponentFamily.h"

#include <string>

class CoTextRender;

class CoSpoolingText : public ComponentT<CoSpoolingText> {
public:
    static constexpr const char* className = "CoSpoolingText";
    struct MyDef : ComponentDefT<CoSpoolingText> {
        MyDef();
    };

    CoSpoolingText();

    /// Wraps the text (once started; before that at start) and restarts the reveal.
    void setText(const std::string& text);
    /// The "text" property: `setText` of the localised text with a space
    /// after it. A template has no caller to localise its text (and wrapping
    /// must measure the expanded words), and XML drops the space a template
    /// text ends with, while the last word shows only when whitespace follows.
    void setTemplateText(const std::string& text);

    void start(int phase) override;
    void update(float dt) override;

    const std::string& wrappedText() const { return m_wrappedText; }
    int revealedBytes() const { return m_revealedBytes; }
    int totalChars() const { return m_totalChars; }

    float m_textSpeed = 0;    ///< code points revealed per second; callers raise it to hurry the text
    bool m_finished = false;  ///< the whole text shows

private:
    void wrap(const std::string& text);

    CoTextRender* m_textRender = nullptr;  ///< sibling, wired at start
    std::string m_pendingText;             ///< a text given before start
    bool m_hasPendingText = false;
    std::string m_wrappedText;
    float m_revealed = 0;  ///< code points revealed, fractional
    int m_revealedBytes = 0;
    int m_totalChars = 0;
};
using CoTemplCoSpoolingText = CoTemplT<CoSpoolingText>;
