#include "flow/StateBuild.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "flow/CoDirector.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"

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
    templ->instantiate(levelObjectDir(*m_env), nullptr, true, nullptr, true);
}
