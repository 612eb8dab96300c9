#pragma once
/// The sprite-pack builder of the data build. The pack list
/// "/assetsSrc/spritePackWindows.csv" (lines "image path,pack name") says which
/// source images share one square pack PNG "/spritePack/<pack>/pack.png";
/// each image sits inside a 4-pixel transparent border, free room is opaque
/// magenta, and the side is the smallest multiple of 16 at which the images,
/// largest first, fit. A built pack is queued in `g_packSaveInfos` with the
/// rectangles of its images for the sprite step to compile.
///
/// A pack name chooses a folder that is written: names that are empty or hold
/// "/", "\", NUL, or are "." or "..", are refused with a line on channel
/// "error" naming the list's line. Main thread only.

#include "core/RefCounted.h"
#include "fs/WalkInfo.h"
#include "render/Sprite.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

/// One built pack: its PNG's path and the rectangles of its images.
class PackSaveInfo : public RefCounted {
public:
    StrongPtr<SubSpriteMap> m_subSprites;
    std::string m_path;  ///< "/spritePack/<pack>/pack.png"
};

/// The packs built in this run, in build order; the sprite step compiles and empties it.
extern std::vector<StrongPtr<PackSaveInfo>> g_packSaveInfos;

/// Records a virtual path as produced by the data build (so its clean step keeps it).
using DataBuildKeepFn = std::function<void(const std::string& path)>;

/// Image path (relative to "/assetsSrc", beginning with "/") to pack name;
/// empty: in no pack. Read from the list file on the first call.
std::map<std::string, std::string>& spritePackList();
/// Adds every PNG of `sources` (the ".png" files under "/assetsSrc") the list
/// lacks (in no pack) and drops the entries whose PNG is gone.
void syncSpritePackList(const std::vector<fs::GlobRet>& sources);
/// Builds every pack of the list that is out of date, in pack-name order.
void buildSpritePacks(const DataBuildKeepFn& keep);
/// Builds one pack from its images (in list order) when it is out of date:
/// when the pack list or an image is newer than the pack PNG, or when the
/// pack's compiled file is missing or older than the PNG (lost, or its
/// compile failed), since only packing gives the table it is compiled with.
/// An image that cannot be read is logged on "error" and left out.
void buildSpritePack(const std::string& name, const std::vector<std::string>& images, const DataBuildKeepFn& keep);

/// Writes a file of the data build whole: it takes the place of the old one
/// only once closed, so a failed write never looks fresh. False on failure,
/// which the file system logs on "error" (a read-only or full data tree must
/// not stop the game).
bool writeBuildOutput(const std::string& path, const std::vector<uint8_t>& bytes);

/// Modification time of the pack list file; 0 when there is none.
int64_t spritePackListTime();

/// Whether a pack name may name a folder under "/spritePack".
bool isSafePackName(const std::string& name);
/// The pack PNG's virtual path.
std::string spritePackPath(const std::string& name);
/// Largest pack side built; a pack that needs more is refused.
constexpr int kMaxPackSide = 16384;

/// Parses list text into the map (later lines replace earlier ones), logging
/// refused lines against `sourcePath`.
void parseSpritePackList(const std::string& text, const std::string& sourcePath,
                         std::map<std::string, std::string>& out);
/// Forgets the loaded list and the queued packs.
void resetSpritePacksForTests();
