#include "flow/campaign/PlayerShipSeed.h"

#include "builder/BuilderShipFile.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "flow/campaign/SaveFileCheck.h"
#include "flow/director/StateBuild.h"
#include "fs/FileSystem.h"
#include "fs/FileWriter.h"
#include "object/TemplDir.h"
#include "object/UnsavedFiles.h"

#include <tinyxml.h>

#include <memory>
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

std::string unusableShipFolder(const std::string& folder, const std::string& source, TemplDir& tree) {
    const std::string& treeFolder = tree.m_root->m_folderPath;
    // Asked before any file of it is read: what lies behind such a link is not the game's to read.
    const fs::RefusedLink link = fs::refusedLink(folder);
    if (!link.path.empty())
        return "it is a folder link, or lies behind one, that the game does not follow (" + link.why + ")";
    if (!treeWalkReaches(treeFolder, folder) && fs::isFolder(folder))
        return "it is a folder link that the game does not follow";
    const ShipSeed seed = readShipSeed(source, templsTheBuilderPlaces(tree, StateBuild::kBuilderTempl));
    const std::vector<std::string> names = fs::filesIn(folder);
    // Each entry must be a file the game can read before any is read: a FIFO
    // or a device would block or never end.
    for (const std::string& name : names) {
        const fs::RefusedLink file = fs::refusedEntry(folder + name, fs::PlayerEntry::File);
        if (!file.path.empty()) return formatString("%s: %s", name, file.why);
    }
    // Each file is read once, for its "ship" template and for the check.
    std::vector<std::unique_ptr<TiXmlDocument>> docs;
    bool ship = false;
    for (const std::string& name : names) {
        if (!seed.m_files.count(name)) return formatString("%s is no file the game writes into a ship's folder", name);
        docs.push_back(std::make_unique<TiXmlDocument>());
        TiXmlDocument& doc = *docs.back();
        if (!fs::loadXml(doc, folder + name))
            return formatString("%s cannot be read (%s, %s)", name, doc.ErrorDesc(), fs::xmlErrorPlace(doc));
        ship = ship || holdsShipTemplate(name, doc);
    }
    if (!ship) return "it holds no \"ship\" template";
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string why = notTheGamesShipFile(names[i], *docs[i], seed);
        if (!why.empty()) return formatString("%s: %s", docs[i]->Value(), why);
    }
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
    if (!hasShipTemplate(source)) return reportNoDefaultShip(source, target);
    std::string cause;
    if (seedFolder(source, target, unusable, cause)) return true;
    logLine("error", formatString("player ship: %s could not be made from %s (%s)", target, source, cause).c_str());
    return false;
}

bool replacePlayerShip(const std::string& source, const std::string& target) {
    if (!hasShipTemplate(source)) return reportNoDefaultShip(source, target);
    std::string cause;
    if (replaceFolder(source, target, cause)) return true;
    logLine("error",
            formatString("player ship: %s could not be copied to %s (%s); the saved ship stays", source, target, cause)
                .c_str());
    return false;
}
