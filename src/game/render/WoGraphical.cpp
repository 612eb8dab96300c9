#include "render/WoGraphical.h"

#include "core/Log.h"
#include "engine/Display.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "render/CoRenderLayer.h"
#include "render/RenderManager.h"
#include "render/RenderTree.h"
#include "render/Sprite.h"
#include "render/Texture.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The letterbox is drawn by the viewport, so no part of the logical screen is border.
constexpr int kBorderX = 0;
constexpr int kBorderY = 0;

// The frame's first loop over the draw list asks for the renderable this
// many places ahead: the renderables lie scattered over the heap, and with
// the caches cold after the last frame's drawing the loop waits on them far
// longer than it computes.
constexpr size_t kRenderablePrefetch = 16;
// ... and, this many places ahead, where that renderable's line has come in,
// for its object (which the loop asks whether it is active) and its quad.
constexpr size_t kOwnerPrefetch = 8;
// A frame that knows every quad's slot asks for the quad this many places ahead.
constexpr size_t kQuadPrefetch = 16;

// Each graphics space's tree: cells from 512 (2^9) to 131072 (2^17) units.
constexpr int kTreeMinLevel = 9;
constexpr int kTreeMaxLevel = 17;

std::vector<Renderable*> g_renderScratch;
std::vector<uint8_t> g_activeScratch;  // per entry of g_renderScratch: its object was active when depths were given
std::vector<Renderable*> g_pickScratch;
std::vector<Renderable*> g_sortScratch;

// The layer sort's flat form of the candidates' keys (see `sortByLayerKeys`).
struct LayerSortEntry {
    uint32_t word;      // the first of the key's words in g_layerKeyWords
    uint32_t position;  // the candidate's place before the sort
};
std::vector<uint64_t> g_layerKeyWords;
std::vector<LayerSortEntry> g_layerSortEntries;

// The word that ends every key: above the words of negative layers, below
// those of layers of 0 and more, so that a key that is a prefix of another
// sorts as `CoRenderLayer::drawsBefore` orders them.
constexpr uint64_t kLayerKeyEnd = uint64_t(0x7FFFFFFF) << 32;

// A layer as 32 bits whose unsigned order is the float order (-0 counts as 0).
uint32_t orderedLayerBits(float layer) {
    const float normal = layer + 0.0f;
    uint32_t bits = 0;
    std::memcpy(&bits, &normal, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

/// Stable bottom-up merge sort by render layer, comparing through the layer
/// components. Runs every frame over the candidates, so it merges through a
/// scratch buffer that keeps its storage rather than letting
/// std::stable_sort allocate one per call.
void mergeSortByLayer(std::vector<Renderable*>& items) {
    const size_t n = items.size();
    if (n < 2) return;
    g_sortScratch.resize(n);
    Renderable** from = items.data();
    Renderable** to = g_sortScratch.data();
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t a = lo, b = mid, out = lo;
            // Take from the right run only when it draws strictly before: equal ones keep their order.
            while (a < mid && b < hi) {
                to[out++] = from[b]->m_layer->drawsBefore(*from[a]->m_layer) ? from[b++] : from[a++];
            }
            while (a < mid) to[out++] = from[a++];
            while (b < hi) to[out++] = from[b++];
        }
        std::swap(from, to);
    }
    if (from != items.data()) std::copy(from, from + n, items.data());
}

/// The same order as `mergeSortByLayer`, from flat copies of the keys: each
/// key becomes a run of 64-bit words, (layer, serial) per step and the end
/// word last, compared word by word, and equal keys (one layer component
/// drawing several renderables) keep their order through their positions.
/// The words sit side by side in storage kept between frames, so the sort
/// follows no pointer into the components. False, with the items untouched,
/// when a layer is not a number (it orders with no one, and only the merge
/// sort keeps the order that gives).
bool sortByLayerKeys(std::vector<Renderable*>& items) {
    g_layerKeyWords.clear();
    g_layerSortEntries.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        g_layerSortEntries.push_back(LayerSortEntry{uint32_t(g_layerKeyWords.size()), uint32_t(i)});
        for (const CoRenderLayer::KeyPair& step : items[i]->m_layer->key()) {
            if (std::isnan(step.layer)) return false;
            const uint32_t serial = uint32_t(step.serial) ^ 0x80000000u;
            g_layerKeyWords.push_back(uint64_t(orderedLayerBits(step.layer)) << 32 | serial);
        }
        g_layerKeyWords.push_back(kLayerKeyEnd);
    }
    const uint64_t* words = g_layerKeyWords.data();
    std::sort(g_layerSortEntries.begin(), g_layerSortEntries.end(),
              [words](const LayerSortEntry& a, const LayerSortEntry& b) {
                  for (const uint64_t *p = words + a.word, *q = words + b.word;; ++p, ++q) {
                      if (*p != *q) return *p < *q;
                      if (*p == kLayerKeyEnd) return a.position < b.position;
                  }
              });
    g_sortScratch.assign(items.begin(), items.end());
    for (size_t i = 0; i < items.size(); ++i) items[i] = g_sortScratch[g_layerSortEntries[i].position];
    return true;
}

