#pragma once
/// The sprite step of the development data build: brings the sprite packs and
/// compiled images up to date from their sources, marking every output it
/// stands for with `dataBuildKeep` so the build's clean step keeps it.

/// Runs the step. Called by `dataBuild` only in a development tree. True when
/// it rebuilt "/spritePack": only then may the build's clean step delete the
/// files there that the step did not keep.
bool buildSprites();
