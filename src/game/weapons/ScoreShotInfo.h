#pragma once
/// `ScoreShotInfo`: what one gun's shot at a target would hit, as the gun's
/// score-shot event hands it to the target source, which appends the hits in
/// the order the shot would meet them. `ScoreShotHit` is one of them: the
/// object hit and how heavily the hit weighs for that gun. Plain records;
/// filled synchronously, never kept between calls.

#include "core/RefCounted.h"
#include "object/GameObject.h"

#include <vector>

struct ScoreShotHit {
    StrongPtr<GameObject> m_go;  ///< the object hit: its health's object, else the fixture's
    float m_rate = 0.0f;         ///< damage weight: material scale over the gun's dps
};

struct ScoreShotInfo {
    std::vector<ScoreShotHit> hits;  ///< in the order the shot meets them; only appended to
};
