/*
 * Tests the sound layer from file names to running plays: how files are grouped into events, when
 * they are decoded, how often an event may start, and how muting, music and the held device
 * behave. Most tests copy sample files into a scratch assets folder, start plays by event name and
 * then look into the `EventSound` and its plays. Time passes only through `updateSound`, whose
 * argument is in seconds, so each test decides exactly how far apart two plays are. Files have to
 * be copied before the first call that reads the folders. The sound state and `g_config` are
 * global, so the fixture resets both around each test.
 */
#include "engine/Sound.h"

#include "LogCapture.h"
#include "SoundRecorder.h"
#include "engine/Config.h"
#include "engine/EventSound.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "platform/Audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// A path on disk, not in the mounted file system: `copySample` reads the samples directly, while
// the code under test sees just the copies under "/assets".
const std::string kSamples = std::string(TARNWING_SOURCE_DIR) + "/data/assets/";

// Assets and settings in a scratch folder; the device on SDL's silent driver.
class SoundTest : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        // SDL reads this variable when its audio starts, so it has to be set before anything opens
        // the device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        resetSoundForTests();
        fs::mount("/assets", new fs::MountImplFopen(m_data.at("assets")));
        fs::mount("/config", new fs::MountImplFopen(m_data.at("config")));
        g_config = StrongPtr<Config>(new Config("/config/config.xml"));
    }
    // Undoes the set-up in reverse: the sound state goes first, while the settings and mounts it
    // works with still exist.
    void TearDown() override {
        resetSoundForTests();
        g_config.reset();
        FsTest::TearDown();
    }
    // `to` is relative to the scratch assets folder. A failed ASSERT leaves only this helper, so
    // the test itself goes on without the file.
    void copySample(const std::string& from, const std::string& to) {
        std::ifstream in(kSamples + from, std::ios::binary);
        ASSERT_TRUE(in) << from;
        std::stringstream bytes;
        bytes << in.rdbuf();
        m_data.write("assets/" + to, bytes.str());
    }

    // As a member it is made before `SetUp` and destroyed after `TearDown`, so lines logged by
    // either are captured too.
    LogCapture m_log;
    ScratchFolder m_data;
};

}  // namespace

