#include "app/DataBuild.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "fs/FileSystem.h"
#include "render/SpriteBuild.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

const char* const kLogChannel = "dataBuild";

struct DataBuildState {
    bool ran = false;
    bool sampleSpritesBuilt = false;
    std::unordered_set<std::string> produced;
    // Target to source, kept for the run so saved templates can be written back.
    std::unordered_map<std::string, std::string> sources;
};

DataBuildState& state() {
    static DataBuildState s;
    return s;
}

// Copies every source file newer than its target; returns how many source files
// there were.
size_t sync(const std::string& sourceFolder, const std::string& targetFolder, const std::string& extensions,
            bool recordSources) {
    std::vector<fs::GlobRet> files;
    fs::glob(sourceFolder, extensions, files);
    DataBuildState& s = state();
    for (const fs::GlobRet& file : files) {
        std::string target = targetFolder + file.folder + file.name;
        std::string source = sourceFolder + file.folder + file.name;
        s.produced.insert(target);
        if (recordSources) s.sources[target] = source;
        if (fs::modTime(target) < fs::modTime(source)) fs::copyFile(target, source);
    }
    return files.size();
}

bool isPyc(const std::string& path) { return path.size() > 4 && path.compare(path.size() - 4, 4, ".pyc") == 0; }

void clean(const std::string& folder) {
    std::vector<fs::GlobRet> files;
    fs::glob(folder, "", files);
    const DataBuildState& s = state();
    for (const fs::GlobRet& file : files) {
        std::string path = folder + file.folder + file.name;
        if (isPyc(path) || s.produced.count(path)) continue;
        logChannelMessage(kLogChannel, "deleting %s", path.c_str());
        fs::remove(path);
    }
}

void addAliases() {
    fs::alias("/objects/save", "/save/objects");
    fs::alias("/objects/swf", "/data/swfTempls");
    fs::alias("/objectsSrc/swf", "/data/swfTempls");
}

bool isDevelopmentTree() {
    fs::OpenOpts opts("/root/setup.py");
    opts.errorIfMissing = false;
    return static_cast<bool>(fs::open(opts));
}

// The repository ships its sample art as sources inside its data tree
// ("/data/assetsSrc") and has no "setup.py", whose source folders would lie
// outside the repository: there only the sprite step runs, on those sources.
bool hasSampleSprites() {
    std::vector<fs::GlobRet> files;
    fs::glob("/data/assetsSrc", ".png", files);
    return !files.empty();
}

void buildSampleSprites() {
    fs::alias("/assetsSrc", "/data/assetsSrc");
    fs::alias("/spritePack", "/data/spritePack");
    // Only "/spritePack" is the step's own: "/assets" holds the repository's
    // other data, which no step makes.
    if (buildSprites(dataBuildKeep)) clean("/spritePack");
    state().produced.clear();
}

}  // namespace

void dataBuild() {
    DataBuildState& s = state();
    if (!s.ran && isDevelopmentTree()) {
        s.ran = true;
        // The clean step deletes only in a folder that a step rebuilt: files
        // there that the step did not produce are left over. Anywhere else it
        // would delete what nothing makes again. A source folder that lists
        // nothing is a missing source tree, not an empty one.
        struct Step {
            const char* folder;
            bool rebuilt;
            const char* keptMessage;
        };
        const Step steps[] = {
            {"/objects", sync("/objectsSrc", "/objects", ".xml", true) > 0,
             "no source templates under /objectsSrc: /objects left as it is"},
            {"/assets", sync("/assetsSrc", "/assets", ".swf.ttf.anm.vert.frag.wav.ogg.mp3.txt", false) > 0,
             "no source assets under /assetsSrc: /assets left as it is"},
            {"/spritePack", buildSprites(dataBuildKeep),
             "no source images under /assetsSrc: /spritePack left as it is"},
        };
        for (const Step& step : steps) {
            if (step.rebuilt) {
                clean(step.folder);
            } else {
                logText(kLogChannel, step.keptMessage);
            }
        }
        s.produced.clear();
    } else if (!s.ran && !s.sampleSpritesBuilt && hasSampleSprites()) {
        s.sampleSpritesBuilt = true;
        buildSampleSprites();
    }
    addAliases();
}

bool dataBuildRan() { return state().ran; }

void dataBuildKeep(const std::string& path) { state().produced.insert(path); }

void dataBuildWriteBack(const std::string& targetPath) {
    const auto& sources = state().sources;
    auto found = sources.find(targetPath);
    if (found != sources.end()) fs::copyFile(found->second, targetPath);
}

void resetDataBuildForTests() { state() = DataBuildState(); }
