#include "object/TemplDir.h"

#include "core/EngError.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "fs/File.h"
#include "fs/FileSystem.h"
#include "object/GoTempl.h"
#include "object/ObjectPath.h"
#include "object/TemplNotFoundException.h"
#include "object/contracts/Services.h"

#include <tinyxml.h>

#include <algorithm>

namespace {

// Set at start; the first `TemplDir::open` clears it before running the import.
bool& swfAssetImportPending() {
    static bool pending = true;
    return pending;
}

}  // namespace

void rearmSwfAssetImportForTests() { swfAssetImportPending() = true; }

namespace {

// Keyed by folder path exactly as a directory holds it in `m_folderPath`, final "/" included; a
// key spelled otherwise is never found by `loadStandIns`.
std::map<std::string, std::vector<TemplDir::StandIn>>& standIns() {
    static std::map<std::string, std::vector<TemplDir::StandIn>> s;
    return s;
}

// The bytes of the file, with whether it could be read whole; a file of more
// than `maxBytes` is not read, so a file that grew since is never held whole.
bool fileBytes(const std::string& path, int64_t maxBytes, std::string& bytes) {
    fs::OpenOpts opts(path);
    opts.errorIfMissing = false;
    opts.maxBytes = maxBytes;
    StrongPtr<fs::File> file = fs::open(opts);
    std::vector<uint8_t> read;
    if (!file || !file->readWhole(read).empty()) return false;
    bytes.assign(read.begin(), read.end());
    return true;
}

}  // namespace

// Takes effect at a directory's next load: one already loaded keeps its present templates until
// `unload`.
void TemplDir::standIn(const std::string& folderPath, std::vector<StandIn> files) {
    if (files.empty()) {
        standIns().erase(folderPath);
    } else {
        standIns()[folderPath] = std::move(files);
    }
}

uint64_t TemplDir::s_layoutChanges = 1;

// One made or gone may reuse the address of one a kept look-up went through.
TemplDir::TemplDir() { ++s_layoutChanges; }
TemplDir::~TemplDir() { ++s_layoutChanges; }

void TemplDir::open(const std::string& folderPath) {
    // Cleared first, so that the import's own open of a template tree does not start it again.
    if (swfAssetImportPending()) {
        swfAssetImportPending() = false;
        logLine("tlog", formatString("%s %d", "TemplDir.cpp", __LINE__).c_str());
        services().importSwfAssets();
        logLine("tlog", formatString("%s %d", "TemplDir.cpp", __LINE__).c_str());
    }
    // The root pointer and both paths must be set before `listFolder`, because `makeChild` copies
    // the root and extends the paths for each folder it meets.
    m_root = this;
    m_parentDir = nullptr;
    m_loaded = false;
    m_folderPath = folderPath;
    if (m_folderPath.empty() || m_folderPath.back() != '/') m_folderPath += '/';
    m_templPath = "/";
    listFolder();
    ++s_layoutChanges;
}

void TemplDir::listFolder() {
    // A `std::function` rather than `auto`, because the lambda calls itself for each subfolder. It
    // is captured by reference, so the callbacks are valid only while this method runs.
    std::function<fs::WalkInfo(TemplDir*)> infoFor = [&infoFor](TemplDir* dir) {
        return fs::WalkInfo(
            [dir](const std::string& name) {
                if (endsWith(name, ".xml")) dir->m_fileNames.push_back(name);
            },
            [dir, &infoFor](const std::string& name) { return infoFor(dir->makeChild(name)); });
    };
    fs::walk(m_folderPath, infoFor(this));
}

// Returns the existing child when there is one, so walking or making the same path twice gives the
// same directory. With folder path "data/" and template path "/", the child "ships" gets
// "data/ships/" and "/ships/".
TemplDir* TemplDir::makeChild(const std::string& name) {
    StrongPtr<TemplDir>& child = m_subDirs[name];
    if (!child) {
        child = new TemplDir;
        child->m_parentDir = this;
        child->m_root = m_root;
        child->m_folderPath = m_folderPath + name + "/";
        child->m_templPath = m_templPath + name + "/";
        ++s_layoutChanges;
    }
    return child.get();
}

TemplDir* TemplDir::childDir(const std::string& name) const {
    auto it = m_subDirs.find(name);
    return it == m_subDirs.end() ? nullptr : it->second.get();
}

const std::map<std::string, StrongPtr<GoTempl>>& TemplDir::templates() {
    load();
    return m_templs;
}

const std::vector<StrongPtr<GoTempl>>& TemplDir::unnamedTemplates() {
    load();
    return m_unnamedTempls;
}

