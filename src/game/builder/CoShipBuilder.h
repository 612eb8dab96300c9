#pragma once
/// `CoShipBuilder` (tag "shipBuilder"): the hub of the build phase. It knows
/// the ship being edited, owns the one tool object active at a time (made from
/// "/templs/builder/tools/<name>" under the builder's "buildSpace" object),
/// keeps the selection and the object under the pointer, and shows one
/// tooltip at a time where the builder's "infoBox" object stands.
///
/// Its object is made from "/templs/builder/shipBuilder" by the director's
/// build states; the battle intro kills it. Every other part of the builder
/// reaches it with `CoShipBuilder::find`. The template provides "infoBox" and
/// "buildSpace" below the builder and the direct child "hud", whose focus
/// group takes the tool keys.
///
/// Each update, while no ship is known, the player's ship (the live ship
/// whose filter group is that of "/playerShip/ship") is looked for; a
/// released tool key brings back a fresh grab tool; and, once a tool exists,
/// the piece or target flag under the pointer becomes the hovered object and
/// a newly hovered piece gets its tooltip. Killing the builder switches the
/// physics world back on: the build phase keeps it off so the ships stand
/// still. Thinks at priority -1. Main thread only.
///
/// Data faults are reported once and the builder carries on: no player ship
/// (the grab tool is made all the same and the search repeats quietly), a
/// missing tool, tooltip or icon template (that object is left out), a piece
/// whose ship material has no row in the material hints (once per template).

#include "object/ComponentFamily.h"
#include "ship/contracts/ShipEditor.h"

#include <set>
#include <string>

class Env;
class GoTempl;

class CoShipBuilder : public ComponentT<CoShipBuilder>, public ShipEditor {
public:
    static constexpr const char* className = "CoShipBuilder";
    struct MyDef : ComponentDefT<CoShipBuilder> {
        MyDef();
    };

    /// What a tooltip describes (the second argument of `showTooltip`).
    enum TooltipKind {
        kResourcesTooltip = 0,  ///< the ship's resource counts against the level's medals
        kTrayTooltip = 1,       ///< a tray entry's piece for the present build
        kPieceTooltip = 2,      ///< the template of a piece or other object
    };

    /// Template paths; the tool and icon paths take a name.
    static constexpr const char* kToolTempl = "/templs/builder/tools/%s";
    static constexpr const char* kResourcesTooltipTempl = "/templs/ui/builderHud/tooltipResources";
    static constexpr const char* kGunTooltipTempl = "/templs/ui/builderHud/tooltipGun";
    static constexpr const char* kPieceTooltipTempl = "/templs/ui/builderHud/tooltipPiece";
    static constexpr const char* kDamageIconTempl = "/swf/ui/builder/materialHint/damageTypeIcons/%s";
    static constexpr const char* kPlayerShipTempl = "/playerShip/ship";

    CoShipBuilder();
    ~CoShipBuilder() override;

    /// The builder of the environment: the first live object with a
    /// "shipBuilder" component; null without one.
    static CoShipBuilder* find(Env* env);

    void start(int phase) override;
    /// Binds the tool keys in the focus group of the direct child "hud".
    void postStart(int phase) override;
    void update(float dt) override;
    /// Switches the physics world back on and takes the highlight off the
    /// selected and the hovered piece.
    void onKill() override;

    /// Kills the present tool object and makes and starts a fresh one of that
    /// name, also for the present tool's own name; clears the tool key.
    void setTool(const std::string& name);
    /// A tool key went down: ignored while another tool key holds its tool;
    /// otherwise the tool is set and held until `keyName` is released.
    void onToolKey(const std::string& toolName, const std::string& keyName);
    /// Moves the hover flag of the objects' selectables to the object (null: none).
    void setHovered(GameObject* object);
    /// The piece or target flag under the pointer now, the hover moved there
    /// first: a tool's press may come in the frame the pointer moved, before
    /// the update that would move the hover.
    GameObject* hoveredNow();
    /// Moves the selected flag to the object (null: none) and shows its
    /// piece tooltip.
    void setSelected(GameObject* object);
    /// Replaces the tooltip by one of the kind for the target; nothing for a
    /// null target or the one already described. The tooltip stays until
    /// another target asks for one.
    void showTooltip(GameObject* target, int kind);

    /// A new, started resources tooltip; null when its template is missing.
    StrongPtr<GameObject> resourcesTooltip(GameObject* target);
    /// A new, started tooltip of the piece template; null when the tooltip
    /// template is missing. A gun shows the icon of its damage type, other
    /// pieces the damage-type hints of their ship material.
    StrongPtr<GameObject> pieceTooltip(GoTempl* pieceTemplate);
    /// Plays "off" (true) or "on" (false) on the tooltip's "ballistic",
    /// "fire", "explosive" and "crush" icons.
    static void setDamageTypeIcons(GameObject* tooltip, bool ballisticOff, bool fireOff, bool explosiveOff,
                                   bool crushOff);

    StrongPtr<GameObject> m_ship;           ///< the ship being edited
    StrongPtr<GameObject> m_selected;       ///< the selected object
    StrongPtr<GameObject> m_hovered;        ///< the object under the pointer
    std::string m_toolName;                 ///< the present tool's name
    std::string m_toolKey;                  ///< the input action holding the tool; empty when none
    StrongPtr<GameObject> m_tooltipTarget;  ///< what the present tooltip describes
    StrongPtr<GameObject> m_infoBox;        ///< the present tooltip; at start the "infoBox" object
    StrongPtr<GameObject> m_tool;           ///< the present tool object

private:
    void findPlayerShip();
    /// The hover pick: the piece or target flag under the pointer, none
    /// while the pointer is not on the build space itself.
    void updateHover();
    /// Whether the pointer is on the build space, with no widget of the
    /// builder's interface over it and no other focus group on top.
    bool pointerOnBuildSpace();
    /// Gives a new tooltip the label text, the infoBox's place, and starts it.
    StrongPtr<GameObject> makeTooltip(const std::string& path);
    /// Sets the icons from the piece's ship material (the material hints).
    void showMaterialHints(GameObject* tooltip, GoTempl* pieceTemplate);
    /// The template at the path; a missing one (or its folder) is logged once
    /// per builder on "error" and gives null.
    GoTempl* findTemplReported(const std::string& path);
    /// The template at the path, or null without a report.
    GoTempl* findTemplQuietly(const std::string& path);

    bool m_searchedShip = false;       ///< the player's ship has been looked for once
    bool m_noPlayerShipTempl = false;  ///< the level has no player's ship template
    std::set<std::string> m_reported;  ///< missing templates and materials already reported
};
using CoTemplCoShipBuilder = CoTemplT<CoShipBuilder>;
