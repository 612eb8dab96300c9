#include "platform/Audio.h"

#include "platform/SharedLibrary.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// SDL_mixer is opened at the first `openAudio`, not linked: its decoders
// bring some twenty libraries (MIDI synthesis with GLib among them) that
// every start would otherwise map and initialise before its first picture,
// which needs no sound. Once opened it stays for the process's life.
struct MixerLibrary {
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_Init) init = nullptr;
    decltype(&Mix_Quit) quit = nullptr;
    decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&Mix_LoadWAV_RW) loadWavRw = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_PlayChannelTimed) playChannelTimed = nullptr;
    decltype(&Mix_Playing) playing = nullptr;
    decltype(&Mix_Volume) volume = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;
    decltype(&Mix_QuerySpec) querySpec = nullptr;
};

// The library, opened on the first call; null with `error` set when it
// cannot be (the game then runs silent).
const MixerLibrary* mixerLibrary(std::string& error) {
    static MixerLibrary mixer;
    static bool tried = false;
    static std::string failure;
    if (!tried) {
        tried = true;
        std::string why;
        void* library = platform::openSharedLibrary(kMixerLibraryName, why);
        auto find = [&](const char* symbol, auto& function) {
            return platform::findSharedLibraryFunction(library, kMixerLibraryName, symbol, function, failure);
        };
        if (!library) {
            failure = std::string("the sound library ") + kMixerLibraryName + " cannot be loaded (" + why + ")";
        } else if (!find("Mix_OpenAudio", mixer.openAudio) || !find("Mix_CloseAudio", mixer.closeAudio) ||
                   !find("Mix_Init", mixer.init) || !find("Mix_Quit", mixer.quit) ||
                   !find("Mix_AllocateChannels", mixer.allocateChannels) || !find("Mix_LoadWAV_RW", mixer.loadWavRw) ||
                   !find("Mix_FreeChunk", mixer.freeChunk) || !find("Mix_PlayChannelTimed", mixer.playChannelTimed) ||
                   !find("Mix_Playing", mixer.playing) || !find("Mix_Volume", mixer.volume) ||
                   !find("Mix_HaltChannel", mixer.haltChannel) || !find("Mix_QuerySpec", mixer.querySpec)) {
            mixer.openAudio = nullptr;
        }
    }
    if (!mixer.openAudio) error = failure;
    return mixer.openAudio ? &mixer : nullptr;
}

// Set by the first successful `openAudio`; every call below that needs it
// runs only while the device is open.
const MixerLibrary* g_mix = nullptr;

}  // namespace

struct AudioSound {
    Mix_Chunk* chunk = nullptr;
    bool looping = false;
    ~AudioSound() {
        if (chunk) g_mix->freeChunk(chunk);
    }
};

namespace {

bool g_open = false;
std::vector<std::unique_ptr<AudioSound>> g_sounds;
// One serial per mixer channel, bumped by every play we start on it.
std::vector<unsigned> g_serials;
// Where the search for a free channel starts; keeps the search short.
int g_nextChannel = 0;

bool tryOpenDevice(const MixerLibrary& mix, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (mix.openAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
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
    const MixerLibrary* mix = mixerLibrary(error);
    if (!mix) return false;
    g_mix = mix;
    if (!tryOpenDevice(*mix, error)) {
        // No sound card (a headless machine or CI): the dummy driver mixes in real
        // time without output, so the game runs the same, only silent.
        std::string firstError = error;
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!tryOpenDevice(*mix, error)) {
            error = "no audio device (" + firstError + "), no dummy driver (" + error + ")";
            return false;
        }
    }
    // Decoders for compressed files; WAV needs none. A missing one only means
    // files of that kind fail to load, each with its own message.
    mix->init(MIX_INIT_MP3 | MIX_INIT_OGG);
    int allocated = mix->allocateChannels(std::max(channels, 1));
    g_serials.assign(static_cast<size_t>(allocated), 0);
    g_nextChannel = 0;
    g_open = true;
    return true;
}

bool isAudioOpen() { return g_open; }

void closeAudio() {
    if (!g_open) return;
    g_mix->haltChannel(-1);
    g_sounds.clear();
    g_serials.clear();
    g_mix->closeAudio();
    g_mix->quit();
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
    Mix_Chunk* chunk = g_mix->loadWavRw(rw, 0);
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
        if (g_mix->playing(index)) continue;
        g_mix->volume(index, toMixVolume(volume));
        if (g_mix->playChannelTimed(index, sound->chunk, sound->looping ? -1 : 0, -1) < 0) return result;
        g_nextChannel = (index + 1) % count;
        result.index = index;
        result.serial = ++g_serials[index];
        return result;
    }
    return result;
}

bool isChannelPlaying(AudioChannel channel) { return isCurrent(channel) && g_mix->playing(channel.index) != 0; }

void setChannelVolume(AudioChannel channel, float volume) {
    if (isCurrent(channel)) g_mix->volume(channel.index, toMixVolume(volume));
}

float channelVolume(AudioChannel channel) {
    if (!isCurrent(channel)) return -1.0f;
    return static_cast<float>(g_mix->volume(channel.index, -1)) / MIX_MAX_VOLUME;
}

void stopChannel(AudioChannel channel) {
    if (isCurrent(channel)) g_mix->haltChannel(channel.index);
}

AudioSamples decodedAudioSamples(const AudioSound* sound) {
    AudioSamples result;
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (!g_open || !sound || !g_mix->querySpec(&rate, &format, &channels) || format != AUDIO_S16SYS) return result;
    const auto* samples = reinterpret_cast<const int16_t*>(sound->chunk->abuf);
    result.samples.assign(samples, samples + sound->chunk->alen / sizeof(int16_t));
    result.rate = rate;
    result.channels = channels;
    return result;
}
