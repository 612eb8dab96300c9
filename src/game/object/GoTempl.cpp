/*
 * Turns `go` XML elements into templates and keeps the two in step. Reading an element builds its
 * nested templates and component templates; inheritance is resolved by name each time a chain is
 * collected, so edits to parents show up at the next walk. Before a save, changed component
 * templates are written back into the elements, and then the whole document is printed. Creating,
 * renaming, detaching or freeing a template moves the layout count in `TemplDir`, which is what
 * makes the kept path look-ups at the end go stale.
 */
#include "object/GoTempl.h"

#include "core/EngError.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "fs/FileSystem.h"
#include "fs/FileWriter.h"
#include "object/CoTempl.h"
#include "object/ComponentDef.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/GoTemplInstantiation.h"
#include "object/InstantiationContext.h"
#include "object/ObjectPath.h"
#include "object/TemplDir.h"
#include "object/TemplLookupScope.h"
#include "object/TemplNotFoundException.h"
#include "object/UnsavedFiles.h"

#include <tinyxml.h>

#include <algorithm>
#include <unordered_map>

namespace {

// An outer template takes its serial before its nested ones, since the member is initialised
// before `readElement` builds them.
int g_nextSerial = 0;

// What `findTemplInContext` found for a path, from which directory, at which counts.
struct KeptTemplFind {
    GoTempl* templ = nullptr;  // null: nothing kept
    // Only compared by address, to tell whether the look-up started from the same directory.
    EnvDir* dir = nullptr;
    uint64_t dirsAt = 0;
    uint64_t templsAt = 0;
};
// One entry per path text: looking the same path up from another directory overwrites the earlier
// find.
std::unordered_map<std::string, KeptTemplFind> g_keptTemplFinds;

// Gives an empty string for a null element or one outside any document, so callers can format it
// without a check.
const char* documentName(const TiXmlElement* element) {
    const TiXmlDocument* doc = element ? element->GetDocument() : nullptr;
    return doc ? doc->Value() : "";
}

}  // namespace

GoTempl::GoTempl(TemplDir* dir, TiXmlElement* element) : GoTempl(dir, element, nullptr) {}

GoTempl::GoTempl(TemplDir* dir, TiXmlElement* element, GoTempl* outer)
    : m_dir(dir), m_element(element), m_outer(outer), m_serial(g_nextSerial++) {
    // `m_dir` and `m_outer` must be set before reading: nested templates are handed both, and
    // error contexts call `getPath`.
    TemplDir::noteLayoutChange();
    readElement();
}

// `g_keptTemplFinds` holds raw pointers. Moving the count here keeps an entry for the freed
// template from being returned.
GoTempl::~GoTempl() { TemplDir::noteLayoutChange(); }

void GoTempl::readElement() {
    // The name comes first because nested templates and error contexts below build paths from it.
    if (const char* name = m_element->Attribute("name")) m_name = name;
    const char* parents = m_element->Attribute("templs");
    m_parentNames = splitAt(parents ? parents : "", ' ');
    // Only the exact word "false" counts; these are asked at every build.
    const char* instance = m_element->Attribute("instance");
    m_instantiable = !(instance && std::string(instance) == "false");
    const char* active = m_element->Attribute("isActive");
    m_startsActive = !(active && std::string(active) == "false");
    for (TiXmlElement* e = m_element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (e->ValueStr() == "go") {
            StrongPtr<GoTempl> child(new GoTempl(m_dir, e, this));
            m_children.push_back(child);
            // With two children of one name, `m_children` keeps both but the look-up by name finds
            // the later one. Unnamed children are reachable through the list only.
            if (!child->m_name.empty()) m_childrenByName[child->m_name] = child;
            continue;
        }
        ComponentDef* def = findDef(e->ValueStr());
        // An element with no component definition makes no template, but it stays in the document
        // and so survives a save.
        if (!def) continue;
        StrongPtr<CoTempl> coTempl;
        {
            ErrorContext where(formatString("Reading GoTempl %s : (%s:%d)\n", getPath(), documentName(e), e->Row()));
            coTempl = def->createTemplate(e);
        }
        if (!coTempl) continue;
        coTempl->m_goTempl = this;
        // A later element with the same tag replaces the component template of an earlier one.
        m_coTempls[e->ValueStr()] = coTempl;
        ++m_coTemplEdits;
    }
}