/// Stable sort by render layer.
void sortByLayer(std::vector<Renderable*>& items) {
    if (items.size() < 2) return;
    if (!sortByLayerKeys(items)) mergeSortByLayer(items);
}

std::vector<std::pair<std::string, WoGraphical::PickTest>>& pickTests() {
    static std::vector<std::pair<std::string, WoGraphical::PickTest>> s;
    return s;
}

}  // namespace

void WoGraphical::registerWorldKind() {
    Env::registerWorldKind("space", [](Env& env) { return StrongPtr<EnvWorld>(new WoGraphical(&env)); });
}

WoGraphical* WoGraphical::of(Env& env, const std::string& name) {
    EnvWorld* space = env.getSpace(name);
    assert(space && "WoGraphical::registerWorldKind runs at start-up");
    return static_cast<WoGraphical*>(space);
}

Vec2 WoGraphical::viewCentre() const { return m_viewCenter; }

void WoGraphical::registerPickTest(const std::string& tagName, PickTest test) {
    for (auto& entry : pickTests()) {
        if (entry.first == tagName) {
            entry.second = test;
            return;
        }
    }
    pickTests().emplace_back(tagName, test);
}

WoGraphical::WoGraphical(Env* env)
    : m_env(env), m_viewCenter(float(g_gameSize.x() / 2), float(g_gameSize.y() / 2)), m_animSteps(env, this) {}

WoGraphical::~WoGraphical() {
    // What holds objects goes first, while the sprite quads are still here:
    // a sprite renderer freed with its object gives its slot back, and its
    // weak pointer to this space is cleared only after the members are gone.
    m_pending.clear();
    m_trees.clear();
    m_shapeRenders.clear();
}

void WoGraphical::addRenderable(Renderable* r) {
    GameObject* owner = r->m_owner;
    if (!owner || RenderTree::refuseLinked(*r)) return;
    CoPlacement* placement = owner->co<CoPlacement>();
    CoRenderLayer* layer = owner->co<CoRenderLayer>();
    if (!placement || !layer) return;  // reported by `co`
    r->m_parallaxScale = placement->m_parallaxScale;
    r->m_parallaxAxis = placement->m_parallaxAxis;
    r->m_layer = layer;
    getTree(ParallaxKey{r->m_parallaxScale, r->m_parallaxAxis})->add(r);
}

RenderTree* WoGraphical::getTree(const ParallaxKey& key) {
    StrongPtr<RenderTree>& tree = m_trees[key];
    if (!tree) tree = new RenderTree(kTreeMinLevel, kTreeMaxLevel);
    return tree.get();
}

void WoGraphical::markMoved(Renderable* r) {
    if (r->m_boundsDirty) return;
    r->m_boundsDirty = true;
    m_pending.emplace_back(r, StrongPtr<GameObject>(r->m_owner));
}

void WoGraphical::query(const float box[4], std::vector<Renderable*>& out, bool onlyUnparallaxed) {
    for (auto& entry : m_trees) {
        if (onlyUnparallaxed && entry.first.scale != 0) continue;
        const Vec2 d = parallaxShift(entry.first.scale, entry.first.axis, m_viewCenter);
        const float moved[4] = {box[0] - d.x(), box[1] - d.y(), box[2] - d.x(), box[3] - d.y()};
        entry.second->query(moved, out);
    }
    sortByLayer(out);
}

