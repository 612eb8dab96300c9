/*
 * Each subscription watches its owner and optional target through weak references and keeps
 * neither alive; cancelling just clears the owner, so the same liveness test covers a cancelled
 * handler and a freed owner.
 */
#include "GoEvent.h"

#include "core/EngError.h"
#include "object/GameObject.h"

GoEventHandlerBase::GoEventHandlerBase(GameObject* owner) : m_owner(owner) {}
GoEventHandlerBase::~GoEventHandlerBase() = default;

void GoEventHandlerBase::cancel() { m_owner = nullptr; }

GameObject* GoEventHandlerBase::getOwner() const { return m_owner.get(); }

// A target never set and a target since freed both read as null; `m_hasTarget` tells them apart.
bool GoEventHandlerBase::isLive() const { return isLiveObject(m_owner.get()) && (!m_hasTarget || m_target.get()); }

void GoEventHandlerBase::setTarget(WeakPtrTarget* target) {
    m_target = target;
    m_hasTarget = true;
}

void reportEmptyHandler() { engError("Event subscription without a handler function"); }
