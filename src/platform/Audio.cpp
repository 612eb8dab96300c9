#include "platform/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <memory>
#include <vector>

struct AudioSound {
    Mix_Chunk* chunk = nullptr;
    bool looping = false;
    ~AudioSound() {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

namespace {

bool g_open = false;
std::vector<std::unique_ptr<AudioSound>> g_sounds;
// One serial per mixer channel, bumped by every play we start on it.
std::vector<unsigned> g_serials;
// Where the search for a free channel starts; keeps the search short.
int g_nextChannel = 0;

bool tryOpenDevice(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool isCurrent(AudioChannel channel) {
    return g_open && channel.index >= 0 && channel.index < static_cast<int>(g_serials.size()) &&
           g_serials[channel.index] == channel.serial;
}

int toMixVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

}  // namespace

bool openAudio(int channels, std::string& error) {
    if (g_open) return true;
    if (!tryOpenDevice(error)) {
        // No sound card (a headless machine or CI): the dummy driver mixes in real
        // time without output, so the game runs the same, only silent.
        std::string firstError = error;
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!tryOpenDevice(error)) {
            error = "no audio device (" + firstError + "), no dummy driver (" + error + ")";
            return false;
        }
    }
    // Decoders for compressed files; WAV needs none. A missing one only means
    // files of that kind fail to load, each with its own message.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    int allocated = Mix_AllocateChannels(std::max(channels, 1));
    g_serials.assign(static_cast<size_t>(allocated), 0);
    g_nextChannel = 0;
    g_open = true;
    return true;
}

bool isAudioOpen() { return g_open; }

void closeAudio() {
    if (!g_open) return;
    Mix_HaltChannel(-1);
    g_sounds.clear();
    g_serials.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

std::string audioDriverName() {
    const char* name = g_open ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

AudioSound* createAudioSound(const void* data, std::size_t size, bool looping, std::string& error) {
    if (!g_open) {
        error = "audio device not open";
        return nullptr;
    }
    if (!data || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        error = "empty or oversized sound data";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) {
        error = SDL_GetError();
        return nullptr;
    }
    // Closed here, not by the loader: some of its error paths forget to.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
    if (!chunk) error = Mix_GetError();
    SDL_RWclose(rw);
    if (!chunk) return nullptr;
    auto sound = std::make_unique<AudioSound>();
    sound->chunk = chunk;
    sound->looping = looping;
    g_sounds.push_back(std::move(sound));
    return g_sounds.back().get();
}

AudioChannel playAudioSound(AudioSound* sound, float volume) {
    AudioChannel result;
    if (!g_open || !sound) return result;
    int count = static_cast<int>(g_serials.size());
    // Pick the channel ourselves so its volume is set before the mixer thread can
    // hear a single sample of the new play: a channel keeps its last volume.
    for (int step = 0; step < count; ++step) {
        int index = (g_nextChannel + step) % count;
        if (Mix_Playing(index)) continue;
        Mix_Volume(index, toMixVolume(volume));
        if (Mix_PlayChannel(index, sound->chunk, sound->looping ? -1 : 0) < 0) return result;
        g_nextChannel = (index + 1) % count;
        result.index = index;
        result.serial = ++g_serials[index];
        return result;
    }
    return result;
}

bool isChannelPlaying(AudioChannel channel) { return isCurrent(channel) && Mix_Playing(channel.index) != 0; }

void setChannelVolume(AudioChannel channel, float volume) {
    if (isCurrent(channel)) Mix_Volume(channel.index, toMixVolume(volume));
}

float channelVolume(AudioChannel channel) {
    if (!isCurrent(channel)) return -1.0f;
    return static_cast<float>(Mix_Volume(channel.index, -1)) / MIX_MAX_VOLUME;
}

void stopChannel(AudioChannel channel) {
    if (isCurrent(channel)) Mix_HaltChannel(channel.index);
}
