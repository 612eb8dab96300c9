#pragma once
// The interface widgets of the sample art, in one style (drawn in UiMovie.cpp
// for ui.swf, and used by the other movies that draw widgets of their own):
// a dark rim and a face lit from above, one sprite per look. Twips, y down,
// for 0.05 pixels per twip.

#include "MovieBuilder.h"
#include "SwfWriter.h"

#include <string>
#include <vector>

namespace sampleart {

/// One look of a widget: the colour of its face and how far the face sinks.
struct WidgetLook {
    const char* name;
    swfw::Rgba face;
    int sink;
};

/// The blue looks of the interface's buttons and tabs: gold when selected.
inline const std::vector<WidgetLook> kBlueLooks = {{"idle", swfw::Rgba{70, 96, 140, 255}, 0},
                                                   {"hover", swfw::Rgba{96, 132, 190, 255}, 0},
                                                   {"depressed", swfw::Rgba{44, 62, 96, 255}, 40},
                                                   {"selected", swfw::Rgba{206, 160, 56, 255}, 0}};

/// A widget's sprites, centred on the origin: the rim of half size hw by hh
/// and corner radius, a face per look, and the `overlay` places (depths from
/// 4 on) over every look. The base sprite (the first look) is exported as
/// `name` after the builder's root, and each look as `name` + "_" + its
/// name. Gives the base sprite's id.
int defineWidget(MovieBuilder& b, const std::string& name, int hw, int hh, int radius,
                 const std::vector<WidgetLook>& looks, const std::vector<swfw::Place>& overlay = {});

}  // namespace sampleart
