/*
 * Ties a flag, an outline colour and a user setting together. The three change together in
 * setShown, which both start and each key press go through, so they cannot drift apart there.
 */
#include "fx/CoGroundDebugDraw.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "engine/Config.h"
#include "engine/InputButtonHandler.h"
#include "fx/CoShapeRender.h"
#include "object/GoTempl.h"

namespace {
const char* const kSettingKey = "defaultGroundDebugDraw";
}

CoGroundDebugDraw::MyDef::MyDef() { componentRef(&CoGroundDebugDraw::m_shapeRender); }

void CoGroundDebugDraw::start(int /*phase*/) {
    GameObject* owner = getOwner();
    if (!m_shapeRender) {
        logLine("error", formatMessage("groundDebugDraw on %s needs a shapeRender beside it; nothing to switch",
                                       templPathOf(owner).c_str())
                             .c_str());
        return;
    }
    // The global handler map keeps the handler until the object dies.
    StrongPtr<InputButtonHandler> toggle(new InputButtonHandler(
        "groundDebugDraw", nullptr, owner, [this](bool pressed) { onToggle(pressed); }, false));
    // Taken before setShown runs, since that may overwrite the line colour with a transparent one.
    // A colour with alpha 0 would make on look the same as off, hence the red.
    m_savedColor = m_shapeRender->m_lineColor.w() == 0 ? Vec4(1, 0, 0, 1) : m_shapeRender->m_lineColor;
    // Without a config the outline starts hidden.
    setShown(g_config ? g_config->getBool(kSettingKey, false) : false);
}

void CoGroundDebugDraw::setShown(const bool& shown) {
    m_shown = shown;
    if (m_shapeRender) m_shapeRender->setLineColor(shown ? m_savedColor : Vec4(0, 0, 0, 0));
    if (g_config) g_config->setBool(kSettingKey, shown);
}

void CoGroundDebugDraw::onToggle(bool pressed) {
    if (pressed) setShown(!m_shown);
}