// Searching backwards from position 0 can match only at the start: "/swf/ship" passes,
// "/art/swf/ship" does not.
bool GoTempl::isGeneratedArtPath(const std::string& parentName) { return parentName.rfind("/swf/", 0) == 0; }

void GoTempl::reportMissingArtParent(const std::string& parentName) {
    // Once: every object built from the template, and every look along its chain, would say it again.
    if (m_missingArtReported) return;
    m_missingArtReported = true;
    logLine("error", formatString("%s: %s names the art template %s, which was not made: its export is missing "
                                  "from its movie; the object shows nothing of it",
                                  sourceLocation(), getPath(), parentName)
                         .c_str());
}

std::string GoTempl::sourceLocation() const {
    return formatString("%s:%d", documentName(m_element), m_element ? m_element->Row() : 0);
}

// Nested names are joined with dots onto the outermost template's directory path: with
// `m_templPath` "/ships/", a child "gun" of "fighter" gives "/ships/fighter.gun".
std::string GoTempl::getPath() const {
    if (m_outer) return m_outer->getPath() + "." + m_name;
    if (m_dir) return m_dir->m_templPath + m_name;
    return "inner" + m_name;
}

StrongPtr<GameObject> GoTempl::instantiate(EnvDir* dir, GameObject* parent, bool start, GameObject* existing,
                                           bool setTempl) {
    return GoTemplInstantiation::instantiate(*this, dir, parent, start, existing, setTempl);
}

StrongPtr<GameObject> GoTempl::create(GameObject* parent, bool start) {
    return GoTemplInstantiation::create(*this, parent, start);
}

void GoTempl::logCycle(const std::string& text) const {
    logLine("error", formatString("%s: %s; the cycle is cut here", sourceLocation(), text).c_str());
}

// Appends to `out` without clearing it and leaves this template out, so a caller can seed the list
// with the template itself.
void GoTempl::collectParentTempls(std::vector<GoTempl*>& out) {
    std::vector<const GoTempl*> path;
    collectChain(out, path);
}

// Walks depth first and appends each ancestor before its own ancestors, taking the parents named
// last first. `path` holds only the current branch, not everything visited: if the parents are "a
// b" and both inherit from "base", the result is b, base, a, base.
void GoTempl::collectChain(std::vector<GoTempl*>& out, std::vector<const GoTempl*>& path) {
    // Parents and namesakes are tested before the recursive call, so this test catches an outer
    // template that is already being walked, as when "fighter" names its own child "fighter.gun"
    // as a parent.
    if (std::find(path.begin(), path.end(), this) != path.end()) {
        logCycle(formatString("GoTempl %s inherits from itself", getPath()));
        return;
    }
    path.push_back(this);
    for (auto it = m_parentNames.rbegin(); it != m_parentNames.rend(); ++it) {
        if (!m_dir) break;
        const std::string& name = *it;
        GoTempl* parent = nullptr;
        // Caught for each name separately, so one missing parent does not cost the template its
        // other parents.
        try {
            parent = m_dir->findTempl(name, this);
        } catch (const TemplNotFoundException& e) {
            if (isGeneratedArtPath(name)) {
                reportMissingArtParent(name);
            } else {
                reportTemplNotFound(e);
            }
        }
        if (!parent) continue;
        if (std::find(path.begin(), path.end(), parent) != path.end()) {
            logCycle(formatString("GoTempl %s inherits from itself", parent->getPath()));
            continue;
        }
        out.push_back(parent);
        parent->collectChain(out, path);
    }
    // A nested template also inherits from same-named children of its outer template's ancestors:
    // if "fighter" inherits from "ship", "fighter.gun" gets "ship.gun" without naming it. These
    // come after the named parents, so the named ones take precedence.
    if (m_outer && !m_name.empty()) {
        // The namesakes among the children of the outer template's chain.
        std::vector<GoTempl*> outerChain;
        m_outer->collectChain(outerChain, path);
        for (GoTempl* o : outerChain) {
            auto found = o->m_childrenByName.find(m_name);
            if (found == o->m_childrenByName.end()) continue;
            GoTempl* namesake = found->second.get();
            // Already on the current branch: passed over without a log line, unlike a named
            // parent.
            if (std::find(path.begin(), path.end(), namesake) != path.end()) continue;
            out.push_back(namesake);
            namesake->collectChain(out, path);
        }
    }
    // Leaves the path as the caller had it, so another branch may reach this template again
    // without being taken for a cycle.
    path.pop_back();
}

