/*
 * Logs its construction and registers a thinker at 2.0 whose update does nothing.
 */
#include "builder/CoBuildTutorial.h"

#include "core/Log.h"

CoBuildTutorial::MyDef::MyDef() { m_steersTheGame = true; }

CoBuildTutorial::CoBuildTutorial() { logLine("CoBuildTutorial", "CoBuildTutorial"); }

void CoBuildTutorial::start(int /*phase*/) { addThinker(2.0f); }

void CoBuildTutorial::update(float /*dt*/) {}
