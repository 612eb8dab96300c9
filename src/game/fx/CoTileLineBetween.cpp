#include "fx/CoTileLineBetween.h"

CoTileLineBetween::MyDef::MyDef() = default;

void CoTileLineBetween::onKill() {
    m_from = nullptr;
    m_to = nullptr;
}
