/*
 * Hands its object to the power manager found on the parent at start, and afterwards only answers
 * whether the hinge is still engaged.
 */
#include "ship/CoMotor.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "ship/CoPiece.h"
#include "ship/CoPowerManager.h"
#include "ship/CoWeld.h"

CoMotor::MyDef::MyDef() { componentRef(&CoMotor::m_weld); }

void CoMotor::start(int /*phase*/) {
    GameObject* parent = getOwner()->getParent();
    auto* manager = parent ? parent->find<CoPowerManager>() : nullptr;
    if (!manager) {
        GoTempl* templ = getOwner()->getTempl();
        logLine("error", formatString("motor %s: its parent has no power manager; the motor stays idle",
                                      templ ? templ->m_name : "")
                             .c_str());
        return;
    }
    manager->addMotor(getOwner());
}

bool CoMotor::isEngaged() const {
    if (!m_weld || m_weld->m_pieces.empty()) return false;
    // The first piece alone decides: the weld's other pieces are not looked at, and a null or dead
    // first piece means not engaged.
    GameObject* first = m_weld->m_pieces.front().get();
    if (!isLiveObject(first)) return false;
    const CoPiece* piece = first->find<CoPiece>();
    return piece && piece->m_connected;
}
