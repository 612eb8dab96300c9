#include "Component.h"

#include "engine/EngError.h"
#include "object/FormatString.h"
#include "object/ComponentFamily.h"
#include "object/Env.h"
#include "object/WoThinker.h"
#include "physics/WoPhysical.h"

Component::Component() = default;
Component::~Component() = default;

ComponentDef* Component::getDef() { return MyDef::instance(); }
void Component::update(float) {}
void Component::physicsStep() {}
void Component::start(int) {}
void Component::postStart(int) {}
void Component::onKill() {}

void Component::registerPhysicsHook() {
    GameObject* owner = getOwner();
    Env* env = owner ? owner->getEnv() : nullptr;
    if (!env) {
        engError(formatString("%s: physics hook without an environment", getDef()->m_tagName));
        return;
    }
    env->getPhysical()->addStepListener(this);
}

GameObject* Component::getOwner() const { return m_owner.get(); }
bool Component::isOwnerGone() const { return m_hadOwner && !m_owner; }

void Component::setOwner(GameObject* owner) {
    m_owner = owner;
    m_hadOwner = m_hadOwner || owner;
}

void Component::addThinker(float priority) {
    GameObject* owner = getOwner();
    Env* env = owner ? owner->getEnv() : nullptr;
    if (!env) {
        engError(formatString("%s cannot think: its object is in no environment", getDef()->m_tagName));
        return;
    }
    env->getThinker()->add(this, priority, false);
}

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
