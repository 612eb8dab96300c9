#pragma once
/// A sprite: a timeline of frames, each a list of place and remove actions,
/// and what is derived from it: the display list of every frame, the depth
/// layers it needs, the display scale it passes on and the referenced marks.
///
/// A loaded sprite never places itself, directly or through others (the
/// reader refuses such files), and nests at most `SwfReader::kMaxNesting`
/// deep, so the walks below end. `propagateScale` and `markReferenced` visit
/// each character once per call however often it is placed.

#include "object/GoTempl.h"
#include "swf/SwfChar.h"
#include "swf/SwfFrameAction.h"

#include <map>
#include <string>
#include <vector>

class SwfReader;

class SwfSprite : public SwfChar {
public:
    /// `countLayers` stops counting here; deeper layers share the last one.
    static constexpr int kMaxLayers = 1 << 20;
    /// Scale a sprite is shown at when nothing else is known, pixels per twip.
    static constexpr float kDefaultDisplayScale = 0.05f;

    SwfSprite(Swf* owner, int charId) : SwfChar(owner, charId, kSprite) {}
    ~SwfSprite() override;

    /// Chains of every frame, each shape placed in it merged in, transformed
    /// and colour-transformed; returns the first frame's (an empty chain for a
    /// sprite without frames). Nested sprites stay out: `render` draws them.
    /// Runs once, while `frameChains` is empty; otherwise null.
    StrongPtr<SwfRenderBlockChain> buildRenderBlocks() override;
    /// Draws frame `frame` (clamped to the frames there are) at draw depth
    /// `depth` under the 2D transform, then its nested sprites, each at its
    /// first frame, with their colour transforms folded into the colour scale
    /// and add. Blocks are built first where missing. Nesting deeper than
    /// `SwfReader::kMaxNesting` is not drawn, so art that reaches itself
    /// cannot recurse without end.
    void render(float depth, int frame, const Mat3& transform, const Vec4& colorScale, const Vec4& colorAdd);

    void propagateScale() override;
    void releaseRenderBlocks() override;
    void markReferenced() override;
    /// Builds `displayLists` once (nothing without frames), completing the
    /// actions that only change what is at a depth.
    void buildDisplayLists();
    /// The depth layers the sprite needs (0 without frames); sets each drawn
    /// action's `layerOffset`. Computed once.
    int countLayers();

    // Tag handlers.
    static void readDefineSprite(SwfReader& r);
    /// PlaceObject (ignored), PlaceObject2 and PlaceObject3.
    static void readPlaceObject(SwfReader& r);
    static void readRemoveObject(SwfReader& r);

    /// One per frame: depth to the action showing it (pointing into `frames`).
    std::vector<std::map<int, SwfFrameAction*>> displayLists;
    std::vector<std::vector<SwfFrameAction>> frames;          ///< each frame's actions in tag order
    std::vector<StrongPtr<SwfRenderBlockChain>> frameChains;  ///< one per frame, when built
    /// The base template the SWF import gave this sprite; a sprite with one is
    /// shown by an object of its own, never inside its parent.
    StrongPtr<GoTempl> templ;
    std::string name;       ///< full export name beginning with "/"; empty when not exported
    std::string shortName;  ///< `name` after its last "/"
    std::map<std::string, StrongPtr<SwfSprite>> anims;  ///< animations by name
    bool instanceable = false;
    int layerCount = 0;  ///< result of `countLayers`; 0 until computed

private:
    void renderNested(float depth, int frame, const Mat3& transform, const Vec4& colorScale, const Vec4& colorAdd,
                      int nesting);
    bool m_buildingBlocks = false;  ///< inside `buildRenderBlocks`: a sprite reaching itself gets no chain
    bool m_countingLayers = false;  ///< inside `countLayers`
    /// Bounds from what the frames place; drops places of undefined characters.
    void finishTimeline();
    /// This sprite and every sprite it reaches through its actions, each once,
    /// children before the sprites that place them.
    std::vector<SwfSprite*> reachableSprites();
};

/// The sprite the character is, or null for a shape or nothing.
inline SwfSprite* asSwfSprite(SwfChar* c) {
    return c && c->kind == SwfChar::kSprite ? static_cast<SwfSprite*>(c) : nullptr;
}
