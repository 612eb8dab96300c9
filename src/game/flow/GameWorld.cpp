/*
 * Opens the template tree, makes an environment on it, aliases the level directory before looking
 * it up to populate it, and resets the clock last.
 */
#include "flow/GameWorld.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/TemplDir.h"

StrongPtr<Env> buildGameWorld(const std::string& levelDir) {
    StrongPtr<TemplDir> templates(new TemplDir);
    templates->open("/objects/");
    StrongPtr<Env> env(new Env(templates.get()));
    env->m_rootDir->alias("/activeLevel", levelDir);
    env->findDir("activeLevel")->populate();
    env->resetTime();
    logLine("tlog", formatString("world %s: %d objects", levelDir, int(env->m_objects.size())).c_str());
    return env;
}
