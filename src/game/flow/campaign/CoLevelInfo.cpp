/*
 * Turns the level templates into the campaign's ordered list of level objects and keeps the
 * player's standing on each. `levelInfoList` collects the templates, sorts them by the numbers in
 * their names and instantiates them. Each object's `start` derives its level key and reads the
 * player data under that key. The other methods rely on that key, so they give useful answers only
 * after `start`. Wins and first starts go back into the player data, which is saved at once. The
 * list is shared by the whole process and rebuilt when another environment asks for it.
 */
#include "flow/campaign/CoLevelInfo.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/CoPlayerData.h"
#include "flow/campaign/GameFrame.h"
#include "object/CoTempl.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

constexpr const char* kLevelInfoDir = "/templs/levelInfos";
constexpr const char* kStubObject = "/templs/levelInfos/stub";
constexpr const char* kProductionDir = "/levels/spLevels/production";

// Unlike `std::isspace`, this does not depend on the locale and accepts negative `char` values, so
// bytes above 127 in a name count as text.
bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The process-wide list, and the environment it was built for (weak: the
// list never keeps a finished level's world alive).
std::vector<StrongPtr<GameObject>> g_levelInfos;
WeakPtr<Env> g_levelInfosEnv;

struct NumberedTempl {
    int world;
    int level;
    // Borrowed from the template directory, so a NumberedTempl must not outlive it.
    GoTempl* templ;
};

// "2-10" gives world 2, level 10; a missing part counts 0.
NumberedTempl numbered(const std::string& name, GoTempl* templ) {
    // Only the first 40 characters are searched for the dash and the numbers. A name without
    // digits, such as "stub", gives 0 and 0 and so sorts ahead of the numbered levels.
    const std::string head = name.substr(0, 40);
    const size_t dash = head.find('-');
    const int world = std::atoi(head.substr(0, dash).c_str());
    // `atoi` stops at the first character that is not a digit, so text after the number does no
    // harm: "2-10b" still gives level 10.
    const int level = dash == std::string::npos ? 0 : std::atoi(head.substr(dash + 1).c_str());
    return NumberedTempl{world, level, templ};
}

// The directory's own templates in name order, then each subdirectory's.
void collectTempls(TemplDir& dir, std::vector<NumberedTempl>& out) {
    for (const auto& entry : dir.templates()) out.push_back(numbered(entry.first, entry.second.get()));
    for (const auto& sub : dir.m_subDirs) collectTempls(*sub.second, out);
}

// What follows the last "_" of a folder name (the whole name without one).
std::string baseName(const std::string& name) {
    // A prefix can order the folders without changing the key: "03_bigFish" gives "bigFish".
    const size_t cut = name.find_last_of('_');
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

TemplDir* findProduction(TemplDir& dir, const std::string& key) {
    for (const auto& sub : dir.m_subDirs) {
        // A folder is compared before its own subfolders are searched, so the outer one wins when
        // both match. A branch without a match falls through to the next sibling.
        if (baseName(sub.first) == key) return sub.second.get();
        if (TemplDir* inner = findProduction(*sub.second, key)) return inner;
    }
    return nullptr;
}

// Null without an owner, an environment or player data; callers must handle it, since a level can
// run without a player record.
CoPlayerData* playerDataOf(GameObject* owner) {
    Env* env = owner ? owner->getEnv() : nullptr;
    return env ? findPlayerData(*env) : nullptr;
}

}  // namespace

CoLevelInfo::MyDef::MyDef() {
    m_steersTheGame = true;
    // `campaignLevelKeys` reads this property from the templates by the same name, so the two
    // strings must change together.
    property("displayName", &CoLevelInfo::m_displayName);
    property("maxMaterial", &CoLevelInfo::m_maxMaterial);
    property("maxGuns", &CoLevelInfo::m_maxGuns);
    property("newPieces", &CoLevelInfo::m_newPieces);
    property("goldGun", &CoLevelInfo::m_goldGun);
    property("goldMaterial", &CoLevelInfo::m_goldMaterial);
    property("silverGun", &CoLevelInfo::m_silverGun);
    property("silverMaterial", &CoLevelInfo::m_silverMaterial);
    property("starsToEnter", &CoLevelInfo::m_starsToEnter);
}

std::string levelKeyOf(const std::string& displayName) {
    std::string key;
    for (char c : displayName) {
        if (!isWhite(c)) key += c;
    }
    // The emptiness check guards `key[0]` for a blank name. The cast is needed because `tolower`
    // is undefined for negative values.
    if (!key.empty()) key[0] = char(std::tolower(static_cast<unsigned char>(key[0])));
    return key;
}

// Without dots and slashes a key cannot be ".." or reach into another folder. The empty key is
// refused because a path built with it would name the parent folder itself.
bool isSafeLevelKey(const std::string& key) {
    if (key.empty()) return false;
    for (char c : key) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// The key comes first because every lookup below uses it. Without player data the level counts as
// neither started nor beaten.
void CoLevelInfo::start(int) {
    m_levelKey = levelKeyOf(m_displayName);
    CoPlayerData* data = playerDataOf(getOwner());
    // The second flag keeps what was found here; `markLevelStarted` later changes only
    // `m_started`.
    m_started = m_startedBefore = data && data->isLevelStarted(m_levelKey);
    m_beaten = m_beatenBefore = data && data->isLevelBeaten(m_levelKey);
    m_tier = scoreTier(data ? data->usedMaterialOf(m_levelKey) : kNoRun, data ? data->usedGunOf(m_levelKey) : kNoRun);
}

// An empty result covers several cases, of which only the missing production directory is logged
// here; the caller must deal with the rest.
std::string CoLevelInfo::productionLevelPath() const {
    if (!isSafeLevelKey(m_levelKey)) return std::string();
    Env* env = getOwner() ? getOwner()->getEnv() : nullptr;
    TemplDir* production = env && env->m_templDir ? env->m_templDir->dirAt(kProductionDir) : nullptr;
    if (!production) {
        logLine("error", formatString("level %s: no production directory %s", m_levelKey, kProductionDir).c_str());
        return std::string();
    }
    TemplDir* found = findProduction(*production, m_levelKey);
    return found ? found->m_templPath : std::string();
}

void CoLevelInfo::parseNewPieces() {
    if (m_piecesParsed) return;
    m_piecesParsed = true;
    std::string run;
    // The added blank closes the last key, which would otherwise stay in `run`. Several blanks in
    // a row produce no empty keys.
    for (char c : m_newPieces + ' ') {
        if (!isWhite(c)) {
            run += c;
        } else if (!run.empty()) {
            m_pieceKeys.push_back(run);
            run.clear();
        }
    }
}

// Less is better and both limits are inclusive. With gold at 100 and silver at 200, using 100
// gives 2, 150 gives 1 and 201 gives 0.
int CoLevelInfo::materialTier(int material) const {
    return material <= m_goldMaterial ? 2 : material <= m_silverMaterial ? 1 : 0;
}

int CoLevelInfo::gunTier(int guns) const { return guns <= m_goldGun ? 2 : guns <= m_silverGun ? 1 : 0; }

// Gold for material with silver for guns gives min(2, 1) = 1, so one weak value decides the medal.
int CoLevelInfo::scoreTier(int material, int guns) const { return std::min(materialTier(material), gunTier(guns)); }

void CoLevelInfo::markLevelStarted() {
    if (m_started) return;
    Env* env = getOwner()->getEnv();
    // An attract battle plays one of the player's levels without the player.
    CoGame* game = env ? findCoGame(*env) : nullptr;
    if (game && game->m_attract) return;
    CoPlayerData* data = playerDataOf(getOwner());
    if (!data) return;
    // Set only after the attract and player data checks, so a refused call leaves the flag clear
    // and a later one can still record the start.
    m_started = true;
    if (!data->isLevelStarted(m_levelKey)) data->m_startedLevels.push_back(m_levelKey);
    data->savePlayerData();
}

void CoLevelInfo::recordLevelWon(int material, int guns) {
    const int tier = scoreTier(material, guns);
    CoPlayerData* data = playerDataOf(getOwner());
    if (!data) {
        m_tier = tier;
        return;
    }
    // `m_beaten` is not updated by a win, so the search of the list is what keeps a second win
    // with the same object from adding the key twice.
    if (!m_beaten && !contains(data->m_beatLevels, m_levelKey)) data->m_beatLevels.push_back(m_levelKey);
    // Compared with the recorded run itself rather than with `m_tier`, which a
    // worse win lowers: a second worse win must not replace the best run.
    const bool hasRun = data->m_usedMaterial.count(m_levelKey) && data->m_usedGun.count(m_levelKey);
    // -1 lies below every tier, so a first run is always recorded, even a bronze one. On a tie the
    // newer run replaces the older.
    const int recordedTier = hasRun ? scoreTier(data->usedMaterialOf(m_levelKey), data->usedGunOf(m_levelKey)) : -1;
    if (tier >= recordedTier) {
        data->m_usedMaterial[m_levelKey] = material;
        data->m_usedGun[m_levelKey] = guns;
    }
    m_tier = tier;
    data->savePlayerData();
}

std::vector<StrongPtr<GameObject>>& levelInfoList(Env& env) {
    const bool builtHere = g_levelInfosEnv.get() == &env;
    if (builtHere || env.m_rootDir->findGo(kStubObject, false, nullptr, nullptr)) return g_levelInfos;
    g_levelInfos.clear();
    // Set before anything is made: a call from a starting object gets the list as filled so far
    // instead of building it again, and a missing directory is logged once per environment.
    g_levelInfosEnv = &env;
    TemplDir* dir = env.m_templDir ? env.m_templDir->dirAt(kLevelInfoDir) : nullptr;
    if (!dir) {
        logLine("error", formatString("no level information: %s is missing", kLevelInfoDir).c_str());
        return g_levelInfos;
    }
    std::vector<NumberedTempl> templs;
    collectTempls(*dir, templs);
    // Stable, so templates with equal numbers keep the order in which they were collected.
    std::stable_sort(templs.begin(), templs.end(), [](const NumberedTempl& a, const NumberedTempl& b) {
        return a.world != b.world ? a.world < b.world : a.level < b.level;
    });
    EnvDir* envDir = env.findDir(kLevelInfoDir);
    for (const NumberedTempl& t : templs) {
        StrongPtr<GameObject> object = t.templ->instantiate(envDir, nullptr, true, nullptr, true);
        CoLevelInfo* info = object ? object->find<CoLevelInfo>() : nullptr;
        if (!info) continue;  // the stub and other helpers
        // The key names the level's save folder: refuse what could leave it.
        if (!isSafeLevelKey(info->m_levelKey)) {
            logLine("error", formatString("level %s: level key \"%s\" may hold only letters, digits, \"_\" and \"-\"; "
                                          "the level is left out",
                                          t.templ->getPath(), info->m_levelKey)
                                 .c_str());
            continue;
        }
        g_levelInfos.push_back(object);
    }
    return g_levelInfos;
}

// The keys come in directory order, not sorted by number, and are not checked with
// `isSafeLevelKey`. Their positions must not be used as level indices.
std::vector<std::string> campaignLevelKeys(TemplDir& root) {
    std::vector<std::string> keys;
    TemplDir* dir = root.dirAt(kLevelInfoDir);
    if (!dir) return keys;
    std::vector<NumberedTempl> templs;
    collectTempls(*dir, templs);
    std::vector<CoTempl*> chain;
    for (const NumberedTempl& t : templs) {
        t.templ->findCoTempls(CoLevelInfo::typeName(), chain);
        const auto named = std::find_if(chain.begin(), chain.end(),
                                        [](const CoTempl* co) { return co->get<std::string>("displayName"); });
        if (named != chain.end()) keys.push_back(levelKeyOf(*(*named)->get<std::string>("displayName")));
    }
    return keys;
}

CoLevelInfo* levelInfoAt(Env& env, int index) {
    std::vector<StrongPtr<GameObject>>& list = levelInfoList(env);
    if (index < 0 || index >= int(list.size())) return nullptr;
    // `levelInfoList` admits only objects that have a CoLevelInfo, so the component is there.
    return list[size_t(index)]->co<CoLevelInfo>();
}

int clampLevelIndex(Env& env, int index) {
    const int size = int(levelInfoList(env).size());
    // The empty list needs its own case because `std::clamp` is undefined when the upper bound,
    // here -1, lies below the lower. With five levels, 7 becomes 4 and -1 becomes 0.
    return size == 0 ? 0 : std::clamp(index, 0, size - 1);
}