// All or nothing: the files are compared and every document is written before the first one is
// added, so a false return leaves `index` and the templates untouched and `load` can go on to read
// the files.
bool TemplDir::loadStandIns(int& index) {
    const auto found = standIns().find(m_folderPath);
    if (found == standIns().end()) return false;
    const std::vector<StandIn>& files = found->second;
    size_t fromFiles = 0;
    for (const StandIn& file : files) fromFiles += file.fromFile ? 1 : 0;
    if (fromFiles != m_fileNames.size()) return false;
    for (const std::string& name : m_fileNames) {
        const auto same = std::find_if(files.begin(), files.end(),
                                       [&name](const StandIn& file) { return file.fromFile && file.name == name; });
        std::string bytes;
        if (same == files.end() || !fileBytes(m_folderPath + name, int64_t(same->read.size()), bytes) ||
            bytes != same->read)
            return false;
    }
    std::vector<std::unique_ptr<TiXmlDocument>> docs;
    for (const StandIn& file : files) {
        docs.push_back(file.write ? file.write() : nullptr);
        if (!docs.back() || !docs.back()->RootElement()) return false;
        docs.back()->SetValue((m_folderPath + file.name).c_str());
    }
    for (auto& doc : docs) addDocument(std::move(doc), index);
    return true;
}

void TemplDir::load() {
    if (m_loaded) return;
    // Set before reading, so a folder with broken files reports them once instead of at each
    // look-up. It stays set until `unload`.
    m_loaded = true;
    ++s_layoutChanges;
    int index = 0;
    if (loadStandIns(index)) return;
    for (const std::string& name : m_fileNames) {
        const std::string path = m_folderPath + name;
        auto doc = std::make_unique<TiXmlDocument>();
        if (!fs::loadXml(*doc, path)) {
            // A broken file contributes no templates; the others still load.
            engError(formatString("Cannot read object templates from %s: %s (%s)", path, doc->ErrorDesc(),
                                  fs::xmlErrorPlace(*doc)));
            continue;
        }
        if (!doc->RootElement()) {
            engError(formatString("Object template file %s has no root element", path));
            continue;
        }
        addDocument(std::move(doc), index);
    }
}

// `unload` has to come first: it retires the old documents and clears `m_loaded`, which is then
// set so that `load` does not add the folder's files on top.
void TemplDir::adoptDocuments(std::vector<std::unique_ptr<TiXmlDocument>> documents) {
    unload();
    m_loaded = true;
    int index = 0;
    for (auto& doc : documents) addDocument(std::move(doc), index);
}

// `index` runs on across the documents of one load: if the first file holds two "go" elements they
// get 0 and 1, and the next file starts at 2. Moving the pointer into `m_documents` leaves the
// document where it is, so the templates' elements stay valid.
void TemplDir::addDocument(std::unique_ptr<TiXmlDocument> doc, int& index) {
    TiXmlElement* root = doc->RootElement();
    for (TiXmlElement* e = root ? root->FirstChildElement("go") : nullptr; e; e = e->NextSiblingElement("go")) {
        StrongPtr<GoTempl> t(new GoTempl(this, e));
        t->m_index = index++;
        if (t->m_name.empty()) {
            m_unnamedTempls.push_back(t);
        } else {
            m_templs[t->m_name] = t;
        }
    }
    m_documents.push_back(std::move(doc));
}

TemplDir* TemplDir::findDir(const std::string& path) {
    TemplDir* dir = dirAt(path);
    if (!dir) engError(formatString("Template directory %s not found below %s", path, m_folderPath));
    return dir;
}

// Each step is looked up by its text among the children, so this walk goes down only, unlike
// `pathDir`, which also follows "..". A path without steps gives this directory.
TemplDir* TemplDir::dirAt(const std::string& path) {
    TemplDir* dir = this;
    for (const ObjectPath::Step& step : ObjectPath::parseDirs(path).m_dirs) {
        dir = dir->childDir(step.m_text);
        if (!dir) return nullptr;
    }
    return dir;
}

TemplDir* TemplDir::makeDir(const std::string& path) {
    const std::vector<ObjectPath::Step> steps = ObjectPath::parseDirs(path).m_dirs;
    // The folder names become part of a virtual path: refuse what could leave
    // the tree, before any directory of the path is made.
    for (const ObjectPath::Step& step : steps) {
        if (step.isRelative()) {
            engError(formatString("Template directory path %s may not hold \".\" or \"..\"", path));
            return nullptr;
        }
    }
    TemplDir* dir = this;
    for (const ObjectPath::Step& step : steps) dir = dir->makeChild(step.m_text);
    return dir;
}

