#pragma once
// The sample SWF movies of the game's data, drawn in code with our SWF
// writer. Each entry is a path relative to the repository root and the
// movie's bytes; the bytes are the same on every run.
//
//   data/assets/swf/windmill.swf  "windmill", "windmill_spin"
//   data/assets/swf/ships.swf     "ships/hull", "ships/gun", "ships/parts/barrel",
//                                 "ships/parts/barrel_fire", "ships/parts/barrel_idle",
//                                 "ships/wheel", "ships/wheel_turn"
//   data/assets/swf/crew.swf      "crew/man", "crew/man_walk", and the gunner (SampleShipPieces.h)
//   data/assets/swf/ground.swf    "ground/tile"
//   data/assets/swf/weapons.swf   "weapons/shell", and the rifle, its barrel and bullet (RifleArt.h)
//                                 and the back laser and its emitter (SpecialWeaponsArt.h)
//   data/assets/swf/pieces.swf    the sample ship's art (SampleShipPieces.h)
//   data/assets/swf/effects.swf   "fx/iceBlock", "fx/chip"
//   data/assets/swf/ui.swf        "ui/panel", "ui/button", "ui/tab", "ui/checkBox",
//                                 "ui/check" and the widgets' looks (UiMovie.h)
//   data/assets/swf/cutscenes.swf "cutscenes/textBox" (nesting "label" and the wrap
//                                 markers "attachTextMin", "attachTextMax"),
//                                 "cutscenes/cover", "cutscenes/label", "cutscenes/marker"
//   data/assets/swf/options.swf   "ui/options/options" (the options menu's panel nesting
//                                 its rows), its widgets and their looks, and
//                                 "ui/options/creditsPanel" (OptionsMovie.cpp)
//   data/assets/swf/arsenal.swf   the heavier weapons' mounts, projectiles and mine (SampleArsenal.h)
//   data/assets/swf/levelSelect.swf the level select under "ui/levelSelect/" and
//                                 "ui/buttonCheat" (LevelSelectMovie.cpp)
//   data/assets/swf/heads.swf     "ui/heads/talkingBox" (nesting "label", the wrap markers
//                                 and the head anchors "attachHeadLeft", "attachHeadRight"),
//                                 the heads "ui/heads/skipper", "ui/heads/gunner" with their
//                                 "_normal" talk, "ui/heads/noticeBox" (the unlock messages'
//                                 backdrop), "ui/heads/label", "ui/heads/marker" (HeadsMovie.cpp)
//   data/assets/swf/markers.swf   "markers/indicatorLeft", "markers/indicatorRight" and
//                                 their looks, "markers/arrow", "markers/reticle",
//                                 "markers/targetFlag" (MarkerMovie.h)
//   data/assets/swf/battleEnd.swf "ui/battleEnd/victory" and "ui/battleEnd/fail", the battle's
//                                 end menus nesting their parts, the medals with their tiers
//                                 "_0", "_1", "_2" and the badge "newLabel_on" (BattleEndMovie.cpp)
//   data/assets/swf/builderHud.swf the builder's left bar and resource meter under
//                                 "ui/builder/hud/" (BuilderHudMovie.cpp)
//   data/assets/swf/backdrops.swf each world's "Sky", "Far", "Near" and "Ground" under
//                                 "backdrops/jungle" and "backdrops/ice" (BackdropMovie.cpp)

#include <string>
#include <utility>
#include <vector>

namespace sampleart {

std::vector<std::pair<std::string, std::string>> sampleMovies();
/// The cutscene player's text box and cover.
std::string cutsceneMovie();
/// The options menu and the credits' backdrop.
std::string optionsMovie();
/// The level select's art.
std::string levelSelectMovie();
/// The dialogue's talking box and the speakers' heads.
std::string headsMovie();
/// The victory and failure menus.
std::string battleEndMovie();
/// The builder's left bar, its trays and question, and the resource meter.
std::string builderHudMovie();
/// The worlds' skies, scenery and ground faces.
std::string backdropMovie();

}  // namespace sampleart