// "a.b_c.wav" rules out a cut at the last dot, which would leave "a.b". "_lead.wav" shows that a
// name may come out empty.
TEST(SoundEventName, CutsAtTheFirstDotThenTheFirstUnderscore) {
    const std::pair<const char*, const char*> cases[] = {
        {"hit_1.wav", "hit"},   {"engineLoop_a.wav", "engineLoop"},
        {"theme.mp3", "theme"}, {"a.b_c.wav", "a"},
        {"x_y_z.wav", "x"},     {"_lead.wav", ""},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(soundEventName(c.first), c.second) << c.first;
}

TEST_F(SoundTest, EventsComeFromTheFileNamesOfBothFoldersAndDecodeAtTheirFirstPlay) {
    copySample("sfx/engineLoop_a.wav", "sfx/engineLoop_a.wav");
    copySample("sfx/engineLoop_b.wav", "sfx/engineLoop_b.wav");
    // One hit file goes into a subfolder, yet both must end up in the single event "hit": the name
    // comes from the file, not from its folder.
    copySample("sfx/hit_1.wav", "sfx/deeper/hit_1.wav");
    copySample("sfx/hit_2.wav", "sfx/hit_2.wav");
    copySample("music/theme.mp3", "music/theme.mp3");
    copySample("music/theme.mp3", "sfx/notAnEffect.mp3");
    m_data.write("assets/sfx/broken.wav", "RIFF....WAVEnonsense");
    m_data.write("assets/music/noise_1.mp3", std::string(3000, '\x55'));

    updateSound(1.0f / 60);

    struct Case {
        const char* name;
        size_t files;
        size_t variants;  // decoded at the first play
        bool looping;
    };
    const Case cases[] = {
        {"engineLoop", 2, 2, true}, {"hit", 2, 2, false},  {"theme", 1, 1, true},
        {"broken", 1, 0, false},    {"noise", 1, 0, true},
    };
    for (const Case& c : cases) {
        EventSound* event = findSoundEvent(c.name);
        ASSERT_NE(event, nullptr) << c.name;
        EXPECT_EQ(event->m_pendingPaths.size(), c.files) << c.name;
        EXPECT_TRUE(event->m_variants.empty()) << c.name << ": nothing is decoded before the event plays";
        EXPECT_EQ(event->m_looping, c.looping) << c.name;
    }
    EXPECT_EQ(findSoundEvent("notAnEffect"), nullptr);
    EXPECT_TRUE(m_log.lines("sound").empty()) << "a file that will not decode is reported at its first play";

    // The first play turns pending paths into variants and clears the pending list even when
    // decoding fails, so a bad file is not tried again. The order of the rows also fixes the order
    // of the two log lines below: broken, then noise.
    for (const Case& c : cases) {
        EXPECT_EQ(bool(playSound(c.name)), c.variants > 0) << c.name << ": a file that did not load plays nothing";
        EventSound* event = findSoundEvent(c.name);
        EXPECT_EQ(event->m_variants.size(), c.variants) << c.name;
        EXPECT_TRUE(event->m_pendingPaths.empty()) << c.name;
    }
    std::vector<std::string> logged = m_log.lines("sound");
    ASSERT_EQ(logged.size(), 2u);
    // `rfind` with position 0 tests for a prefix, so whatever follows the path in the message is
    // left open.
    EXPECT_EQ(logged[0].rfind("cannot decode sound /assets/sfx/broken.wav", 0), 0u) << logged[0];
    EXPECT_EQ(logged[1].rfind("cannot decode sound /assets/music/noise_1.mp3", 0), 0u) << logged[1];

    // Moves the clock past the shortest repeat time, so "hit" may start again below and the
    // refusal of "broken" cannot be blamed on the rate limit.
    updateSound(1.0f);
    EXPECT_FALSE(playSound("broken"));
    EXPECT_FALSE(playSound("noise"));
    EXPECT_EQ(m_log.lines("sound").size(), 2u) << "reported once, not at every play";
    EXPECT_FALSE(playSound("nothing"));
    EXPECT_TRUE(playSound("hit"));
}

// Starts are tried at 0, 0.05, 0.1, 0.2 and 0.3 s on an event built by hand around a fake sound.
// The one at 0.05 is refused and does not restart the wait, or the one at 0.1 would fail as well.
TEST_F(SoundTest, PlaysAreLimitedInRateAndNumber) {
    updateSound(0.0f);
    StrongPtr<EventSound> event(new EventSound(false));
    StrongPtr<FakeSound> sound(new FakeSound);
    event->m_variants.push_back(sound);

    EXPECT_TRUE(event->play(false));
    updateSound(0.05f);
    EXPECT_FALSE(event->play(false)) << "within 0.1 s of the last start";
    updateSound(0.05f);
    EXPECT_TRUE(event->play(false));
    updateSound(0.1f);
    EXPECT_TRUE(event->play(false));
    ASSERT_EQ(sound->m_plays.size(), 3u);
    EXPECT_FALSE(sound->m_plays[0]->m_stopped);

    updateSound(0.1f);
    EXPECT_TRUE(event->play(false));
    EXPECT_TRUE(sound->m_plays[0]->m_stopped) << "the fourth play stops the oldest";
    EXPECT_FALSE(sound->m_plays[1]->m_stopped);
    // The event holds on to three plays at most, while the fake sound still lists all four, which
    // is why its first entry can be checked after being stopped.
    EXPECT_EQ(event->m_plays.size(), 3u);

    // An event without variants has nothing to start and refuses.
    StrongPtr<EventSound> empty(new EventSound(false));
    EXPECT_FALSE(empty->play(false));
}

TEST_F(SoundTest, SwitchesSilenceRunningAndNewPlaysOfTheirKindOnly) {
    copySample("sfx/engineLoop_a.wav", "sfx/engineLoop_a.wav");
    copySample("music/theme.mp3", "music/theme.mp3");
    playMusic("theme");
    StrongPtr<SoundPlay> engine = playSound("engineLoop");
    ASSERT_TRUE(engine);
    updateSound(0.2f);
    EXPECT_FLOAT_EQ(engine->m_platformPlay->volume(), 1.0f);

    setSfxMuted(true);
    EXPECT_FLOAT_EQ(engine->m_platformPlay->volume(), 1.0f) << "changes apply at the next update";
    // Running plays take on a switch in `updateSound`. A play started while muted has volume 0 at
    // once, as `second` shows without a further update.
    updateSound(0.2f);
    EXPECT_FLOAT_EQ(engine->m_platformPlay->volume(), 0.0f);
    StrongPtr<SoundPlay> second = playSound("engineLoop");
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->m_platformPlay->isPlaying()) << "a switched-off sound still plays";
    EXPECT_FLOAT_EQ(second->m_platformPlay->volume(), 0.0f);
    EXPECT_FLOAT_EQ(findSoundEvent("theme")->m_plays.back()->m_platformPlay->volume(), 1.0f);
    // The setting has the opposite sense of the call: muting stores false under "sound.sfxOn".
    // With true as the default, false can only come from a stored value.
    EXPECT_FALSE(g_config->getBool("sound.sfxOn", true)) << "the choice is stored";

    setSfxMuted(false);
    setMusicMuted(true);
    updateSound(0.2f);
    EXPECT_FLOAT_EQ(second->m_platformPlay->volume(), 1.0f);
    EXPECT_FLOAT_EQ(findSoundEvent("theme")->m_plays.back()->m_platformPlay->volume(), 0.0f);
    EXPECT_FALSE(g_config->getBool("sound.musicOn", true));
}

