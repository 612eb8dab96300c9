#pragma once
/// A character of a SWF movie: a shape or a sprite, defined by its tag and kept
/// in its movie's `characters` under its id for as long as the movie lives.

#include "core/RefCounted.h"
#include "swf/SwfBounds.h"
#include "swf/SwfRenderBlockChain.h"

class Swf;

class SwfChar : public RefCounted {
public:
    static constexpr int kShape = 0;
    static constexpr int kSprite = 1;

    SwfChar(Swf* owner, int charId, int charKind) : swf(owner), id(charId), kind(charKind) {}
    ~SwfChar() override;

    /// Passes this character's `displayScale` on to what it places (sprites).
    virtual void propagateScale() {}
    /// Makes the character's drawable blocks; null when it has none.
    virtual StrongPtr<SwfRenderBlockChain> buildRenderBlocks() { return nullptr; }
    virtual void releaseRenderBlocks() { renderBlocks = nullptr; }
    /// Sets `referenced` on everything the character places (sprites).
    virtual void markReferenced() {}

    /// `renderBlocks`, built first when there are none yet.
    StrongPtr<SwfRenderBlockChain> ensureRenderBlocks();

    Swf* swf = nullptr;  ///< the movie that defines it; not owning
    int id = 0;          ///< character id from the defining tag
    SwfBounds bounds;    ///< twips, in the character's own space
    /// Largest scale, in pixels per twip, at which the character is shown.
    float displayScale = 1e-7f;
    bool referenced = false;   ///< placed by a sprite that was marked
    bool translucent = false;  ///< some drawn colour has alpha below 255
    StrongPtr<SwfRenderBlockChain> renderBlocks;
    int kind = kShape;  ///< `kShape` or `kSprite`
};
