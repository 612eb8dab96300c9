#pragma once
/// `GoTempl`: an object template, read from a "go" element of a template
/// directory's document. It names parent templates (attribute `templs`, paths
/// applied in order), holds one component template per component element
/// (the element name is the registered tag) and nested child templates (child
/// "go" elements). Instantiating builds an object: parents are applied onto
/// the same object first, then the template's own components, then the
/// children, so a template overrides its parents property by property.
///
/// A template belongs to its directory, which owns the XML the template points
/// into. The attributes of its element (name, parents, `instance`, `isActive`)
/// are read with it; the template's own calls change them afterwards.
/// Templates may be edited and saved back. Main thread only.

#include "core/RefCounted.h"
#include "object/ComponentName.h"
#include "object/PropertyDef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CoTempl;
class ComponentDef;
class EnvDir;
class GameObject;
class TemplDir;
class TiXmlDocument;
class TiXmlElement;

class GoTempl : public RefCounted {
public:
    /// Reads the template from its element (which stays owned by the
    /// directory's document): name, parents, component templates, children.
    GoTempl(TemplDir* dir, TiXmlElement* element);
    ~GoTempl() override;
    GoTempl(const GoTempl&) = delete;
    GoTempl& operator=(const GoTempl&) = delete;

    TemplDir* m_dir = nullptr;                                   ///< the directory the template belongs to (not owning)
    TiXmlElement* m_element = nullptr;                           ///< the "go" element (in a document unless detached)
    bool m_attached = true;                                      ///< whether m_element is linked into its document
    std::vector<StrongPtr<GoTempl>> m_children;                  ///< nested templates, document order
    std::map<std::string, StrongPtr<GoTempl>> m_childrenByName;  ///< the named nested templates
    GoTempl* m_outer = nullptr;                                  ///< the template this one is nested in (not owning)
    std::string m_name;                                          ///< attribute `name`, "" when absent
    std::vector<std::string> m_parentNames;                      ///< attribute `templs`, split at spaces
    bool m_saveable = true;                                      ///< whether `save` writes the template
    bool m_instantiable = true;  ///< false when the element's `instance` attribute is "false"
    bool m_startsActive = true;  ///< false when the element's `isActive` attribute is "false"
    int m_serial = 0;            ///< process-wide construction count: reading order
    int m_index = -1;            ///< position among the directory's top-level templates

    /// What every build of the template would look up alike, kept by the
    /// instantiation engine (`GoTemplInstantiation`) with what each answer
    /// was worked out from, and worked out again once that has changed.
    struct BuildPlan {
        /// A parent found by its path (`m_parentNames` at the same place).
        struct Parent {
            std::string name;           ///< the path it was found by
            EnvDir* from = nullptr;     ///< the directory it was looked up from
            GoTempl* templ = nullptr;   ///< what it found; null when nothing is kept
            EnvDir* foundIn = nullptr;  ///< the directory it was found in
            uint64_t dirsAt = 0;        ///< `EnvDir::layoutChangeCount` then
            uint64_t templsAt = 0;      ///< `TemplDir::layoutChangeCount` then
        };
        std::vector<Parent> parents;    ///< by place in `m_parentNames`
        EnvDir* ownDirRoot = nullptr;   ///< the environment root the own directory was found from
        std::string ownDirPath;         ///< the template directory path it was found at
        EnvDir* ownDir = nullptr;       ///< the directory `EnvDir::findDir` gave
        uint64_t ownDirAt = 0;          ///< `EnvDir::layoutChangeCount` then; 0 when never found
        EnvDir* namedIn = nullptr;      ///< a directory whose named objects hold `named`
        std::string named;              ///< the template's name when that was seen
        uint64_t namedAt = 0;           ///< `EnvDir::layoutChangeCount` then; 0 when never seen
        uint64_t namedForgottenAt = 0;  ///< `EnvDir::forgottenNameCount` then
        /// One of the own component templates, with what a build asks of it
        /// that stays the same from one build to the next.
        struct Component {
            const std::string* tag = nullptr;  ///< its key in `coTempls`
            ComponentName name;                ///< the tag's shared copy: the made component's name
            CoTempl* templ = nullptr;          ///< held by `coTempls`
            ComponentDef* def = nullptr;       ///< `CoTempl::getDef`, never null here
            bool substitutable = false;        ///< `CoTempl::isSubstitutable`
        };
        /// The own component templates that have a class, in tag order: what a build
        /// walks instead of the map. Listed afresh once `coTemplEdits` moves.
        std::vector<Component> components;
        uint64_t componentsAt = 0;  ///< `coTemplEdits` + 1 when listed; 0 when never
    };
    BuildPlan m_buildPlan;

    /// "/dir/sub/name" for a top-level template, the outer path + "." + name
    /// for a nested one, "inner" + name for one with neither.
    std::string getPath() const;
    /// Where the template comes from, for reports: "file:line" of its
    /// element (line 0 without one, no file for a template of no document).
    std::string sourceLocation() const;
    /// False when the element's `instance` attribute is "false".
    bool isInstantiable() const { return m_instantiable; }
    /// Whether a parent path names a template generated at start-up from an
    /// export of the art ("/swf/..."): one missing means the export is missing
    /// from its movie, a data fault the object survives without that parent.
    static bool isGeneratedArtPath(const std::string& parentName);
    /// Logs, once per template, on "error" with its file and line, that the
    /// generated art parent is missing.
    void reportMissingArtParent(const std::string& parentName);

    /// Builds (or, with `existing`, fills) an object in directory `dir`, in
    /// the order `GoTemplInstantiation` gives. `setTempl` makes this the
    /// object's template. Parent cycles, a template containing itself and
    /// runaway nesting are logged on "error" (once per build) and cut off.
    StrongPtr<GameObject> instantiate(EnvDir* dir, GameObject* parent, bool start, GameObject* existing, bool setTempl);
    /// A new child of `parent` (in its directory), started when asked.
    /// A null parent is reported and gives null.
    StrongPtr<GameObject> create(GameObject* parent, bool start);

