#pragma once
/// `TemplDir`: one folder of object templates. Every file directly in the
/// folder whose name ends in ".xml" is a document whose root element holds
/// "go" elements, the folder's top-level templates; subfolders are child
/// directories. `open` builds the whole tree of directories and file names at
/// once, but each directory reads its documents only the first time its
/// templates are asked for.
///
/// Template paths ("/"-separated directories, then a dotted template name;
/// see `ObjectPath`) are resolved through this tree. ".." moves up inside the tree only: a path
/// can never leave the folder the tree was opened on. Main thread only.

#include "core/RefCounted.h"
#include "object/ObjectPath.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GoTempl;
class TiXmlDocument;

class TemplDir : public RefCounted {
public:
    TemplDir();
    ~TemplDir() override;
    TemplDir(const TemplDir&) = delete;
    TemplDir& operator=(const TemplDir&) = delete;

    /// Makes this directory the root of a tree on the folder (a virtual path;
    /// a missing final "/" is added) and lists the ".xml" files of every
    /// folder below it. Reads no document. The first call of the run runs the
    /// SWF asset import service first (`Services::importSwfAssets`).
    void open(const std::string& folderPath);

    /// The named top-level templates of all the folder's documents (a later
    /// file's template replaces an earlier one of the same name), loading the
    /// directory first.
    const std::map<std::string, StrongPtr<GoTempl>>& templates();
    /// The top-level templates without a name, in reading order.
    const std::vector<StrongPtr<GoTempl>>& unnamedTemplates();

    /// The directory at the "/"-separated path below this one; a missing one
    /// is reported through `engError` and gives null.
    TemplDir* findDir(const std::string& path);
    /// The same walk without a report: null when a directory is missing.
    TemplDir* dirAt(const std::string& path);
    /// The same walk, making the missing directories (no folder is created on
    /// disk until a template is saved into it).
    TemplDir* makeDir(const std::string& path);
    /// The child directory of that name, or null.
    TemplDir* childDir(const std::string& name) const;

    /// Resolves a template path (`ObjectPath`): directories from the root when
    /// the path starts with "/", else from here; ".." is the parent. Throws
    /// `TemplNotFoundException` when a directory part names no directory;
    /// a missing template gives null. `context` is what "self" stands for.
    GoTempl* findTempl(const std::string& path, GoTempl* context);
    /// The directory the directory steps of a template path lead to, from
    /// here or, for a path starting with "/", from the root; null where a
    /// step names no directory (".." above the root included). Reads no document.
    TemplDir* pathDir(const ObjectPath& path);
    /// Resolves the name steps of a path ("ship.gun", "self.arm", "parent") in
    /// this directory; no steps give null.
    GoTempl* resolveName(const std::vector<ObjectPath::Step>& name, GoTempl* context);

    /// Calls back for every top-level template (unnamed ones with ""), in the
    /// order they were read.
    void forEachTemplate(const std::function<void(const std::string&, GoTempl*)>& callback);

    /// Replaces the folder's files by the source folder's. Each source file is
    /// copied over its namesake (a file is replaced only once its copy is
    /// complete), and only when every copy succeeded are the files the source
    /// lacks removed, so a failure midway loses nothing. The directory then
    /// reads its documents again on next use, from the file names it listed
    /// when opened. False (after a report) when a copy failed.
    bool copyFrom(TemplDir& source);

    /// The document new templates go into: the first one, or, when the folder
    /// has none, a new "objects.xml" with an empty "gos" root.
    TiXmlDocument& firstDocument();
    /// Reads the documents when not read yet.
    void load();
    /// Takes `documents` (each named by the virtual path it saves to) as the
    /// directory's documents in place of reading its files, which it then
    /// counts as read: for a folder whose files the game reads into a record
    /// of its own and writes out again from it (the progress).
    void adoptDocuments(std::vector<std::unique_ptr<TiXmlDocument>> documents);
    /// Forgets the documents read and their templates (objects made from them
    /// keep what they point into), so that the next use reads the files of
    /// `m_fileNames` again.
    void unload();

    /// Documents the tree reads in place of a folder's files (a virtual path
    /// ending in "/"): a player's file is read into the game's own record and
    /// the tree builds from the document the game writes from that record,
    /// never from the file. Each stand-in holds the bytes its file held when
    /// it was read; while the folder's ".xml" files are those and hold exactly
    /// those bytes, `load` takes the documents the stand-ins write (one with
    /// no file adds a document). Once a file differs (the game saved over it,
    /// or it was copied afresh), the folder's files are read as they are.
    /// Replaces the folder's stand-ins; an empty list drops them.
    struct StandIn {
        std::string name;       ///< the file's name in the folder
        bool fromFile = false;  ///< whether the folder held the file when it was read
        std::string read;       ///< the bytes it held then
        /// Writes the document the tree reads instead, afresh at each load
        /// (the tree's templates point into it, and the builder edits it).
        std::function<std::unique_ptr<TiXmlDocument>()> write;
    };
    static void standIn(const std::string& folderPath, std::vector<StandIn> files);

    /// Moved by everything that can change what a template path names, in
    /// any tree: a directory or template made, renamed, taken out or
    /// destroyed, documents read or replaced. An answer of a look-up kept at
    /// a count (with `EnvDir::layoutChangeCount` for the directories it went
    /// through) holds while it has not moved. `m_subDirs` and `m_templs`
    /// below, and a template's children by name, change only through this
    /// class and `GoTempl`, which move it. Starts at 1.
    static uint64_t layoutChangeCount() { return s_layoutChanges; }
    /// Moves the count: for `GoTempl`, whose edits change what names find.
    static void noteLayoutChange() { ++s_layoutChanges; }

    std::map<std::string, StrongPtr<TemplDir>> m_subDirs;     ///< child directories by folder name
    std::map<std::string, StrongPtr<GoTempl>> m_templs;       ///< named top-level templates
    std::vector<StrongPtr<GoTempl>> m_unnamedTempls;          ///< unnamed top-level templates, reading order
    std::vector<std::unique_ptr<TiXmlDocument>> m_documents;  ///< each named by its virtual path
    std::vector<std::string> m_fileNames;                     ///< ".xml" files of the folder, in listing order
    bool m_loaded = false;                                    ///< whether the documents have been read
    std::string m_folderPath;                                 ///< virtual path of the folder, ends with "/"
    std::string m_templPath;                                  ///< template path prefix: "/" at the root, "/a/b/" below
    TemplDir* m_root = this;                                  ///< the root of the tree (not owning)
    TemplDir* m_parentDir = nullptr;                          ///< null for the root (not owning)

private:
    static uint64_t s_layoutChanges;

    TemplDir* makeChild(const std::string& name);
    /// Makes the templates of a read document, numbered on from `index`, and keeps it.
    void addDocument(std::unique_ptr<TiXmlDocument> doc, int& index);
    void listFolder();
    /// Reads the folder's stand-ins in place of its files; false when it has
    /// none or a file is no longer what they were made from.
    bool loadStandIns(int& index);

    std::vector<std::unique_ptr<TiXmlDocument>> m_retiredDocuments;  // replaced by copyFrom, still pointed into
};

/// Makes the next `TemplDir::open` run the import again, as the first of a run does; for tests.
void rearmSwfAssetImportForTests();