// Results run from nearest to farthest: this template's own component template first, then those
// of its chain in walking order. An ancestor reached twice is listed twice.
void GoTempl::findCoTempls(const std::string& tag, std::vector<CoTempl*>& out) {
    out.clear();
    std::vector<GoTempl*> chain{this};
    collectParentTempls(chain);
    for (GoTempl* t : chain) {
        auto it = t->m_coTempls.find(tag);
        if (it != t->m_coTempls.end()) out.push_back(it->second.get());
    }
}

bool GoTempl::hasComponentTempl(const std::string& tag) {
    // Answering from the own map first avoids walking the chain, which looks parents up by name.
    if (m_coTempls.count(tag)) return true;
    std::vector<CoTempl*> found;
    findCoTempls(tag, found);
    return !found.empty();
}

// Looks at this template only: when the tag is merely inherited, a new component template is still
// made here and from then on comes first in `findCoTempls`. Null means the tag has no definition
// or the definition made nothing. The map holds the reference; the returned pointer is borrowed.
CoTempl* GoTempl::getComponentTempl(const std::string& tag) {
    auto it = m_coTempls.find(tag);
    if (it != m_coTempls.end()) return it->second.get();
    ComponentDef* def = findDef(tag);
    if (!def) return nullptr;
    StrongPtr<CoTempl> made = def->createTemplate(nullptr);
    if (!made) return nullptr;
    made->m_goTempl = this;
    m_coTempls[tag] = made;
    ++m_coTemplEdits;
    return made.get();
}

CoTempl* GoTempl::ownComponentTempl(const std::string& tag) const {
    auto it = m_coTempls.find(tag);
    return it == m_coTempls.end() ? nullptr : it->second.get();
}

// Takes away only this template's own entry; one inherited from the chain is still found by
// `findCoTempls`.
bool GoTempl::removeComponentTempl(const std::string& tag) {
    if (m_coTempls.erase(tag) == 0) return false;
    ++m_coTemplEdits;
    return true;
}

