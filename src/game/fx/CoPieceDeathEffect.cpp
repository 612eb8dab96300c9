/*
 * Turns the area of the sibling's shape into one spawn rate and writes it into two child emitters
 * at start. The particle system sizes its slot reserve from the emitter's highest rate and
 * lifetime when it starts, so the rate has to be in place before then.
 */
#include "fx/CoPieceDeathEffect.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "fx/CoParticleEmitter.h"
#include "object/GoTempl.h"
#include "shape/CoShapeSource.h"

CoPieceDeathEffect::MyDef::MyDef() { componentRef(&CoPieceDeathEffect::m_shapeSource); }

void CoPieceDeathEffect::start(int /*phase*/) {
    GameObject* owner = getOwner();
    const std::string where = templPathOf(owner);
    const Shape* shape = m_shapeSource ? m_shapeSource->getShape().get() : nullptr;
    if (!shape) {
        logLine(
            "error",
            formatMessage("pieceDeathEffect on %s has no shape; its emitters keep their rates", where.c_str()).c_str());
        return;
    }
    const float rate = rateForArea(shape->area());
    for (const char* name : {"smoke", "explosions"}) {
        GameObject* child = owner->findChild(name);
        auto* emitter = child ? child->find<CoParticleEmitter>() : nullptr;
        if (!emitter) {
            logLine("error", formatMessage("pieceDeathEffect on %s has no child \"%s\" with a particleEmitter",
                                           where.c_str(), name)
                                 .c_str());
            continue;
        }
        // Equal ends leave the range no spread. A 10 x 10 shape gives 100 x 7.0 x 0.001190876,
        // about 0.83.
        emitter->m_spawnRate.min = rate;
        emitter->m_spawnRate.max = rate;
    }
}
