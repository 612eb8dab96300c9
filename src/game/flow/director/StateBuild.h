#pragma once
/// `StateBuild` ("build"): the build phase. Its enter makes the ship builder
/// from "/templs/builder/shipBuilder" in the level's object directory; the
/// builder's start button then asks for "battleIntro". A data tree without
/// that template gets a log line on "director", and the level waits in its
/// build phase: nothing but a request for "battleIntro" moves it on.
///
/// Once the builder has found the ship it edits, the view jumps from the
/// intro's wide one onto that ship: at the flight's scale a plate is a speck,
/// and the player would have to find the zoom before building anything. A
/// builder without a ship leaves the view where it was.

#include "core/Matrix.h"
#include "flow/director/DirectorState.h"
#include "shape/Shape.h"

class StateBuild : public DirectorState {
public:
    /// The builder's template, and the name its object has in the level's directory.
    static constexpr const char* kBuilderTempl = "/templs/builder/shipBuilder";
    static constexpr const char* kBuilderName = "shipBuilder";

    /// Room kept around the ship in the opening view, in world units on
    /// every side: space to add pieces, and a glimpse of the ground.
    static constexpr float kOpeningMargin = 240.0f;
    /// The closest opening view, in viewport pixels per unit: a ship of a
    /// piece or two is not blown up to fill the screen.
    static constexpr float kMaxOpeningScale = 2.0f;

    struct OpeningView {
        Vec2 centre;  ///< world point at the viewport's centre
        float scale;  ///< viewport pixels per world unit
    };
    /// The opening view for a ship's box: the box grown by `kOpeningMargin`
    /// fitted into the part of the viewport right of the left bar
    /// (`leftBarShare` of its width), the ship in that part's middle, at
    /// most `kMaxOpeningScale`. False for an empty box or viewport.
    static bool openingView(const ShapeBox& ship, const Vec2& viewport, float leftBarShare, OpeningView& out);

    void enter(DirectorState* previous) override;
    void update(float dt) override;

    bool m_framed = false;  ///< the view has been brought onto the edited ship
};
