#pragma once
/// The builder's welding of a ship from its geometry: every weld goes and one
/// weld (a motor where a wheel takes part) is made for each place where the
/// pieces' rivetable areas meet, as a child template of the ship's template
/// so the ship's save writes it. Main thread only.

#include "builder/WeldSites.h"
#include "core/RefCounted.h"

#include <vector>

class GameObject;

/// The weld templates the builder makes its welds from.
constexpr const char* kWeldTempl = "/templs/ship/weld";
constexpr const char* kMotorTempl = "/templs/ship/motor";

/// Whether one of the site's pieces comes from a template that names a parent
/// template whose path contains "wheel": such a joint is driven.
bool isWheelSite(const WeldSite& site);

/// The live descendants of the ship that carry a piece, depth first.
void collectShipPieces(GameObject* ship, std::vector<GameObject*>& out);

/// Each piece leaves every weld it is in (a weld left with one piece leaves
/// the ship); the pieces are then welded to nothing, not even each other.
void unweldPieces(const std::vector<StrongPtr<GameObject>>& pieces);

/// Takes every weld and motor off the ship, then makes one, named by the
/// ship's next piece name "weld<n>", at the centre of each weld site of its
/// pieces, joining the site's pieces. A missing weld template is reported on
/// "error" and its sites get no weld; an object without a ship component is
/// reported there too and left as it is.
void rebuildShipWelds(GameObject* ship);
