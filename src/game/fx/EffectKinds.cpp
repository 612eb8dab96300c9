/*
 * Builds each shared kind once, on the first call that asks for it, and returns a reference to
 * that same object from then on.
 */
#include "fx/EffectKinds.h"

#include "fx/CoTileLineBetween.h"
#include "object/CoPlacement.h"
#include "object/PropertyKind.h"
#include "render/CoRenderLayer.h"

const PropertyKind& effectKind() {
    static const PropertyKind s = PropertyKind::templMaking<CoPlacement>("an effect");
    return s;
}

const PropertyKind& lineEffectKind() {
    static const PropertyKind s = PropertyKind::templMaking<CoTileLineBetween, CoRenderLayer>("a line effect");
    return s;
}
