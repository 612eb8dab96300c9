/*
 * Registers a drawable with an empty draw callback; start passes the placement on unchecked, so
 * registerDrawable has to cope with a null one.
 */
#include "fx/CoLobPathRender.h"

#include "fx/FxDraw.h"
#include "object/CoPlacement.h"
#include "object/GoTempl.h"
#include "render/CoSpriteSource.h"

CoLobPathRender::MyDef::MyDef() {
    property("target", &CoLobPathRender::setTarget);
    componentRef(&CoLobPathRender::m_placement);
    componentRef(&CoLobPathRender::m_spriteSource);
}

void CoLobPathRender::start(int /*phase*/) {
    registerDrawable(*this, "lobPathRender", m_placement, m_renderable, [this] { draw(); });
}
