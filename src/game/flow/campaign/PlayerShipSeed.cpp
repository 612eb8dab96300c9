#include "flow/campaign/PlayerShipSeed.h"

#include "builder/BuilderShipFile.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "flow/campaign/SaveFileCheck.h"
#include "flow/campaign/SavedShip.h"
#include "fs/File.h"
#include "fs/FileSystem.h"
#include "fs/FileWriter.h"
#include "object/TemplDir.h"
#include "object/UnsavedFiles.h"

#include <tinyxml.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Copies the files directly in `source` into the fresh folder `fresh`; false when one could not be copied.
bool copyFilesInto(const std::string& source, const std::string& fresh) {
    for (const std::string& file : fs::filesIn(source)) {
        if (!fs::copyFile(fresh + file, source + file)) return false;
    }
    return true;
}

// The copy stands in the target's place: a save of the old ship that failed
// must not write it back over the copy later. True, for the caller's return.
bool shipMadeAgain(const std::string& target) {
    forgetUnsavedFilesIn(target);
    return true;
}

bool reportNoDefaultShip(const std::string& source, const std::string& target) {
    logLine("error", formatString("player ship: the level has no default ship (no \"ship\" template in %s); "
                                  "%s is not made",
                                  source, target)
                         .c_str());
    return false;
}

}  // namespace

namespace {

// Whether the template file `name`, read into `doc`, holds a template named "ship".
bool holdsShipTemplate(const std::string& name, const TiXmlDocument& doc) {
    return endsWith(name, ".xml") && topTemplate(doc, "ship");
}

}  // namespace

bool hasShipTemplate(const std::string& folder) {
    for (const std::string& name : fs::filesIn(folder)) {
        TiXmlDocument doc;
        if (endsWith(name, ".xml") && fs::loadXml(doc, folder + name) && holdsShipTemplate(name, doc)) return true;
    }
    return false;
}

namespace {

// Reads the saved ship's file into `doc` and its bytes, the bounds (the
// largest file the game writes for the fullest ship, in bytes and in tags)
// checked before it is parsed; why it cannot be, said of the file, or "".
std::string readShipFile(const std::string& path, const ShipSeed& seed, TiXmlDocument& doc, std::string& bytes) {
    fs::OpenOpts opts(path);
    opts.errorIfMissing = false;
    opts.maxBytes = seed.m_maxFileBytes;
    StrongPtr<fs::File> file = fs::open(opts);
    std::vector<uint8_t> read;
    const std::string why = file ? file->readWhole(read) : std::string("it cannot be opened");
    if (!why.empty()) return formatString("is no ship's file the game writes (%s)", why);
    bytes.assign(read.begin(), read.end());
    if (std::count(bytes.begin(), bytes.end(), '<') > seed.m_maxFileMarks)
        return "is no ship's file the game writes (it holds more tags than the fullest ship's)";
    if (!fs::parseXml(doc, path, bytes))
        return formatString("cannot be read (%s, %s)", doc.ErrorDesc(), fs::xmlErrorPlace(doc));
    return std::string();
}

}  // namespace

std::string unusableShipFolder(const std::string& folder, const std::string& source, TemplDir& tree) {
    const std::string& treeFolder = tree.m_root->m_folderPath;
    // Asked before any file of it is read: what lies behind such a link is not the game's to read.
    const fs::RefusedLink link = fs::refusedLink(folder);
    if (!link.path.empty())
        return "it is a folder link, or lies behind one, that the game does not follow (" + link.why + ")";
    if (!treeWalkReaches(treeFolder, folder) && fs::isFolder(folder))
        return "it is a folder link that the game does not follow";
    const ShipSeed seed = readShipSeed(source, tree);
    // The template tree reads the ".xml" files alone: another file is none of the ship's.
    std::vector<std::string> names;
    for (const std::string& name : fs::filesIn(folder))
        if (endsWith(name, ".xml")) names.push_back(name);
    // Each entry must be a file the game can read before any is read: a FIFO
    // or a device would block or never end.
    for (const std::string& name : names) {
        const fs::RefusedLink file = fs::refusedEntry(folder + name, fs::PlayerEntry::File);
        if (!file.path.empty()) return formatString("%s: %s", name, file.why);
    }
    SavedShip ship;
    std::map<std::string, std::string> read;
    for (const std::string& name : names) {
        if (!seed.m_files.count(name)) return formatString("%s is no file the game writes into a ship's folder", name);
        TiXmlDocument doc;
        std::string why = readShipFile(folder + name, seed, doc, read[name]);
        if (!why.empty()) return formatString("%s %s", name, why);
        why = readSavedShip(name, doc, seed, ship);
        if (!why.empty()) return formatString("%s: %s", name, why);
    }
    if (ship.file.empty()) return "it holds no \"ship\" template";
    const std::string why = unbuildableShip(ship, seed);
    if (!why.empty()) return formatString("%s: %s", ship.file, why);
    // The level is built from the record, not from the files.
    TemplDir::standIn(folder, writeSavedShip(std::move(ship), seed, read));
    return std::string();
}

