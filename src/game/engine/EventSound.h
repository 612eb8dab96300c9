#pragma once
/// One named sound event: its variants (one is picked at random per play) and
/// the limits on how often it plays. Variants found by the folder scan are
/// only named at first; they are read and decoded at the event's first play,
/// so start-up decodes no sound the first screen does not play, and a file
/// that cannot be read or decoded is reported then, once.

#include "core/RefCounted.h"
#include "engine/Sound.h"

#include <cstddef>
#include <string>
#include <vector>

class EventSound : public RefCounted {
public:
    explicit EventSound(bool looping) : m_looping(looping) {}

    /// Loads the pending variants, then starts one. Null when there are none, or when less than
    /// m_minInterval of sound-clock time has passed since the last start (the
    /// request is dropped). With m_maxPlays plays on record the oldest is stopped
    /// and forgotten first.
    StrongPtr<SoundPlay> play(bool isMusic);

    /// Loads the file at a virtual path as a new variant now. A file that
    /// cannot be read or decoded is logged and skipped.
    void addVariant(const std::string& path);
    /// Names the file at a virtual path as a variant, loaded (`addVariant`) at
    /// the event's first play or `loadPendingVariants`.
    void addPendingVariant(const std::string& path);
    /// Loads every variant named by `addPendingVariant` and not loaded yet, in
    /// the order named; `play` does this first.
    void loadPendingVariants();
    /// Decodes file bytes as a new variant; false (logged with `path`) when they
    /// are not a sound.
    bool addVariantData(const void* data, std::size_t size, const std::string& path);

    std::vector<StrongPtr<PlatformSound>> m_variants;  ///< loaded files of the event
    std::vector<std::string> m_pendingPaths;           ///< variants named but not loaded yet
    int m_maxPlays = 3;                                ///< most plays on record at once
    float m_minInterval = 0.1f;                        ///< seconds of sound clock between two starts
    bool m_looping;                                    ///< variants repeat until stopped
    std::vector<StrongPtr<SoundPlay>> m_plays;         ///< started by this event, oldest first (ended ones too)
    float m_lastPlayTime = -100.0f;                    ///< sound clock at the last start
};

/// The event a sound file belongs to: its name up to the first ".", then up to
/// the first "_" ("engineLoop_a.wav" gives "engineLoop").
std::string soundEventName(const std::string& fileName);
