/*
 * Reads a sprite's timeline from its tags and derives what drawing it needs. While its tags are
 * read, the sprite sits at the back of the reader's sprite stack, and place and remove tags append
 * actions to its current frame; `finishTimeline` then drops undefined placements and gathers the
 * bounds. Drawing builds on the display lists, then the layer offsets, then the render chains, in
 * that order. The display lists point into `frames`, so the actions must stay where they are once
 * the lists exist.
 */
#include "swf/SwfSprite.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "render/RenderManager.h"
#include "swf/Swf.h"
#include "swf/SwfReader.h"
#include "swf/SwfShape.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

enum : int { kPlaceObject = 4, kPlaceObject3 = 70 };

// Only an alpha sum of 0 hides an action: multiply 0 with add 0 is hidden, multiply 0 with add 40
// is drawn.
bool isVisible(const SwfFrameAction& a) {
    return !a.hasColorTransform || a.colorTransform.multAlpha + a.colorTransform.addAlpha != 0;
}

// Appends an action to the current frame of the innermost sprite. An action
// after the sprite's last declared frame has no frame to go to.
void appendAction(SwfReader& r, SwfFrameAction action) {
    SwfSprite* sprite = r.sprites.back();
    const int frame = r.frameCounters.back();
    // The counter is zero-based: with one declared frame, counter 0 passes and counter 1 fails,
    // reported as frame 2.
    if (static_cast<size_t>(frame) >= sprite->frames.size()) {
        r.fail(formatString("sprite %d has an action in frame %d after its last frame (it declares %d)", sprite->id,
                            frame + 1, static_cast<int>(sprite->frames.size())));
        return;
    }
    sprite->frames[static_cast<size_t>(frame)].push_back(std::move(action));
}

}  // namespace

SwfSprite::~SwfSprite() = default;

void SwfSprite::readDefineSprite(SwfReader& r) {
    const int id = static_cast<int>(r.readUI16());
    const int frameCount = static_cast<int>(r.readUI16());
    if (!r.ok() || !r.checkNewId(id) || !r.claimFrames(frameCount)) return;
    // This reference keeps the sprite alive while the reader's stack holds a bare pointer to it,
    // and through the checks below.
    StrongPtr<SwfSprite> sprite(new SwfSprite(r.swf, id));
    sprite->frames.resize(static_cast<size_t>(frameCount));
    // Defined before its timeline is read, as the file intends; a timeline
    // that places it is refused below.
    r.defineCharacter(sprite.get());
    r.sprites.push_back(sprite.get());
    // The handlers of the nested tags find this sprite at the back of `r.sprites`. The pop follows
    // before any check, so a failed timeline leaves the stack as it was.
    const bool ended = r.readTags();
    r.sprites.pop_back();
    if (r.ok() && !ended) r.fail(formatString("sprite %d has no End tag", id));
    if (r.ok()) sprite->finishTimeline();
    if (!r.ok() || !r.checkSprite(*sprite)) {
        r.undefineCharacter(id);
        return;
    }
    auto cached = r.cachedScales.find(id);
    sprite->displayScale = cached != r.cachedScales.end() ? cached->second : kDefaultDisplayScale;
}

// Compacts each frame in place: `kept` marks where the next surviving action goes, and the
// leftover tail is erased at the end.
void SwfSprite::finishTimeline() {
    for (std::vector<SwfFrameAction>& frame : frames) {
        auto kept = frame.begin();
        for (SwfFrameAction& a : frame) {
            SwfChar* c = a.hasCharacter ? swf->character(a.characterId) : nullptr;
            if (a.hasCharacter && !c) continue;  // undefined here: not shown
            // An empty child (a sprite without frames) adds nothing; its
            // inverted box would turn these bounds infinite under a matrix.
            if (c && !c->bounds.empty()) {
                const SwfBounds& b = c->bounds;
                if (a.hasMatrix) {
                    // A matrix may rotate or skew the box, so all four corners count: the unit
                    // square turned by 45 degrees spans x from -0.71 to 0.71, while its minimum
                    // and maximum corners both land on x = 0.
                    const float xs[2] = {b.minX, b.maxX}, ys[2] = {b.minY, b.maxY};
                    for (float x : xs)
                        for (float y : ys) {
                            const Vec2 p = a.matrix.transformPoint(Vec2(x, y));
                            bounds.add(p.x(), p.y());
                        }
                } else {
                    bounds.add(b.minX, b.minY);
                    bounds.add(b.maxX, b.maxY);
                }
            }
            // Skipped while nothing has been dropped yet, since moving an action onto itself could
            // empty its name.
            if (&*kept != &a) *kept = std::move(a);
            ++kept;
        }
        frame.erase(kept, frame.end());
    }
}

