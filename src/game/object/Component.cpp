/*
 * Supplies a component's empty default hooks and its links to an owner and a thinker. The owner
 * must be set before addThinker, which reaches the thinker through the owner's environment.
 */
#include "Component.h"

#include "core/EngError.h"
#include "core/FormatString.h"
#include "object/ComponentFamily.h"
#include "object/Env.h"
#include "object/WoThinker.h"

Component::Component() = default;
Component::~Component() = default;

ComponentDef* Component::getDef() { return MyDef::instance(); }
void Component::update(float) {}
void Component::start(int) {}
void Component::postStart(int) {}
void Component::onKill() {}

GameObject* Component::getOwner() const { return m_owner.get(); }
bool Component::isOwnerGone() const { return m_hadOwner && !m_owner; }

// Clearing the idle flag also wakes entries the thinker had parked. m_hadOwner never returns to
// false, because isOwnerGone needs it once the weak pointer has emptied.
void Component::setOwner(GameObject* owner) {
    m_owner = owner;
    m_ownerActiveAt = 0;
    m_offOwnerList = false;
    setThinkIdle(false);
    m_hadOwner = m_hadOwner || owner;
}

// Needs a non-null m_parkedIn, which setThinkIdle tests before calling.
void Component::wakeThinker() { m_parkedIn->wake(this); }

void Component::addThinker(float priority) {
    GameObject* owner = getOwner();
    Env* env = owner ? owner->getEnv() : nullptr;
    if (!env) {
        engError(formatString("%s cannot think: its object is in no environment", getDef()->m_tagName));
        return;
    }
    env->getThinker()->add(this, priority, false);
}

// Unlike ComponentDefT's constructor, this one does not call registerDef, so the base definition
// stays out of the registry.
Component::MyDef::MyDef() {
    m_tagName = componentName("Component");
    m_parent = nullptr;
}

Component::MyDef* Component::MyDef::instance() {
    static const StrongPtr<MyDef> s(new MyDef);
    return s.get();
}

StrongPtr<Component> Component::MyDef::createComponent() {
    engError("The base component definition cannot create components");
    return nullptr;
}