namespace {

// What a ship folder the game cannot use is told by. Its failure to move is
// the seeding's, which the caller tells.
fs::AsideNotice shipNotice(const std::string& target, const std::string& unusable) {
    return fs::AsideNotice{"player ship: " + target, unusable, "seeded again", std::string()};
}

// The seeding's file work, its failures collected in `cause`: the caller
// says what they mean for the player once, and play goes on (a save folder
// that cannot be written must not end the game).
bool seedFolder(const std::string& source, const std::string& target, const std::string& unusable, std::string& cause) {
    fs::CollectReports reports(cause);
    // A save on its way into the ship's folder lands before the folder may be
    // set aside here, as fs::renewFolder has it before it moves the folder.
    fs::drainWrites();
    // Nothing is written through a link the save folder does not pass (one
    // leading out of it or nowhere), nor into what stands where the folder,
    // or one above it, belongs: it goes first, as it is, and what lies behind
    // a link is never touched.
    if (fs::setAsideRefused(target, fs::PlayerEntry::Folder, ".broken", shipNotice(target, unusable)) ==
        fs::InTheWay::Stays)
        return false;
    // The copy is made in a fresh hidden folder beside the target; the ship
    // goes aside, hidden as well, so that no template tree reads it again.
    const fs::FolderRenewal renewal{".seeding", ".broken", true, shipNotice(target, unusable)};
    return fs::renewFolder(target, renewal,
                           [&source](const std::string& fresh) { return copyFilesInto(source, fresh); }) &&
           shipMadeAgain(target);
}

// The replacement's file work, its failures collected in `cause`.
bool replaceFolder(const std::string& source, const std::string& target, std::string& cause) {
    fs::CollectReports reports(cause);
    // The old ship goes aside until the copy stands in its place, then it is removed.
    const fs::FolderRenewal renewal{".seeding", ".replaced", false, fs::AsideNotice()};
    return fs::renewFolder(target, renewal,
                           [&source](const std::string& fresh) { return copyFilesInto(source, fresh); }) &&
           shipMadeAgain(target);
}

}  // namespace

bool seedPlayerShip(const std::string& source, const std::string& target, TemplDir* tree) {
    // The player's ship stays as the player left it, as long as the game can build it.
    const std::string unusable = tree                      ? unusableShipFolder(target, source, *tree)
                                 : hasShipTemplate(target) ? std::string()
                                                           : "it holds no \"ship\" template";
    return unusable.empty() || reseedPlayerShip(source, target, unusable);
}

bool reseedPlayerShip(const std::string& source, const std::string& target, const std::string& unusable) {
    // What was read of the old ship stands in for nothing any more.
    TemplDir::standIn(target, {});
    if (!hasShipTemplate(source)) return reportNoDefaultShip(source, target);
    std::string cause;
    if (seedFolder(source, target, unusable, cause)) return true;
    logLine("error", formatString("player ship: %s could not be made from %s (%s)", target, source, cause).c_str());
    return false;
}

bool replacePlayerShip(const std::string& source, const std::string& target) {
    TemplDir::standIn(target, {});
    if (!hasShipTemplate(source)) return reportNoDefaultShip(source, target);
    std::string cause;
    if (replaceFolder(source, target, cause)) return true;
    logLine("error",
            formatString("player ship: %s could not be copied to %s (%s); the saved ship stays", source, target, cause)
                .c_str());
    return false;
}
