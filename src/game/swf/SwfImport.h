#pragma once
/// The SWF import: joins the vector art exported from the SWF movies under
/// "/assets" with the base templates under "/swfBases" of the object template
/// tree. Every exported sprite that has a base template becomes an object
/// template under "/objects/swf", in an "objects.xml" per folder of its
/// export name, deriving from its base template, showing its sprite and
/// nesting one child object per sprite of its first frame that has a template
/// of its own. Movies without a fresh tessellation cache are tessellated at
/// the scale their templates ask for and their cache is written.
///
/// Run once, before the first template directory is read (the services
/// table's `importSwfAssets`). The ".xml" files under
/// "/objects/swf" that the run does not write are removed; other files there
/// stay, and a generated file that comes out unchanged is not written again.
/// Writes that fail are logged on "error" and the game goes on. Main thread
/// only.

/// The whole import.
void importSwfAssets();
