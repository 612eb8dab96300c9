#pragma once
/// `CoTextRender` (tag "textRender"): a line or block of text on an object:
/// labels, counters, menu texts. Other components change the text with
/// `setText` (or write `m_text` and set `m_dirty`); at its next draw the
/// component expands the text's keys ("$(name)", through `localize`, with
/// `m_textKeys` consulted first) into `m_expandedText`, once per change.
///
/// The renderable has no bounds, so every draw query of the object's space
/// offers it. Glyphs are not drawn yet: that needs the font faces and the
/// text layout, which do not exist; until then the draw keeps the expanded
/// text current and adds no geometry.

#include "core/Matrix.h"
#include "engine/Localize.h"
#include "object/ComponentFamily.h"
#include "render/Renderable.h"

#include <string>

class CoPlacement;

class CoTextRender : public ComponentT<CoTextRender> {
public:
    static constexpr const char* className = "CoTextRender";
    struct MyDef : ComponentDefT<CoTextRender> {
        MyDef();
    };

    CoTextRender();
    ~CoTextRender() override;

    /// Stores the text (keys unexpanded) and marks it for expansion.
    void setText(const std::string& text);
    /// Registers the renderable with the graphics space of the placement.
    void start(int phase) override;
    /// The draw callback: expands the text when it changed.
    void draw();

    CoPlacement* m_placement = nullptr;  ///< sibling placement, wired at start
    std::string m_text;                  ///< the text as set, keys unexpanded
    Vec4 m_color{1, 1, 1, 1};            ///< colour multiplier of every glyph
    int m_xAlign = -1;                   ///< 0 centre, 1 right, anything else left
    int m_yAlign = -1;                   ///< 0 centre, 1 bottom, anything else top
    float m_wrapWidth = 0;               ///< game units; 0 or less: no wrap
    bool m_posOnly = true;               ///< drawn at the object's position, upright and unscaled
    bool m_dirty = true;                 ///< the text changed since it was last expanded
    std::string m_expandedText;          ///< the text with its keys expanded, as last drawn
    StringMap m_textKeys;                ///< consulted before the string table when expanding
    Renderable m_renderable;
};
using CoTemplCoTextRender = CoTemplT<CoTextRender>;
