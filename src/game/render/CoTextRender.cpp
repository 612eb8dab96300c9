#include "render/CoTextRender.h"

#include "object/CoPlacement.h"
#include "object/Env.h"
#include "render/WoGraphical.h"

CoTextRender::MyDef::MyDef() {
    componentRef(&CoTextRender::m_placement);
    property("text", &CoTextRender::setText);
    property("color", &CoTextRender::m_color);
    property("xAlign", &CoTextRender::m_xAlign);
    property("yAlign", &CoTextRender::m_yAlign);
    property("wrapWidth", &CoTextRender::m_wrapWidth);
    property("posOnly", &CoTextRender::m_posOnly);
}

CoTextRender::CoTextRender() : m_textKeys{{"fiz", "hello"}} {}

CoTextRender::~CoTextRender() = default;

void CoTextRender::setText(const std::string& text) {
    m_text = text;
    m_dirty = true;
}

void CoTextRender::start(int) {
    GameObject* owner = getOwner();
    Env* env = owner->getEnv();
    if (!env) return;  // made outside an environment: nowhere to draw
    if (!m_placement) {
        owner->co<CoPlacement>();  // reports the missing sibling
        return;
    }
    m_renderable.m_owner = owner;
    m_renderable.m_translucent = true;
    m_renderable.m_draw = [this] { draw(); };
    WoGraphical::of(*env, m_placement->m_spaceName)->addRenderable(&m_renderable);
}

void CoTextRender::draw() {
    if (!m_dirty) return;
    m_dirty = false;
    m_expandedText = localize(m_text, &m_textKeys);
}