void WoGraphical::render(bool onlyUnparallaxed) {
    for (auto& entry : m_pending) {
        Renderable* r = entry.first;
        if (!r->isDead() && r->m_tree) r->m_tree->reinsert(r);
    }
    m_pending.clear();
    // Dead renderables in cells no view reaches would otherwise stay forever.
    for (auto& entry : m_trees) entry.second->purge(kPurgeCellsPerFrame);

    RenderManager& manager = *g_renderManager;
    const float w = float(g_gameSize.x());
    const float h = float(g_gameSize.y());
    const float s = m_viewScale;
    const Mat3 view = Mat3::scale(Vec2(s, s)) *
                      Mat3::translation(Vec2(w / (2 * s) - m_viewCenter.x(), h / (2 * s) - m_viewCenter.y()));
    manager.m_matrixStack.push_back(manager.m_matrixStack.back() * widenTransform(view));

    const float hx = float(g_gameSize.x() / 2 - kBorderX) / s;
    const float hy = float(g_gameSize.y() / 2 - kBorderY) / s;
    const float box[4] = {m_viewCenter.x() - hx, m_viewCenter.y() - hy, m_viewCenter.x() + hx, m_viewCenter.y() + hy};
    g_renderScratch.clear();
    if (drawListHolds(box, onlyUnparallaxed)) {
        g_renderScratch.assign(m_drawList.begin(), m_drawList.end());
    } else {
        query(box, g_renderScratch, onlyUnparallaxed);
        keepDrawList(box, onlyUnparallaxed, g_renderScratch);
    }

    // Every depth is handed out before the first draw, so each item knows its own.
    // g_renderScratch now holds m_drawList: when the objects were last asked at
    // this count, every one of them is still live and gives the same answer.
    const size_t count = g_renderScratch.size();
    const uint64_t activityAt = GameObject::liveActiveChangeCount();
    const bool activityKnown = m_drawListActiveAt == activityAt && m_drawListActive.size() == count;
    // The same items, answers, depth slots and first depth would give every
    // item the depth it was given last time, which it still holds.
    const float firstDepth = g_depthBias;
    const bool depthsKnown = activityKnown && m_drawListDepths.kept &&
                             m_drawListDepths.slotChanges == Renderable::depthSlotChanges() &&
                             std::memcmp(&m_drawListDepths.first, &firstDepth, sizeof firstDepth) == 0;
    if (activityKnown) {
        g_activeScratch.assign(m_drawListActive.begin(), m_drawListActive.end());
    } else {
        g_activeScratch.resize(count);
    }
    if (depthsKnown) {
        g_depthBias = m_drawListDepths.next;
    } else {
        giveDepths(activityKnown, activityAt);
    }
    // The view stamp is read again only after a draw callback: a kept quad changes no matrix.
    uint64_t viewStamp = manager.viewProjectionStamp();
    // Nor does it change whether an object is active: until a callback has run, the answers above hold.
    bool calledBack = false;
    for (size_t i = 0; i < g_renderScratch.size(); ++i) {
        if (depthsKnown && i + kQuadPrefetch < count)
            prefetchSpriteQuadSlot(m_drawListQuadSlots[i + kQuadPrefetch], true);
        Renderable* r = g_renderScratch[i];
        if (!(calledBack ? r->m_owner->isActive() : g_activeScratch[i] != 0)) continue;
        // Each item's depth and quad slot were kept as its depth was given (its
        // renderable holds that depth): the quad is found without reading it.
        SpriteQuad* q = keptSpriteQuad(m_drawListQuadSlots[i], r);
        if (drawPlacedSpriteQuad(q ? q : spriteQuadOf(r), m_drawListDepthOf[i], viewStamp)) continue;
        if (r->m_draw) {
            r->m_draw();
            calledBack = true;
            viewStamp = manager.viewProjectionStamp();
        } else {
            logLine("error", "a renderable without a draw callback was registered");
        }
    }
    if (manager.m_matrixStack.size() > 1) manager.m_matrixStack.pop_back();
}

void WoGraphical::giveDepths(bool activityKnown, uint64_t activityAt) {
    const size_t count = g_renderScratch.size();
    const float firstDepth = g_depthBias;
    m_drawListQuadSlots.resize(count);
    m_drawListDepthOf.resize(count);
    for (size_t i = 0; i < count; ++i) {
        if (i + kRenderablePrefetch < count) __builtin_prefetch(g_renderScratch[i + kRenderablePrefetch]);
        if (i + kOwnerPrefetch < count) {
            // Its renderable has come in: ask for its object, unless its answer
            // is known, and for the two lines of its quad that the draw reads
            // (see `SpriteQuad`).
            const Renderable* ahead = g_renderScratch[i + kOwnerPrefetch];
            if (!activityKnown) __builtin_prefetch(ahead->m_owner);
            if (namesSpriteQuadSlot(ahead)) prefetchSpriteQuadSlot(ahead->m_spriteQuad, true);
        }
        Renderable* r = g_renderScratch[i];
        if (!activityKnown) g_activeScratch[i] = r->m_owner->isActive();
        if (g_activeScratch[i]) r->m_drawDepth = nextDepthBias(float(r->depthSlots()));
        m_drawListQuadSlots[i] = spriteQuadSlotOf(r);
        m_drawListDepthOf[i] = r->m_drawDepth;
    }
    if (!activityKnown) {
        // Asking changes no answer; the stamp holds unless something else did.
        m_drawListActive.assign(g_activeScratch.begin(), g_activeScratch.end());
        m_drawListActiveAt = GameObject::liveActiveChangeCount() == activityAt ? activityAt : 0;
    }
    m_drawListDepths.kept = m_drawListActiveAt != 0;
    m_drawListDepths.first = firstDepth;
    m_drawListDepths.next = g_depthBias;
    m_drawListDepths.slotChanges = Renderable::depthSlotChanges();
}

