/*
 * Puts the component on its graphical world's outline list, either at start or at a later colour
 * change, whichever first finds a non-zero alpha. Both ways end in the same registration step.
 */
#include "fx/CoShapeRender.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "render/WoGraphical.h"
#include "shape/CoShapeSource.h"

CoShapeRender::MyDef::MyDef() {
    property("lineColor", &CoShapeRender::setLineColor);
    property("depth", &CoShapeRender::setDepth);
    componentRef(&CoShapeRender::m_placement);
    componentRef(&CoShapeRender::m_shapeSource);
}

void CoShapeRender::start(int /*phase*/) {
    if (m_lineColor.w() != 0) registerOutline();
}

void CoShapeRender::setLineColor(const Vec4& color) {
    m_lineColor = color;
    GameObject* owner = getOwner();
    // Colours set before the object has started are left to start, and the flag stops repeated
    // changes from adding a second entry.
    if (owner && owner->getState() == GameObject::Started && color.w() != 0 && !m_registered) registerOutline();
}

void CoShapeRender::registerOutline() {
    GameObject* owner = getOwner();
    Env* env = owner ? owner->getEnv() : nullptr;
    if (!m_placement || !env) {
        logLine("error", formatMessage("shapeRender on %s needs a placement and an environment; no outline",
                                       templPathOf(owner).c_str())
                             .c_str());
        return;
    }
    // Set only past the check above: after a failed attempt, the next non-zero alpha tries again.
    m_registered = true;
    WoGraphical::of(*env, m_placement->m_spaceName)->m_shapeRenders.push_back(StrongPtr<Component>(this));
}
