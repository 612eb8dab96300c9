/*
 * Connects an effect component to its graphical world and converts its colours to bytes.
 * registerDrawable stores the owner and the callback before adding the renderable, so the world
 * never receives one without them; a failed check leaves the renderable untouched.
 */
#include "fx/FxDraw.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "render/Renderable.h"
#include "render/WoGraphical.h"

bool registerDrawable(Component& component, const char* tagName, CoPlacement* placement, Renderable& renderable,
                      std::function<void()> draw) {
    GameObject* owner = component.getOwner();
    Env* env = owner ? owner->getEnv() : nullptr;
    if (!placement || !env) {
        logLine("error", formatMessage("%s on %s needs a placement and an environment; it draws nothing", tagName,
                                       templPathOf(owner).c_str())
                             .c_str());
        return false;
    }
    renderable.m_owner = owner;
    renderable.m_draw = std::move(draw);
    WoGraphical::of(*env, placement->m_spaceName)->addRenderable(&renderable);
    return true;
}

namespace {

float clampUnit(float c) { return c > 0 ? (c < 1 ? c : 1.0f) : 0.0f; }  // NaN fails c > 0

}  // namespace

void colorToBytes(const Vec4& color, uint8_t out[4]) {
    // The conversion to int drops the fraction: 0.5 gives 127.5 and so 127, and only a full 1
    // reaches 255.
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(int(clampUnit(color[i]) * 255.0f));
}
