#pragma once
/// The virtual file system: every file the game reads or writes is named by a
/// virtual path ("/objects/a.xml", "/config/config.xml"), never by an
/// operating-system path. "/" and "\" both separate components; names are
/// case-sensitive. A path may not hold "." or ".." components or NUL bytes:
/// such a path is refused with a report, so nothing can reach outside the
/// folder or pack its mount serves. Main thread only.

#include "core/RefCounted.h"
#include "fs/File.h"
#include "fs/OpenOpts.h"
#include "fs/WalkInfo.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class TiXmlDocument;

namespace fs {

class MountImpl;

/// Opens a file; null on failure (reported through engError for writes, and
/// for reads when opts.errorIfMissing is set).
StrongPtr<File> open(const OpenOpts& opts);
/// Moves a file or folder to a new name below the same mount, at once: the
/// name `to` holds either nothing or the whole of `from`. A folder replaces
/// only an empty folder. False (after a report) on failure.
bool rename(const std::string& from, const std::string& to);
/// Whether the path names an existing folder.
bool isFolder(const std::string& path);
/// Modification time in seconds since 1970-01-01 UTC; 0 when there is no such file.
int64_t modTime(const std::string& path);
/// Deletes a file or an empty folder; a missing one is no error.
void remove(const std::string& path);
/// Places `mountImpl` on the node of `path`, creating missing nodes and
/// replacing an earlier mount there.
void mount(const std::string& path, MountImpl* mountImpl);
/// Makes `path` reach the node of `target`; creates the missing nodes of both.
void alias(const std::string& path, const std::string& target);
/// The name to keep `path`, a file or folder, aside under: "." + its name +
/// `suffix` beside it, hidden, so that no listing (the template tree's) reads
/// it again. `setAside` moves it there, or to a free name after it.
std::string hiddenAsideName(const std::string& path, const std::string& suffix);

/// What the one line on channel "error" of a set-aside says: "<what> cannot
/// be used (<why>); kept as <the new name>, <then>", or when the entry could
/// not be moved, "<what> cannot be used (<why>) and could not be moved aside
/// (<the failure>); <thenStays>".
struct AsideNotice {
    std::string what;       ///< what the game cannot use: "settings file /config/config.xml"
    std::string why;        ///< why not
    std::string then;       ///< what the game does now that it is out of the way: "using defaults"
    std::string thenStays;  ///< what it does when it stays; empty: no line, the failure is reported as any
                            ///< failed rename (for a caller's own line, through CollectReports)
};
/// Moves the entry at `path`, one the game cannot use (a file, a folder, or a
/// link, moved as the link), to `asideName`, or to the first of asideName +
/// "-2", "-3"... that no entry of any kind has (a dangling link, a FIFO, a
/// file dated 0 included): nothing there is ever replaced. Says so in one
/// line (AsideNotice). Whether it was moved.
bool setAside(const std::string& path, const std::string& asideName, const AsideNotice& notice);

/// A symbolic link that a mount neither reads nor writes through.
struct RefusedLink {
    std::string path;  ///< the link's canonical virtual path ("/save/config"), no "/" at the end; empty when none
    std::string why;   ///< "the link <its system path> is not followed: it leads nowhere", for a log line
};
/// What a link is asked to be passed for.
enum class LinkUse { Read, Write };
/// The first entry on the way down to `path` (the path itself included) that
/// is a symbolic link its mount does not pass for `use`: in every folder
/// mount, a link leading out of the mount's folder or nowhere is never
/// written through; with LinksOut::Refused (the save folder) it is not read
/// through either, so a save below it never lands until the link, which
/// fs::rename moves as the link, is out of the way.
RefusedLink refusedLink(const std::string& path, LinkUse use = LinkUse::Read);

/// The most bytes a player's file (the progress, a saved ship's file, the
/// settings) may hold. The largest ships are a small part of it: 5,000 plates
/// each welded to its neighbours, far more than any level lets a player pay
/// for, are some 3 MB of elements, and bench_ship_load's 16,000 under 10 MB,
/// before the saved file's indentation. A larger file is no file of the
/// game's, and reading it could only exhaust memory.
constexpr int64_t kMaxPlayerFileBytes = int64_t(64) << 20;
/// Why the file at `path` cannot be the game's file of a kind it writes at
/// most `maxBytes` into ("it holds N bytes, more than the M the game writes
/// there"); empty when it holds no more, or cannot be opened. Reads none of
/// it: each reader of a player's file asks before it parses, so that a file
/// the game cannot have written costs no memory (a parsed document takes 50
/// to 75 times its bytes).
std::string pastBound(const std::string& path, int64_t maxBytes);
/// What is meant to stand at a player's path: a folder or a file.
enum class PlayerEntry { Folder, File };
/// The first entry in the way of a player's `entry` at `path`: a link on the
/// way the save folder does not pass (refusedLink), a folder on the way below
/// its mount's own folder that is none (a file, a FIFO, a device or a socket
/// stands there: "<its path>: it is a file, not a folder"), or the entry at
/// `path` itself when it cannot be used as one: for a file, a FIFO, a device,
/// a socket or a folder stands there, or a file of more than
/// kMaxPlayerFileBytes; for a folder, anything but a folder. Its path is
/// canonical, as refusedLink's; empty when nothing is in the way (nothing at
/// all is there, or what the entry should be). Never waits on what stands there.
RefusedLink refusedEntry(const std::string& path, PlayerEntry entry);
/// What `setAsideRefused` did.
enum class InTheWay { Nothing, MovedAside, Stays };
/// Sets the refused entry on the way to `path` (refusedEntry) aside, hidden
/// (hiddenAsideName with `suffix`), with `notice`'s line, whose `why`, when
/// empty or when the entry is a folder above `path`, is the entry's: the one
/// way every reader of a player's file clears its path, so that a fresh file
/// or folder can take its place and the run's saves land.
InTheWay setAsideRefused(const std::string& path, PlayerEntry entry, const std::string& suffix, AsideNotice notice);

/// Makes a new, empty folder for the game's own work at `name` (a virtual
/// path), or at the first of name + "-2", "-3"... at which no entry of any
/// kind stands, by an exclusive creation (the folders above it are made when
/// missing): what stood at a name is never used, emptied, written through or
/// removed. Its path, ending in "/", or empty after a report.
std::string makeFreshFolder(const std::string& name);
/// Removes the entry at `path` and, for a folder, everything below it,
/// following no link: a link is removed as the link, what it leads to stays.
/// Nothing there is no failure. False (after a report) when anything is left.
bool removeTree(const std::string& path);

/// How `renewFolder` works beside the folder at `path` it renews: under
/// hiddenAsideName(path, suffix), or the first free name after it.
struct FolderRenewal {
    std::string freshSuffix;  ///< the fresh folder's suffix: ".seeding"
    std::string asideSuffix;  ///< the old entry's suffix: ".broken"
    bool keepOld = false;     ///< true: the old entry stays aside, told by `notice`; false: it is removed (removeTree)
    AsideNotice notice;       ///< the line for an old entry kept (setAside's)
};
/// Puts a fresh folder, filled by `fill` (given its path, ending in "/"; false
/// when it failed), in the place of the folder `path`, whole or not at all: the
/// fresh folder is made (makeFreshFolder) and filled first; then what stands
/// at `path`, whatever it is (a link goes as the link), is moved aside with
/// the no-replace rename, and the fresh folder renamed into `path`, again
/// replacing nothing. A save on its way into the folder lands before it
/// moves. On a failure the fresh folder is removed, and an old entry that is
/// not kept is back at `path`. Returns whether the fresh folder stands at
/// `path`; a failure is reported.
bool renewFolder(const std::string& path, const FolderRenewal& how,
                 const std::function<bool(const std::string& fresh)>& fill);

/// Makes the per-user save folder (saveDir) and the game's folder above it
/// ready to hold saves, before anything is mounted on them: each that stands
/// there as no folder (a file, a FIFO, a device, a socket, a link leading
/// nowhere or to no folder; a link to a folder is the player's choice of
/// place and is kept) is moved aside, hidden as ".<name>.unreadable" or the
/// first free name after it, with setAside's line, and made afresh. 0, or the
/// errno value of the step that failed (logged when it is the set-aside's).
int prepareSaveFolder();

/// Copies a whole file of up to 4 GiB (it is held in memory); the destination
/// is replaced only once the copy is complete. False (after a report) when
/// any step failed.
bool copyFile(const std::string& destination, const std::string& source);

/// Calls info's file callback for each file below the folder `path` and, for
/// each folder, its folder callback, whose result governs that folder's walk:
/// first what the folder's mount lists, then the virtual child nodes in name order.
/// A folder mount never follows a folder link back into a folder the walk is
/// in (each such link is logged once), nor, in the save folder, a link that
/// leads outside its folder or nowhere (passed by without a line: what needs
/// the entry says so).
void walk(const std::string& path, const WalkInfo& info);
/// The names of the files directly in the folder, in the order the walk
/// meets them; subfolders are not walked, nor are hidden files (names
/// beginning with ".", a replacing write's temporary file among them) listed.
std::vector<std::string> filesIn(const std::string& folder);
/// Appends every file at any depth below `folder` whose name ends in one of
/// `extensions` (".png", or ".wav.ogg" for two; "" for every file).
void glob(const std::string& folder, const std::string& extensions, std::vector<GlobRet>& results);

/// Builds the mount table: "/root" on the data root, "/save" on the per-user
/// save folder, "/projRoot" on the folder above the root, and the aliases
/// ("/data", "/objects", "/assets", "/config", ...). Only the save folder
/// refuses links out of it for reading too (LinksOut::Refused); the data
/// root and the folder above it are read through their links.
void init();
/// The data root: $VELMOR_DIR, else the executable's folder; ends in "/".
std::string rootDir();
/// The folder that holds the data root; ends in "/" (or is empty).
std::string parentDir();
/// The per-user save folder behind "/save".
std::string saveDir();

/// False for a path with a "." or ".." component or a NUL byte.
bool isSafePath(const std::string& path);

/// Loads a document from a virtual path. False when the file is missing
/// (doc.ErrorId() is TiXmlBase::TIXML_ERROR_OPENING_FILE, nothing reported)
/// or not well-formed (logged on channel "fs" with the line and column); a
/// document whose elements nest deeper than kMaxXmlDepth (XmlDepth.h) counts
/// as not well-formed and is never handed to the parser.
bool loadXml(TiXmlDocument& doc, const std::string& path);
/// Parses `bytes`, the file at `path` as the caller has read it, as loadXml
/// parses what it reads (the same checks and reports): what was checked
/// before the parse is what is parsed, and the file is not read again.
bool parseXml(TiXmlDocument& doc, const std::string& path, const std::string& bytes);
/// Where a document's parse error lies, for a report: "line 3, column 7", or
/// "at the end of the file" when the parser ran out of text (a truncated or
/// empty document), where it knows no line.
std::string xmlErrorPlace(const TiXmlDocument& doc);
/// Saves a document to a virtual path, replacing the file only once it is
/// written whole. False (after a report) on failure.
bool saveXml(const TiXmlDocument& doc, const std::string& path);
/// Puts into `bytes` what `saveXml` would write for the document; false
/// (bytes empty) when the memory for them could not be had.
bool printXml(const TiXmlDocument& doc, std::string& bytes);

/// A C stdio stream over a virtual file, for code that wants a FILE*. A mode
/// beginning with "w" writes (text mode); any other reads silently (binary,
/// no report when missing). Null on failure; close it with fclose, which
/// returns EOF when the file could not be finished.
std::FILE* fileOpen(const std::string& path, const char* mode);

/// While one exists, the failures the file system reports are logged on
/// channel "error" instead of going through engError: for callers that carry
/// on by themselves after a failed write (the settings). Main thread only.
class ReportToLog {
public:
    ReportToLog();
    ~ReportToLog();
    ReportToLog(const ReportToLog&) = delete;
    ReportToLog& operator=(const ReportToLog&) = delete;
};

/// While one exists, the failures the file system reports are appended to
/// `out` ("; " between two) and neither logged nor sent to engError: for a
/// caller that says itself what failed, once, with the cause. The innermost
/// one collects. Each thread has its own (the file writer's thread collects
/// what its writes report).
class CollectReports {
public:
    explicit CollectReports(std::string& out);
    ~CollectReports();
    CollectReports(const CollectReports&) = delete;
    CollectReports& operator=(const CollectReports&) = delete;

private:
    std::string* m_previous;
};

/// While one exists, a folder mount refuses to write a file whose path below
/// the mount's folder passes through a symbolic link, or is one, even a link
/// that stays inside the folder (reported as any failed write): for a build
/// that writes into a data tree it did not make. Main thread only.
class RefuseLinkedWrites {
public:
    RefuseLinkedWrites();
    ~RefuseLinkedWrites();
    RefuseLinkedWrites(const RefuseLinkedWrites&) = delete;
    RefuseLinkedWrites& operator=(const RefuseLinkedWrites&) = delete;
};

/// Removes what an interrupted replace of a file left behind (a crash or a
/// kill between making the temporary file and renaming it): every temporary
/// file of the folder mounts' own naming, in the operating-system folder
/// `osFolder` and below, that was last written more than `minAgeSeconds` ago
/// (a younger one may belong to a write still going on). A folder link that
/// leads out of `osFolder` or back into a folder being cleaned is never
/// followed; the latter is logged once (nothing is written through the
/// former, so no temporary file is left behind it).
void removeStaleTempFiles(const std::string& osFolder, int64_t minAgeSeconds);

/// Also hands every failure the file system reports to `observer` (empty:
/// none), but those a `CollectReports` collects.
void setErrorObserverForTests(std::function<void(const std::string&)> observer);

/// Forgets every node and mount, for tests that build their own tree.
void resetForTests();

}  // namespace fs
