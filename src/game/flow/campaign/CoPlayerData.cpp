#include "flow/campaign/CoPlayerData.h"

#include "core/EngError.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "flow/campaign/CoLevelInfo.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/ProgressFile.h"
#include "flow/campaign/SaveFileCheck.h"
#include "fs/FileSystem.h"
#include "object/CoTempl.h"
#include "object/DataReportMemory.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "object/NumberList.h"
#include "object/TemplDir.h"

#include <tinyxml.h>

#include <algorithm>
#include <set>

CoPlayerData::MyDef::MyDef() {
    m_steersTheGame = true;
    property("startedLevels", &CoPlayerData::m_startedLevels);
    property("beatLevels", &CoPlayerData::m_beatLevels);
    property("usedMaterial", &CoPlayerData::m_usedMaterial);
    property("usedGun", &CoPlayerData::m_usedGun);
    property("lastShipName", &CoPlayerData::m_lastShipName);
    property("lastLevel", &CoPlayerData::setLastLevel);
    property("lastMaxLevel", &CoPlayerData::setLastMaxLevel);
    m_trackInEnv = true;
}

void CoPlayerData::start(int) {}

void CoPlayerData::setLastLevel(int index) {
    m_lastLevelNegative = index < 0;
    m_lastLevel = std::max(index, 0);
}

void CoPlayerData::setLastMaxLevel(int index) { m_lastMaxLevel = std::max(index, 0); }

namespace {

// The progress as the game last meant to save it, while that save has not
// landed (null once one has): the file on disk is then older than the game's
// progress, and the next level's player data starts from this instead.
StrongPtr<CoTempl> g_unsavedProgress;

}  // namespace

void CoPlayerData::writeSavedInto(CoTempl& co) const {
    writeProgress(ProgressRecord{m_startedLevels, m_beatLevels, m_usedMaterial, m_usedGun, m_lastShipName, m_lastLevel,
                                 m_lastMaxLevel},
                  co);
}

bool CoPlayerData::savePlayerData() {
    GoTempl* templ = getOwner()->getTempl();
    CoTempl* co = templ ? templ->getComponentTempl(typeName()) : nullptr;
    bool saved = false;
    if (co) {
        writeSavedInto(*co);
        co->m_loadedFromXml = 1;  // written back on save
        saved = templ->save();
    } else {
        logLine("error", "player data: the object has no template of its own; progress is not saved");
    }
    if (saved) {
        g_unsavedProgress = nullptr;
    } else {
        // A template of its own, apart from the level's tree: the next level
        // reads the file again, and it must not take this progress's place.
        g_unsavedProgress = new CoTemplCoPlayerData;
        writeSavedInto(*g_unsavedProgress);
    }
    return saved;
}

void forgetUnsavedProgressForTests() { g_unsavedProgress = nullptr; }

void CoPlayerData::computeUnlocks() {
    if (m_unlocksComputed) return;
    m_unlocksComputed = true;
    Env* env = getOwner()->getEnv();
    CoLevelLogic* logic = findLevelLogic(env);
    CoLevelInfo* info = logic ? logic->levelInfo() : nullptr;
    if (!info) return;  // no running level (a menu): nothing is unlocked here
    m_levelMaxMaterial = info->m_maxMaterial;
    m_levelMaxGuns = info->m_maxGuns;
    for (const StrongPtr<GameObject>& entry : levelInfoList(*env)) {
        CoLevelInfo* each = entry->co<CoLevelInfo>();
        each->parseNewPieces();
        m_unlockedPieces.insert(m_unlockedPieces.end(), each->m_pieceKeys.begin(), each->m_pieceKeys.end());
        if (entry.get() == logic->m_level.get()) break;
    }
}

bool CoPlayerData::isUnlocked(const std::string& pieceKey) {
    computeUnlocks();
    return std::find(m_unlockedPieces.begin(), m_unlockedPieces.end(), pieceKey) != m_unlockedPieces.end();
}

int CoPlayerData::levelMaxMaterial() {
    computeUnlocks();
    return m_levelMaxMaterial;
}

