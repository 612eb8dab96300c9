#pragma once
// The builder's grab handle and rotation markers, data/assets/swf/grabHandle.swf.
// Drawn in twips for 0.05 pixels per twip.
//
//   "ui/builder/grabDingus/buttonTranslate", "buttonTranslateMore",
//     "buttonRotate", "buttonRotateMore", "buttonDelete": the handle's buttons,
//     30 pixels square with rounded corners and centred on their origin, each with the
//     looks "_idle", "_hover" and "_depressed": a cream four-way arrow (move
//     the piece), a gold one (move its welded group), a cream turning arrow
//     (turn the piece), a gold one (turn the group), and a cream cross on red
//     (delete);
//   "ui/builder/grabDingus/hub": the brass ring on the piece's origin;
//   "builder/rotate/dingus": the pivot of a turn, a brass ring with a pointer
//     along +x that turns with the piece;
//   "builder/rotate/dingusEnd": the turn's handle at the pointer, a red knob
//     with the same pointer.

#include <string>

namespace sampleart {

std::string grabHandleMovie();

}  // namespace sampleart
