#pragma once
/// One place or remove of a sprite's frame, as read from PlaceObject2,
/// PlaceObject3 or RemoveObject2. Building the display lists completes a place
/// that only changes what is at its depth with the character (and missing
/// matrix or colour transform) of the entry it changes.

#include "core/Matrix.h"
#include "swf/SwfColorTransform.h"

#include <string>

struct SwfFrameAction {
    bool remove = false;  ///< a RemoveObject2
    SwfColorTransform colorTransform;
    bool hasColorTransform = false;
    Mat3 matrix = Mat3::identity();  ///< placed character to sprite space; valid with `hasMatrix`
    bool hasMatrix = false;
    int depth = 0;
    bool hasCharacter = false;
    int characterId = 0;
    std::string instanceName;
    float layerOffset = 0.0f;  ///< depth offset inside the sprite, set by `SwfSprite::countLayers`
    bool baked = false;        ///< a shape merged into its frame's drawable blocks
};
