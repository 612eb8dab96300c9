#include "flow/StateBuild.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "flow/CoDirector.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"

namespace {

// The builder's template, or null without a report: a tree without the
// builder's folder is a tree that has no builder yet, not a mistyped path.
GoTempl* findBuilderTempl(Env& env) {
    if (!env.m_templDir || !env.m_templDir->dirAt("/templs/builder")) return nullptr;
    return env.findTempl(StateBuild::kBuilderTempl);
}

}  // namespace

void StateBuild::enter(DirectorState* /*previous*/) {
    GoTempl* templ = findBuilderTempl(*m_env);
    if (!templ) {
        logLine("director",
                formatString("no builder template %s: the battle begins without a build phase", kBuilderTempl).c_str());
        directorSetState(m_env, "battleIntro");
        return;
    }
    templ->instantiate(levelObjectDir(*m_env), nullptr, true, nullptr, true);
}
