#pragma once
/// Sound: game code plays effects by event name (`playSound` ("damageWeak")) and
/// switches the music by name (`playMusic`). Events come from scanning two asset
/// folders once, at the first `updateSound` or `playMusic`: every ".wav" below
/// "/assets/sfx" and every ".mp3" below "/assets/music" is a variant of the event
/// named by its file name up to the first "." and then up to the first "_"
/// (hit_1.wav and hit_2.wav are two variants of hit). Effects and music each have
/// an on/off switch in the settings ("sound.sfxOn", "sound.musicOn"); a
/// switched-off sound still plays, at volume 0, so switching back on is heard at
/// once. Sound files are read through the virtual file system and decoded from
/// memory by the audio device (platform/Audio.h) at their event's first play
/// (see `EventSound`), not at the scan. Main thread only.

#include "core/RefCounted.h"

#include <cstddef>
#include <functional>
#include <string>

class SoundPlay;

/// One play as the audio device sees it.
class PlatformSoundPlay : public RefCounted {
public:
    ~PlatformSoundPlay() override = default;
    /// Ends the play; nothing when it has ended already.
    virtual void stop() {}
    /// True while it is still sounding.
    virtual bool isPlaying() const { return false; }
    /// Its volume 0..1, or -1 once it has ended.
    virtual float volume() const { return -1.0f; }
};

/// One loaded sound file.
class PlatformSound : public RefCounted {
public:
    ~PlatformSound() override = default;
    /// Starts a play at the volume the effects or music switch asks for; null when
    /// nothing could be started.
    virtual StrongPtr<SoundPlay> play(bool isMusic);
};

/// The handle a caller gets for one play. Dropping it does not stop the play.
class SoundPlay : public RefCounted {
public:
    explicit SoundPlay(PlatformSoundPlay* platformPlay) : m_platformPlay(platformPlay) {}
    StrongPtr<PlatformSoundPlay> m_platformPlay;
};

/// Plays the event as an effect; null when there is no such event or it may not
/// start now (too soon after its last start).
StrongPtr<SoundPlay> playSound(const std::string& name);
/// Plays the event as an effect or as music.
StrongPtr<SoundPlay> playSoundEvent(const std::string& name, bool isMusic);
/// Switches the music to the event of that name; the same name keeps the current
/// music playing; a name of no event stops the music.
void playMusic(const std::string& name);
/// Stops the music and forgets its name.
void stopMusic();
/// Once per frame with the fixed frame period: advances the sound clock, drops
/// ended plays and applies switch changes to running plays.
void updateSound(float dt);

/// Holds the audio device shut: until `releaseAudioHold` neither the device
/// is opened nor the folders scanned. A `playMusic` meanwhile is remembered
/// (the last name wins, `stopMusic` forgets it) and started on release; an
/// effect (`playSound`, `playSoundEvent`) or `findSoundEvent` cannot wait and
/// ends the hold first. Start-up holds the device until the first picture is
/// on the screen: opening it (and, without a sound card, the fall back to the
/// silent driver) and decoding the first music need not delay that picture.
/// Nothing once the device is open.
void holdAudio();
/// Ends the hold: opens the device, scans the folders and starts the music
/// asked for during the hold. Nothing when not held.
void releaseAudioHold();
/// True between `holdAudio` and the hold's end.
bool isAudioHeld();

bool sfxMuted();
bool musicMuted();
/// Switches effects off (true) or on, and stores the choice in the settings.
void setSfxMuted(bool muted);
/// Switches music off (true) or on, and stores the choice in the settings.
void setMusicMuted(bool muted);

/// Seconds of sound-clock time: the sum of every `updateSound` dt.
float soundClock();
/// Decodes a sound file held in memory; null with `error` set when it cannot be
/// decoded. Opens the audio device when it is not open yet.
StrongPtr<PlatformSound> loadPlatformSound(const void* data, std::size_t size, bool looping, std::string& error);

class EventSound;
/// The event of that name, or null. Scans the folders first when not done yet.
EventSound* findSoundEvent(const std::string& name);
/// Sees every effect and music play asked for (`playSound`, `playSoundEvent`,
/// and the play of a new `playMusic` name), by name, before the event is
/// looked up, whether it then plays or not. An empty function removes it. For
/// tests, which record what game code asks to hear.
using SoundRequestHook = std::function<void(const std::string& name, bool isMusic)>;
void setSoundRequestHook(SoundRequestHook hook);

/// Forgets every event, play, switch and the music, closes the audio device and
/// restarts the clock, so the next call starts afresh. For tests.
void resetSoundForTests();
