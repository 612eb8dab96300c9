#pragma once
// Counts the sounds the game plays, by event name, on the game's own sample
// sounds: "/assets" is the repository's data/assets on SDL's silent audio
// driver, so `playSound` and `playMusic` run as in the game and every play
// they start is kept by its event. A test mounts its other folders as usual;
// the sound state is reset when the recorder is made and when it goes.

#include "engine/EventSound.h"
#include "engine/Sound.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"

#include <cstdlib>
#include <string>

class SoundRecorder {
public:
    SoundRecorder() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        resetSoundForTests();
        fs::mount("/assets", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assets"));
    }
    ~SoundRecorder() { resetSoundForTests(); }
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    /// Plays of the event started so far; -1 when there is no such event.
    int plays(const std::string& event) const {
        EventSound* e = findSoundEvent(event);
        return e ? int(e->m_plays.size()) : -1;
    }
    /// Lets the sound clock run a second, past every event's shortest repeat.
    void wait() const { updateSound(1.0f); }
};
