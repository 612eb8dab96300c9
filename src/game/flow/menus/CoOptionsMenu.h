#pragma once
/// `CoOptionsMenu` (tag "optionsMenu"): the options screen, made from
/// "/swf/ui/options/options" over the screen that opened it (the level select,
/// or a level's ship builder). At its start it labels its rows and wires them:
///
///   "checkBoxMuteSound"   sound effects muted (`setSfxMuted`, "sound.sfxOn")
///   "checkBoxMuteMusic"   music muted (`setMusicMuted`, "sound.musicOn")
///   "checkBoxFullscreen"  "fullScreen", applied to the window at once
///   "buttonExitLevel"     back to the level select; deactivated (neither drawn
///                         nor picked) where the level has no ship builder
///   "buttonQuit"          ends the program through the frame loop's normal
///                         shutdown (`g_quitRequested`), so nothing is cut off
///                         half written
///   "buttonCredits"       shows "/templs/ui/credits/credits" over the menu
///   "buttonClose"         closes the menu, as does "buildStartMenu"
///
/// Art with the tabs "tabSettings" (the three boxes) and "tabGame" (exit
/// level, credits, quit) shows one page of rows at a time, the settings
/// first: pressing a tab selects it, clears the other and shows its rows
/// only (the others deactivated); close stays on every page. Art without
/// tabs shows every row; art with only some of them is logged on "error"
/// and shows every row too.
///
/// Each row is a direct child with its widget, and a child "label" with a
/// "textRender" that gets the row's text key. A missing row or label is
/// logged on "error" and that row is left out; a menu without any of the
/// rows (the behaviour's base template, made without its art) only logs one
/// line on "ui". The menu's object carries a
/// "focusGroup", which takes the input from the screen below while it lives;
/// the credits carry their own, so while they show, "buildSelect" and
/// "cutsceneSkip" close them and the menu does not react. The credits' child
/// "text" rises from y = 800 by 240 units a second for 7 seconds, rests, and
/// the credits close after 9. Thinks at priority 0.0. Main thread only.

#include "object/ComponentFamily.h"

class Env;

class CoOptionsMenu : public ComponentT<CoOptionsMenu> {
public:
    static constexpr const char* className = "CoOptionsMenu";
    struct MyDef : ComponentDefT<CoOptionsMenu> {
        MyDef();
    };

    static constexpr const char* kTempl = "/swf/ui/options/options";
    static constexpr const char* kCreditsTempl = "/templs/ui/credits/credits";
    /// The credits' scroll: where the text starts, how fast it rises, for how
    /// long, and when the credits close.
    static constexpr float kCreditsX = 700.0f;
    static constexpr float kCreditsStartY = 800.0f;
    static constexpr float kCreditsSpeed = 240.0f;
    static constexpr float kCreditsScrollTime = 7.0f;
    static constexpr float kCreditsCloseTime = 9.0f;

    /// Labels, ticks and wires the rows, binds "buildStartMenu", registers the thinker.
    void start(int phase) override;
    /// Scrolls the credits and closes them when their time is up.
    void update(float dt) override;

    void onMuteSound();
    void onMuteMusic();
    void onFullScreen();
    /// Makes the credits over the menu and binds their closing keys.
    void showCredits();

    StrongPtr<GameObject> m_credits;  ///< the credits last shown (dead once closed)
    float m_creditsTime = 0.0f;       ///< seconds since they were shown
    int m_page = -1;                  ///< the page shown; -1: no tabs, every row shows

    /// Shows the page's rows and selects its tab; the other pages' rows go
    /// inactive and their tabs are cleared.
    void showPage(int index);

private:
    /// The row, labelled with the key; null (logged) when it or its label is missing.
    GameObject* row(const char* name, const char* labelKey);
    /// Ticks the row's box, and has the handler called on each toggle.
    void wireCheckBox(const char* name, const char* labelKey, bool ticked, void (CoOptionsMenu::*handler)());
    /// Has the function called on each click of the row's button; the row, or null.
    GameObject* wireButton(const char* name, const char* labelKey, std::function<void()> onClick);
    bool tickedOf(const char* name);
    /// Labels the tabs and has each press show its page; shows the first.
    void wireTabs();

    bool m_hasRows = true;            ///< at least one row is there, so a missing one is a fault of the data
    bool m_exitLevelOffered = false;  ///< a ship is being built, so the level may be left from here
};
using CoTemplCoOptionsMenu = CoTemplT<CoOptionsMenu>;

/// Asks the environment's game for the level select (the intro not skipped).
void exitToLevelSelect(Env* env);