int CoPlayerData::levelMaxGuns() {
    computeUnlocks();
    return m_levelMaxGuns;
}

bool CoPlayerData::isLevelStarted(const std::string& levelKey) const {
    return std::find(m_startedLevels.begin(), m_startedLevels.end(), levelKey) != m_startedLevels.end();
}

bool CoPlayerData::isLevelBeaten(const std::string& levelKey) const {
    return std::find(m_beatLevels.begin(), m_beatLevels.end(), levelKey) != m_beatLevels.end();
}

int CoPlayerData::usedMaterialOf(const std::string& levelKey) const {
    auto it = m_usedMaterial.find(levelKey);
    return it == m_usedMaterial.end() ? kNoRun : it->second;
}

int CoPlayerData::usedGunOf(const std::string& levelKey) const {
    auto it = m_usedGun.find(levelKey);
    return it == m_usedGun.end() ? kNoRun : it->second;
}

void readXmlIntMap(LevelNumberMap& map, const TiXmlElement& element) {
    for (const TiXmlElement* entry = element.FirstChildElement("entry"); entry;
         entry = entry->NextSiblingElement("entry")) {
        const TiXmlElement* key = entry->FirstChildElement("key");
        const TiXmlElement* val = entry->FirstChildElement("val");
        const std::string keyText = key ? elementText(*key) : "";
        int value = 0;
        const DataNumber read = val ? readDataInt(elementText(*val), value) : DataNumber::Good;
        // No int is the leading number of a number past int's range: it reads
        // as a missing value does, never as its bound or cut to 32 bits.
        if (read == DataNumber::OutOfRange) value = 0;
        // A value that is no whole number reads as a run of that many (0 for
        // "abc": a gold medal), so it is reported; in range, the value stays
        // what the game has always read, so the file behaves as before.
        if (read != DataNumber::Good) {
            logDataError(*val, formatString("Bad value \"%s\" of level %s in %s: expected a whole number; read as %d",
                                            elementText(*val), keyText, element.ValueStr(), value));
        }
        map.emplace(keyText, value);
    }
}

void writeXmlIntMap(const LevelNumberMap& map, TiXmlElement& element) { writeKeyValEntries(map, element); }

