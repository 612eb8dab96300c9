#pragma once
/// Helpers of the readers of the player's saves (the progress,
/// `readProgressFile`; a saved ship, read into its record, `SavedShip`),
/// used before the game builds anything from them. From a player's file the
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

/// Whether the file system's walk from the tree's folder `root` reaches
/// `folder` below it, as the template tree's listing does (true for a folder
/// not below `root`: not the walk's to say). The walk follows no folder link
/// that leads outside its mount's folder (or back into a folder it is in), so
/// the tree never finds a template behind one, and the save folder is neither
/// read nor written through one. Walks only the folders on the way.
bool treeWalkReaches(const std::string& root, const std::string& folder);