// For "/ships/fighter.gun", `pathDir` goes from the root to "ships", then `resolveName` finds
// "fighter" there and "gun" among its children. `scratch` is declared here so that it outlives the
// reference `path`, which may refer to it.
GoTempl* TemplDir::findTempl(const std::string& text, GoTempl* context) {
    ObjectPath scratch;
    const ObjectPath& path = ObjectPath::parseKept(text, scratch);
    if (path.isEmpty()) return nullptr;
    TemplDir* dir = pathDir(path);
    if (!dir) throw TemplNotFoundException(text);
    return dir->resolveName(path.m_name, context);
}

TemplDir* TemplDir::pathDir(const ObjectPath& path) {
    TemplDir* dir = path.m_fromRoot ? m_root : this;
    for (const ObjectPath::Step& step : path.m_dirs) {
        // ".." above the root has nowhere to go: the tree is the whole world of templates.
        dir = step.m_kind == ObjectPath::Step::Up ? dir->m_parentDir : dir->childDir(step.m_text);
        if (!dir) return nullptr;
    }
    return dir;
}

// The first step picks the starting template and the rest move from it, to a named child or out to
// `m_outer`; the walk ends with null at the first miss. Only a first step that is a plain name
// loads the directory, so "self.arm" reads no document here, and gives null without a context.
GoTempl* TemplDir::resolveName(const std::vector<ObjectPath::Step>& name, GoTempl* context) {
    if (name.empty()) return nullptr;
    GoTempl* t = nullptr;
    switch (name[0].m_kind) {
    case ObjectPath::Step::Self: t = context; break;
    case ObjectPath::Step::Parent: t = context ? context->m_outer : nullptr; break;
    default: {
        load();
        auto it = m_templs.find(name[0].m_text);
        t = it == m_templs.end() ? nullptr : it->second.get();
    }
    }
    for (size_t i = 1; t && i < name.size(); ++i) {
        if (name[i].m_kind == ObjectPath::Step::Parent) {
            t = t->m_outer;
            continue;
        }
        auto it = t->m_childrenByName.find(name[i].m_text);
        t = it == t->m_childrenByName.end() ? nullptr : it->second.get();
    }
    return t;
}

// The map is in name order and the unnamed templates are kept apart, so reading order is restored
// by sorting on `m_serial`. The list holds its own references, so a callback may change the
// directory without breaking the loop or freeing a template still to come.
void TemplDir::forEachTemplate(const std::function<void(const std::string&, GoTempl*)>& callback) {
    load();
    std::vector<std::pair<std::string, StrongPtr<GoTempl>>> all;
    for (const auto& entry : m_templs) all.emplace_back(entry.first, entry.second);
    for (const auto& t : m_unnamedTempls) all.emplace_back(std::string(), t);
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.second->m_serial < b.second->m_serial; });
    for (const auto& entry : all) callback(entry.first, entry.second.get());
}

// File names and child directories stay as listed. Retired documents are kept until this directory
// is destroyed, so memory grows with each reload.
void TemplDir::unload() {
    m_templs.clear();
    m_unnamedTempls.clear();
    // Objects may still hold templates that point into the old documents.
    for (auto& doc : m_documents) m_retiredDocuments.push_back(std::move(doc));
    m_documents.clear();
    m_loaded = false;
    ++s_layoutChanges;
}

bool TemplDir::copyFrom(TemplDir& source) {
    unload();
    // With both on the same folder there is nothing to copy; the `unload` above still makes the
    // next use read the files again.
    if (source.m_folderPath == m_folderPath) return true;

    const std::vector<std::string> sourceFiles = fs::filesIn(source.m_folderPath);
    for (const std::string& name : sourceFiles) {
        if (!fs::copyFile(m_folderPath + name, source.m_folderPath + name)) {
            // The files not yet replaced are still the old, complete ones.
            engError(formatString("Copying templates from %s to %s stopped at %s; the extra files were kept",
                                  source.m_folderPath, m_folderPath, name));
            return false;
        }
    }
    for (const std::string& name : fs::filesIn(m_folderPath)) {
        if (std::find(sourceFiles.begin(), sourceFiles.end(), name) == sourceFiles.end()) {
            fs::remove(m_folderPath + name);
        }
    }
    return true;
}

// Loads first, so that a new document is made only when reading gave none. That document exists in
// memory alone, under the path it would be saved to, and later calls return the same one until
// `unload`.
TiXmlDocument& TemplDir::firstDocument() {
    load();
    if (m_documents.empty()) {
        auto doc = std::make_unique<TiXmlDocument>();
        doc->SetValue((m_folderPath + "objects.xml").c_str());
        doc->InsertEndChild(TiXmlElement("gos"));
        m_documents.push_back(std::move(doc));
    }
    return *m_documents.front();
}
