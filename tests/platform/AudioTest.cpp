#include "platform/Audio.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// A mono 16-bit sine tone as a complete WAV file in memory.
std::vector<uint8_t> makeWav(float seconds, int rate = 22050) {
    uint32_t samples = static_cast<uint32_t>(seconds * rate);
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put32(out, 36 + samples * 2);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, static_cast<uint32_t>(rate));
    put32(out, static_cast<uint32_t>(rate) * 2);
    put16(out, 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, samples * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.1))));
    }
    return out;
}

bool mixerLibraryLoaded() {
    void* library = dlopen(kMixerLibraryName, RTLD_LAZY | RTLD_NOLOAD);
    if (library) dlclose(library);
    return library != nullptr;
}

// Taken before any test runs: a linked library would be loaded by now.
const bool g_mixerLoadedAtStart = mixerLibraryLoaded();

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Never make noise on a developer's speakers.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        ASSERT_TRUE(openAudio(8, error)) << error;
    }
    void TearDown() override { closeAudio(); }
};

}  // namespace

TEST_F(AudioTest, OpensOnTheDummyDriverWithoutASoundCard) {
    EXPECT_TRUE(isAudioOpen());
    EXPECT_EQ(audioDriverName(), "dummy");
}

TEST_F(AudioTest, TheMixingLibraryIsLoadedByTheDeviceNotAtStart) {
    EXPECT_FALSE(g_mixerLoadedAtStart) << kMixerLibraryName << " is loaded before anything opened the device";
    EXPECT_TRUE(mixerLibraryLoaded());
}

