#pragma once
/// `CoBuilderResourceDisplay` (tag "builderResourceDisplay"): the builder's
/// meter of the ship's resources against the running level. A dial whose
/// arm swings on a spring (stiffness 16, damping 8: critically damped) to
/// the material used over the level's maximum, over three pie slices: bronze
/// over the whole dial, silver and gold up to the level's material
/// thresholds; four digit wheels rolling forward to the last four digits of
/// the material used; one bulb per gun slot of the level, lit in the medal
/// colour the guns used earn, with a hint under each of the tier that many
/// guns would earn.
///
/// It polls the ship's `CoResourceManager` every frame; the level's limits
/// come from `levelResourceLimits`, its thresholds from `RunningLevel`. The display's object has the
/// direct children "dialArm", "attachDialArmMin", "attachDialArmMax",
/// "number0" to "number3" (each with an "animator" playing "0" to "9") and
/// the bulb anchors "attachBulb00", "attachBulb01"... (each with a
/// "transformAttach" whose offset places a bulb), and the descendant
/// "dialBackground" under which the slices are made. It is inert until the
/// builder has a ship; then it builds the slices, bulbs and hints once. A
/// maximum of 0 or less shows an empty dial (no slices above bronze, the arm
/// at its start); a negative count shows as 0. Missing parts are reported
/// once on "error" and left out. Thinks at priority 2.0. Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"

#include <string>
#include <vector>

class GoTempl;

class CoBuilderResourceDisplay : public ComponentT<CoBuilderResourceDisplay> {
public:
    static constexpr const char* className = "CoBuilderResourceDisplay";
    struct MyDef : ComponentDefT<CoBuilderResourceDisplay> {
        MyDef();
    };

    /// Spring of the arm, per second squared and per second.
    static constexpr float kStiffness = 16.0f;
    static constexpr float kDamping = 8.0f;
    /// Steps of the slices' rims, radians (2 degrees).
    static constexpr float kArcStep = 0.034906585f;

    /// One bulb; the bulb is a child of the display's object.
    struct BulbSlot {
        int tier = 0;                ///< the tier shown: 0 bronze, 1 silver, 2 gold
        bool lit = false;            ///< lit in `tier`'s colour
        GameObject* bulb = nullptr;  ///< not owning
    };
    /// One digit wheel; the wheel is a child of the display's object.
    struct DigitWheel {
        GameObject* number = nullptr;  ///< not owning; may be null when missing
        int shown = 0;                 ///< the digit shown or rolled to
    };

    CoBuilderResourceDisplay();
    ~CoBuilderResourceDisplay() override;

    void start(int phase) override;
    void update(float dt) override;
    void onKill() override;

    /// Finds the ship and builds the slices, bulbs and digit wheels once.
    void setUp();
    /// Springs the arm toward the material used, out of the level's maximum.
    void updateDial(float dt, int material, int maxMaterial);
    /// Rolls the wheels to the last four digits of the material used.
    void updateDigits(int material);
    /// Lights the bulbs of the guns used, of the level's slots, in the tier they earn.
    void updateBulbs(int guns, int slots);
    /// Rolls the wheel forward, through every digit in between, to `target`.
    static void rollDigit(DigitWheel& wheel, int target);

    void setTemplBulb(GoTempl* t) { m_templBulb = t; }
    void setTemplBulbFx(GoTempl* t) { m_templBulbFx = t; }
    void setTemplGunTierHint(GoTempl* t) { m_templGunTierHint = t; }
    void setTemplFillBronze(GoTempl* t) { m_templFillBronze = t; }
    void setTemplFillSilver(GoTempl* t) { m_templFillSilver = t; }
    void setTemplFillGold(GoTempl* t) { m_templFillGold = t; }

    StrongPtr<GoTempl> m_templBulb;         ///< "templBulb": one per gun slot
    StrongPtr<GoTempl> m_templBulbFx;       ///< "templBulbFx": played on a bulb that lights
    StrongPtr<GoTempl> m_templGunTierHint;  ///< "templGunTierHint": one under each bulb
    StrongPtr<GoTempl> m_templFillBronze;   ///< "templFillBronze": the whole dial
    StrongPtr<GoTempl> m_templFillSilver;   ///< "templFillSilver": up to the silver threshold
    StrongPtr<GoTempl> m_templFillGold;     ///< "templFillGold": up to the gold threshold
    StrongPtr<GameObject> m_dialArm;        ///< the "dialArm" child
    StrongPtr<GameObject> m_ship;           ///< the ship being built; null until found
    std::vector<BulbSlot> m_bulbs;          ///< in gun-slot order
    DigitWheel m_digits[4];                 ///< units, tens, hundreds, thousands
    float m_dialAngle = 0.0f;               ///< the arm's angle, radians
    float m_dialMinAngle = 0.0f;            ///< angle of no material
    float m_dialMaxAngle = 0.0f;            ///< angle of the whole budget
    float m_dialSpeed = 0.0f;               ///< the arm's angular speed, radians per second

private:
    void addArcFill(GoTempl* templ, GameObject* parent, const Vec2& c, float r, float from, float to);
    void createBulbs();
    /// The named direct child; a missing one is reported once and gives null.
    GameObject* child(const std::string& name);
    void reportOnce(const std::string& what, const std::string& text);

    std::vector<std::string> m_reported;  ///< faults already reported
};
using CoTemplCoBuilderResourceDisplay = CoTemplT<CoBuilderResourceDisplay>;
