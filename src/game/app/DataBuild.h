#pragma once
/// The development data build. In a development tree (one with "/root/setup.py")
/// the game keeps its run-time data folders in step with their sources at every
/// start: newer source files are copied over their targets, the sprite step
/// builds its packs, and in each of "/objects", "/assets" and "/spritePack"
/// that its step rebuilt, every file that the step did not produce or confirm
/// is deleted (a folder no step rebuilt is left alone). A shipped installation skips
/// all of that. A tree without "setup.py" whose data folder holds sprite
/// sources ("/data/assetsSrc", as the repository's sample data does) runs the
/// sprite step alone on them. Either way the build adds three folder aliases, among them
/// "/objects/save", through which templates reach the player's saved ships; they
/// are added after the clean step so that it never walks the saves. Messages go
/// to log channel "dataBuild". Main thread only.
///
/// External tools for the build are started with `runProcess` (platform/Process.h).

#include <string>

/// The whole build; runs its steps at most once per process (a second call only
/// makes sure the aliases exist).
void dataBuild();
/// Whether this process ran the build's steps (a development tree).
bool dataBuildRan();
/// Marks a virtual path as produced by this build, so the clean step keeps it.
void dataBuildKeep(const std::string& path);
/// After a template file under "/objects" was saved: copies it back over the
/// source it was built from, so edits made in the running game reach the source
/// tree. Nothing for a file the build did not copy.
void dataBuildWriteBack(const std::string& targetPath);

/// Forgets that the build ran and every recorded source. For tests.
void resetDataBuildForTests();
