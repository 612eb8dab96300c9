#include "platform/Audio.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cmath>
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
