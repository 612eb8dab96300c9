#pragma once
// Sound for tests without a device. `SoundRecorder` records every effect and
// music play that game code asks for while it exists, by name and in order,
// whether an event of that name plays or not. `FakePlay` and `FakeSound`
// stand in for loaded files, so an event's limits are checked without one.

#include "engine/Sound.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

class FakePlay : public PlatformSoundPlay {
public:
    void stop() override { m_stopped = true; }
    bool m_stopped = false;
};

class FakeSound : public PlatformSound {
public:
    StrongPtr<SoundPlay> play(bool) override {
        StrongPtr<FakePlay> play(new FakePlay);
        m_plays.push_back(play);
        return StrongPtr<SoundPlay>(new SoundPlay(play.get()));
    }
    std::vector<StrongPtr<FakePlay>> m_plays;
};

class SoundRecorder {
public:
    SoundRecorder() {
        setSoundRequestHook(
            [this](const std::string& name, bool isMusic) { (isMusic ? m_music : m_effects).push_back(name); });
    }
    ~SoundRecorder() { setSoundRequestHook({}); }
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    /// The effects asked for (`playSound`), in order.
    const std::vector<std::string>& effects() const { return m_effects; }
    /// The music asked for (`playMusic`), in order.
    const std::vector<std::string>& music() const { return m_music; }
    /// How often the effect was asked for.
    int count(const std::string& name) const { return int(std::count(m_effects.begin(), m_effects.end(), name)); }
    void clear() {
        m_effects.clear();
        m_music.clear();
    }

private:
    std::vector<std::string> m_effects;
    std::vector<std::string> m_music;
};