namespace {

// Where a progress folder without files gets its template saved (TemplDir::firstDocument).
const char kFreshProgressFile[] = "objects.xml";

// The environment last served and its player data; weak, so the cache never
// keeps a finished level alive.
WeakPtr<Env> g_cachedEnv;
WeakPtr<GameObject> g_cachedPlayerData;

// Every level's template tree reads the progress files again; a bad value in
// them is reported on the first reading only, until their text changes.
struct ProgressReports {
    std::string text;             ///< the files' text the lines were found in
    std::set<std::string> lines;  ///< the data error lines logged for that text
    std::string lastLevelAt;      ///< where that text gives the last level ("<file>:<line>"), or ""
};
ProgressReports g_progressReports;

// The bytes of the directory's files, one after the other; a file past the
// progress's bound is left out (it is set aside unread).
std::string filesText(const TemplDir& dir, int64_t maxBytes) {
    std::string text;
    for (const std::string& name : dir.m_fileNames) {
        fs::OpenOpts opts(dir.m_folderPath + name);
        opts.errorIfMissing = false;
        opts.maxBytes = maxBytes;
        StrongPtr<fs::File> file = fs::open(opts);
        if (!file) continue;
        char buf[4096];
        while (int n = file->read(buf, sizeof buf)) text.append(buf, size_t(n));
        text += '\0';
    }
    return text;
}

// What a progress file or folder the game cannot use is told by: the
// player's progress stays on disk, and play starts fresh.
fs::AsideNotice progressNotice(const std::string& path, const std::string& why) {
    return fs::AsideNotice{"player data " + path, why, "play starts fresh", "play starts fresh"};
}

// Moves a progress file the game cannot use aside (to `asideName`, or a free
// name after it).
void keepAside(const std::string& path, const std::string& asideName, const std::string& why) {
    fs::setAside(path, asideName, progressNotice(path, why));
}

// Reads the folder's progress files into the game's own records, and gives
// the directory, in place of the files, the documents the game writes for
// them: nothing of a file but its record reaches the tree. A file that is no
// progress of the game's (past the bound, not parsing, holding anything else)
// is moved aside, before its first save would replace it, and play starts
// fresh. Where the last file read gives the last level, for its report.
std::string readProgressFiles(TemplDir& dir, int64_t maxBytes) {
    std::vector<std::unique_ptr<TiXmlDocument>> documents;
    std::vector<std::string> names;
    std::string lastLevelAt;
    for (const std::string& name : dir.m_fileNames) {
        const std::string path = dir.m_folderPath + name;
        const ProgressFileRead read = readProgressFile(path, maxBytes);
        if (!read.why.empty()) {
            keepAside(path, path + ".unreadable", read.why);
        } else if (read.opened) {
            documents.push_back(progressDocument(read.hasProgress ? &read.record : nullptr, path));
            names.push_back(name);
            if (read.hasProgress) lastLevelAt = read.lastLevelAt;
        }
    }
    dir.m_fileNames = names;
    dir.adoptDocuments(std::move(documents));
    return lastLevelAt;
}

// A progress folder or file that is a link the save folder does not pass
// (one leading out of it or nowhere), or a FIFO, device, socket or folder
// where a progress file belongs (a file or such where the folder belongs) is
// neither read nor written through: left in place, the game would wait on
// it, or no save of this run would land. It goes aside, hidden, so that no
// template tree lists it, and the progress starts fresh in a folder and file
// of the save folder's own. A folder link that leads back into a folder the
// tree walks is passed, but the tree never reads it.
void clearProgressPaths(TemplDir& dir) {
    std::string folder = dir.m_folderPath;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (fs::setAsideRefused(folder, fs::PlayerEntry::Folder, ".unreadable", progressNotice(folder, "")) !=
        fs::InTheWay::Nothing) {
        // Whether moved or not, nothing is read through it.
        dir.m_fileNames.clear();
        return;
    }
    std::vector<std::string> names = dir.m_fileNames;
    names.push_back(kFreshProgressFile);
    for (const std::string& name : names) {
        const std::string path = dir.m_folderPath + name;
        if (fs::setAsideRefused(path, fs::PlayerEntry::File, ".unreadable", progressNotice(path, "")) ==
            fs::InTheWay::Nothing)
            continue;
        auto& listed = dir.m_fileNames;
        listed.erase(std::remove(listed.begin(), listed.end(), name), listed.end());
    }
    if (treeWalkReaches(dir.m_root->m_folderPath, dir.m_folderPath) || !fs::isFolder(folder)) return;
    keepAside(folder, fs::hiddenAsideName(folder, ".unreadable"), "it is a folder link that the game does not follow");
}

// The player data object built from the saved files. A file can name any
// component, and one whose build reports a fatal error would end the game at
// every level: the object then goes, the files are kept aside (as those that
// fail the check before) and null is given, so play starts fresh.
GameObject* buildSavedPlayerData(TemplDir& dir, EnvDir& envDir) {
    std::string fatal;
    GameObject* built = nullptr;
    {
        CollectFatalReports reports;
        built = envDir.findGo(kPlayerDataName, true, nullptr, nullptr);
        if (!reports.any()) return built;
        fatal = reports.messages().front();
    }
    if (built) {
        envDir.forgetObject(kPlayerDataName, built);
        built->kill();
    }
    for (const std::string& name : dir.m_fileNames)
        keepAside(dir.m_folderPath + name, dir.m_folderPath + name + ".unreadable", "its build failed: " + fatal);
    dir.m_fileNames.clear();
    dir.unload();
    return nullptr;
}

GameObject* makeFirstPlayerData(Env& env, TemplDir& dir, EnvDir& envDir) {
    GoTempl* defaults = env.findTempl(kDefaultPlayerDataTempl);
    if (!defaults) {
        logLine(
            "error",
            formatString("player data: no default template %s; progress is not kept", kDefaultPlayerDataTempl).c_str());
        return nullptr;
    }
    StrongPtr<GoTempl> templ = defaults->createInDir(&dir, nullptr);
    templ->setName(kPlayerDataName);
    StrongPtr<GameObject> made = templ->instantiate(&envDir, nullptr, true, nullptr, true);
    return made && made->co<CoPlayerData>() ? made.get() : nullptr;
}

}  // namespace

