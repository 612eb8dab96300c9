#include "weapons/CoGunManager.h"

CoGunManager::MyDef::MyDef() = default;

void CoGunManager::onKill() { m_target = nullptr; }
