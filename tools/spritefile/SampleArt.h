#pragma once
// The sample data's own bitmap art, drawn from code, and the small files the
// loader's fuzzer starts from.

#include "SpriteFileEncoder.h"

#include <string>
#include <utility>
#include <vector>

namespace spritefile {

/// A 64 x 64 three-bladed propeller turned by `degrees`: wooden blades with
/// red tips around a steel hub, transparent between the blades.
Image propellerImage(float degrees);
/// The sample sprite "/sprites/propeller.png": the propeller at rest, with
/// the looping animation "spin" of six frames at 12.5 frames per second.
File propellerSprite();
/// A 32 x 32 soft white puff, opaque in the middle and fading to nothing at
/// its rim. Particle systems tint it (grey smoke, additive orange sparks).
Image smokeImage();
/// A 40 x 40 ground tile, the SWF sprite "/ground/tile" drawn at its display
/// scale (0.05 pixels per twip): earth darkening downwards with three stones,
/// under a strip of grass with four tufts.
Image groundTileImage();
/// A 64 x 6 length of twisted rope, outlined along both sides; a balloon's
/// spring stretches it between the ship and the balloon.
Image ropeImage();
/// A 64 x 8 length of laser beam: a white-hot core fading through red to
/// nothing at both sides; a back laser stretches it from its lens to the hit.
Image beamImage();
/// A 64 x 16 length of lightning: a jagged white-blue bolt zigzagging along
/// the strip with a soft glow round it; a rod's strike stretches it down.
Image lightningImage();
/// A 32 x 32 pointer for the interface: a gold arrow in a dark outline
/// whose tip is the pixel (2, 2), transparent around it.
Image cursorImage();
/// The sample data's sprite sources, by path below the source tree: the
/// propeller at rest ("sprites/propeller.png") with its settings (registration
/// point at the hub), and the six frames of its looping animation "spin" with
/// the animation's settings (12.5 frames per second), the smoke puff, the rope, the laser beam, the lightning, and the
/// ground tile that replaces the SWF sprite "/ground/tile" (registration point
/// at its centre, where the SWF art has its origin), and the interface's
/// pointer ("sprites/cursor.png", registered at its tip). PNG files are encoded by
/// the game's image codec.
std::vector<std::pair<std::string, std::vector<uint8_t>>> sampleSources();
/// Seed files for the fuzzer, by name: a plain image, an animation with a
/// frame order, a pack whose frame names the pack itself, and a cut-off file.
std::vector<std::pair<std::string, std::vector<uint8_t>>> fuzzSeeds();

}  // namespace spritefile
