#pragma once
/// Checks of the template files the player's saves hold (the progress; a
/// saved ship is read into its record, `SavedShip`, with the helpers here),
/// made before the game builds anything from them. From a player's file the
/// game reads only what it writes into one: what the writers declare
/// (`PlayerFileWrite`), around what the level seeds. A file
/// that holds anything else was not written by the game (it was edited, or
/// shared by someone else); the caller keeps it aside and play goes on from
/// a fresh state, so nothing in it is ever built. Main thread only.

#include <memory>
#include <string>

class PropertyDef;
class PropertySlot;
class TiXmlDocument;
class TiXmlElement;

/// The first top-level template of the document by that name; null when none.
const TiXmlElement* topTemplate(const TiXmlDocument& doc, const std::string& name);

/// Why the value the element holds is not one the game writes for the
/// property, "" when it is: one its reader refuses, or one holding a number
/// that is not finite. The reason names the line. With `read`, a value that
/// is one is put there, in the property's kept form.
std::string unwrittenValue(const PropertyDef& property, const TiXmlElement& value,
                           std::unique_ptr<PropertySlot>* read = nullptr);

/// Why the document is no template file, "" when it is: no root, another
/// root than "gos", or an element beside the "go" elements of its root.
std::string noTemplFile(const TiXmlDocument& doc);

/// Why `doc` is not a progress file the game writes, "" when it is: it has
/// no root element, or its root is not "gos"; it holds something beside
/// "go" elements; one of them is not the progress's template (named
/// "playerData", deriving from nothing or from `defaultTempl` alone), nests
/// a template, or holds a component or property the game does not write
/// into it (`PlayerFilePart::Progress`), or one twice. The values are read
/// as ever: a bad one is logged and read as its fallback. The reason names
/// the line.
std::string notTheGamesProgress(const TiXmlDocument& doc, const std::string& defaultTempl);

/// Whether the file system's walk from the tree's folder `root` reaches
/// `folder` below it, as the template tree's listing does (true for a folder
/// not below `root`: not the walk's to say). The walk follows no folder link
/// that leads outside its mount's folder (or back into a folder it is in), so
/// the tree never finds a template behind one, and the save folder is neither
/// read nor written through one. Walks only the folders on the way.
bool treeWalkReaches(const std::string& root, const std::string& folder);
