#pragma once
/// `SpriteConfig`: one sprite settings file of the source tree, read when it
/// is made and linked to the settings of the level above it (a directory's
/// "all.xml" above an image's or an animation's file, an animation's file
/// above a frame's). A getter walks up from this file to the first one that
/// sets the value. Settings live only while the data build compiles sprites.
///
/// The file is XML with root "settings" and optional children
/// "registrationPoint" ("x, y"), "loop", "maintainLast" ("true" or not),
/// "frameRate", "scale", "loopDuration" (decimals), "compress" (always read as
/// "none": compiled textures are never compressed), "frames" and "events"
/// ("entry" children; an event entry holds "frame" and "name"). A missing file
/// or one without an element sets nothing. A frame rate that is not above 0 is
/// logged on channel "error" with the file and line and counts as unset, so
/// that frame times stay finite.

#include "core/Matrix.h"
#include "core/RefCounted.h"
#include "render/SpriteAnim.h"

#include <string>
#include <vector>

class SpriteConfig : public RefCounted {
public:
    /// Frames per second when no file sets a rate.
    static constexpr float kDefaultFrameRate = 25.0f;

    /// Reads the file at the virtual path `path`; `parent` may be null.
    SpriteConfig(const std::string& path, SpriteConfig* parent);

    // Inherited: this file's value, else the nearest parent's that sets it,
    // else the default.
    bool loop() const;
    const std::vector<StrongPtr<SpriteAnimEvent>>& events() const;
    float frameRate() const;
    bool maintainLast() const;
    float scale() const;
    int compress() const;
    Vec2 registrationPoint() const;

    /// Whether this file itself sets the registration point.
    bool hasOwnRegistrationPoint() const { return m_registrationPointSet; }
    void setRegistrationPoint(const Vec2& point);

    /// Writes the values this file sets back to its path (through a temporary
    /// file, so a failed write leaves the old one). False when that failed.
    bool write() const;

    // Read from this file only, never inherited.
    const std::vector<int>& frames() const { return m_frames; }
    bool hasFrames() const { return m_framesSet; }
    float loopDuration() const { return m_loopDuration; }

    const std::string& path() const { return m_path; }
    SpriteConfig* parentConfig() const { return m_parent.get(); }

private:
    void read();

    Vec2 m_registrationPoint = Vec2(0, 0);
    bool m_registrationPointSet = false;
    bool m_loop = false;
    bool m_loopSet = false;
    std::vector<StrongPtr<SpriteAnimEvent>> m_events;
    bool m_eventsSet = false;
    float m_frameRate = kDefaultFrameRate;
    bool m_frameRateSet = false;
    bool m_maintainLast = true;
    bool m_maintainLastSet = false;
    float m_scale = 1.0f;
    bool m_scaleSet = false;
    float m_loopDuration = 0;
    bool m_loopDurationSet = false;
    std::vector<int> m_frames;
    bool m_framesSet = false;
    int m_compress = 0;  ///< 0 none, 1 to 3 DXT1, DXT3, DXT5; always read as 0
    bool m_compressSet = false;

    StrongPtr<SpriteConfig> m_parent;
    std::string m_path;
};
