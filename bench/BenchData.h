#pragma once
// The sample data for benchmarks that load levels: "/objects" from the
// repository, and a scratch folder for all that the game writes as it runs
// (generated templates, caches, the player's progress), so a benchmark never
// writes into the source tree.

#include <string>

/// A folder of its own under the system's temporary folder, made on first use
/// with the sub-folders the game writes to, and removed at exit.
const std::string& benchScratchFolder();

/// Mounts "/objects" from the repository's data, with "/save" in the scratch
/// folder and "/objects/save" reaching it, as start-up maps the save folder.
void mountSampleObjects();

/// The sample data as the running game sees it: "/objects" and "/assets" from
/// the repository, its sprites compiled and its "/swf/..." templates made
/// into the scratch folder (as start-up makes them), and the system fonts.
/// The log keeps only errors, written to the standard error stream.
void mountSampleGameData();
