#pragma once
/// `CoLevelInfo` (tag "levelInfo"): one campaign level as the designer fixed
/// it (name, material and gun limits, the pieces it unlocks, medal thresholds,
/// stars to enter) and, from its start on, the player's standing on it, read
/// from the player data. The level key, made from the display name, names the
/// level everywhere else: in the player data, the saved ship's folder and the
/// production directory.
///
/// `levelInfoList` is the campaign in play order, addressed by index. Medal
/// tiers are 2 (gold), 1 (silver) and 0 (bronze); a run's medal is the lower
/// of its material tier and its gun tier. Main thread only.

#include "object/ComponentFamily.h"

#include <string>
#include <vector>

class Env;
class TemplDir;

class CoLevelInfo : public ComponentT<CoLevelInfo> {
public:
    static constexpr const char* className = "CoLevelInfo";
    struct MyDef : ComponentDefT<CoLevelInfo> {
        MyDef();
    };

    /// What a level without a recorded run counts as having used.
    static constexpr int kNoRun = 99999;

    /// Derives the level key and the player's standing from the player data.
    void start(int phase) override;

    /// The level's production directory below "/levels/spLevels/production"
    /// (its name, or the part after its last "_", is the level key), searched
    /// depth first in name order; the template path ends in "/". "" when none
    /// matches or the key is not a safe folder name.
    std::string productionLevelPath() const;
    /// Splits `m_newPieces` at white space into `m_pieceKeys`, once.
    void parseNewPieces();
    /// 2 up to `m_goldMaterial`, 1 up to `m_silverMaterial`, else 0.
    int materialTier(int material) const;
    /// 2 up to `m_goldGun`, 1 up to `m_silverGun`, else 0.
    int gunTier(int guns) const;
    /// The lower of the two tiers: the run's medal.
    int scoreTier(int material, int guns) const;

    /// Records in the player data that the player has started this level, once.
    void markLevelStarted();
    /// Records a won battle: the level counts as beaten, and the run becomes
    /// the level's recorded one unless the recorded run has a better tier.
    /// `m_tier` becomes the tier of this run.
    void recordLevelWon(int material, int guns);

    // Properties, as the designer set them.
    std::string m_displayName;  ///< the level's name as shown
    int m_maxMaterial = 0;      ///< material the ship may use
    int m_maxGuns = 0;          ///< gun slots of the ship
    std::string m_newPieces;    ///< piece keys this level adds, white-space separated
    int m_goldGun = 0;          ///< most guns that still earn the gold gun medal
    int m_goldMaterial = 0;     ///< most material that still earns the gold material medal
    int m_silverGun = 0;        ///< most guns that still earn the silver gun medal
    int m_silverMaterial = 0;   ///< most material that still earns the silver material medal
    int m_starsToEnter = 0;     ///< stars needed to enter the level

    // Derived, never saved.
    bool m_piecesParsed = false;           ///< `m_pieceKeys` has been filled
    std::vector<std::string> m_pieceKeys;  ///< the keys of `m_newPieces`, in order
    std::string m_levelKey;                ///< the display name without white space, first letter lower-case
    bool m_started = false;                ///< the player has started the level
    bool m_startedBefore = false;          ///< `m_started` as found at start
    bool m_beaten = false;                 ///< the level was beaten when this object started
    bool m_beatenBefore = false;           ///< `m_beaten` as found at start
    int m_tier = 0;                        ///< the recorded run's tier; after a win, that win's
};
using CoTemplCoLevelInfo = CoTemplT<CoLevelInfo>;

/// The display name without white space, its first letter lower-cased
/// ("Big Fish" gives "bigFish").
std::string levelKeyOf(const std::string& displayName);
/// Whether the key may name a folder: one or more of [A-Za-z0-9_-].
bool isSafeLevelKey(const std::string& key);

/// The campaign's level-info objects in play order: the templates under
/// "/templs/levelInfos" (subfolders too), sorted by the world and level
/// numbers of their names ("1-10" is world 1, level 10). Built once per
/// environment: a template named "stub" is instantiated with the others and
/// marks the list as built for that environment, so every later call there
/// returns the same objects. A template without a "levelInfo" is made but
/// not listed; one whose level key is not a safe folder name is logged and
/// left out, since the key names folders the game writes.
std::vector<StrongPtr<GameObject>>& levelInfoList(Env& env);
/// The level keys of the level-info templates that `levelInfoList` makes
/// its objects from, read from the templates alone (each key from the first
/// display name along the template's chain; one without gives none): for
/// what must know the campaign before its objects are made, which read the
/// player data as they start.
std::vector<std::string> campaignLevelKeys(TemplDir& root);
/// The list's entry at `index`, or null when the index is outside the list.
CoLevelInfo* levelInfoAt(Env& env, int index);
/// The index clamped into the list ([0, size - 1]; 0 for an empty list).
int clampLevelIndex(Env& env, int index);
