/*
 * Gives the player a ship folder copied from a level's default one. seedPlayerShip fills a hidden
 * folder beside the target and renames it into place as its last step, so a failed copy leaves the
 * target as it was. hasShipTemplate answers both whether seeding is needed and whether the source
 * can supply a ship.
 */
#include "flow/PlayerShipSeed.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "fs/FileSystem.h"

#include <tinyxml.h>

#include <vector>

namespace {

// "/a/b/" gives "/a/b".
std::string withoutSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// The folder's parent path (ending in "/") and its own name.
void splitFolder(const std::string& folder, std::string& parent, std::string& name) {
    const std::string bare = withoutSlash(folder);
    const size_t slash = bare.rfind('/');
    // "/objects/ships/a/" gives the parent "/objects/ships/" and the name "a". Without a slash,
    // rfind's npos plus 1 wraps to 0, so the parent is empty and the name is the whole path.
    parent = bare.substr(0, slash + 1);
    name = bare.substr(slash + 1);
}

}  // namespace

bool hasShipTemplate(const std::string& folder) {
    for (const std::string& name : fs::filesIn(folder)) {
        if (!endsWith(name, ".xml")) continue;
        TiXmlDocument doc;
        // A file that does not load or has no root is passed over, and the search goes on with the
        // next one.
        if (!fs::loadXml(doc, folder + name) || !doc.RootElement()) continue;
        for (const TiXmlElement* go = doc.RootElement()->FirstChildElement("go"); go;
             go = go->NextSiblingElement("go")) {
            const char* goName = go->Attribute("name");
            if (goName && std::string(goName) == "ship") return true;
        }
    }
    return false;
}

bool seedPlayerShip(const std::string& source, const std::string& target) {
    if (hasShipTemplate(target)) return true;  // the player's ship stays as the player left it
    if (!hasShipTemplate(source)) {
        logLine("error", formatString("player ship: the level has no default ship (no \"ship\" template in %s); "
                                      "%s is not made",
                                      source, target)
                             .c_str());
        return false;
    }
    std::string parent, name;
    splitFolder(target, parent, name);
    // Hidden: the template tree does not list names beginning with ".".
    const std::string staging = parent + "." + name + ".seeding/";
    // Files left by an interrupted run would otherwise be renamed into the target together with
    // the new ones.
    for (const std::string& stale : fs::filesIn(staging)) fs::remove(staging + stale);
    for (const std::string& file : fs::filesIn(source)) {
        if (!fs::copyFile(staging + file, source + file)) return false;  // reported; the target is unchanged
    }
    if (fs::isFolder(target)) {
        const std::string aside = fs::freeName(parent + name + ".broken");
        if (!fs::rename(withoutSlash(target), aside)) return false;
        logLine("error",
                formatString("player ship: %s held no \"ship\" template; kept as %s and seeded again", target, aside)
                    .c_str());
    }
    return fs::rename(withoutSlash(staging), withoutSlash(target));
}
