#pragma once
/// `CoLevelSelectMenu` (tag "levelSelectMenu"): the level select. When its
/// object has started it builds the menu from the level list: one tile per
/// level on a track that comes down guide points on the right of the big
/// wheel ("bugPaths"), runs round the wheel through the selection slot
/// ("attachBubbleBottom") and leaves up guide points on its left; a row of
/// paper scrolls naming the levels; the star count; the gears. Tiles up to
/// the first level not beaten can be chosen; the rest are locked. The wheel
/// starts at the progress's last level, or at the last level that can be
/// chosen when the saved one cannot (`CoPlayerData::levelToShow`).
///
/// Everything is laid out from one number, the wheel position in level
/// indices, which eases towards the target level every update. The direction
/// inputs (held ones repeat), the world buttons and clicks on tiles move the
/// target; at rest the lens opens on the level (its medal and world), or a
/// star gate notice says how many stars the level needs. Go loads the level
/// when the stars suffice; the menu button opens the options menu. With the
/// setting "cheats" on, two buttons and Go with "cheatSelectWinLevel" held
/// record wins.
///
/// The object needs a "focusGroup"; the names it looks up are listed in the
/// source. Missing parts of the data are logged and left out. Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "object/GoTempl.h"

#include <string>
#include <vector>

class CoLevelInfo;
class SoundPlay;

class CoLevelSelectMenu : public ComponentT<CoLevelSelectMenu> {
public:
    static constexpr const char* className = "CoLevelSelectMenu";
    struct MyDef : ComponentDefT<CoLevelSelectMenu> {
        MyDef();
    };

    /// Levels per second the wheel turns at, faster in proportion while more
    /// than one level away.
    static constexpr float kTurnSpeed = 5.0f;
    /// Seconds before a held direction first repeats, and between repeats.
    static constexpr float kFirstRepeat = 0.35f;
    static constexpr float kRepeat = 0.15f;
    /// Scale of the side tracks' lengths: tiles cross them slower.
    static constexpr float kSideScale = 1.5f;
    /// Points of the walk round the wheel, a twentieth of pi apart.
    static constexpr int kRimSteps = 40;
    static constexpr const char* kStarGateTempl = "/swf/ui/levelSelect/starGateInfoBox";
    static constexpr const char* kOptionsTempl = "/swf/ui/options/options";
    static constexpr const char* kCheatButtonTempl = "/swf/ui/buttonCheat";
    static constexpr const char* kWorldImgPrefix = "/swf/ui/levelSelect/lvlbugWorldImgs/";
    static constexpr const char* kLevelArtPrefix = "/swf/ui/levelSelect/paperscroll/levelArt/";
    static constexpr const char* kBubbleMedalPrefix = "/swf/ui/levelSelect/theBigWheel/theLevelBubbles/medal/";
    static constexpr const char* kLensMedalPrefix = "/swf/ui/levelSelect/theBigWheel/theLenseHousing/medals/";
    static constexpr const char* kGlyphPrefix = "/swf/ui/levelSelect/thenumbers/large";

    /// One point of the tiles' track.
    struct PathPoint {
        Vec2 point;
        float length = 0;  ///< scaled length of the segment to the next point
        float angle = 0;   ///< radians a tile takes here
    };

    CoLevelSelectMenu();
    ~CoLevelSelectMenu() override;

    /// Shuts the lens, starts the menu music, registers the thinker (2.0).
    void start(int phase) override;
    /// Builds the menu once every child has started.
    void postStart(int phase) override;
    /// Eases the wheel, repeats a held direction, opens the lens at rest.
    void update(float dt) override;
    /// Stops the turning sound, which would outlive the menu.
    void onKill() override;

    /// Adds `delta` to the position, kept on the levels, and lays the menu out.
    void moveWheel(float delta);
    /// The click of a selectable tile: the wheel turns to that level.
    void setTarget(int index);
    /// A direction input or world button: `pressed` steps once and holds.
    void onStep(int direction, bool pressed);
    void onGo();
    void onOptions();
    void onBeatOne();
    void onBeatAll();
    /// Moves the target to the nearest level of the neighbouring world.
    void zipWorld(int direction);
    void closeLens();
    void openLens();
    void showLens();

    void addPathPoint(const Vec2& point, float scale, float angle);
    void buildPath();
    void buildWheel();
    void buildPapers();
    void spinPart(const std::string& name, float factor);

    /// The world number of a level template name: the decimal before its
    /// first "-" (0 when there is none).
    static int worldOf(const std::string& templName);
    /// The world picture's name of world 1 to 4, else "".
    static const char* worldImageName(int world);

    void setLevelTileTempl(GoTempl* t) { m_levelTileTempl = t; }
    void setLevelLockedTileTempl(GoTempl* t) { m_levelLockedTileTempl = t; }
    void setPaperTempl(GoTempl* t) { m_paperTempl = t; }

    StrongPtr<GoTempl> m_levelTileTempl;        ///< "levelTileTempl": a tile that can be chosen
    StrongPtr<GoTempl> m_levelLockedTileTempl;  ///< "levelLockedTileTempl": a tile beyond those
    StrongPtr<GoTempl> m_paperTempl;            ///< "paperTempl": a level's paper scroll
    StrongPtr<GameObject> m_lensMedal;          ///< the medal in the lens
    StrongPtr<GameObject> m_lensArt;            ///< the world picture in the lens
    std::vector<PathPoint> m_path;
    float m_pathLength = 0;
    float m_selectionDistance = 0;  ///< track distance of the selection slot
    float m_tileSpacing = 0;        ///< track distance between neighbouring tiles
    std::vector<StrongPtr<GameObject>> m_tiles;
    std::vector<StrongPtr<GameObject>> m_levels;  ///< the level list's objects
    std::vector<StrongPtr<GameObject>> m_papers;
    float m_position = 0;  ///< wheel position in level indices
    float m_target = 0;    ///< the level the wheel turns to; whole
    int m_lastUnlocked = 0;
    float m_paperSpacing = 0;
    float m_nextRepeatTime = 0;  ///< environment time of the next repeat of a held direction
    int m_heldDirection = 0;
    bool m_lensOpen = false;
    StrongPtr<SoundPlay> m_rotateSound;
    bool m_rotating = false;  ///< the turning sound was asked for (the event may not exist)
    int m_stars = 0;
    StrongPtr<GameObject> m_starGateBox;
    bool m_starGateReported = false;  ///< a missing star gate template was logged

private:
    /// Places everything for the current position.
    void layout();
    CoLevelInfo* levelAt(int index) const;
    std::string levelName(int index) const;
    /// A new object of the template path under `parent` (not started); a
    /// missing template is logged with `what` and gives null.
    StrongPtr<GameObject> make(const std::string& path, GameObject* parent, const char* what);
    /// The world picture of the level at `index`, made under `parent`.
    StrongPtr<GameObject> makeWorldImage(int index, GameObject* parent);
    void starGate(CoLevelInfo& level);
    void reloadLevelSelect();
};
using CoTemplCoLevelSelectMenu = CoTemplT<CoLevelSelectMenu>;

/// Makes the glyphs of the digits and hyphens of `text` (others are passed
/// over) from `prefix` plus "0".."9" or "dash" under `parent`, each attached
/// to the previous one's "attachNext", and centres the row on `parent`.
void spellDigits(GameObject* parent, const std::string& prefix, const std::string& text);
