/*
 * Orders drawing by comparing keys that each render layer builds by walking up its layer parents.
 * Every pair in a key is a copy, so drawsBefore touches no other object, but a key goes stale when
 * an ancestor's layer or parent changes until its own rebuild. Each build also raises a global
 * counter, from which a cached order can tell that it is out of date.
 */
#include "render/CoRenderLayer.h"

#include "core/Log.h"
#include "object/GoTempl.h"

#include <algorithm>

namespace {
// Serials follow creation over the whole run, so equal layers keep creation order.
int g_nextRenderLayerSerial = 0;
uint64_t g_renderLayerKeyChanges = 0;
}  // namespace

uint64_t CoRenderLayer::keyChanges() { return g_renderLayerKeyChanges; }

CoRenderLayer::MyDef::MyDef() {
    property("layer", &CoRenderLayer::setLayer);
    // An object path, resolved against the instantiation in progress.
    property("layerParent", &CoRenderLayer::setLayerParent);
}

CoRenderLayer::CoRenderLayer() : m_serial(g_nextRenderLayerSerial++) { m_key.reserve(kMaxNesting + 1); }

void CoRenderLayer::setLayer(float layer) {
    m_layer = layer;
    m_layerChangedEvent.fire(layer);
}

void CoRenderLayer::setLayerParent(GameObject* parent) {
    m_layerParent = parent;
    m_layerParentGiven = true;
    if (m_started) rebuildKey();
}

void CoRenderLayer::start(int /*phase*/) {
    m_key.assign(1, KeyPair{m_layer, m_serial});
    ++g_renderLayerKeyChanges;
    m_started = true;
    // A parent given before start wins, even a null one, which makes this layer outermost. As
    // m_started is already true, the call rebuilds the key.
    setLayerParent(m_layerParentGiven ? m_layerParent.get() : (getOwner() ? getOwner()->getParent() : nullptr));
}

void CoRenderLayer::rebuildKey() {
    m_key.assign(1, KeyPair{m_layer, m_serial});
    ++g_renderLayerKeyChanges;
    for (GameObject* o = m_layerParent.get(); o;) {
        if (CoRenderLayer* r = o->find<CoRenderLayer>()) {
            m_key.push_back(KeyPair{r->m_layer, r->m_serial});
            // From here the walk follows the found layer's own layer parent, not the object tree.
            // That pointer is filled at the ancestor's start unless given earlier.
            o = r->m_layerParent.get();
        } else {
            o = o->getParent();
        }
        if (int(m_key.size()) > kMaxNesting) {
            // Deeper nesting is a data fault (or a cycle of layer parents): keep what we have.
            logLine("error", "render layers nest more than 10 deep (or in a cycle); the draw order is cut there");
            break;
        }
    }
    std::reverse(m_key.begin(), m_key.end());
}

bool CoRenderLayer::drawsBefore(const CoRenderLayer& other) const {
    if (this == &other) return false;
    const size_t n = m_key.size();
    const size_t m = other.m_key.size();
    for (size_t i = 0;; ++i) {
        // One key is a prefix of the other, so the nested layer's sign decides. For keys [(0,1)]
        // and [(0,1),(-1,5)] the child draws first; with layer 0 in place of -1 the parent would.
        if (i == n) return i < m && other.m_key[i].layer >= 0;
        if (i == m) return m_key[i].layer < 0;
        const KeyPair& a = m_key[i];
        const KeyPair& b = other.m_key[i];
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.serial != b.serial) return a.serial < b.serial;
    }
}
