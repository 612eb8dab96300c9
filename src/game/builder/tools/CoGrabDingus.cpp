/*
 * Publishes the handle's three fades as named properties; the grab tool does the fading, so the
 * update is empty.
 */
#include "builder/tools/CoGrabDingus.h"

CoGrabDingus::MyDef::MyDef() {
    property("alphaIdle", &CoGrabDingus::m_alphaIdle);
    property("alphaHover", &CoGrabDingus::m_alphaHover);
    property("alphaMoving", &CoGrabDingus::m_alphaMoving);
}

void CoGrabDingus::start(int /*phase*/) { addThinker(10.0f); }

void CoGrabDingus::update(float /*dt*/) {}