// An attached child gets an element inside this template's element and is saved with it.
// Otherwise, or when there is no element here, the child owns a free-standing element that no save
// writes.
GoTempl* GoTempl::getOrCreateChild(const std::string& name, bool attached) {
    auto it = m_childrenByName.find(name);
    if (it != m_childrenByName.end()) return it->second.get();

    TiXmlElement fresh("go");
    fresh.SetAttribute("name", name);
    StrongPtr<GoTempl> child;
    if (attached && m_element) {
        // TinyXML inserts a copy and returns it; the child must point at that copy, since `fresh`
        // dies with this call.
        TiXmlElement* e = m_element->InsertEndChild(fresh)->ToElement();
        child = new GoTempl(m_dir, e, this);
    } else {
        auto owned = std::make_unique<TiXmlElement>(fresh);
        child = new GoTempl(m_dir, owned.get(), this);
        // Moving the owner leaves the element at the same address, so the child's `m_element`
        // stays valid.
        child->m_ownedElement = std::move(owned);
        child->m_attached = false;
        // Inherit what the namesakes along this template's chain define.
        std::vector<GoTempl*> chain;
        // The child names no parents yet, so this chain starts from namesakes alone.
        child->collectParentTempls(chain);
        // Reversed because `collectChain` reads parent names from last to first: a chain of
        // ship.gun, base.gun is stored as base.gun, ship.gun, and the walk meets ship.gun first
        // again.
        for (auto t = chain.rbegin(); t != chain.rend(); ++t) {
            std::string dotted = (*t)->m_name;
            const GoTempl* top = *t;
            // Climbs to the outermost template, putting each name in front: "gun" becomes
            // "turret.gun", then "ship.turret.gun".
            for (; top->m_outer; top = top->m_outer) dotted = top->m_outer->m_name + "." + dotted;
            child->m_parentNames.push_back((top->m_dir ? top->m_dir->m_templPath : std::string("/")) + dotted);
        }
    }
    m_children.push_back(child);
    m_childrenByName[name] = child;
    // The constructor moved the count before the child was in the maps; moving it again outdates
    // anything looked up in between.
    TemplDir::noteLayoutChange();
    return child.get();
}

void GoTempl::setName(const std::string& name) {
    StrongPtr<GoTempl> self(this);  // the maps may hold the last reference
    if (!m_outer && m_dir) {
        auto& named = m_dir->m_templs;
        auto it = named.find(m_name);
        // The entry may by now belong to another template of the same name, so it is erased only
        // if it points here.
        if (!m_name.empty() && it != named.end() && it->second.get() == this) named.erase(it);
        auto& unnamed = m_dir->m_unnamedTempls;
        // A template from `createInDir` waits in the unnamed list until it is given a name.
        unnamed.erase(std::remove(unnamed.begin(), unnamed.end(), StrongPtr<GoTempl>(this)), unnamed.end());
    }
    if (m_outer) {
        auto it = m_outer->m_childrenByName.find(m_name);
        if (it != m_outer->m_childrenByName.end() && it->second.get() == this) m_outer->m_childrenByName.erase(it);
    }
    // Changed only now, because the erasures above need the old name as their key.
    m_name = name;
    if (m_element) m_element->SetAttribute("name", name);
    if (m_outer) {
        m_outer->m_childrenByName[name] = this;
    } else if (m_dir) {
        // Takes the name over: a template already registered under it loses its entry.
        m_dir->m_templs[name] = this;
    }
    TemplDir::noteLayoutChange();
}

void GoTempl::repointElements(TiXmlElement* from, TiXmlElement* to) {
    // The copy has the same shape as the original: walk both in step.
    for (auto& child : m_children) {
        // Children are matched by element address, not by index, so a child that owns its element
        // finds no match and keeps pointing at its own.
        TiXmlElement* f = from->FirstChildElement("go");
        TiXmlElement* t = to->FirstChildElement("go");
        for (; f && t; f = f->NextSiblingElement("go"), t = t->NextSiblingElement("go")) {
            if (f == child->m_element) {
                child->m_element = t;
                child->repointElements(f, t);
                break;
            }
        }
    }
}

void GoTempl::detachFromDir() {
    StrongPtr<GoTempl> self(this);
    if (m_dir && !m_outer) {
        auto& named = m_dir->m_templs;
        auto it = named.find(m_name);
        if (it != named.end() && it->second.get() == this) named.erase(it);
        auto& unnamed = m_dir->m_unnamedTempls;
        unnamed.erase(std::remove(unnamed.begin(), unnamed.end(), StrongPtr<GoTempl>(this)), unnamed.end());
    }
    if (m_attached && m_element && m_element->Parent()) {
        // Removing the element deletes it: keep a copy the template (and its
        // nested templates) can still point into.
        auto copy = std::unique_ptr<TiXmlElement>(m_element->Clone()->ToElement());
        // Must come before the removal, which frees the original elements this walk still reads
        // and compares.
        repointElements(m_element, copy.get());
        m_element->Parent()->RemoveChild(m_element);
        // Taken before the move, which leaves `copy` empty.
        m_element = copy.get();
        m_ownedElement = std::move(copy);
        m_attached = false;
    }
    if (m_outer) {
        auto& siblings = m_outer->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), StrongPtr<GoTempl>(this)), siblings.end());
        auto it = m_outer->m_childrenByName.find(m_name);
        if (it != m_outer->m_childrenByName.end() && it->second.get() == this) m_outer->m_childrenByName.erase(it);
    }
    TemplDir::noteLayoutChange();
}

