#pragma once
/// Readers of SWF pick a shape by counting the edges a ray crosses within each
/// style group, as an authoring tool writes them: inside one group regions
/// never overlap. Our art stacks its fills instead (a face over its outline,
/// rivets over a plate), which is simple to draw but makes crossings pair up
/// inside the face. `pickableShape` rewrites such a shape so that each fill
/// style stands alone in a style group of its own, in list order: it is drawn
/// as before and picked wherever any of its fills is.
///
/// The pick also tests a curve by its control polygon, which bulges beyond
/// the curve (by 8 % of the radius for the eighth of a circle the helpers
/// draw); so every curve is split in halves until its control point lies
/// within `kMaxBulge` of the curve.

#include "SwfWriter.h"

namespace sampleart {

/// How far a curve's control point may lie from the curve, in twips: half a pixel.
constexpr int kMaxBulge = 10;

/// The same shape with every fill style (of every style group) in a style
/// group of its own, in the order they were listed, each group holding the
/// edges that carry that fill on one side (an edge with a fill on both sides
/// goes into both groups), and every curve split until it bulges no more than
/// `kMaxBulge`. Throws `std::invalid_argument` for line styles (the sample art
/// draws its outlines as fills) and for a fill index beyond its group.
swfw::Shape pickableShape(const swfw::Shape& shape);

}  // namespace sampleart
