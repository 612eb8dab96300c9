#pragma once
/// Checks of the template files a saved ship holds (the progress has a
/// reader of its own, `readProgressFile`), made before the game builds
/// anything from them. From a
/// player's file the game reads only what it writes into one: what the
/// writers declare (`PlayerFileWrite`), around what the level seeds. A file
/// that holds anything else was not written by the game (it was edited, or
/// shared by someone else); the caller keeps it aside and play goes on from
/// a fresh state, so nothing in it is ever built. Main thread only.

#include <map>
#include <memory>
#include <set>
#include <string>

class TiXmlDocument;

/// What a saved ship's files hold beside what the writers declare: the files
/// of the ship's seed (the level's default ship folder, which the ship's
/// folder starts as a copy of) by name, and the paths of the templates placed
/// on a ship: those the seed's templates hold, and those the builder places
/// (`templsTheBuilderPlaces`).
struct ShipSeed {
    std::map<std::string, std::unique_ptr<TiXmlDocument>> m_files;  ///< the seed's files by name
    std::set<std::string> m_placed;                                 ///< template paths a placed child names
};

/// The first top-level template of the document by that name; null when none.
const TiXmlElement* topTemplate(const TiXmlDocument& doc, const std::string& name);

/// Reads the seed folder (a virtual path ending in "/"): its files, and the
/// paths the children of their top-level templates name, added to `placed`
/// (the builder's). A file that does not parse is left out.
ShipSeed readShipSeed(const std::string& folder, std::set<std::string> placed);

/// Why `doc`, a saved ship's file named `name`, is not one the game writes
/// from the seed, "" when it is: it has no root element, or its root is not
/// "gos"; it holds something beside "go" elements; a top-level template is
/// not one of the seed's same file by name, or differs from it (another
/// attribute, a component more or less, a component that differs) but for
/// the properties the game writes into a ship's own template
/// (`PlayerFilePart::ShipRoot`); a child of one is not a placed template:
/// an attribute beside its name and one path of `ShipSeed::m_placed`
/// ("templs"), a template nested in it, a component or property the game
/// does not write into a placed template (`PlayerFilePart::ShipPart`), or
/// one written twice; or a written value its property does not read back
/// (malformed, or a number that is not finite). The reason names the line.
std::string notTheGamesShipFile(const std::string& name, const TiXmlDocument& doc, const ShipSeed& seed);

/// Whether the file system's walk from the tree's folder `root` reaches
/// `folder` below it, as the template tree's listing does (true for a folder
/// not below `root`: not the walk's to say). The walk follows no folder link
/// that leads outside its mount's folder (or back into a folder it is in), so
/// the tree never finds a template behind one, and the save folder is neither
/// read nor written through one. Walks only the folders on the way.
bool treeWalkReaches(const std::string& root, const std::string& folder);
