#pragma once
/// `CoTrailFx` (tag "trailFx"): turns its object's sprite strip
/// ("tileLineBetween") into a trail behind a moving target. The strip runs
/// from where the trail's object stood when it started to the target's
/// current position. Once the target is gone (null or dead) the trail stays
/// where it is, fades over 20 think steps — its fixed end at once to alpha 0,
/// the target end step by step from 19/20 of its alpha down to 0 — and the
/// next step kills its own object. The fade counts steps, not time.
///
/// The creator (a shell) writes `m_target`, `m_color0` and `m_color1` between
/// instantiating the trail unstarted and starting it. Thinks at priority 2.
/// Needs a "tileLineBetween" beside it (reported when missing; the trail then
/// only fades and ends).

#include "core/Matrix.h"
#include "object/ComponentFamily.h"

class CoTileLineBetween;

class CoTrailFx : public ComponentT<CoTrailFx> {
public:
    static constexpr const char* className = "CoTrailFx";
    struct MyDef : ComponentDefT<CoTrailFx> {
        MyDef();
    };

    void start(int phase) override;
    /// Follows the target, or fades and finally kills the trail's object.
    void update(float dt) override;

    CoTileLineBetween* m_tileLine = nullptr;
    StrongPtr<GameObject> m_target;       ///< the followed object; held until the trail goes
    Vec4 m_color0 = Vec4(1, 1, 1, 0);     ///< colour of the fixed end (transparent until the creator sets it)
    Vec4 m_color1 = Vec4(1, 1, 1, 0.5f);  ///< colour at the target
    int m_fadeLength = 20;                ///< think steps the fade lasts
    int m_fadeCount = -1;                 ///< fade steps done; -1 while following
};
using CoTemplCoTrailFx = CoTemplT<CoTrailFx>;
