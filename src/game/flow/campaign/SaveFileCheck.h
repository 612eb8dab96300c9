#pragma once
/// Checks of the template files the player's saves hold (the player data, a
/// saved ship), made before the game builds anything from them. A file that
/// parses but names a template that is not there would otherwise stop the
/// game each time it is read; one that fails here is kept aside by the caller
/// and play goes on from a fresh state. Main thread only.

#include <map>
#include <string>

class PropertyKind;
class TemplDir;
class TiXmlDocument;
class TiXmlElement;

/// The top-level templates of a folder's files by name, for
/// `unusableTemplFile`: a template may name a sibling of its own folder,
/// which is not read while its files are being checked. The elements belong
/// to the documents, which outlive the check.
using OwnTemplNames = std::map<std::string, const TiXmlElement*>;

/// Adds the document's top-level "go" elements to `names` by name (a later
/// one replaces an earlier one of the same name, as the tree reads them).
void collectTemplNames(const TiXmlDocument& doc, OwnTemplNames& names);

/// What every template of a saved ship's files may build, with all it
/// inherits and its children: nothing that steers the game.
const PropertyKind& savedShipFileKind();
/// What every template of the progress files may build: the player data on
/// its own object (`CoPlayerData`), nothing else that steers the game.
const PropertyKind& progressFileKind();

/// Why the document cannot be used as a template file of the save folder, ""
/// when it can: it has no root element, its root is not "gos", or a "templs"
/// path of one of its "go" elements, at any depth, or a template path one of
/// their components holds (a property that names a template, such as a weld's
/// "jointTempl") names no template of the tree (a missing directory or
/// template, ".." above the root, a path with no name), or a value is not of
/// its property's kind (`PropertyKind`: a template that lacks what the
/// property's user needs, or makes a component that steers the game, such
/// as a builder or a menu; a name the game does not know), or one of its
/// "go" elements, at any depth, is not of the file's kind `fileKind` (a
/// template of a saved ship that inherits the ship builder; one of the
/// progress file that inherits the game). Paths are resolved
/// from the file's folder `own` (null: only paths from the root are checked),
/// and those that lead into `own` are looked up in `ownNames` without reading
/// it. Paths starting at "self" or "parent" depend on the object being built
/// and are left alone. The reason names the path and its line.
std::string unusableTemplFile(const TiXmlDocument& doc, const PropertyKind& fileKind, TemplDir& tree, TemplDir* own,
                              const OwnTemplNames& ownNames);

/// Whether the file system's walk from the tree's folder `root` reaches
/// `folder` below it, as the template tree's listing does (true for a folder
/// not below `root`: not the walk's to say). The walk follows no folder link
/// that leads outside its mount's folder (or back into a folder it is in), so
/// the tree never finds a template behind one, and the save folder is neither
/// read nor written through one. Walks only the folders on the way.
bool treeWalkReaches(const std::string& root, const std::string& folder);
