/*
 * Tracks which template is being applied to which object across nested builds, with m_buildBase
 * marking where the current build's entries begin. CurrentScope and BuildScope save what they
 * replace when they open and put it back when they close. Scopes must therefore end in the reverse
 * of the order they began.
 */
#include "object/InstantiationContext.h"

namespace {

InstantiationContext* g_current = nullptr;

}  // namespace

void InstantiationContext::reset() {
    m_dirs.clear();
    m_objects.clear();
    m_applying.clear();
    m_buildBase = 0;
    m_cycleReported = false;
}

bool InstantiationContext::isApplying(const GoTempl* templ, const GameObject* object) const {
    for (const auto& entry : m_applying)
        if (entry.first == templ && entry.second == object) return true;
    return false;
}

bool InstantiationContext::isBuilding(const GoTempl* templ) const {
    for (size_t i = m_buildBase; i < m_applying.size(); ++i)
        if (m_applying[i].first == templ) return true;
    return false;
}

const GoTempl* InstantiationContext::requester() const {
    // With 3 entries and a base of 3 the build has only begun, so the enclosing build's last
    // template is not given.
    return m_applying.size() > m_buildBase ? m_applying.back().first : nullptr;
}

InstantiationContext* InstantiationContext::current() { return g_current; }

InstantiationContext::CurrentScope::CurrentScope(InstantiationContext& context) : m_previous(g_current) {
    g_current = &context;
}

InstantiationContext::CurrentScope::~CurrentScope() { g_current = m_previous; }

InstantiationContext::BuildScope::BuildScope(InstantiationContext& context)
    : m_context(context), m_base(context.m_buildBase), m_reported(context.m_cycleReported) {
    m_context.m_buildBase = m_context.m_applying.size();
    m_context.m_cycleReported = false;
}

InstantiationContext::BuildScope::~BuildScope() {
    m_context.m_buildBase = m_base;
    m_context.m_cycleReported = m_reported;
}