void WoGraphical::prefetchSpriteQuadSlot(int slot, bool forDraw) const {
    if (slot < 0 || size_t(slot) >= m_spriteQuads.size()) return;
    const char* quad = reinterpret_cast<const char*>(&m_spriteQuads[size_t(slot)]);
    __builtin_prefetch(quad);
    if (forDraw) __builtin_prefetch(quad + 64);
}

SpriteQuad* WoGraphical::keptSpriteQuad(int slot, const Renderable* r) {
    return slotHoldsQuadOf(slot, r) ? &m_spriteQuads[size_t(slot)] : nullptr;
}

void WoGraphical::addSpriteQuad(Renderable* r) {
    if (spriteQuadOf(r)) return;
    int slot = 0;
    if (!m_freeSpriteQuads.empty()) {
        slot = m_freeSpriteQuads.back();
        m_freeSpriteQuads.pop_back();
    } else {
        slot = int(m_spriteQuads.size());
        m_spriteQuads.emplace_back();
    }
    m_spriteQuads[size_t(slot)] = SpriteQuad();
    m_spriteQuads[size_t(slot)].renderable = r;
    r->m_spriteQuadSpace = this;
    r->m_spriteQuad = slot;
}

void WoGraphical::removeSpriteQuad(Renderable* r) {
    if (!spriteQuadOf(r)) return;
    m_spriteQuads[size_t(r->m_spriteQuad)] = SpriteQuad();
    m_freeSpriteQuads.push_back(r->m_spriteQuad);
    r->m_spriteQuadSpace = nullptr;
    r->m_spriteQuad = -1;
}

bool WoGraphical::namesSpriteQuadSlot(const Renderable* r) const {
    return r->m_spriteQuadSpace == this && r->m_spriteQuad >= 0 && size_t(r->m_spriteQuad) < m_spriteQuads.size();
}

bool WoGraphical::slotHoldsQuadOf(int slot, const Renderable* r) const {
    return slot >= 0 && size_t(slot) < m_spriteQuads.size() && m_spriteQuads[size_t(slot)].renderable == r;
}

SpriteQuad* WoGraphical::spriteQuadOf(const Renderable* r) { return keptSpriteQuad(spriteQuadSlotOf(r), r); }

int WoGraphical::spriteQuadSlotOf(const Renderable* r) const {
    return r && namesSpriteQuadSlot(r) && slotHoldsQuadOf(r->m_spriteQuad, r) ? r->m_spriteQuad : -1;
}

void WoGraphical::showInSpriteQuad(const Renderable* r, int& slot, Sprite* sprite) {
    // A renderable keeps its slot while its renderer lives, and a freed slot
    // holds no renderable: the slot holds this one's quad exactly when it names it.
    SpriteQuad* q = keptSpriteQuad(slot, r);
    if (!q) {
        slot = spriteQuadSlotOf(r);
        q = keptSpriteQuad(slot, r);
    }
    if (q) q->shown = sprite;
}

bool WoGraphical::drawPlacedSpriteQuad(SpriteQuad* q, float depth, uint64_t viewStamp) {
    // Bytes, not values, for the depth: a NaN never equals itself.
    if (!q || !q->placed || std::memcmp(&q->depth, &depth, sizeof q->depth) != 0 || q->viewStamp != viewStamp) {
        return false;
    }
    const Sprite* shown = q->shown.get();
    if (!shown || !shown->m_texture) return false;
    // Another frame of its animation: the object stands where it stood.
    if (shown != q->placedSprite) placeShownSprite(*q);
    if (q->plain) {
        g_renderManager->appendPlainQuad(shown->m_texture->m_glName, q->corners);
    } else {
        MainVertex vertices[4];
        q->mainVertices(vertices);
        g_renderManager->appendQuad(shown->m_texture->m_glName, vertices);
    }
    return true;
}

