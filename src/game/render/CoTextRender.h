#pragma once
/// `CoTextRender` (tag "textRender"): shows a line or block of text on its
/// object, in one `Font`, colour, alignment and optional wrap width. Text keys
/// ("$(name)") are expanded through the string table when the text is set
/// (at the next draw), not every frame. The component registers a renderable
/// without bounds in its placement's space at start, so every draw query of
/// that space offers it; the text is laid out each time it is drawn.
///
/// Its "font" property is where fonts are named in XML:
///     <font><face>/fonts/DejaVuSans.ttf</face><size>24</size>
///           <antialiased>true</antialiased><color>1, 0.5, 0, 1</color>
///           <outlineColor>0, 0, 0, 1</outlineColor><outlineSize>2</outlineSize></font>
/// "face" is required; the others default to 12, true, white, and no outline
/// ("outlineColor" and "outlineSize" count only together). Fonts are resolved
/// when the template is read, so every instance shares one `Font`. A font has
/// no text form to write back: a template written to XML leaves "font" out.
///
/// Without a font it draws nothing: none given is reported at start
/// ("CoTextRender needs a font"); one that could not be made was reported on
/// "error" when it was read, and is not reported again. Main thread only.

#include "core/Matrix.h"
#include "engine/Localize.h"
#include "object/ComponentFamily.h"
#include "render/Font.h"
#include "render/Renderable.h"

#include <string>

class CoPlacement;

/// The font XML reader above. Reports "Font needs a face" (engError) for a
/// font without one; a size that is not a whole number from 1 to 300 (read
/// whole by `readDataInt`) and a bad outline width are logged on "error" with
/// the file and line and fall back to their defaults (12 and 0). Null when no
/// font results.
Font* readFontProperty(const TiXmlElement& element);

/// "font" property values: read by `readFontProperty`; never written.
template <>
struct PropertyCodec<Font*> {
    static constexpr bool kWritable = false;
    static const char* kind() { return "a font (face, size, antialiased, color, outlineColor, outlineSize)"; }
    /// Always true: a bad font has been reported by the reader itself.
    static bool read(const TiXmlElement& e, Font*& out);
    static void write(TiXmlElement&, Font* const&) {}
    static std::unique_ptr<TiXmlElement> schema() { return scalarSchema(); }
};

class CoTextRender : public ComponentT<CoTextRender> {
public:
    static constexpr const char* className = "CoTextRender";
    struct MyDef : ComponentDefT<CoTextRender> {
        MyDef();
    };
    /// Sizes a "font" element may give, in design units.
    static constexpr int kMinFontSize = 1;
    static constexpr int kMaxFontSize = 300;

    CoTextRender();

    /// Stores the text (keys unexpanded); it is expanded before the next draw.
    void setText(const std::string& text);
    const std::string& getText() const { return m_text; }
    /// Sets an entry of the text's own key table, consulted before the string
    /// table when the text is expanded; the text is expanded again before the
    /// next draw.
    void setTextKey(const std::string& name, const std::string& value);
    /// The entry of the text's own key table; empty when unset.
    std::string textKey(const std::string& name) const;
    /// Holds the font and releases the old one. Null is a font element whose
    /// font could not be made (already reported): the text is not shown.
    void setFont(Font* font) {
        m_font = font;
        m_fontGiven = true;
    }
    Font* getFont() const { return m_font.get(); }

    void start(int phase) override;
    /// Lays the text out into the render manager's batch; the renderable's draw callback.
    void draw();

    /// The text after key expansion, as last drawn.
    const std::string& expandedText() const { return m_expandedText; }

    Vec4 m_color = Vec4(1, 1, 1, 1);  ///< multiplies every glyph's colour (white shows the font's own)
    int m_xAlign = -1;                ///< 0 centred, 1 right edge at the position, else left edge there
    int m_yAlign = -1;                ///< 0 centred, 1 lifted by the ascender, else top at the position
    float m_wrapWidth = 0;            ///< above 0: wrap at spaces and clip x to [0, wrapWidth]; design units
    bool m_posOnly = true;            ///< draw upright and unscaled at the object's position
    bool m_dirty = true;              ///< the text must be expanded before the next draw
    Renderable m_renderable;

private:
    std::string m_text;
    std::string m_expandedText;
    StrongPtr<Font> m_font;
    bool m_fontGiven = false;            ///< a "font" was set, even one that could not be made
    StringMap m_textKeys;                ///< consulted before the string table
    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start
};
using CoTemplCoTextRender = CoTemplT<CoTextRender>;