TEST_F(SoundTest, SwitchesAreReadFromTheSettings) {
    g_config->setBool("sound.sfxOn", false);
    g_config->setBool("sound.musicOn", true);
    EXPECT_TRUE(sfxMuted());
    EXPECT_FALSE(musicMuted());
}

TEST_F(SoundTest, MusicKeepsPlayingUnderItsOwnNameAndStopsForAnUnknownOne) {
    copySample("music/theme.mp3", "music/theme.mp3");
    playMusic("theme");
    EventSound* theme = findSoundEvent("theme");
    ASSERT_NE(theme, nullptr);
    ASSERT_EQ(theme->m_plays.size(), 1u);
    StrongPtr<SoundPlay> music = theme->m_plays[0];

    // A full second passes, so it is the unchanged name that prevents a second start and not the
    // 0.1 s limit.
    updateSound(1.0f);
    playMusic("theme");
    EXPECT_EQ(theme->m_plays.size(), 1u) << "not restarted";
    EXPECT_TRUE(music->m_platformPlay->isPlaying());

    playMusic("noSuchMusic");
    EXPECT_FALSE(music->m_platformPlay->isPlaying());
    // Each request logs "music start". The "start end" line is missing for the second request,
    // where the music simply plays on, but is written for the unknown name although nothing plays.
    EXPECT_EQ(m_log.lines("sfxAndroid"),
              (std::vector<std::string>{"music start theme", "music start end theme", "music start theme",
                                        "music start noSuchMusic", "music start end noSuchMusic"}));

    playMusic("theme");
    // The stopped play is still in the list, so the new one is at index 1.
    ASSERT_EQ(theme->m_plays.size(), 2u);
    EXPECT_TRUE(theme->m_plays[1]->m_platformPlay->isPlaying());
    stopMusic();
    EXPECT_FALSE(theme->m_plays[1]->m_platformPlay->isPlaying());
}

