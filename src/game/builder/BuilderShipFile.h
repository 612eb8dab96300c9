#pragma once
/// Where the builder's edits of a ship go: the ship's template is made the one
/// that holds its pieces, and that file is written only when it is the
/// player's own data. Main thread only.

#include <set>
#include <string>

class GameObject;
class GoTempl;
class TemplDir;

/// Readies a ship for the builder and returns the template its saves write.
/// A ship placed by a level ("playerShip" deriving from the saved ship) has
/// its pieces in a parent ship template; the ship then takes that template as
/// its own, so its saves, new pieces and welds all land in the pieces' file.
/// Unless cheats are allowed, a template whose file lies outside "/save" (a
/// level's or a shipped ship's) is marked unsaveable, with a line on "builder":
/// the builder never rewrites shipped data for a player.
GoTempl* prepareShipForBuilding(GameObject* ship, bool allowShippedData);

/// The template the path names from `from` (from the tree's root for
/// "/..."); null when it names none. Never reports, and reads no document
/// but those on the way.
GoTempl* findPlacedTempl(TemplDir& from, const std::string& path);

/// The settings key "cheats" (false without settings).
bool cheatsEnabled();

/// The templates the builder places on a ship, by the paths it writes into
/// the ship's file (`GoTempl::getPath`): the pieces the trays of the builder
/// template at `builderTempl` offer (the "pieceTempl" of every tray entry
/// among its children, what they inherit included), the weld and the motor
/// it welds pieces with, and the target flag. A path that names no template
/// of the tree is left out; nothing is reported.
std::set<std::string> templsTheBuilderPlaces(TemplDir& tree, const std::string& builderTempl);
