#pragma once
/// The sprite step of the development data build: brings the sprite packs up
/// to date and compiles every source PNG under "/assetsSrc" — with its
/// animation frames and settings (`SpriteConfig`) — into one compiled sprite
/// file under "/assets" at the same relative path, marking every output it
/// stands for as kept so the build's clean step leaves it.
///
/// Source names: "hull.png" is sprite hull, "hull.png.xml" its settings,
/// "hull_walk_0.png" frame 0 of its animation walk, "hull_walk_0.xml" that
/// frame's settings, "hull_walk.xml" the animation's, "all.xml" the folder's.
/// A file is compiled again when its image, its settings, any frame image or
/// frame settings file, or the pack list (every record names its pack) is
/// newer than the compiled file. The pixels are premultiplied, scaled when
/// "squareTextures" or "maxTextureSize" ask for it, and stored with the
/// mipmap chain that GL builds; compiling needs the GL context. Every file is
/// written whole through a temporary file, so a failed write never looks
/// fresh; an output that cannot be written (a read-only or full tree, or a
/// path through a symbolic link, which the step never writes through) is
/// logged and built again next time. A source image that cannot be decoded
/// (empty, not a PNG, cut short, larger than `imageCodec::kMaxSide` a side) is
/// logged on "error" with its path, and the sprites made from it are not built;
/// the build goes on with the others. Main thread only.

#include "core/RefCounted.h"
#include "render/SpritePackBuilder.h"

#include <map>
#include <string>
#include <vector>

class SpriteConfig;
struct SpriteByteWriter;

/// The parts of a source file name.
struct SpriteFileName {
    std::string sprite;  ///< first "_"-part of the text before the first "."
    std::string anim;    ///< second part, or empty
    int frame = -1;      ///< third part as a number (text that is none reads 0); -1 when absent
    std::string ext;     ///< text after the last "."; empty without a dot
};

/// The source files of one animation of one sprite in one folder.
class AnimFiles : public RefCounted {
public:
    std::vector<std::string> m_frameImages;    ///< by frame number; empty where no file has the number
    std::vector<std::string> m_frameSettings;  ///< the same for frame settings files
    std::string m_settings;                    ///< the animation's settings file name
};

/// The source files of one sprite in one folder.
class SpriteFiles : public RefCounted {
public:
    std::string m_image;
    std::string m_settings;
    std::map<std::string, StrongPtr<AnimFiles>> m_anims;
};

class DirSpriteFiles : public RefCounted {
public:
    std::map<std::string, StrongPtr<SpriteFiles>> m_sprites;
};

/// Frame numbers at or above this are refused with a log line (a typo in a
/// name must not grow a frame list to billions of entries).
constexpr int kMaxSpriteFrame = 10000;

/// Runs the step; `keep` records each produced path. True when a source tree
/// with images was there, so "/spritePack" holds exactly what the step keeps
/// and may be cleaned; false when there is nothing to build from.
bool buildSprites(const DataBuildKeepFn& keep);
/// Compiles "/assets" + spritePath from root + spritePath unless it is fresh.
/// `subSprites` is the table of a pack, else null. True when it was written.
bool compileSpriteFile(const std::string& spritePath, const SubSpriteMap* subSprites, const std::string& root,
                       const DataBuildKeepFn& keep);
/// Appends the sprite record of one source image. False (after an "error"
/// line naming the file) when the image cannot be used.
bool compileImageRecord(SpriteByteWriter& out, const std::string& sourcePath, const SpriteConfig& settings);
/// The sprite files directly in a folder (ending in "/"), scanned once per run.
DirSpriteFiles* scanSpriteDir(const std::string& dir);
SpriteFileName parseSpriteFileName(const std::string& name);

/// Forgets the per-run caches (scanned folders, settings, pack list).
void resetSpriteBuildForTests();