void SwfSprite::readPlaceObject(SwfReader& r) {
    const int code = r.tagCode();
    if (code == kPlaceObject || r.sprites.empty()) return;
    SwfFrameAction action;
    // The flags come highest bit first, and the unused ones are read too, to keep the later fields
    // in step.
    r.readUB(1);  // has clip actions
    r.readUB(1);  // has clip depth
    const bool hasName = r.readUB(1) != 0;
    const bool hasRatio = r.readUB(1) != 0;
    action.hasColorTransform = r.readUB(1) != 0;
    action.hasMatrix = r.readUB(1) != 0;
    action.hasCharacter = r.readUB(1) != 0;
    r.readUB(1);  // move
    bool hasClassName = false, hasImage = false;
    if (code == kPlaceObject3) {
        r.readUB(3);  // reserved
        hasImage = r.readUB(1) != 0;
        hasClassName = r.readUB(1) != 0;
        r.readUB(3);  // cache as bitmap, blend mode, filter list
    }
    action.depth = static_cast<int>(r.readUI16());
    // A class name sits between the depth and the character id, so it has to be read past; in
    // PlaceObject2 both flags stay false.
    if (hasClassName || (hasImage && action.hasCharacter)) r.readString();
    if (action.hasCharacter) action.characterId = static_cast<int>(r.readUI16());
    if (action.hasMatrix) action.matrix = r.readMatrix();
    if (action.hasColorTransform) r.readColorTransform(action.colorTransform);
    if (hasRatio) r.skipBytes(2);
    if (hasName) action.instanceName = r.readString();
    // Clip depth, clip actions and the PlaceObject3 extras are left to the tag's length.
    if (r.ok()) appendAction(r, std::move(action));
}

void SwfSprite::readRemoveObject(SwfReader& r) {
    if (r.sprites.empty()) return;
    SwfFrameAction action;
    action.remove = true;
    action.depth = static_cast<int>(r.readUI16());
    if (r.ok()) appendAction(r, std::move(action));
}

void SwfSprite::buildDisplayLists() {
    if (!displayLists.empty() || frames.empty()) return;
    displayLists.resize(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        std::map<int, SwfFrameAction*>& list = displayLists[i];
        // A frame starts from what the one before it showed. Only pointers are copied, so an
        // action shown over many frames is one shared object.
        if (i > 0) list = displayLists[i - 1];
        for (SwfFrameAction& a : frames[i]) {
            if (a.remove) {
                list.erase(a.depth);
            } else if (a.hasCharacter) {
                SwfChar* c = swf->character(a.characterId);
                SwfSprite* s = asSwfSprite(c);
                // A sprite with a base template is left out, so `templ` has to be set before the
                // first call: the lists are not built again.
                if (c && !(s && s->templ)) list[a.depth] = &a;
            } else {
                auto entry = list.find(a.depth);
                if (entry == list.end()) continue;
                // A change without a character copies what it leaves open from the action it
                // follows, and then stands alone. If frame 0 places character 5 with a matrix at
                // depth 1 and frame 1 changes only the colour there, the second action gets id 5
                // and that matrix, while the list of frame 0 still points to the first.
                const SwfFrameAction& before = *entry->second;
                a.characterId = before.characterId;
                a.hasCharacter = true;
                if (!a.hasColorTransform && before.hasColorTransform) {
                    a.colorTransform = before.colorTransform;
                    a.hasColorTransform = true;
                }
                if (!a.hasMatrix && before.hasMatrix) {
                    a.matrix = before.matrix;
                    a.hasMatrix = true;
                }
                entry->second = &a;
            }
        }
    }
}