bool WoGraphical::drawListHolds(const float box[4], bool onlyUnparallaxed) {
    const DrawListSource& was = m_drawListSource;
    // Bytes, not values: a NaN never equals itself.
    if (!m_drawListKept || was.onlyUnparallaxed != onlyUnparallaxed || std::memcmp(was.box, box, sizeof was.box) != 0 ||
        std::memcmp(was.viewCenter.data(), m_viewCenter.data(), sizeof(Vec2)) != 0 ||
        was.keyChanges != CoRenderLayer::keyChanges() || was.trees.size() != m_trees.size()) {
        return false;
    }
    size_t i = 0;
    for (const auto& entry : m_trees) {
        const auto& tree = was.trees[i++];
        if (tree.first != entry.second.get() || tree.second != entry.second->changes()) return false;
    }
    // Only a kill makes one of them dead: without one since they were last looked at, none is.
    if (was.kills == GameObject::killCount()) return true;
    for (const Renderable* r : m_drawList) {
        if (r->isDead()) return false;
    }
    m_drawListSource.kills = GameObject::killCount();
    return true;
}

void WoGraphical::keepDrawList(const float box[4], bool onlyUnparallaxed, const std::vector<Renderable*>& found) {
    DrawListSource& source = m_drawListSource;
    std::copy(box, box + 4, source.box);
    source.viewCenter = m_viewCenter;
    source.onlyUnparallaxed = onlyUnparallaxed;
    source.keyChanges = CoRenderLayer::keyChanges();
    source.kills = GameObject::killCount();
    source.trees.clear();
    for (const auto& entry : m_trees) source.trees.emplace_back(entry.second.get(), entry.second->changes());
    m_drawList.assign(found.begin(), found.end());
    m_drawListKept = true;
    m_drawListActiveAt = 0;
    m_drawListDepths.kept = false;
}

GameObject* WoGraphical::pickObject(const std::string& componentName, const Vec2& point) {
    g_pickScratch.clear();
    const float box[4] = {point.x(), point.y(), point.x(), point.y()};
    query(box, g_pickScratch, false);
    GameObject* result = nullptr;
    for (Renderable* r : g_pickScratch) {
        GameObject* o = r->m_owner;
        if (!o->hasComponent(componentName)) continue;
        for (const auto& test : pickTests()) {
            Component* c = o->findComponent(test.first);
            if (c && test.second(*c, point)) result = o;
        }
    }
    return result;
}

Vec2 WoGraphical::pointToSpace(const std::string& spaceName, const Vec2& point) {
    WoGraphical* other = WoGraphical::of(*m_env, spaceName);
    return Vec2((point.x() - m_viewCenter.x()) * m_viewScale / other->m_viewScale + other->m_viewCenter.x(),
                (point.y() - m_viewCenter.y()) * m_viewScale / other->m_viewScale + other->m_viewCenter.y());
}

Vec2 WoGraphical::viewportSize() const {
    return Vec2(float(g_gameSize.x() - 2 * kBorderX), float(g_gameSize.y() - 2 * kBorderY));
}

Mat4 orthoMatrix(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Mat4 out;
    out[0] = 2.0f / (right - left);
    out[5] = 2.0f / (top - bottom);
    out[10] = -2.0f / (farZ - nearZ);
    out[12] = -(right + left) / (right - left);
    out[13] = -(top + bottom) / (top - bottom);
    out[14] = -(farZ + nearZ) / (farZ - nearZ);
    out[15] = 1.0f;
    return out;
}

void transformBox(const float box[4], const Mat3& m, float out[4]) {
    const float xs[4] = {box[0], box[2], box[0], box[2]};
    const float ys[4] = {box[1], box[1], box[3], box[3]};
    for (int i = 0; i < 4; ++i) {
        const float x = m[0] * xs[i] + m[3] * ys[i] + m[6];
        const float y = m[1] * xs[i] + m[4] * ys[i] + m[7];
        if (i == 0) {
            out[0] = out[2] = x;
            out[1] = out[3] = y;
        } else {
            out[0] = std::min(out[0], x);
            out[1] = std::min(out[1], y);
            out[2] = std::max(out[2], x);
            out[3] = std::max(out[3], y);
        }
    }
}
