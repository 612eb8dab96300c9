/*
 * Gives a state's hooks empty defaults, so that a state overrides only those it needs, and holds
 * two lookups for states that make objects.
 */
#include "flow/director/DirectorState.h"

#include "flow/campaign/CoLevelLogic.h"
#include "flow/director/CoDirector.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/TemplNotFoundException.h"

void DirectorState::enter(DirectorState* /*previous*/) {}

void DirectorState::exit(DirectorState* /*next*/) {}

void DirectorState::update(float /*dt*/) {}

std::string DirectorState::debugText() { return std::string(); }

EnvDir* levelObjectDir(Env& env) {
    // The order is the preference, and an object that has no directory of its own is passed over.
    for (const char* typeName : {CoLevelLogic::typeName().c_str(), CoDirector::typeName().c_str()}) {
        GameObject* object = env.firstObjectWithComponent(typeName);
        if (object && object->m_envDir) return object->m_envDir.get();
    }
    return env.m_rootDir.get();
}

GoTempl* findTemplQuietly(Env& env, const std::string& path) {
    try {
        return env.m_rootDir->findTempl(path, nullptr, nullptr);
    } catch (const TemplNotFoundException&) {
        // Only this exception becomes null; any other still reaches the caller.
        return nullptr;
    }
}