int SwfSprite::countLayers() {
    if (layerCount != 0) return layerCount;
    // A sprite met again inside its own count (art that reaches itself) adds one layer, not a recursion.
    if (m_countingLayers) return 1;
    m_countingLayers = true;
    buildDisplayLists();
    // Starting at -1 gives a sprite without frames 0 layers, while a single empty frame already
    // needs 1.
    long long largest = -1;
    bool capped = false;
    for (std::map<int, SwfFrameAction*>& list : displayLists) {
        long long counter = 0;
        bool fresh = true;
        for (auto& entry : list) {
            SwfFrameAction& a = *entry.second;
            SwfChar* c = swf->character(a.characterId);
            if (!c || !isVisible(a)) continue;
            // Shapes side by side share a layer; each nested sprite gets a block of its own.
            if (c->kind == kShape) {
                a.layerOffset = static_cast<float>(counter) * 0.0001f;
                fresh = true;
            } else if (SwfSprite* child = asSwfSprite(c); !child->templ) {
                // A run of sprites starts one layer above the shapes before it. For a shape, a
                // child of one layer and another shape, the first shape gets offset 0, the child
                // 0.0001 and the last shape 0.0002; the counter ends at 2, so the sprite needs 3
                // layers.
                if (fresh) {
                    counter += 1;
                    fresh = false;
                }
                const long long v = counter;
                counter = v + child->countLayers();
                a.layerOffset = static_cast<float>(v) * 0.0001f;
            }
            if (counter > kMaxLayers) {
                counter = kMaxLayers;
                capped = true;
            }
        }
        largest = std::max(largest, counter);
    }
    if (capped)
        logText("swfLoad", formatString("%s: sprite %d needs more than %d depth layers; the deeper ones share one",
                                        swf->name, id, kMaxLayers)
                               .c_str());
    layerCount = static_cast<int>(std::min<long long>(largest + 1, kMaxLayers));
    m_countingLayers = false;
    return layerCount;
}

std::vector<SwfSprite*> SwfSprite::reachableSprites() {
    // Iterative depth-first walk: a deep or widely shared tree of sprites costs
    // neither stack nor repeated visits.
    struct Visit {
        SwfSprite* sprite;
        size_t frame = 0;
        size_t action = 0;
    };
    std::vector<SwfSprite*> order;
    std::unordered_set<const SwfSprite*> seen{this};
    std::vector<Visit> stack{Visit{this}};
    while (!stack.empty()) {
        SwfSprite* next = nullptr;
        // `v` refers into `stack`, so the push or pop below must be the last step of a round:
        // either one invalidates it.
        Visit& v = stack.back();
        while (!next && v.frame < v.sprite->frames.size()) {
            const std::vector<SwfFrameAction>& actions = v.sprite->frames[v.frame];
            if (v.action >= actions.size()) {
                ++v.frame;
                v.action = 0;
                continue;
            }
            // The position moves on before the descent, so the walk resumes at the next action
            // once the child is finished. The set keeps a shared child from being entered twice.
            SwfSprite* child = asSwfSprite(v.sprite->swf->character(actions[v.action++].characterId));
            if (child && seen.insert(child).second) next = child;
        }
        if (next) {
            stack.push_back(Visit{next});
        } else {
            order.push_back(v.sprite);
            stack.pop_back();
        }
    }
    return order;
}

void SwfSprite::propagateScale() {
    // Parents before children, so each sprite passes on its final scale once.
    std::vector<SwfSprite*> order = reachableSprites();
    // The list has children first, so it is walked from its end.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        SwfSprite* sprite = *it;
        const float s = sprite->displayScale;
        for (const std::vector<SwfFrameAction>& frame : sprite->frames) {
            for (const SwfFrameAction& a : frame) {
                SwfChar* c = sprite->swf->character(a.characterId);
                if (!c) continue;
                float candidate = s;
                if (a.hasMatrix) {
                    // The column lengths tell how far the matrix stretches each axis, whatever its
                    // rotation, and the greater one counts: scale 0.05 under a stretch of 2 by 3
                    // gives 0.15.
                    const float col0 = std::hypot(a.matrix(0, 0), a.matrix(1, 0));
                    const float col1 = std::hypot(a.matrix(0, 1), a.matrix(1, 1));
                    candidate = s * std::max(col0, col1);
                }
                // The scale is only raised here, so a character placed several times ends up with
                // that of its largest showing.
                c->displayScale = std::max(c->displayScale, candidate);
            }
        }
    }
}

void SwfSprite::markReferenced() {
    for (SwfSprite* sprite : reachableSprites())
        for (const std::vector<SwfFrameAction>& frame : sprite->frames)
            for (const SwfFrameAction& a : frame)
                if (SwfChar* c = sprite->swf->character(a.characterId)) c->referenced = true;
}

// Dropping the chains lets `buildRenderBlocks` run again; the display lists and the layer count
// are kept.
void SwfSprite::releaseRenderBlocks() {
    renderBlocks = nullptr;
    frameChains.clear();
}

