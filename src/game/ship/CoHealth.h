#pragma once
/// `CoHealth` (tag "health"): a ship piece's hit points. A hit is an amount
/// and a damage type; while the piece is connected its material turns the
/// type into a factor, which scales the amount, tints the piece's art grey as
/// it weakens (every `Tintable` renderer of the piece's tree), flashes it and
/// goes back to the caller (below 0.5 is a weak hit).
/// "ice" never costs hit points but freezes the piece. A damage spreader
/// passes each hit on, whole, to its welded neighbours instead of taking it,
/// except "ice" and "discoCrush". The hit that takes the hit points to zero or
/// below fires `m_deathEvent` and then kills the object; later hits are
/// ignored. No thinker. Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"

#include <string>
#include <vector>

class CoPiece;
class CoShipMaterial;

class CoHealth : public ComponentT<CoHealth> {
public:
    static constexpr const char* className = "CoHealth";
    struct MyDef : ComponentDefT<CoHealth> {
        MyDef();
    };

    CoHealth();
    ~CoHealth() override;

    /// Scales `m_maxHp` by the ship's health multiplier and fills the hit points.
    void start(int phase) override;

    /// One hit, spread to the neighbours for a spreader; returns its factor
    /// (for a spread hit, the neighbours' mean; 1 when nothing was hit).
    float damage(float amount, std::string type);
    /// One hit on this health alone; returns its factor (1 when ignored).
    float applyDamage(float amount, std::string type);
    /// Where a spreader's hit goes: the live objects welded to this piece
    /// whose health does not spread, each once, in the order of the piece's
    /// welds and of each weld's pieces. Empty without a piece.
    std::vector<StrongPtr<GameObject>> spreadTargets();

    CoShipMaterial* m_shipMaterial = nullptr;  ///< sibling, wired at start; may be missing
    CoPiece* m_piece = nullptr;                ///< sibling, wired at start
    /// Full hit points. Unset in a template it is 0: the piece starts with no
    /// hit points, and every hit on it is ignored.
    float m_maxHp = 0.0f;
    float m_hp = 0.0f;                           ///< current hit points; may fall below 0 on the killing hit
    bool m_damageSpreader = false;               ///< passes hits on to the welded neighbours
    StrongPtr<GoEventT<void()>> m_deathEvent;    ///< once, before the object is killed
    StrongPtr<GoEventT<void()>> m_damagedEvent;  ///< after each non-ice hit that leaves hit points

private:
    float spreadDamage(float amount, const std::string& type);
};
using CoTemplCoHealth = CoTemplT<CoHealth>;
