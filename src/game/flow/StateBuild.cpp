#include "flow/StateBuild.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "flow/CoCamera.h"
#include "flow/CoDirector.h"
#include "object/Env.h"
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
    GameObject* cameraObject = m_env->firstObjectWithComponent(CoCamera::typeName());
    CoCamera* camera = cameraObject ? cameraObject->find<CoCamera>() : nullptr;
    if (!camera || !builder) return;
    // The camera's zoom and cycle keys work in the builder's input focus.
    if (GameObject* focus = builder->findChildWithComponent(CoFocusGroup::typeName())) camera->setFocusGroup(focus);
    camera->m_indicatorsOn = true;
}
