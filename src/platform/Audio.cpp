#include "platform/Audio.h"

#include "platform/SharedLibrary.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <mpg123.h>

#include <algorithm>
#include <cstring>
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

// The MP3 decoder, which the mixing library uses too, opened at the first MP3.
// We decode MP3 data ourselves because the mixer's own loader cannot give
// back the sound as it was encoded. An encoder starts every file with a delay
// (with the decoder's own, 1105 samples: 50 ms at 22 kHz) and pads its end to
// a whole frame, which a loop plays as a gap each time round; the LAME tag
// says how long both are, and the decoder's gapless mode trims them. But the
// mixer's loader, resampling to the device's rate as it decodes, often drops
// some 500 of the last samples the decoder gives it: with the padding
// trimmed, that is the end of the sound itself.
constexpr const char* kMpg123LibraryName = "libmpg123.so.0";

struct Mpg123Library {
    decltype(&mpg123_init) init = nullptr;
    decltype(&mpg123_new) create = nullptr;
    decltype(&mpg123_delete) destroy = nullptr;
    decltype(&mpg123_param2) param = nullptr;
    decltype(&mpg123_format_none) formatNone = nullptr;
    decltype(&mpg123_format) format = nullptr;
    decltype(&mpg123_rates) rates = nullptr;
    decltype(&mpg123_open_feed) openFeed = nullptr;
    decltype(&mpg123_feed) feed = nullptr;
    decltype(&mpg123_read) read = nullptr;
    decltype(&mpg123_getformat) getFormat = nullptr;
};

// The decoder, opened on the first call; null when it cannot be (MP3 data then
// goes to the mixer's own loader, as any other kind does).
const Mpg123Library* mpg123Library() {
    static Mpg123Library mpg;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::string why;
        void* library = platform::openSharedLibrary(kMpg123LibraryName, why);
        auto find = [&](const char* symbol, auto& function) {
            return platform::findSharedLibraryFunction(library, kMpg123LibraryName, symbol, function, why);
        };
        if (!library || !find("mpg123_init", mpg.init) || !find("mpg123_new", mpg.create) ||
            !find("mpg123_delete", mpg.destroy) || !find("mpg123_param2", mpg.param) ||
            !find("mpg123_format_none", mpg.formatNone) || !find("mpg123_format", mpg.format) ||
            !find("mpg123_rates", mpg.rates) || !find("mpg123_open_feed", mpg.openFeed) ||
            !find("mpg123_feed", mpg.feed) || !find("mpg123_read", mpg.read) ||
            !find("mpg123_getformat", mpg.getFormat) || mpg.init() != MPG123_OK) {
            mpg.read = nullptr;
        }
    }
    return mpg.read ? &mpg : nullptr;
}

// What the mixer's loader takes for MP3: an ID3 tag or a layer III frame's sync.
bool looksLikeMp3(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    return size >= 3 && (std::memcmp(bytes, "ID3", 3) == 0 || (bytes[0] == 0xff && (bytes[1] & 0xe6) == 0xe2));
}

constexpr std::size_t kWavHeaderSize = 44;

void putLittleEndian(std::vector<uint8_t>& out, std::size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The whole MP3 as 16-bit PCM at its own rate and channel count, without the
// encoder's delay and padding when its LAME tag gives them (a file without
// the tag keeps both), wrapped as a WAV file for the mixer's loader, which
// converts that to the device's format as it does every effect. Empty when
// the decoder cannot be opened or finds no sound in the data.
std::vector<uint8_t> decodeMp3AsWav(const void* data, std::size_t size) {
    const Mpg123Library* mpg = mpg123Library();
    if (!mpg) return {};
    int status = MPG123_OK;
    std::unique_ptr<mpg123_handle, decltype(mpg->destroy)> handle(mpg->create(nullptr, &status), mpg->destroy);
    if (!handle || status != MPG123_OK) return {};
    mpg123_handle* mh = handle.get();
    if (mpg->param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0) != MPG123_OK ||
        mpg->formatNone(mh) != MPG123_OK)
        return {};
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg->rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i)
        mpg->format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg->openFeed(mh) != MPG123_OK || mpg->feed(mh, static_cast<const unsigned char*>(data), size) != MPG123_OK)
        return {};

    std::vector<uint8_t> wav(kWavHeaderSize);
    std::size_t used = kWavHeaderSize;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    constexpr std::size_t kReadSize = 64 * 1024;  // many frames' worth: every read that succeeds gives sound
    for (;;) {
        wav.resize(used + kReadSize);
        std::size_t done = 0;
        const int result = mpg->read(mh, wav.data() + used, kReadSize, &done);
        used += std::min(done, kReadSize);
        if (result == MPG123_NEW_FORMAT) {
            long newRate = 0;
            int newChannels = 0;
            if (mpg->getFormat(mh, &newRate, &newChannels, &encoding) != MPG123_OK) return {};
            // A stream whose format changes partway is no single sound.
            if (used > kWavHeaderSize && (newRate != rate || newChannels != channels)) return {};
            rate = newRate;
            channels = newChannels;
        } else if (result != MPG123_OK || done == 0) {
            // The decoder has used up the data (it waits for more, or knows the
            // stream's end from its tag); anything else is an error.
            if (result != MPG123_NEED_MORE && result != MPG123_DONE && result != MPG123_OK) return {};
            break;
        }
    }
    const std::size_t pcmBytes = used - kWavHeaderSize;
    if (pcmBytes == 0 || rate <= 0 || (channels != 1 && channels != 2) || encoding != MPG123_ENC_SIGNED_16 ||
        used > static_cast<std::size_t>(INT32_MAX))
        return {};
    wav.resize(used);
    const uint32_t frameBytes = static_cast<uint32_t>(channels) * 2;
    std::memcpy(wav.data(), "RIFF", 4);
    putLittleEndian(wav, 4, static_cast<uint32_t>(used - 8), 4);
    std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
    putLittleEndian(wav, 16, 16, 4);  // the format chunk's size
    putLittleEndian(wav, 20, 1, 2);   // integer PCM
    putLittleEndian(wav, 22, static_cast<uint32_t>(channels), 2);
    putLittleEndian(wav, 24, static_cast<uint32_t>(rate), 4);
    putLittleEndian(wav, 28, static_cast<uint32_t>(rate) * frameBytes, 4);
    putLittleEndian(wav, 32, frameBytes, 2);
    putLittleEndian(wav, 34, 16, 2);  // bits a sample
    std::memcpy(wav.data() + 36, "data", 4);
    putLittleEndian(wav, 40, static_cast<uint32_t>(pcmBytes), 4);
    return wav;
}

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
    // MP3 data the decoder cannot read goes to the mixer's loader as it is,
    // which says what is wrong with it.
    const std::vector<uint8_t> decoded = looksLikeMp3(data, size) ? decodeMp3AsWav(data, size) : std::vector<uint8_t>();
    if (!decoded.empty()) {
        data = decoded.data();
        size = decoded.size();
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