// While held the device stays shut and the folders unread; music asked for
// meanwhile starts on release.
TEST_F(SoundTest, AHeldDeviceOpensOnReleaseAndStartsTheMusicAskedForMeanwhile) {
    copySample("music/theme.mp3", "music/theme.mp3");
    copySample("music/theme.mp3", "music/other.mp3");
    struct Case {
        const char* what;
        std::function<void()> duringHold;
        const char* playing;  // the music playing after the release, "" for none
    };
    const Case cases[] = {
        {"asked once", [] { playMusic("theme"); }, "theme"},
        {"the last asked wins",
         [] {
             playMusic("theme");
             playMusic("other");
         },
         "other"},
        {"stopped again",
         [] {
             playMusic("theme");
             stopMusic();
         },
         ""},
        {"nothing asked", [] {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left the device open, and holding has no effect on an open device.
        resetSoundForTests();
        holdAudio();
        c.duringHold();
        updateSound(1.0f / 60);
        EXPECT_TRUE(isAudioHeld());
        EXPECT_FALSE(isAudioOpen()) << "the device waits for the release";

        // The log runs on through all cases. Counting here leaves out the "music start" lines
        // written during the hold, so the slice below has just what the release itself logged.
        const size_t loggedBefore = m_log.lines("sfxAndroid").size();
        releaseAudioHold();
        EXPECT_FALSE(isAudioHeld());
        EXPECT_TRUE(isAudioOpen());
        // `lines` builds a new vector on each call, so both iterators of the slice must come from
        // this one copy.
        const std::vector<std::string> logged = m_log.lines("sfxAndroid");
        const std::vector<std::string> started(logged.begin() + std::ptrdiff_t(loggedBefore), logged.end());
        EXPECT_EQ(started, *c.playing ? std::vector<std::string>{std::string("music start end ") + c.playing}
                                      : std::vector<std::string>{})
            << "only music that starts is reported as started";
        // Checking both names also proves that music replaced during the hold was never started:
        // after theme, then other, theme has no plays.
        for (const char* music : {"theme", "other"}) {
            EventSound* event = findSoundEvent(music);
            ASSERT_NE(event, nullptr) << music;
            const bool expected = std::string(music) == c.playing;
            ASSERT_EQ(event->m_plays.size(), expected ? 1u : 0u) << music;
            if (expected) {
                EXPECT_TRUE(event->m_plays[0]->m_platformPlay->isPlaying()) << music;
            }
        }
    }
}

// An effect opens the device at once, which ends the hold and starts the waiting music without a
// call to `releaseAudioHold`.
TEST_F(SoundTest, AnEffectEndsTheHoldAndAnOpenDeviceIsNotHeld) {
    copySample("sfx/engineLoop_a.wav", "sfx/engineLoop_a.wav");
    copySample("music/theme.mp3", "music/theme.mp3");
    holdAudio();
    playMusic("theme");
    EXPECT_TRUE(playSound("engineLoop")) << "an effect cannot wait";
    EXPECT_FALSE(isAudioHeld());
    ASSERT_EQ(findSoundEvent("theme")->m_plays.size(), 1u) << "the waiting music starts with it";
    EXPECT_EQ(m_log.lines("sfxAndroid"), (std::vector<std::string>{"music start theme", "music start end theme"}));

    holdAudio();
    EXPECT_FALSE(isAudioHeld()) << "the device is open already";
    playMusic("theme");
    EXPECT_EQ(findSoundEvent("theme")->m_plays.size(), 1u) << "the same music plays on";
}

TEST_F(SoundTest, TheRecorderSeesEveryPlayAskedForWhetherItSoundsOrNot) {
    copySample("sfx/damageWeak.wav", "sfx/damageWeak.wav");
    copySample("music/theme.mp3", "music/theme.mp3");
    {
        // The inner block ends this recorder before `later` is made, so the two never overlap and
        // `later` must begin with empty lists.
        SoundRecorder recorder;
        playSound("damageWeak");
        playSound("damageWeak");  // refused, too soon, but asked for
        playSound("noSuchSound");
        playMusic("theme");
        playMusic("theme");  // the music plays on: nothing new is asked for
        EXPECT_EQ(recorder.effects(), (std::vector<std::string>{"damageWeak", "damageWeak", "noSuchSound"}));
        EXPECT_EQ(recorder.count("damageWeak"), 2);
        EXPECT_EQ(recorder.music(), std::vector<std::string>{"theme"});
    }
    SoundRecorder later;
    stopMusic();
    playSound("damageWeak");
    EXPECT_EQ(later.effects(), std::vector<std::string>{"damageWeak"});
    EXPECT_TRUE(later.music().empty());
}
