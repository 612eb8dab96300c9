/*
 * Registers an empty draw callback through the placement at start, so the stored strength never
 * alters the picture.
 */
#include "fx/CoScreenDarken.h"

#include "fx/FxDraw.h"
#include "object/CoPlacement.h"

CoScreenDarken::MyDef::MyDef() {
    property("darkenScale", &CoScreenDarken::setDarkenScale);
    componentRef(&CoScreenDarken::m_placement);
}

void CoScreenDarken::start(int /*phase*/) {
    registerDrawable(*this, "screenDarken", m_placement, m_renderable, [this] { draw(); });
}