GameObject* getPlayerData(Env& env) {
    GameObject* cached = g_cachedPlayerData.get();
    if (g_cachedEnv.get() == &env && isLiveObject(cached)) return cached;
    g_cachedEnv = &env;
    g_cachedPlayerData = static_cast<GameObject*>(nullptr);

    TemplDir* dir = env.m_templDir ? env.m_templDir->makeDir(kPlayerDataDir) : nullptr;
    if (!dir) return nullptr;
    const bool read = !dir->m_loaded;
    int64_t maxBytes = 0;
    if (read) {
        clearProgressPaths(*dir);
        maxBytes = progressFileBound(campaignLevelKeys(*env.m_templDir));
        std::string text = filesText(*dir, maxBytes);
        if (text != g_progressReports.text) {
            g_progressReports.text = std::move(text);
            g_progressReports.lines.clear();
        }
    }
    DataReportMemory reportOnce(g_progressReports.lines);
    if (read) g_progressReports.lastLevelAt = readProgressFiles(*dir, maxBytes);
    EnvDir* envDir = env.findDir(kPlayerDataDir);
    envDir->ensureTemplDir();
    GameObject* found = buildSavedPlayerData(*dir, *envDir);
    if (found && !found->find<CoPlayerData>()) {
        logLine("error", formatString("player data: %s/%s has no \"playerData\"; play starts fresh", kPlayerDataDir,
                                      kPlayerDataName)
                             .c_str());
        found = nullptr;
    }
    const bool first = !found;
    if (first) found = makeFirstPlayerData(env, *dir, *envDir);
    CoPlayerData* data = found ? found->co<CoPlayerData>() : nullptr;
    if (data && !first) data->m_lastLevelAt = g_progressReports.lastLevelAt;
    if (data && g_unsavedProgress) {
        // The file holds less than the game last meant to save (that save
        // failed): the progress in memory wins, and this is its next try.
        g_unsavedProgress->instantiate(data);
        data->savePlayerData();
    } else if (data && first) {
        data->savePlayerData();
    }
    g_cachedPlayerData = found;
    return found;
}

int CoPlayerData::levelToShow(int lastUnlocked, int levelCount) {
    const bool outside = m_lastLevelNegative || m_lastLevel >= levelCount;
    if (!outside && m_lastLevel <= lastUnlocked) return m_lastLevel;
    if (outside && levelCount > 0) {
        // Reported where the file holds it; a value of the default template
        // the file names has no element of its own here.
        GoTempl* templ = getOwner()->getTempl();
        const TiXmlElement* own = templ && templ->m_element ? templ->m_element->FirstChildElement(typeName()) : nullptr;
        const TiXmlElement* given = own ? own->FirstChildElement("lastLevel") : nullptr;
        // The template is written from the file's record: the file knows the line.
        const std::string where = !m_lastLevelAt.empty() ? m_lastLevelAt
                                  : templ                ? templ->sourceLocation()
                                                         : kPlayerDataDir;
        const std::string value = given ? elementText(*given) : std::to_string(m_lastLevel);
        const std::string line =
            formatString("%s: Bad value \"%s\" of lastLevel: expected a level from 0 to %d; the level select shows %d",
                         where, value, levelCount - 1, lastUnlocked);
        // Every visit to the level select reads the file again.
        DataReportMemory reportOnce(g_progressReports.lines);
        if (DataReportMemory::firstReport(line)) logLine("error", line.c_str());
    }
    setLastLevel(lastUnlocked);
    return lastUnlocked;
}

CoPlayerData* findPlayerData(Env& env) {
    GameObject* object = getPlayerData(env);
    return object ? object->co<CoPlayerData>() : nullptr;
}
