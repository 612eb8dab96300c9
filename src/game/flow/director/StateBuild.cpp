#include "flow/director/StateBuild.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "flow/camera/CoCamera.h"
#include "flow/director/CoDirector.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"
#include "ui/CoFocusGroup.h"

namespace {

// The builder's template, or null without the engine's report of a missing
// folder: the state names what is missing itself.
GoTempl* findBuilderTempl(Env& env) {
    if (!env.m_templDir || !env.m_templDir->dirAt("/templs/builder")) return nullptr;
    return env.findTempl(StateBuild::kBuilderTempl);
}

// The camera's zoom and cycle keys work in the builder's input focus, and
// its indicators show the ships out of view while the player builds.
void giveCameraTheBuilder(Env& env, GameObject* builder) {
    CoCamera* camera = findCamera(&env);
    if (!camera) return;
    for (const StrongPtr<GameObject>& child : builder->children()) {
        if (isLiveObject(child.get()) && child->find<CoFocusGroup>()) {
            camera->setFocusGroup(child.get());
            break;
        }
    }
    camera->m_indicatorsOn = true;
}

}  // namespace

void StateBuild::enter(DirectorState* /*previous*/) {
    GoTempl* templ = findBuilderTempl(*m_env);
    if (!templ) {
        logLine("director", formatString("no builder template %s: the level stays in its build phase without a builder",
                                         kBuilderTempl)
                                .c_str());
        return;
    }
    StrongPtr<GameObject> builder = templ->instantiate(levelObjectDir(*m_env), nullptr, true, nullptr, true);
    if (builder) giveCameraTheBuilder(*m_env, builder.get());
}
