#pragma once
/// `CoPlayerData` (tag "playerData"): the player's progress through the
/// campaign — levels started and beaten, the material and guns of each
/// level's recorded run, the last level and ship folder, the furthest level
/// offered. It lives in one template of the save folder,
/// "/save/playerData/playerData"; every environment gets its own object made
/// from it (`getPlayerData`), and every change is written back into the
/// template and saved at once (`savePlayerData`). The file is replaced only
/// once the new one is written whole, so a crash leaves the old or the new
/// progress, never a cut file. While a save has not landed (a full disk), the
/// run keeps the progress it meant to save: the next level's object starts
/// from it, not from the older file, and saves it again.
///
/// From the progress and the level list it also derives, once per object,
/// the pieces the player may build with in the running level and that level's
/// material and gun limits. Main thread only.

#include "object/ComponentFamily.h"

#include <map>
#include <string>
#include <vector>

class Env;

/// Level key to a number, ordered by plain byte comparison.
using LevelNumberMap = std::map<std::string, int>;

class CoPlayerData : public ComponentT<CoPlayerData> {
public:
    static constexpr const char* className = "CoPlayerData";
    struct MyDef : ComponentDefT<CoPlayerData> {
        MyDef();
    };

    /// What `usedMaterialOf` and `usedGunOf` give for a level without a run.
    static constexpr int kNoRun = 99999;

    void start(int phase) override;

    /// Writes the seven saved properties into the object's template and saves
    /// the template's file. False (after a report) when it could not be saved;
    /// the run then keeps these values as its progress until a later save of
    /// any object lands.
    bool savePlayerData();

    /// Fills the unlocks of the running level (the environment's level logic's
    /// level) once: its limits, and the new pieces of every level from the
    /// first through it. Without a running level they stay empty.
    void computeUnlocks();
    bool isUnlocked(const std::string& pieceKey);
    int levelMaxMaterial();
    int levelMaxGuns();

    bool isLevelStarted(const std::string& levelKey) const;
    bool isLevelBeaten(const std::string& levelKey) const;
    /// The material of the level's recorded run, `kNoRun` without one.
    int usedMaterialOf(const std::string& levelKey) const;
    /// The guns of the level's recorded run, `kNoRun` without one.
    int usedGunOf(const std::string& levelKey) const;

    /// Negative indices from the file read as 0; the upper end is checked
    /// against the level list where the index is used (`clampLevelIndex`,
    /// `levelToShow`).
    void setLastLevel(int index);
    void setLastMaxLevel(int index);
    /// The level the level select first shows, of a campaign of levelCount
    /// levels whose levels 0 to lastUnlocked can be chosen: the last level
    /// when it is one of those, else lastUnlocked, which then becomes the last
    /// level (saved with the next save). A last level the file gives outside
    /// the campaign (negative, or past its end) is a bad value of the progress:
    /// logged on "error" with the file and line, once while the file stays as
    /// it is. A locked level (a campaign that grew, progress lost) is no fault.
    int levelToShow(int lastUnlocked, int levelCount);

    // Derived, never saved.
    bool m_unlocksComputed = false;             ///< `computeUnlocks` has run
    int m_levelMaxMaterial = 0;                 ///< "maxMaterial" of the running level
    int m_levelMaxGuns = 0;                     ///< "maxGuns" of the running level
    std::vector<std::string> m_unlockedPieces;  ///< piece keys usable now, level order, duplicates kept
    bool m_lastLevelNegative = false;           ///< the last level set was below 0 (only a file gives one)
    std::string m_lastLevelAt;  ///< where the progress file gives the last level ("<file>:<line>"), or ""

    // Saved.
    std::vector<std::string> m_startedLevels;  ///< keys of the levels started, first start order
    std::vector<std::string> m_beatLevels;     ///< keys of the levels won, first win order
    LevelNumberMap m_usedMaterial;             ///< per level key, the recorded run's material
    LevelNumberMap m_usedGun;                  ///< per level key, the recorded run's guns
    int m_lastLevel = 0;                       ///< level list index last loaded or chosen
    int m_lastMaxLevel = 0;                    ///< highest level index the level select has offered
    std::string m_lastShipName;                ///< the ship folder last prepared ("levelShip_" + key)

private:
    /// Sets the seven saved properties of a template of this class to the object's values.
    void writeSavedInto(CoTempl& co) const;
};
using CoTemplCoPlayerData = CoTemplT<CoPlayerData>;

/// Where the progress is kept, and the template the first run starts from.
constexpr const char* kPlayerDataDir = "/save/playerData";
constexpr const char* kPlayerDataName = "playerData";
constexpr const char* kDefaultPlayerDataTempl = "/templs/playerData/playerData";

/// The environment's player data object, made from the saved template on the
/// first call with that environment; on the first run the template is made
/// from the default one and saved. The saved template is the one the game
/// writes for the record it reads from each file (`readProgressFile`), never
/// the file's own. A saved file that holds more bytes than the campaign's
/// fullest progress can take (`progressFileBound`, left unread), cannot be
/// read, or parses but holds what the game does not write into it (no root,
/// another root, another template, a component or property beside the player
/// data's), or whose build reports a fatal error (collected, never shown), is
/// moved aside as ".unreadable" (kept, with a line on "error" saying why) and
/// play starts fresh. The progress folder or
/// file that is a link the save folder does not pass (`fs::refusedLink`:
/// one leading out of it or nowhere), or that is not what belongs there
/// (`fs::refusedEntry`: a FIFO, device, socket or folder where the file
/// belongs, or a file past its bound; anything but a folder where the folder
/// belongs), is moved aside as it is, hidden (".<name>.unreadable"), with
/// one line, before anything is read, and play starts fresh in an entry of
/// the save folder's own, so saves land. Nothing set aside before is
/// replaced (`fs::setAside`). Every level
/// reads the file again; a bad value in it is reported on the first reading
/// only, until the file's text changes. When the run's last save of the
/// progress failed, the object takes the progress that save held in place of
/// the file's and saves it at once. Null only when the default template is
/// missing (logged).
GameObject* getPlayerData(Env& env);
/// Drops the progress a failed save left to the run, for tests that start
/// on a save folder of their own.
void forgetUnsavedProgressForTests();
/// The `CoPlayerData` of `getPlayerData`, or null.
CoPlayerData* findPlayerData(Env& env);

/// Fills the map from the element's "entry" children, each a "key" and a
/// "val"; a missing key reads "", a missing value 0, a value that is not a
/// whole number what atoi gives (its leading number, else 0: "12abc" reads
/// 12), a whole number beyond int's range 0 as a missing value (no int is its
/// leading number); each of the last two logged on "error" with its file and
/// line. A key already in the map keeps its first value.
void readXmlIntMap(LevelNumberMap& map, const TiXmlElement& element);
/// Appends one "entry" per pair in key order, the value written "%d".
void writeXmlIntMap(const LevelNumberMap& map, TiXmlElement& element);

template <>
struct PropertyCodec<LevelNumberMap> {
    static const char* kind() { return "\"entry\" elements of \"key\" and \"val\""; }
    static bool read(const TiXmlElement& e, LevelNumberMap& out) {
        out.clear();
        readXmlIntMap(out, e);
        return true;
    }
    static void write(TiXmlElement& e, const LevelNumberMap& v) { writeXmlIntMap(v, e); }
    static std::unique_ptr<TiXmlElement> schema() { return listSchema(); }
};
