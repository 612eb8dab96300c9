#pragma once
/// Pre-rendered bitmaps standing in for SWF art. When an object is built from
/// a template whose "swfSource" (its own or inherited) names an SWF sprite for
/// which a compiled bitmap "/assets/swfSprites" + name + ".png" exists, the
/// object gets a "spriteSource" showing that bitmap and a "spriteRender"
/// instead of the SWF source; its "swfRender", left without a source, stays
/// inert. The bitmap is drawn at the size the SWF art would have had: its
/// pixels were rendered at the SWF sprite's display scale (pixels per twip).
///
/// Sprite names come from SWF files and templates, so a name that could reach
/// outside "/assets/swfSprites" (an empty, "." or ".." part, a backslash, a
/// NUL byte) never names a file: it is logged on "error" and the SWF art is
/// kept. No bitmap is the normal case and logs nothing; a bitmap that cannot
/// be loaded is reported by the sprite loader and the SWF art is kept.
/// Main thread only.

#include <string>

class GameObject;
class GoTempl;
class SwfSprite;

/// The folder below "/assets" that holds the stand-in bitmaps.
constexpr const char* kSwfBitmapFolder = "/swfSprites";

/// The sprite path ("/swfSprites" + name + ".png") of the bitmap for the SWF
/// sprite of that full name ("/" and the export name); empty when the name
/// does not begin with "/" or holds a part that could leave the folder.
std::string swfBitmapPath(const std::string& spriteName);

/// The scale, on both axes, at which the bitmap of `sprite` matches its SWF
/// art drawn by a "swfRender" with that override extra scale and scale x:
/// extra × scale x ÷ the sprite's display scale. Without a sprite, or with a
/// display scale that is not a positive number, the default display scale
/// stands in; a result that is not finite gives 1. `problem` then says which
/// (empty otherwise), for the caller to report.
float swfBitmapScale(float extraScale, float scaleX, const SwfSprite* sprite, std::string& problem);

/// The game's substitution service (`Services::substituteComponent`): called
/// for a template's "swfSource" while `object` is built; true when the object
/// got the bitmap instead, so that no SWF source is made. Every template of
/// the object's inheritance chain asks the same question and gets the same
/// answer, decided by the values the object ends up with (the last applied
/// template that sets a property wins). A fault in the data (an unusable
/// name, an unknown display scale) is logged once per object, with the place
/// of the template that names the sprite.
bool substituteSwfBitmap(GoTempl& templ, GameObject& object);