StrongPtr<SwfRenderBlockChain> SwfSprite::buildRenderBlocks() {
    if (!frameChains.empty() || m_buildingBlocks) return nullptr;
    m_buildingBlocks = true;
    // Shapes are thinned for the scale they are shown at, which flows down from here.
    propagateScale();
    // Has to come before the loop: it builds the display lists walked there and sets the layer
    // offsets that go into the chains.
    countLayers();
    for (size_t i = 0; i < displayLists.size(); ++i) {
        StrongPtr<SwfRenderBlockChain> chain(new SwfRenderBlockChain());
        for (auto& entry : displayLists[i]) {
            SwfFrameAction& a = *entry.second;
            SwfChar* c = swf->character(a.characterId);
            if (!c) continue;
            StrongPtr<SwfRenderBlockChain> blocks = c->ensureRenderBlocks();
            if (!isVisible(a)) continue;
            // Full alpha is 255: multiply 128 with add 127 still counts as opaque, multiply 128
            // alone does not.
            if (a.hasColorTransform && a.colorTransform.multAlpha + a.colorTransform.addAlpha < 255) translucent = true;
            if (c->translucent) translucent = true;
            if (c->kind != kShape) continue;
            // Marks the action as handled by the chain, which makes `renderNested` pass over it.
            a.baked = true;
            if (static_cast<SwfShape*>(c)->failed)
                logText("swfLoad", formatString("Sprite %s has a failure shape in it", name).c_str());
            Mat4 m = widenTransform(a.hasMatrix ? a.matrix : Mat3::identity());
            m(2, 3) = a.layerOffset;
            if (blocks) chain->appendChain(*blocks, m, a.hasColorTransform ? a.colorTransform : SwfColorTransform());
        }
        frameChains.push_back(chain);
    }
    m_buildingBlocks = false;
    // A sprite without frames has nothing to draw, but a chain all the same.
    if (frameChains.empty()) return StrongPtr<SwfRenderBlockChain>(new SwfRenderBlockChain());
    return frameChains.front();
}

void SwfSprite::render(float depth, int frame, const Mat3& transform, const Vec4& colorScale, const Vec4& colorAdd) {
    renderNested(depth, frame, transform, colorScale, colorAdd, 0);
}

void SwfSprite::renderNested(float depth, int frame, const Mat3& transform, const Vec4& colorScale,
                             const Vec4& colorAdd, int nesting) {
    if (nesting > SwfReader::kMaxNesting) return;
    ensureRenderBlocks();
    if (frameChains.empty() || displayLists.empty()) return;
    // Both lists have an entry at this point, so the upper bound is at least 0: with three frames,
    // frame 7 draws frame 2 and frame -1 draws frame 0.
    const size_t f = size_t(std::clamp(frame, 0, int(std::min(frameChains.size(), displayLists.size())) - 1));
    RenderManager& rm = *g_renderManager;
    Mat4 depthShift = Mat4::identity();
    depthShift(2, 3) = depth;
    const Mat4 view = rm.m_matrixStack.empty() ? Mat4::identity() : rm.m_matrixStack.back();
    // The product applies from right to left, so the depth is added to z before the sprite's
    // transform, the view and the projection.
    const Mat4 m = rm.m_projection * view * widenTransform(transform) * depthShift;
    frameChains[f]->draw(m, colorScale, colorAdd);
    for (auto& entry : displayLists[f]) {
        const SwfFrameAction& a = *entry.second;
        if (a.baked || !isVisible(a)) continue;
        SwfSprite* child = asSwfSprite(swf->character(a.characterId));
        if (!child || child->templ) continue;
        const Mat3 t = a.hasMatrix ? transform * a.matrix : transform;
        const SwfColorTransform x = a.hasColorTransform ? a.colorTransform : SwfColorTransform();
        const float mult[4] = {float(x.multRed), float(x.multGreen), float(x.multBlue), float(x.multAlpha)};
        const float add[4] = {float(x.addRed), float(x.addGreen), float(x.addBlue), float(x.addAlpha)};
        Vec4 s, plus;
        // Folds the child's colour change into the one it is shown under: (c * mult + add) * scale
        // + outer add. With multiply 255, add 51, scale 0.5 and outer add 0.1, the child gets
        // scale 0.5 and add 0.2 * 0.5 + 0.1 = 0.2.
        for (int i = 0; i < 4; ++i) {
            s[i] = mult[i] / 255.0f * colorScale[i];
            plus[i] = add[i] / 255.0f * colorScale[i] + colorAdd[i];
        }
        child->renderNested(depth + a.layerOffset, 0, t, s, plus, nesting + 1);
    }
}
