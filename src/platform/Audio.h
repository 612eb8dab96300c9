#pragma once
/// The audio device: decodes whole sound files from memory and plays them on
/// numbered mixer channels, each with its own volume. Built on SDL2_mixer; the
/// mixer runs on its own thread, every call here is for the main thread.
///
/// When no sound card answers, the device opens on SDL's "dummy" driver, which
/// consumes the mix in real time without output, so headless runs behave like
/// silent ones and nothing ever blocks. When even that fails every call below is
/// a harmless no-op that plays nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// The mixing library (SDL_mixer), opened by the first `openAudio` rather than
/// linked: a program that never opens the device never loads it, nor the
/// many libraries its decoders need. When it cannot be opened, `openAudio`
/// fails and says why.
constexpr const char* kMixerLibraryName = "libSDL2_mixer-2.0.so.0";

/// A decoded sound, owned by the device until `closeAudio`.
struct AudioSound;

/// The handle of one play on one channel. A channel is reused once its play ends;
/// the serial tells a stale handle from the channel's current play.
struct AudioChannel {
    int index = -1;       ///< mixer channel, -1 when nothing was started
    unsigned serial = 0;  ///< which play of that channel this handle names
};

/// Opens the device with the given number of mixer channels; falls back to the
/// dummy driver when the default one fails. True when a device is open; on false
/// `error` says why and the device stays closed.
bool openAudio(int channels, std::string& error);
/// True between a successful `openAudio` and `closeAudio`.
bool isAudioOpen();
/// Stops every channel and frees every sound; all handles become stale.
void closeAudio();
/// The SDL audio driver in use ("dummy" when silent), empty when closed.
std::string audioDriverName();

/// Decodes a whole file held in memory (WAV, MP3, OGG ...). The bytes are copied;
/// the caller may free them at once. Null with `error` set when the data cannot be
/// decoded or no device is open. An MP3 whose LAME tag says how much silence its
/// encoder added before and after the sound comes without it, so a looping one
/// runs from its end into its start without a gap.
AudioSound* createAudioSound(const void* data, std::size_t size, bool looping, std::string& error);

/// Starts the sound on a free channel at volume 0..1 (a looping sound repeats until
/// stopped). The handle's index is -1 when no channel was free or no device is open.
AudioChannel playAudioSound(AudioSound* sound, float volume);
/// True while the handle's play is still sounding.
bool isChannelPlaying(AudioChannel channel);
/// Volume 0..1 of a play; no effect on a stale handle.
void setChannelVolume(AudioChannel channel, float volume);
/// The play's volume 0..1, or -1 when the handle is stale.
float channelVolume(AudioChannel channel);
/// Ends the play; no effect on a stale handle.
void stopChannel(AudioChannel channel);

/// A decoded sound as the mixer adds it into the mix: interleaved 16-bit
/// frames at the device's rate and channel count.
struct AudioSamples {
    std::vector<int16_t> samples;
    int rate = 0;
    int channels = 0;
};
/// The sound's samples; empty when no device is open or it mixes in another
/// format. What the game ships is measured with it (how loud a busy moment
/// gets); playing never needs it.
AudioSamples decodedAudioSamples(const AudioSound* sound);
