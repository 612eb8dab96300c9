/*
 * Maps event names to plays on the audio device's channels, with the shared bookkeeping kept in
 * one state object. initSound opens the device and scans the asset folders once, and
 * playSoundEvent looks the name up among the events found there. A play started by MixerSound
 * joins the active list, which updateSound walks to drop ended plays and to apply switch changes.
 * During a hold initSound does nothing and playMusic only records its name; releaseAudioHold then
 * initialises and starts that music. Without a device the event map stays empty and play requests
 * yield null.
 */
#include "engine/Sound.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "engine/Config.h"
#include "engine/EventSound.h"
#include "fs/FileSystem.h"
#include "platform/Audio.h"

#include <map>
#include <utility>
#include <vector>

namespace {

// Channels the device mixes at most; far more than a battle ever sounds at once.
constexpr int kChannels = 3000;

// One play on a mixer channel; remembers which switch state its volume follows.
class MixerSoundPlay : public PlatformSoundPlay {
public:
    MixerSoundPlay(AudioChannel channel, bool isMusic, bool appliedMute)
        : m_channel(channel), m_isMusic(isMusic), m_appliedMute(appliedMute) {}

    void stop() override {
        if (m_channel.index < 0) return;
        stopChannel(m_channel);
        // With the channel cleared, a second stop does nothing, the play reports volume -1, and
        // the next updateSound drops it from the active list.
        m_channel = AudioChannel();
    }
    bool isPlaying() const override { return m_channel.index >= 0 && isChannelPlaying(m_channel); }
    float volume() const override { return m_channel.index >= 0 ? channelVolume(m_channel) : -1.0f; }

    AudioChannel m_channel;  ///< index -1 once stopped or ended
    bool m_isMusic;
    bool m_appliedMute;  ///< the switch state its volume was last set for
};

class MixerSound : public PlatformSound {
public:
    explicit MixerSound(AudioSound* sound) : m_sound(sound) {}
    StrongPtr<SoundPlay> play(bool isMusic) override;

    AudioSound* m_sound;  ///< owned by the audio device
};

struct SoundState {
    bool initialised = false;
    bool held = false;          // `holdAudio`: no device, no scan until released
    bool musicWaiting = false;  // `musicName` asked for during the hold, started on release
    bool switchesRead = false;
    bool sfxMuted = false;
    bool musicMuted = false;
    float clock = 0.0f;
    std::map<std::string, StrongPtr<EventSound>> events;
    std::vector<StrongPtr<MixerSoundPlay>> active;
    StrongPtr<SoundPlay> music;
    std::string musicName;
};

SoundState& state() {
    static SoundState s;
    return s;
}

// Outside the state: a reset between tests leaves a recorder in place.
SoundRequestHook& requestHook() {
    static SoundRequestHook hook;
    return hook;
}

void readSwitches() {
    SoundState& s = state();
    if (s.switchesRead) return;
    s.switchesRead = true;
    if (!g_config) return;  // before start-up made the settings: both on
    // The settings store "on" while the state stores "muted", hence the negation here and in the
    // setters. A missing entry counts as on.
    s.sfxMuted = !g_config->getBool("sound.sfxOn", true);
    s.musicMuted = !g_config->getBool("sound.musicOn", true);
}

bool mutedFor(bool isMusic) { return isMusic ? musicMuted() : sfxMuted(); }

// An open that fails leaves nothing behind here, so a later call tries again. initSound makes its
// own attempt only once.
bool ensureAudio() {
    if (isAudioOpen()) return true;
    std::string error;
    if (openAudio(kChannels, error)) return true;
    logText("sound", formatMessage("no audio device: %s; the game runs silent", error.c_str()).c_str());
    return false;
}

void scanFolder(const std::string& folder, const char* extension, bool isMusic) {
    std::vector<fs::GlobRet> files;
    fs::glob(folder, extension, files);
    SoundState& s = state();
    for (const fs::GlobRet& file : files) {
        std::string name = soundEventName(file.name);
        StrongPtr<EventSound>& event = s.events[name];
        // The first file of an event decides this flag; later variants join the existing event.
        // "Loop" is looked for in the event name, not the file name: engineLoop_1.wav gives
        // engineLoop and sets it, while engine_Loop.wav gives engine and does not.
        if (!event) event = StrongPtr<EventSound>(new EventSound(name.find("Loop") != std::string::npos || isMusic));
        event->addPendingVariant(folder + file.folder + file.name);
    }
}

void initSound() {
    SoundState& s = state();
    if (s.initialised || s.held) return;
    // Set before the device is tried, so a failed open is not repeated on every frame's
    // updateSound.
    s.initialised = true;
    // Without a device no file could be decoded: leave the events empty, every
    // play then yields nothing.
    if (!ensureAudio()) return;
    // Effects come first, so an event name found in both folders is created by its effect file and
    // the music file becomes a further variant of it.
    scanFolder("/assets/sfx", ".wav", false);
    scanFolder("/assets/music", ".mp3", true);
}

// Starts the channel at the volume the switch asks for now and records that switch state, so
// updateSound touches the volume only after a change.
StrongPtr<SoundPlay> MixerSound::play(bool isMusic) {
    bool muted = mutedFor(isMusic);
    AudioChannel channel = playAudioSound(m_sound, muted ? 0.0f : 1.0f);
    if (channel.index < 0) return {};
    StrongPtr<MixerSoundPlay> platformPlay(new MixerSoundPlay(channel, isMusic, muted));
    // This reference keeps the play tracked after the caller drops its handle; without it a later
    // switch change would not reach the channel.
    state().active.push_back(platformPlay);
    return StrongPtr<SoundPlay>(new SoundPlay(platformPlay.get()));
}

}  // namespace

