#include "builder/CoBuilderSaveable.h"

#include "object/CoPlacement.h"
#include "object/CoTempl.h"
#include "object/GoTempl.h"
#include "object/PlayerFileWrites.h"
#include "render/CoRenderLayer.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"

CoBuilderSaveable::MyDef::MyDef() {
    componentRef(&CoBuilderSaveable::m_placement);
    componentRef(&CoBuilderSaveable::m_piece);
    componentRef(&CoBuilderSaveable::m_renderLayer);
}

namespace {

// What the builder writes of each object it placed on a ship: where the
// object sits on its ship, and its render layer.
const PlayerFileWrite kPlacementWrite(PlayerFilePart::ShipPart, &CoBuilderSaveable::typeKey, &CoPlacement::typeKey,
                                      {"childOffset"});
const PlayerFileWrite kLayerWrite(PlayerFilePart::ShipPart, &CoBuilderSaveable::typeKey, &CoRenderLayer::typeKey,
                                  {"layer"});

// The ship's file writes only component templates read from, or marked for, XML.
void markForWriting(CoTempl* templ) { templ->m_loadedFromXml = 1; }

}  // namespace

void CoBuilderSaveable::saveToTemplate() {
    GameObject* owner = getOwner();
    ObjectKeepAlive keep(owner);
    owner->refreshTempl();
    GoTempl* templ = owner->getTempl();
    if (templ && m_placement) {
        GameObject* shipObject = ownerOf(owner->findAncestor<CoShip>());
        auto* shipPlacement = shipObject ? shipObject->find<CoPlacement>() : nullptr;
        const Mat3 ship = shipPlacement ? shipPlacement->getStoredTransform() : Mat3::identity();
        // Object start puts a child at its parent's transform times its offset.
        const Mat3 offset = ship.inverse() * m_placement->getStoredTransform();
        if (CoTempl* placementTempl = templ->getComponentTempl(CoPlacement::typeName())) {
            kPlacementWrite.set(*placementTempl, "childOffset", offset);
            markForWriting(placementTempl);
        }
    }
    if (templ && m_renderLayer) {
        if (CoTempl* layerTempl = templ->getComponentTempl(CoRenderLayer::typeName())) {
            kLayerWrite.set(*layerTempl, "layer", m_renderLayer->getLayer());
            markForWriting(layerTempl);
        }
    }
    m_onSaving->fire();
}

void CoBuilderSaveable::removeFromShip() {
    GameObject* owner = getOwner();
    ObjectKeepAlive keep(owner);
    GameObject* shipObject = ownerOf(owner->findAncestor<CoShip>());
    m_onRemoved->fire();
    if (GoTempl* templ = owner->getTempl()) {
        if (templ->m_outer) templ->detachFromDir();
    }
    owner->kill();
    if (shipObject) shipObject->co<CoShip>()->requestSave();
}
