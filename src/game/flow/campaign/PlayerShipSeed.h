#pragma once
/// Seeding of a level's saved player ship folder from the level's default
/// ship folder. Either the whole copy is in place or none of it: the files go
/// into a fresh hidden folder beside the target, which is then renamed into
/// place (`fs::renewFolder`), so a crash midway never leaves a half ship that
/// later loads count as the player's, and nothing that stands at a hidden
/// name beside the target is written, emptied or removed. A template file of
/// a saved ship's folder that is no file the game reads (a FIFO, device or
/// socket, or one past fs::kMaxPlayerFileBytes: `fs::refusedEntry`, asked
/// before any file of the folder is read) makes the folder one the game
/// cannot use. Main thread only.

#include <string>

class TemplDir;

/// Whether a template file directly in the folder (a virtual path ending in
/// "/") holds a template named "ship". Quiet about a missing folder.
bool hasShipTemplate(const std::string& folder);

/// Why the saved ship folder (a virtual path ending in "/") cannot be built,
/// "" when it can: it is, or lies behind, a link the save folder does not
/// pass (one that leads outside it or nowhere, `fs::refusedLink`), or a
/// folder link the tree's listing does not follow (asked before any of its
/// files is read), it holds no "ship" template, it holds a ".xml" file its
/// seed `source` (the level's default ship folder) lacks (files of other
/// names the tree never reads, and they are left alone), one of its files
/// is larger than the fullest ship's or does not parse, or its record is
/// not one the game writes or builds (`readSavedShip`, `unbuildableShip`;
/// the templates the builder places are those of the builder in `tree`,
/// the build zone that of the level beside `source`). A ship that can be
/// built is what the template tree then reads in place of the folder's
/// files: its record written on the seed (`writeSavedShip`,
/// `TemplDir::standIn`). `tree` is a template tree of the objects folder.
std::string unusableShipFolder(const std::string& folder, const std::string& source, TemplDir& tree);

/// Makes `target` (a virtual folder path ending in "/") a copy of the files
/// directly in `source` unless `target` already holds a ship the game can
/// build (`unusableShipFolder`). A target folder that does not is moved aside
/// (kept as the hidden ".<name>.broken", or the first free name after it,
/// which no template tree lists, with a log line saying why; a link, the
/// folder's own or one on its way, or anything but a folder in its place, is
/// moved as it is, first, and nothing behind a link touched) and seeded again. Without a `tree` only the "ship" template is
/// looked for. A source without a "ship" template is logged on "error" and
/// nothing is made. Returns whether `target` holds a ship afterwards.
bool seedPlayerShip(const std::string& source, const std::string& target, TemplDir* tree);

/// What `seedPlayerShip` does with a target it cannot use, for a target that
/// passed the check but could not be built all the same (its build reported
/// a fatal error): moved aside, with `unusable` as the reason, and seeded
/// again from `source`. Returns whether `target` holds the new copy.
bool reseedPlayerShip(const std::string& source, const std::string& target, const std::string& unusable);

/// Makes `target` a copy of the files directly in `source` even when it holds
/// a ship (the builder's reset to a level's default ship). The copy is made
/// in a fresh folder beside the target first; the old folder is then moved
/// aside to a name nothing had, the copy renamed into place and the old
/// folder removed, no link in it followed, so a failure at any step leaves
/// the old ship whole in `target`. A source without a "ship" template
/// is logged on "error" and nothing changes. Returns whether `target` is the
/// new copy.
bool replacePlayerShip(const std::string& source, const std::string& target);