// Makes an unnamed template that inherits from this one through its `templs` attribute. It is
// placed under `outer` if given, otherwise at the top level of the directory's first document.
StrongPtr<GoTempl> GoTempl::createInDir(TemplDir* dir, GoTempl* outer) {
    TiXmlElement fresh("go");
    fresh.SetAttribute("templs", getPath());
    TiXmlElement* e = nullptr;
    if (outer && outer->m_element) {
        e = outer->m_element->InsertEndChild(fresh)->ToElement();
    } else {
        TiXmlElement* root = dir->firstDocument().RootElement();
        // A document without a root gets an empty `gos` element to hold the new template.
        if (!root) root = dir->firstDocument().InsertEndChild(TiXmlElement("gos"))->ToElement();
        e = root->InsertEndChild(fresh)->ToElement();
    }
    StrongPtr<GoTempl> made(new GoTempl(dir, e, outer));
    if (outer) {
        outer->m_children.push_back(made);
    } else {
        dir->m_unnamedTempls.push_back(made);
    }
    return made;
}

void GoTempl::writeBack() {
    // Stopping here also skips the nested templates, whose elements lie inside this one.
    if (!m_saveable || !m_attached || !m_element) return;
    for (const auto& entry : m_coTempls) {
        CoTempl& coTempl = *entry.second;
        if (coTempl.m_loadedFromXml != 1) continue;
        TiXmlElement* e = m_element->FirstChildElement(entry.first);
        // An element in step with its template keeps what it holds: a ship's
        // save writes what the drop changed, not every piece again.
        if (e && !coTempl.changedSinceWritten()) continue;
        // `LinkEndChild` takes ownership of the new element, so nothing here deletes it.
        if (!e) e = m_element->LinkEndChild(new TiXmlElement(entry.first))->ToElement();
        coTempl.writeXml(*e);
        // Without this the next save would write the same component template again although
        // nothing changed.
        coTempl.markWritten();
    }
    for (const auto& child : m_children) child->writeBack();
}

// Null, with an error raised, when the element lies in no document or the template is detached.
TiXmlDocument* GoTempl::documentToSave() {
    TiXmlDocument* doc = m_element ? m_element->GetDocument() : nullptr;
    if (!doc || !m_attached) {
        engError(formatString("GoTempl %s belongs to no document and cannot be saved", getPath()));
        return nullptr;
    }
    return doc;
}

// A template not meant for saving counts as a success. False means the file was not written now,
// even when its text was kept by `noteFileUnsaved`.
bool GoTempl::save() {
    if (!m_saveable) return true;
    writeBack();
    TiXmlDocument* doc = documentToSave();
    if (!doc) return false;
    const std::string path = doc->Value();
    // Files whose saves failed are tried again with this change; and an
    // earlier save of the document still on its way must not land after this one.
    retryUnsavedFilesBut(path);
    fs::drainWrites();
    std::string cause;
    bool written = false;
    {
        fs::CollectReports reports(cause);
        written = fs::saveXml(*doc, path);
    }
    std::string bytes;
    if (written) {
        noteFileSaved(path);
    } else if (fs::printXml(*doc, bytes)) {
        noteFileUnsaved(path, cause, bytes);
    } else {
        reportUnsavedFile(path, cause);
    }
    return written;
}

