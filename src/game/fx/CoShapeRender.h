#pragma once
/// `CoShapeRender` (tag "shapeRender"): marks its object's shape (from the
/// sibling "shapeSource") for outline drawing in a line colour. Once the line
/// colour has a non-zero alpha the component enters its graphical world's
/// outline list (`WoGraphical::m_shapeRenders`) — once, and for the life of
/// that world; a later alpha of 0 leaves the entry. No pass draws the list,
/// so the outline is not on screen; the ground debug drawing switches the
/// colour. While its object is being built the colour is only stored: start
/// then registers.
///
/// Needs a "placement" beside it to find its world (reported when missing).

#include "core/Matrix.h"
#include "object/ComponentFamily.h"

class CoPlacement;
class CoShapeSource;

class CoShapeRender : public ComponentT<CoShapeRender> {
public:
    static constexpr const char* className = "CoShapeRender";
    struct MyDef : ComponentDefT<CoShapeRender> {
        MyDef();
    };

    void start(int phase) override;
    /// Stores the colour; after start, a first non-zero alpha registers.
    void setLineColor(const Vec4& color);
    void setDepth(float depth) { m_depth = depth; }

    CoPlacement* m_placement = nullptr;
    CoShapeSource* m_shapeSource = nullptr;
    Vec4 m_lineColor = Vec4(0, 0, 0, 0);  ///< "lineColor", RGBA; alpha 0 is no outline
    float m_depth = 0;                    ///< "depth": stored only
    bool m_registered = false;            ///< in the outline list; never cleared

private:
    void registerOutline();
};
using CoTemplCoShapeRender = CoTemplT<CoShapeRender>;
