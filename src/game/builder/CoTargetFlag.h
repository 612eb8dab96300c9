#pragma once
/// `CoTargetFlag` (tag "targetFlag"): a numbered flag the player set in the
/// build phase on a piece of an enemy ship; it lives under the player's ship
/// and is saved with it. In its first update it makes its one attempt to find
/// the piece: the direct child named "targetName" of the first ship (in the
/// environment's list) whose template is named "targetShipName". Once linked
/// it follows the piece, shows id + 1 on its child "textName", and sets the
/// piece's lob-target priority to id - 200 while it lives; it dies with the
/// piece and when the piece is cut off its ship, giving the piece its old
/// priority back. A flag that never links changes no priority. The player
/// ship AI shoots at the piece of the live flag with the smallest id first
/// (`TargetMark`). When its ship saves, it writes its id, level and names into
/// its template. The environment tracks the objects carrying one. Siblings:
/// transformAttach, builderSaveable. Thinks at priority 4.0. Main thread only.

#include "object/ComponentFamily.h"
#include "weapons/contracts/TargetMark.h"

#include <string>

class CoBuilderSaveable;
class CoTransformAttach;

class CoTargetFlag : public ComponentT<CoTargetFlag>, public TargetMark {
public:
    static constexpr const char* className = "CoTargetFlag";
    struct MyDef : ComponentDefT<CoTargetFlag> {
        MyDef();
    };

    /// The lob-target priority of the piece of the flag with id 0; the next id gives one more.
    static constexpr float kFirstPriority = -200.0f;

    /// Listens for the ship's save; thinks from now on.
    void start(int phase) override;
    /// Links in the first update; nothing after.
    void update(float dt) override;
    /// Gives the piece its old priority back and lets go of it.
    void onKill() override;

    /// Stores the id, shows id + 1 and, when linked, sets the piece's priority.
    void setId(int id);
    /// The one attempt to find the piece (later calls do nothing).
    void link();
    /// Writes the id, level and names into the flag's template.
    void writeBack();

    int markOrder() const override { return m_id; }
    GameObject* markedObject() const override { return m_flagged.get(); }

    CoTransformAttach* m_transformAttach = nullptr;  ///< sibling, wired at start
    CoBuilderSaveable* m_builderSaveable = nullptr;  ///< sibling, wired at start
    int m_id = -1;                                   ///< "id": order from 0; the label shows id + 1
    std::string m_forLevel;                          ///< "forLevel": key of the level it was placed for
    std::string m_targetShipName;                    ///< "targetShipName": template name of the piece's ship
    std::string m_targetName;                        ///< "targetName": template name of the piece
    StrongPtr<GameObject> m_flagged;                 ///< the marked piece, once found
    bool m_linked = false;                           ///< the one attempt to find it was made
    float m_savedPriority = 0.0f;                    ///< the piece's priority before the flag
};
using CoTemplCoTargetFlag = CoTemplT<CoTargetFlag>;

/// The template every target flag the builder places derives from.
constexpr const char* kTargetFlagTempl = "/templs/ship/targetFlags/flag";

/// The name a flag gives an object: its template's name; empty without one.
std::string targetNameOf(GameObject* object);