StrongPtr<SoundPlay> PlatformSound::play(bool) { return {}; }

StrongPtr<PlatformSound> loadPlatformSound(const void* data, std::size_t size, bool looping, std::string& error) {
    if (!ensureAudio()) {
        error = "no audio device";
        return {};
    }
    AudioSound* sound = createAudioSound(data, size, looping, error);
    if (!sound) return {};
    return StrongPtr<PlatformSound>(new MixerSound(sound));
}

StrongPtr<SoundPlay> playSound(const std::string& name) { return playSoundEvent(name, false); }

StrongPtr<SoundPlay> playSoundEvent(const std::string& name, bool isMusic) {
    // An effect cannot wait for the hold's end: it ends the hold.
    releaseAudioHold();
    if (requestHook()) requestHook()(name, isMusic);
    EventSound* event = findSoundEvent(name);
    return event ? event->play(isMusic) : StrongPtr<SoundPlay>();
}

void playMusic(const std::string& name) {
    initSound();
    SoundState& s = state();
    logChannelMessage("sfxAndroid", "music start %s", name.c_str());
    if (name == s.musicName) return;
    // Recorded before the play is tried, so asking again for a name that has no event returns
    // early above instead of searching again.
    s.musicName = name;
    // Dropping the handle alone would leave the old music sounding, so it is stopped first.
    if (s.music && s.music->m_platformPlay) s.music->m_platformPlay->stop();
    s.music.reset();
    if (s.held) {
        s.musicWaiting = true;
        return;
    }
    s.music = playSoundEvent(name, true);
    logChannelMessage("sfxAndroid", "music start end %s", name.c_str());
}

void holdAudio() {
    SoundState& s = state();
    // Once the device is open there is nothing left to hold back.
    if (!s.initialised) s.held = true;
}

void releaseAudioHold() {
    SoundState& s = state();
    if (!s.held) return;
    // Cleared first because initSound returns early while held, and because playSoundEvent below
    // calls this function again, which must then return at once.
    s.held = false;
    initSound();
    if (!s.musicWaiting) return;
    s.musicWaiting = false;
    s.music = playSoundEvent(s.musicName, true);
    logChannelMessage("sfxAndroid", "music start end %s", s.musicName.c_str());
}

bool isAudioHeld() { return state().held; }

void setSoundRequestHook(SoundRequestHook hook) { requestHook() = std::move(hook); }

void stopMusic() {
    SoundState& s = state();
    if (s.music && s.music->m_platformPlay) s.music->m_platformPlay->stop();
    s.music.reset();
    // Forgetting the name lets playMusic start the same music again; otherwise it would take it
    // for the current one.
    s.musicName.clear();
    s.musicWaiting = false;
}

void updateSound(float dt) {
    initSound();
    SoundState& s = state();
    s.clock += dt;
    for (size_t i = 0; i < s.active.size();) {
        MixerSoundPlay& play = *s.active[i];
        // Clearing the channel of a play that ended by itself makes handles still held by callers
        // report it as ended too.
        if (play.m_channel.index >= 0 && !isChannelPlaying(play.m_channel)) play.m_channel = AudioChannel();
        if (play.m_channel.index < 0) {
            // Order does not matter here: move the last entry into the gap.
            s.active[i] = s.active.back();
            s.active.pop_back();
            // The index stays put because the entry moved into this slot has not been looked at
            // yet.
            continue;
        }
        bool muted = mutedFor(play.m_isMusic);
        // Switching effects off during a play makes muted true against a recorded false, so the
        // volume goes to 0 once; on the next frame both are true and nothing is set.
        if (muted != play.m_appliedMute) {
            play.m_appliedMute = muted;
            setChannelVolume(play.m_channel, muted ? 0.0f : 1.0f);
        }
        ++i;
    }
}

bool sfxMuted() {
    readSwitches();
    return state().sfxMuted;
}

bool musicMuted() {
    readSwitches();
    return state().musicMuted;
}

void setSfxMuted(bool muted) {
    // Reads the stored switches first; otherwise the first later query would load them over the
    // choice made here.
    readSwitches();
    state().sfxMuted = muted;
    if (g_config) g_config->setBool("sound.sfxOn", !muted);
}

void setMusicMuted(bool muted) {
    readSwitches();
    state().musicMuted = muted;
    if (g_config) g_config->setBool("sound.musicOn", !muted);
}

float soundClock() { return state().clock; }

EventSound* findSoundEvent(const std::string& name) {
    releaseAudioHold();
    initSound();
    auto found = state().events.find(name);
    return found == state().events.end() ? nullptr : found->second.get();
}

void resetSoundForTests() {
    SoundState& s = state();
    // Plays are stopped and the state is replaced while the device is still open; closing it comes
    // last.
    for (auto& play : s.active) play->stop();
    s = SoundState();
    closeAudio();
}
