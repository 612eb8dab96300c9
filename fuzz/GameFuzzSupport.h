#pragma once
// What the fuzzers that run the whole game share: a scratch folder with the
// sample data mounted as the game mounts it, a log that shows only what would
// end the game, and a frame as the frame loop runs it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace gamefuzz {

/// Registers the components, installs the test services and the quiet log,
/// makes the scratch folder and mounts the sample data: its objects (from a
/// copy in scratch when `copyObjects`, which a fuzzer may then change), the
/// templates generated from its art, the cache and the save folder in
/// scratch. False when no scratch folder could be made. The scratch folder
/// goes at exit.
bool startGame(bool copyObjects);
/// The folder the save mount stands for.
std::filesystem::path saveFolder();
/// Empties the save folder: fresh progress, nothing saved by an earlier run.
void clearSaveFolder();
/// The folder the objects mount stands for.
const std::filesystem::path& objectsFolder();

std::string readBytes(const std::filesystem::path& path);
/// Writes the bytes, making the folders above them.
void writeBytes(const std::filesystem::path& path, const std::string& bytes);

/// Traps unless every XML file in the save folder parses; files the game
/// kept aside as broken (".broken" in their path) are left out.
void checkSavedXmlParses();

/// One frame of the frame loop at 60 per second: what the file writer landed
/// told, the game's frame, the input read by `readInput` (none when null),
/// the running level's think and physics; then the frame's writes land.
void frame(void (*readInput)() = nullptr);

/// From the start screen into the campaign level of that index, cutscene
/// skipped, and `frames` frames of it.
void enterLevel(int index, int frames, void (*readInput)() = nullptr);
/// Into the running level's battle: its intro asked for unless it has begun,
/// up to 300 frames for the battle to begin, then `frames` frames of battle.
void playBattle(int frames, void (*readInput)() = nullptr);
/// The level select asked for, two frames, and the level's end.
void leaveForLevelSelect(void (*readInput)() = nullptr);

/// libFuzzer's custom mutation for inputs that hold an XML document from
/// byte `offset` on: most mutations keep the document well formed and change
/// what the game reads from it (a value, an attribute, an element dropped,
/// doubled, moved or renamed), so that runs reach past the parser; the rest,
/// and every input that does not parse, get libFuzzer's own byte mutations.
size_t mutateXml(uint8_t* data, size_t size, size_t maxSize, unsigned seed, size_t offset);

}  // namespace gamefuzz
