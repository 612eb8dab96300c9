#pragma once
// The sample interface art, data/assets/swf/ui.swf: a panel, a button, a tab,
// a check box and its check mark. Each widget exports its base sprite (its
// idle look, which is also what the pointer hits) and one sprite per look,
// named after the base with "_idle", "_hover", "_depressed" (not for the
// tab) and "_selected". The builder's tooltip backdrop and its four
// damage-type icons follow, each icon with the looks "_on" and "_off". Drawn
// in twips for 0.05 pixels per twip.
//
//   "ui/panel", "ui/button", "ui/tab", "ui/checkBox", "ui/check",
//   "ui/builder/tooltip", "ui/builder/materialHint/damageTypeIcons/<type>"
//   for "ballistic", "fire", "explosive" and "crush"

#include <string>

namespace sampleart {

std::string uiMovie();

}  // namespace sampleart