    /// Appends the inheritance chain: each parent (last named first) followed
    /// by its own chain, then, for a nested template, the namesakes among the
    /// children of the outer template's chain. A template met again on its own
    /// chain (a cycle) is logged on "error" and not followed.
    void collectParentTempls(std::vector<GoTempl*>& out);
    /// Logs on "error" a template cycle that closes at this template, with
    /// its place; whoever walks the cycle goes on without the repeated part.
    void logCycle(const std::string& text) const;
    /// The template's own component templates by tag.
    const std::map<std::string, StrongPtr<CoTempl>>& coTempls() const { return m_coTempls; }
    /// The template's own component template of the tag, or null.
    CoTempl* ownComponentTempl(const std::string& tag) const;
    /// Takes the own component template of the tag out; false when there was none.
    bool removeComponentTempl(const std::string& tag);
    /// Moved by every change of `coTempls` (a template added or taken out):
    /// what was worked out from them holds while this stays.
    uint64_t coTemplEdits() const { return m_coTemplEdits; }
    /// The component templates of the tag: the template's own, then those
    /// along its chain, in chain order.
    void findCoTempls(const std::string& tag, std::vector<CoTempl*>& out);
    /// Whether this template or one of its chain has a component template of the tag.
    bool hasComponentTempl(const std::string& tag);
    /// The template's own component template of the tag, made empty when
    /// missing; null for an unregistered tag.
    CoTempl* getComponentTempl(const std::string& tag);
    /// The nested child of that name, made when missing. A detached child is
    /// not put into this template's element and inherits from its namesakes
    /// along this template's chain.
    GoTempl* getOrCreateChild(const std::string& name, bool attached);

    /// Renames the template, in its element and in its directory's name map.
    void setName(const std::string& name);
    /// Takes the template out of its directory (or outer template) and its
    /// element out of the document; the template keeps a copy of its XML.
    void detachFromDir();
    /// A new template deriving from this one, in `dir` (nested in `outer` when given).
    StrongPtr<GoTempl> createInDir(TemplDir* dir, GoTempl* outer);
    /// Writes the component templates read from XML, and the children's, back
    /// into the elements: each one without an element yet, and each one
    /// changed since it was read or last written (`CoTempl::changedSinceWritten`).
    void writeBack();
    /// `writeBack`, then saves the document at once, after every write handed
    /// to the file writer before it (`fs::drainWrites`) and with the files whose
    /// saves failed handed again (`retryUnsavedFilesBut`). A document that
    /// cannot be written (a full disk, a read-only folder, a folder where the
    /// file must go) is logged on "error" with its path and the cause, once
    /// until a save of it succeeds; the file on disk keeps what it held, the
    /// run keeps what it meant to write and writes it again later
    /// (`UnsavedFiles`), and false is given.
    bool save();
    /// `writeBack`, then prints the document and hands it to the file writer
    /// (`saveFileLater`): the disk is not waited for. When the write lands,
    /// `fs::finishWrites` tells it: a failure is logged and kept as `save`
    /// says, a success clears that and calls the `templSaved` service. False
    /// when nothing could be handed: the template belongs to no document
    /// (reported at once), or there was no memory to print it (logged as a
    /// failed save).
    bool saveInBackground();

private:
    GoTempl(TemplDir* dir, TiXmlElement* element, GoTempl* outer);

    void readElement();
    void collectChain(std::vector<GoTempl*>& out, std::vector<const GoTempl*>& path);
    void repointElements(TiXmlElement* from, TiXmlElement* to);
    /// The document a save writes; null (reported) when there is none.
    TiXmlDocument* documentToSave();

    // Changed only through the calls above, which move m_coTemplEdits.
    std::map<std::string, StrongPtr<CoTempl>> m_coTempls;
    uint64_t m_coTemplEdits = 0;
    std::unique_ptr<TiXmlElement> m_ownedElement;  // m_element when detached
    bool m_missingArtReported = false;
};

/// Where an object comes from, for reports: its template's `sourceLocation`,
/// or "(made by code)" for an object without one.
std::string sourceLocationOf(const GameObject* object);
/// The path of the object's template, for reports; "an object without a
/// template" for a null object or one without a template.
std::string templPathOf(GameObject* object);

/// Resolve a path relative to the innermost instantiation in progress
/// (`InstantiationContext::current`): templates with the object being
/// built's template as "self", objects with that object as "self". Null
/// outside an instantiation or when nothing is found.
GoTempl* findTemplInContext(const std::string& path);
GameObject* findGoInContext(const std::string& path, bool create);

/// Template and object paths in component templates: the template keeps the
/// path text and resolves it when it is instantiated. An empty text gives null.
template <>
struct PropertyKept<GoTempl*> {
    using Type = std::string;
    static GoTempl* resolve(const std::string& path);
};
template <>
struct PropertyKept<GameObject*> {
    using Type = std::string;
    static GameObject* resolve(const std::string& path);
};
template <>
struct PropertyKept<StrongPtr<GameObject>> {
    using Type = std::string;
    static StrongPtr<GameObject> resolve(const std::string& path);
};
/// A list of object paths, one "entry" each, of objects that are there: a
/// path is looked up without instantiating a template (`findGoInContext`
/// without `create`), and one that finds nothing gives a null entry.
template <>
struct PropertyKept<std::vector<StrongPtr<GameObject>>> {
    using Type = std::vector<std::string>;
    static std::vector<StrongPtr<GameObject>> resolve(const std::vector<std::string>& paths);
};