// Prints the document at once, so edits made after this call do not reach the pending write. True
// means the text was handed over, not that the file is written.
bool GoTempl::saveInBackground() {
    if (!m_saveable) return true;
    writeBack();
    TiXmlDocument* doc = documentToSave();
    if (!doc) return false;
    const std::string path = doc->Value();
    std::string bytes;
    if (!fs::printXml(*doc, bytes)) {
        reportUnsavedFile(path, "no memory to print it into");
        return false;
    }
    saveFileLater(path, std::move(bytes));
    return true;
}

std::string sourceLocationOf(const GameObject* object) {
    const GoTempl* templ = object ? object->templIfSet() : nullptr;
    return templ ? templ->sourceLocation() : std::string("(made by code)");
}

std::string templPathOf(GameObject* object) {
    GoTempl* templ = object ? object->getTempl() : nullptr;
    return templ ? templ->getPath() : std::string("an object without a template");
}

// Gives null without a report for an empty path, or when no instantiation with a directory is in
// progress.
GoTempl* findTemplInContext(const std::string& path) {
    const InstantiationContext* context = InstantiationContext::current();
    EnvDir* dir = context ? context->innermostDir() : nullptr;
    if (path.empty() || !dir) return nullptr;
    GameObject* top = context->innermostObject();
    GoTempl* self = top ? top->getTempl() : nullptr;
    // Every bullet's component templates name the same few templates from the
    // same directory: what a path found is kept while neither the directories
    // nor the templates have changed. A path from "self" or "parent" names
    // another template for each object, and one that found nothing is looked
    // up (and reported) each time.
    KeptTemplFind& kept = g_keptTemplFinds[path];
    const uint64_t dirsAt = EnvDir::layoutChangeCount();
    const uint64_t templsAt = TemplDir::layoutChangeCount();
    // All four must agree; one template created or freed anywhere is enough to force a new
    // look-up.
    if (kept.templ && kept.dir == dir && kept.dirsAt == dirsAt && kept.templsAt == templsAt) return kept.templ;
    // Even if the look-up adds entries to the map, `kept` stays valid: growing an `unordered_map`
    // does not move its elements.
    GoTempl* found = findTemplReported([&] { return TemplLookupScope::findTempl(*dir, path, nullptr, self); });
    const bool keep = found && !ObjectPath::textNamesFromContext(path);
    // The look-up may have read documents, moving the counts: kept as they are after it.
    kept = KeptTemplFind{keep ? found : nullptr, dir, EnvDir::layoutChangeCount(), TemplDir::layoutChangeCount()};
    return found;
}

// Not kept between calls, unlike templates: each call asks the directory again, starting from the
// innermost object.
GameObject* findGoInContext(const std::string& path, bool create) {
    const InstantiationContext* context = InstantiationContext::current();
    EnvDir* dir = context ? context->innermostDir() : nullptr;
    if (path.empty() || !dir) return nullptr;
    return dir->findGo(path, create, nullptr, context->innermostObject());
}

GoTempl* PropertyKept<GoTempl*>::resolve(const std::string& path) { return findTemplInContext(path); }

// A single-object property asks for the object to be created when the path names none yet.
GameObject* PropertyKept<GameObject*>::resolve(const std::string& path) { return findGoInContext(path, true); }

StrongPtr<GameObject> PropertyKept<StrongPtr<GameObject>>::resolve(const std::string& path) {
    return findGoInContext(path, true);
}

// The result has one entry per path, in the same order, so indexes match; a path that finds
// nothing leaves a null at its place.
std::vector<StrongPtr<GameObject>> PropertyKept<std::vector<StrongPtr<GameObject>>>::resolve(
    const std::vector<std::string>& paths) {
    std::vector<StrongPtr<GameObject>> out;
    out.reserve(paths.size());
    // A list names objects that are there: a path that names none makes nothing.
    for (const std::string& path : paths) out.push_back(findGoInContext(path, false));
    return out;
}
