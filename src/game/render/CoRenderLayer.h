#pragma once
/// `CoRenderLayer` (tag "renderLayer"): an object's place in the draw order.
/// Its key is the chain of (layer, serial) pairs of its render-layer
/// ancestors, outermost first, ending in its own. Layers under one parent
/// draw by layer, then by creation; a nested layer draws right after its
/// parent when its layer is 0 or more and right before it when negative,
/// together with everything nested under it. The render-layer parent is the
/// owner's parent object, or the object given by `setLayerParent`; objects on
/// the way without a render layer are passed over.
///
/// The key is built at start and rebuilt only by `setLayerParent`: a new
/// layer number counts once that is called. The layer parent is held weakly,
/// so a child's render layer never keeps its (killed) parent alive.

#include "object/ComponentFamily.h"
#include "object/GoEvent.h"

#include <cstdint>
#include <vector>

class CoRenderLayer : public ComponentT<CoRenderLayer> {
public:
    static constexpr const char* className = "CoRenderLayer";
    struct MyDef : ComponentDefT<CoRenderLayer> {
        MyDef();
    };

    /// One step of the key.
    struct KeyPair {
        float layer;
        int serial;
    };
    /// Render layers deeper than this below the outermost are cut off (and reported).
    static constexpr int kMaxNesting = 10;

    CoRenderLayer();

    /// Stores the layer number and fires the layer-changed event with it. The
    /// key keeps the old number until `setLayerParent`.
    void setLayer(float layer);
    float getLayer() const { return m_layer; }
    /// Stores the layer parent (null too) and, once started, rebuilds the key.
    void setLayerParent(GameObject* parent);
    GameObject* getLayerParent() const { return m_layerParent.get(); }

    /// Whether this layer draws before the other; never before itself.
    bool drawsBefore(const CoRenderLayer& other) const;

    void start(int phase) override;

    const std::vector<KeyPair>& key() const { return m_key; }
    /// Counts the keys built over the run: while it stands still, no key has changed.
    static uint64_t keyChanges();
    int serial() const { return m_serial; }

    /// Fired with the new value by `setLayer`.
    GoEvent<bool(float)> m_layerChangedEvent;

private:
    void rebuildKey();

    float m_layer = 0.0f;
    WeakPtr<GameObject> m_layerParent;
    bool m_layerParentGiven = false;
    std::vector<KeyPair> m_key;
    bool m_started = false;
    int m_serial;
};
using CoTemplCoRenderLayer = CoTemplT<CoRenderLayer>;