TEST_F(AudioTest, CorruptDataIsRefusedWithAMessage) {
    std::vector<uint8_t> wav = makeWav(0.1f);
    std::vector<std::vector<uint8_t>> cases = {
        {},
        {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'},
        std::vector<uint8_t>(wav.begin(), wav.begin() + 20),  // header cut short
        std::vector<uint8_t>(4096, 0xff),
    };
    for (const auto& data : cases) {
        std::string error;
        EXPECT_EQ(createAudioSound(data.data(), data.size(), false, error), nullptr) << data.size();
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(AudioTest, ALoopingPlayRunsUntilStoppedAndKeepsItsVolume) {
    std::vector<uint8_t> wav = makeWav(0.05f);
    std::string error;
    AudioSound* sound = createAudioSound(wav.data(), wav.size(), true, error);
    ASSERT_NE(sound, nullptr) << error;
    wav.assign(wav.size(), 0);  // the device holds its own copy

    AudioChannel play = playAudioSound(sound, 0.0f);
    ASSERT_GE(play.index, 0);
    EXPECT_TRUE(isChannelPlaying(play));
    EXPECT_FLOAT_EQ(channelVolume(play), 0.0f);
    setChannelVolume(play, 1.0f);
    EXPECT_FLOAT_EQ(channelVolume(play), 1.0f);

    stopChannel(play);
    EXPECT_FALSE(isChannelPlaying(play));
}

TEST_F(AudioTest, AStaleHandleDoesNotReachTheChannelsNextPlay) {
    std::vector<uint8_t> wav = makeWav(0.05f);
    std::string error;
    AudioSound* sound = createAudioSound(wav.data(), wav.size(), true, error);
    ASSERT_NE(sound, nullptr) << error;

    std::vector<AudioChannel> plays;
    for (int i = 0; i < 8; ++i) plays.push_back(playAudioSound(sound, 1.0f));
    EXPECT_LT(playAudioSound(sound, 1.0f).index, 0) << "every channel is busy";

    AudioChannel old = plays[3];
    stopChannel(old);
    AudioChannel reused = playAudioSound(sound, 0.5f);
    ASSERT_EQ(reused.index, old.index);
    EXPECT_NE(reused.serial, old.serial);

    stopChannel(old);
    setChannelVolume(old, 0.0f);
    EXPECT_TRUE(isChannelPlaying(reused));
    EXPECT_FLOAT_EQ(channelVolume(reused), 0.5f);
    EXPECT_FALSE(isChannelPlaying(old));
    EXPECT_FLOAT_EQ(channelVolume(old), -1.0f);
}

TEST_F(AudioTest, AOneShotPlayEndsByItself) {
    std::vector<uint8_t> wav = makeWav(0.01f);
    std::string error;
    AudioSound* sound = createAudioSound(wav.data(), wav.size(), false, error);
    ASSERT_NE(sound, nullptr) << error;
    AudioChannel play = playAudioSound(sound, 1.0f);
    ASSERT_GE(play.index, 0);
    // The dummy driver mixes in real time: 10 ms of sound is over well within 5 s.
    for (int i = 0; i < 500 && isChannelPlaying(play); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(isChannelPlaying(play));
}

TEST_F(AudioTest, DecodesTheSampleMusicFile) {
    std::ifstream in(std::string(TARNWING_SOURCE_DIR) + "/data/assets/music/theme.mp3", std::ios::binary);
    ASSERT_TRUE(in) << "sample music missing";
    std::vector<char> mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    AudioSound* sound = createAudioSound(mp3.data(), mp3.size(), true, error);
    ASSERT_NE(sound, nullptr) << error;
    EXPECT_GE(playAudioSound(sound, 1.0f).index, 0);
}

namespace {

// One second of a 441 Hz sine (a whole number of cycles, so it loops without
// a seam) at 22.05 kHz, encoded as the game's music is, and once at 48 kbit/s,
// where lame leaves its tag out; made with
//   sox -R -n -r 22050 -c 1 -b 16 tone.wav synth 1 sine 441 gain -6
//   lame --quiet -m m -b 56 --resample 22.05 tone.wav tone441.mp3
//   lame --quiet -m m -b 48 --resample 22.05 tone.wav tone441-untagged.mp3
std::vector<char> readAudioFixture(const char* name) {
    std::ifstream in(std::string(TARNWING_TEST_DATA) + "/audio/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name << " missing";
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Where a decoded tone sounds: how many frames it has, the first frame that
// reaches a tenth of its peak and how many frames follow the last one that does.
struct ToneExtent {
    std::size_t frames = 0;
    std::size_t firstLoud = 0;
    std::size_t afterLastLoud = 0;
};

ToneExtent toneExtent(const AudioSamples& sound) {
    ToneExtent extent;
    if (sound.channels <= 0) return extent;
    const std::size_t channels = static_cast<std::size_t>(sound.channels);
    extent.frames = sound.samples.size() / channels;
    int peak = 0;
    for (int16_t sample : sound.samples) peak = std::max(peak, std::abs(static_cast<int>(sample)));
    auto loud = [&](std::size_t frame) {
        return 10 * std::abs(static_cast<int>(sound.samples[frame * channels])) >= peak;
    };
    while (extent.firstLoud < extent.frames && !loud(extent.firstLoud)) ++extent.firstLoud;
    while (extent.afterLastLoud < extent.frames && !loud(extent.frames - 1 - extent.afterLastLoud))
        ++extent.afterLastLoud;
    return extent;
}

}  // namespace

// An MP3 starts with the encoder's delay and the decoder's (576 + 529 samples)
// and ends padded to a whole frame: a loop plays both as a gap each time
// round. With the LAME tag, which says how long they are, the sound is the
// tone alone, from its first sample to its last; without it, all that was
// decoded.
TEST_F(AudioTest, AnMp3KeepsItsSoundWithoutTheEncodersDelayAndPaddingWhenItsTagGivesThem) {
    constexpr long kToneSamples = 22050;
    constexpr long kDelay = 576 + 529;
    constexpr long kFileSamples = 41 * 576;  // the untagged file's frames
    struct Case {
        const char* file;
        long samples;  ///< what the sound should hold, at the file's 22.05 kHz
        long before;   ///< how much of that comes before the tone
        long after;    ///< and after it
    };
    const Case cases[] = {
        {"tone441.mp3", kToneSamples, 0, 0},
        {"tone441-untagged.mp3", kFileSamples, kDelay, kFileSamples - kDelay - kToneSamples},
    };
    // The frames by which an edge may seem to move: a sine's first and last
    // samples are near zero, and the codec and the resampling blur an edge.
    constexpr double kSlack = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<char> mp3 = readAudioFixture(c.file);
        std::string error;
        AudioSound* sound = createAudioSound(mp3.data(), mp3.size(), true, error);
        ASSERT_NE(sound, nullptr) << error;
        const AudioSamples decoded = decodedAudioSamples(sound);
        ASSERT_GT(decoded.rate, 0);
        // Samples at 22.05 kHz as frames at the device's rate.
        auto frames = [&](long samples) { return std::lround(double(samples) * decoded.rate / 22050.0); };
        const ToneExtent extent = toneExtent(decoded);
        EXPECT_EQ(long(extent.frames), frames(c.samples));
        EXPECT_NEAR(double(extent.firstLoud), double(frames(c.before)), kSlack);
        EXPECT_NEAR(double(extent.afterLastLoud), double(frames(c.after)), kSlack);
    }
}

// A cut or damaged MP3 plays what it has or is refused with a message; its
// tag's numbers, however wrong, never give more sound than the file's frames.
// The tone's tag follows its first frame's header and side information: its
// frame count at byte 21, the encoder's delay and padding at bytes 154-156.
TEST_F(AudioTest, ACutOrDamagedMp3PlaysWhatItHasOrIsRefused) {
    const std::vector<char> whole = readAudioFixture("tone441.mp3");
    ASSERT_GT(whole.size(), 1000u);
    auto cut = [&](std::size_t size) { return std::vector<char>(whole.begin(), whole.begin() + std::ptrdiff_t(size)); };
    auto patched = [&](std::size_t at, std::initializer_list<unsigned char> bytes) {
        std::vector<char> data = whole;
        for (unsigned char byte : bytes) data[at++] = static_cast<char>(byte);
        return data;
    };
    std::vector<char> id3PastTheEnd = {'I', 'D', '3', 4, 0, 0, 0x7f, 0x7f, 0x7f, 0x7f};
    id3PastTheEnd.insert(id3PastTheEnd.end(), whole.begin(), whole.end());
    struct Case {
        const char* what;
        std::vector<char> data;
        bool plays;
    };
    const Case cases[] = {
        {"a frame header alone", cut(4), false},
        {"the tag cut short", cut(100), false},
        {"the tag's frame alone", cut(182), false},
        {"half the file", cut(whole.size() / 2), true},
        {"all but its last bytes", cut(whole.size() - 10), true},
        {"a tag counting no frames", patched(21, {0, 0, 0, 0}), true},
        {"a tag counting one frame", patched(21, {0, 0, 0, 1}), true},
        {"a tag counting four billion frames", patched(21, {0xff, 0xff, 0xff, 0xff}), true},
        {"the largest delay and padding", patched(154, {0xff, 0xff, 0xff}), true},
        {"an ID3 tag running past the end", id3PastTheEnd, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        AudioSound* sound = createAudioSound(c.data.data(), c.data.size(), true, error);
        if (!c.plays) {
            EXPECT_EQ(sound, nullptr);
            EXPECT_FALSE(error.empty());
            continue;
        }
        ASSERT_NE(sound, nullptr) << error;
        const AudioSamples samples = decodedAudioSamples(sound);
        ASSERT_GT(samples.channels, 0);
        const std::size_t frames = samples.samples.size() / static_cast<std::size_t>(samples.channels);
        EXPECT_GT(frames, 0u);
        // The file's 41 frames of sound, 576 samples each at 22.05 kHz, delay and padding and all.
        EXPECT_LE(frames, static_cast<std::size_t>(std::lround(41 * 576 * samples.rate / 22050.0)));
    }
}

TEST(AudioFallback, AFailingDriverFallsBackToTheSilentOne) {
    closeAudio();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    ASSERT_TRUE(openAudio(4, error)) << error;
    EXPECT_EQ(audioDriverName(), "dummy");
    closeAudio();
}

TEST(AudioClosed, EveryCallIsHarmless) {
    closeAudio();
    std::string error;
    char data[4] = {};
    EXPECT_EQ(createAudioSound(data, sizeof data, false, error), nullptr);
    AudioChannel none = playAudioSound(nullptr, 1.0f);
    EXPECT_LT(none.index, 0);
    EXPECT_FALSE(isChannelPlaying(none));
    stopChannel(none);
    setChannelVolume(none, 1.0f);
    EXPECT_EQ(audioDriverName(), "");
}
