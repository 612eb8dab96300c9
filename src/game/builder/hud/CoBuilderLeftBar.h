#pragma once
/// `CoBuilderLeftBar` (tag "builderLeftBar"): the builder's bar along the
/// left edge of the screen. It runs the two piece trays (structure pieces
/// and guns) switched by two tabs, the tray entries from which the player
/// takes new pieces into the grab tool, the menu button (the options menu),
/// the clear button with its confirmation, which puts the level's default
/// ship back in place of the player's saved one, the tooltips of the tray
/// entries and of the resource display, and, with the setting "cheats", a
/// button that wins the level at once.
///
/// It finds its parts below its object by name: the trays
/// "pieceTrayStructure" and "pieceTrayGun" (each with a "transformAttach"),
/// the tabs "tabStructure" and "tabGun" and the button "buttonMenu" (each a
/// button with a direct child "label" showing text), "buttonClear" and the
/// direct child "resourceDisplay" (a target of the interface). Each tray
/// holds tray entries ("builderTrayPiece") and entry buttons; an entry uses
/// the button nearest to it. An entry the player has not unlocked shows
/// "templPieceLocked" on its button and stays disabled; an unlocked one shows
/// "templPieceDisabled" while the ship cannot afford its piece (the ship's
/// resource changes refresh them). A missing part is reported once on
/// "error" and left out.
///
/// The environment tracks left bars (the cameras keep clear of one). The
/// bar's handlers are owned by its object and end with it. Main thread only.

#include "object/ComponentFamily.h"

#include <vector>

class CoUiButton;
class GoTempl;

class CoBuilderLeftBar : public ComponentT<CoBuilderLeftBar> {
public:
    static constexpr const char* className = "CoBuilderLeftBar";
    struct MyDef : ComponentDefT<CoBuilderLeftBar> {
        MyDef();
    };

    /// The dialog asked for by the clear button, and the cheat button.
    static constexpr const char* kClearConfirmTempl = "/templs/ui/builderHud/clearConfirm";
    static constexpr const char* kCheatButtonTempl = "/swf/ui/buttonCheat";
    static constexpr const char* kOptionsTempl = "/swf/ui/options/options";

    /// One entry of a tray; the objects are the bar's descendants.
    struct TrayEntry {
        GameObject* button = nullptr;     ///< the entry's button
        GameObject* trayPiece = nullptr;  ///< the entry's object with "builderTrayPiece"
        GameObject* overlay = nullptr;    ///< the "templPieceDisabled" instance; null for a locked entry
    };

    CoBuilderLeftBar();
    ~CoBuilderLeftBar() override;

    /// Wires the buttons, trays and entries once all children have started.
    void postStart(int phase) override;
    /// Binds to the ship's resource changes once there is a ship; shows the
    /// tray and resource tooltips.
    void update(float dt) override;
    /// Drops the dialog and the templates.
    void onKill() override;

    /// Shows the tray of that index alone and marks its tab selected.
    void selectTab(int index);
    /// Disables and overlays every unlocked entry whose piece the ship can no
    /// longer afford, and enables the others.
    void refreshTrays();
    /// A click on an entry's button: with the grab tool active, a new piece of
    /// the entry's template under the pointer, handed to the grab tool.
    void onTrayClick(GameObject* trayPiece);
    /// Asks whether to put the level's default ship back (ignored while the
    /// question is on screen).
    void onClear();
    void closeConfirm();
    /// Puts the level's default ship back and reloads the level.
    void resetShip();
    void openOptions();
    void beatLevelCheat();

    void setTemplPieceDisabled(GoTempl* templ);
    void setTemplPieceLocked(GoTempl* templ);

    StrongPtr<GoTempl> m_templPieceDisabled;     ///< "templPieceDisabled": the overlay of an unaffordable entry
    StrongPtr<GoTempl> m_templPieceLocked;       ///< "templPieceLocked": the lock of an entry not unlocked
    std::vector<StrongPtr<GameObject>> m_trays;  ///< "pieceTrayStructure", then "pieceTrayGun"
    std::vector<StrongPtr<GameObject>> m_tabs;   ///< "tabStructure", then "tabGun"
    std::vector<TrayEntry> m_entries;            ///< every entry, tray 0's first
    bool m_bound = false;                        ///< subscribed to the ship's resource changes
    StrongPtr<GameObject> m_confirm;             ///< the clear confirmation on screen

private:
    /// The named descendant; a missing one is reported once and gives null.
    GameObject* part(const char* name);
    /// The part's button, or null (reported once).
    CoUiButton* buttonOf(GameObject* object, const char* name);
    void setLabel(GameObject* object, const char* text);
    void addTrayEntries(GameObject* tray, bool enemyBuild);
    /// Subscribes the handler to the click of the object's button (when it has one).
    template <class F>
    void onClick(GameObject* object, const char* name, F handler);
    void reportOnce(const std::string& what, const std::string& text);

    std::vector<std::string> m_reported;  ///< faults already reported
};
using CoTemplCoBuilderLeftBar = CoTemplT<CoBuilderLeftBar>;
