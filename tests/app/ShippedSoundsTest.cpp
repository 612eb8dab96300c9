// Every sound the game asks for by name on the sample data has a file there:
// the names the code plays (its play calls and the defaults of the sound
// properties), the names the templates set in their sound properties, the
// music the scripts ask for and the build music of every campaign level. A
// missing file is silence in the running game and no report, so only this
// catches it. And the battle's sounds leave the mix room: the mixer adds
// every play and cuts what passes full scale, which a player hears as a
// crackle under every blast. The interface's sounds stand level with one
// another, and the music, which always loops, joins its end to its start.

#include "engine/EventSound.h"
#include "flow/director/StateIntro.h"
#include "fs/FsTestSupport.h"
#include "platform/Audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fsys = std::filesystem;

const fsys::path kSoundsRepo = TARNWING_SOURCE_DIR;

bool hasExtension(const fsys::path& path, std::initializer_list<const char*> extensions) {
    for (const char* extension : extensions)
        if (path.extension() == extension) return true;
    return false;
}

// The events the data ships: one per file name, as the game's scan names them.
std::set<std::string> shippedSoundEvents() {
    std::set<std::string> events;
    for (const char* folder : {"data/assets/sfx", "data/assets/music"})
        for (const auto& entry : fsys::recursive_directory_iterator(kSoundsRepo / folder))
            if (entry.is_regular_file() && hasExtension(entry.path(), {".wav", ".mp3"}))
                events.insert(soundEventName(entry.path().filename().string()));
    return events;
}

// The string literals inside the parentheses that open at `open`.
void literalsOfCall(const std::string& text, std::size_t open, std::set<std::string>& out) {
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t end = text.find('"', i + 1);
            if (end == std::string::npos) return;
            out.insert(text.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return;
        }
    }
}

// The names the code plays: every literal in a call of the sound functions (and
// the builder grab's `cue`, which plays its argument), and every default of a
// sound property ("std::string m_soundHit = "bulletHit"").
std::set<std::string> soundsTheCodePlays() {
    static const std::regex call(R"(\b(playSound|playSoundEvent|playMusic|cue)\s*\()");
    static const std::regex propertyDefault(R"(std::string\s+m_sound\w*\s*=\s*"([^"]*)\")");
    std::set<std::string> names;
    for (const auto& entry : fsys::recursive_directory_iterator(kSoundsRepo / "src/game")) {
        if (!entry.is_regular_file() || !hasExtension(entry.path(), {".cpp", ".h"})) continue;
        const std::string text = readDiskFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
            literalsOfCall(text, std::size_t(it->position(0) + it->length(0) - 1), names);
        for (std::sregex_iterator it(text.begin(), text.end(), propertyDefault), end; it != end; ++it)
            names.insert((*it)[1]);
    }
    return names;
}

// The names the templates set: the value of every "sound..." property.
std::set<std::string> soundsTheTemplatesPlay() {
    static const std::regex property(R"(<(sound\w*)>\s*([^<]*?)\s*</\1>)");
    std::set<std::string> names;
    for (const auto& entry : fsys::recursive_directory_iterator(kSoundsRepo / "data/objects")) {
        if (!entry.is_regular_file() || !hasExtension(entry.path(), {".xml"})) continue;
        const std::string text = readDiskFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), property), end; it != end; ++it) names.insert((*it)[2]);
    }
    return names;
}

// The music the scripts name ("=music:theme"; an empty one plays the code's default).
std::set<std::string> musicTheScriptsPlay() {
    static const std::regex music(R"(^=music:(\S+))");
    std::set<std::string> names;
    for (const auto& entry : fsys::recursive_directory_iterator(kSoundsRepo / "data/assets/text")) {
        if (!entry.is_regular_file()) continue;
        std::istringstream lines(readDiskFile(entry.path()));
        std::smatch match;
        for (std::string line; std::getline(lines, line);)
            if (std::regex_search(line, match, music)) names.insert(match[1]);
    }
    return names;
}

// The build music of every campaign level, chosen by the path of its logic.
std::set<std::string> buildMusicOfTheCampaign() {
    std::set<std::string> names;
    const fsys::path root = kSoundsRepo / "data/objects";
    for (const auto& entry : fsys::recursive_directory_iterator(root)) {
        if (!entry.is_directory() || !fsys::is_directory(entry.path() / "playerShip")) continue;
        const std::string logic = "/" + fsys::relative(entry.path() / "level" / "logic", root).generic_string();
        names.insert(StateIntro::musicForPath(logic));
    }
    return names;
}

TEST(ShippedSounds, EverySoundTheGameAsksForHasAFile) {
    const std::set<std::string> shipped = shippedSoundEvents();
    struct Source {
        const char* what;
        std::set<std::string> names;
        std::set<std::string> mustFind;  ///< a few the scan must see, so a broken scan cannot pass
    };
    const Source sources[] = {
        {"the code", soundsTheCodePlays(), {"pieceBreak", "bulletHit", "pieceDelete", "groundBumpHeavy", "battleLost"}},
        {"the templates", soundsTheTemplatesPlay(), {"fire", "hit"}},
        {"the scripts", musicTheScriptsPlay(), {"theme"}},
        {"the campaign's build phases", buildMusicOfTheCampaign(), {"builderJungle", "builderIce"}},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.what);
        for (const std::string& name : source.mustFind) EXPECT_EQ(source.names.count(name), 1u) << name;
        for (const std::string& name : source.names)
            EXPECT_EQ(shipped.count(name), 1u) << "\"" << name << "\" is played by " << source.what
                                               << " but has no file under data/assets/sfx or data/assets/music";
    }
}

// The shipped file as the mixer adds it in; empty (with a failure) when it cannot be decoded.
AudioSamples decodedShippedSound(const char* path) {
    const std::string bytes = readDiskFile(kSoundsRepo / path);
    std::string error;
    AudioSound* sound = createAudioSound(bytes.data(), bytes.size(), false, error);
    EXPECT_NE(sound, nullptr) << path << ": " << error;
    return decodedAudioSamples(sound);
}

// The busiest moment of a battle: a shot bursts on a piece and breaks it
// loose. The gun's report, the blast, the shell's clank, a hit, the break and
// the piece's fall on the ground start a frame after one another over the
// battle music, each event as often as its limits let it in that time (its
// most plays at once, its shortest spacing). Their sum must stay below full
// scale.
TEST(ShippedSounds, TheBusiestMomentOfABattleStaysBelowFullScale) {
    const bool wasOpen = isAudioOpen();
    if (!wasOpen) setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(openAudio(8, error)) << error;
    const AudioSamples music = decodedShippedSound("data/assets/music/battle.mp3");
    ASSERT_GT(music.rate, 0) << "the device mixes in a format this test does not read";
    const EventSound limits(false);
    const std::size_t frame = std::size_t(music.rate / 60) * std::size_t(music.channels);
    const std::size_t spacing = std::size_t(limits.m_minInterval * float(music.rate)) * std::size_t(music.channels);
    std::vector<int32_t> mix(music.samples.begin(), music.samples.end());
    const char* effects[] = {"fire", "explosiveExplode", "bulletHit", "hit_1", "pieceBreak", "groundBumpHeavy"};
    std::size_t offset = 0;
    for (const char* name : effects) {
        const AudioSamples effect = decodedShippedSound((std::string("data/assets/sfx/") + name + ".wav").c_str());
        ASSERT_EQ(effect.rate, music.rate) << name;
        for (int play = 0; play < limits.m_maxPlays; ++play) {
            const std::size_t start = offset + std::size_t(play) * spacing;
            if (mix.size() < start + effect.samples.size()) mix.resize(start + effect.samples.size(), 0);
            for (std::size_t i = 0; i < effect.samples.size(); ++i) mix[start + i] += effect.samples[i];
        }
        offset += frame;
    }
    int32_t peak = 0;
    for (int32_t sample : mix) peak = std::max(peak, std::abs(sample));
    EXPECT_LT(peak, 32767) << "the mix peaks at " << 20.0 * std::log10(peak / 32767.0) << " dB of full scale";
    if (!wasOpen) closeAudio();
}

// The device the tests below decode for: the silent driver unless one is open
// already, closed again after the test that opened it.
struct ShippedSoundsDevice {
    const bool wasOpen = isAudioOpen();
    std::string error;
    bool open = false;
    ShippedSoundsDevice() {
        if (!wasOpen) setenv("SDL_AUDIODRIVER", "dummy", 1);
        open = openAudio(8, error);
    }
    ~ShippedSoundsDevice() {
        if (!wasOpen) closeAudio();
    }
    ShippedSoundsDevice(const ShippedSoundsDevice&) = delete;
    ShippedSoundsDevice& operator=(const ShippedSoundsDevice&) = delete;
};

double decibelsOfFullScale(double level) { return 20.0 * std::log10(std::max(level, 1e-9) / 32767.0); }

int32_t peakOfSamples(const std::vector<int16_t>& samples) {
    int32_t peak = 0;
    for (int16_t sample : samples) peak = std::max(peak, std::abs(int32_t(sample)));
    return peak;
}

double rmsOfSamples(const std::vector<int16_t>& samples, std::size_t begin, std::size_t end) {
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i) sum += double(samples[i]) * double(samples[i]);
    return end > begin ? std::sqrt(sum / double(end - begin)) : 0.0;
}

// The interface's sounds, each heard alone over the menus' music: they should
// sound about as loud as one another, near -12 dBFS. (The level select's
// wheel ratchet is left out: it loops under the others while the wheel turns.)
const char* const kInterfaceSounds[] = {"buttonPress",  "menuWhack",  "grabStart",   "grabEndGood",
                                        "grabEndLoose", "grabEndBad", "pieceDelete", "levelSelectOpen"};
constexpr double kInterfaceQuietestDb = -15.0;
constexpr double kInterfaceLoudestDb = -9.0;

TEST(ShippedSounds, EveryInterfaceSoundPeaksNearTheOthers) {
    const ShippedSoundsDevice device;
    ASSERT_TRUE(device.open) << device.error;
    for (const char* name : kInterfaceSounds) {
        const AudioSamples sound = decodedShippedSound((std::string("data/assets/sfx/") + name + ".wav").c_str());
        ASSERT_FALSE(sound.samples.empty()) << name;
        const double peak = decibelsOfFullScale(peakOfSamples(sound.samples));
        EXPECT_GE(peak, kInterfaceQuietestDb) << name << " peaks at " << peak << " dBFS: too quiet beside the others";
        EXPECT_LE(peak, kInterfaceLoudestDb) << name << " peaks at " << peak << " dBFS: too loud beside the others";
    }
}

// The builder's delete button plays its click and the piece's delete sound at
// the same moment; together they must not stand out over any single interface
// sound.
TEST(ShippedSounds, TheDeleteButtonIsNoLouderThanOneInterfaceSound) {
    const ShippedSoundsDevice device;
    ASSERT_TRUE(device.open) << device.error;
    int32_t loudestAlone = 0;
    for (const char* name : kInterfaceSounds)
        loudestAlone = std::max(
            loudestAlone,
            peakOfSamples(decodedShippedSound((std::string("data/assets/sfx/") + name + ".wav").c_str()).samples));
    const AudioSamples click = decodedShippedSound("data/assets/sfx/buttonPress.wav");
    const AudioSamples pop = decodedShippedSound("data/assets/sfx/pieceDelete.wav");
    ASSERT_FALSE(click.samples.empty());
    ASSERT_FALSE(pop.samples.empty());
    int32_t together = 0;
    for (std::size_t i = 0; i < std::max(click.samples.size(), pop.samples.size()); ++i) {
        const int32_t sum =
            (i < click.samples.size() ? click.samples[i] : 0) + (i < pop.samples.size() ? pop.samples[i] : 0);
        together = std::max(together, std::abs(sum));
    }
    EXPECT_LE(together, loudestAlone) << "the delete button peaks at " << decibelsOfFullScale(together)
                                      << " dBFS, the loudest interface sound alone at "
                                      << decibelsOfFullScale(loudestAlone);
}

// Hands every music file the data ships, decoded as the game plays it, to
// `check`; gives back their names.
template <class Check>
std::set<std::string> eachShippedMusic(Check check) {
    std::set<std::string> checked;
    for (const auto& entry : fsys::directory_iterator(kSoundsRepo / "data/assets/music")) {
        if (!entry.is_regular_file() || !hasExtension(entry.path(), {".mp3"})) continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        checked.insert(name);
        check(decodedShippedSound(("data/assets/music/" + name).c_str()));
    }
    return checked;
}

// Every file in the music folder (the MP3 files the game plays) loops. Its
// end must run on into its start as it runs on inside (the jump across the
// seam no larger than the largest step between neighbouring samples inside),
// and it must not dip for long: a fade baked into a file is heard as a gap
// each time round. A dip is a run of 50 ms windows, counted around the loop,
// each more than 10 dB under the file's usual (median) level.
TEST(ShippedSounds, EveryMusicLoopsWithoutASeamOrADip) {
    const ShippedSoundsDevice device;
    ASSERT_TRUE(device.open) << device.error;
    constexpr double kDipDb = 10.0;
    constexpr double kLongestDipSeconds = 0.3;
    const std::set<std::string> checked = eachShippedMusic([&](const AudioSamples& music) {
        ASSERT_GT(music.channels, 0);
        const std::size_t channels = std::size_t(music.channels);
        const std::vector<int16_t>& s = music.samples;
        ASSERT_GE(s.size(), 2 * channels);
        for (std::size_t c = 0; c < channels; ++c) {
            int32_t largestStep = 0;
            for (std::size_t i = c + channels; i < s.size(); i += channels)
                largestStep = std::max(largestStep, std::abs(int32_t(s[i]) - int32_t(s[i - channels])));
            const int32_t seam = std::abs(int32_t(s[c]) - int32_t(s[s.size() - channels + c]));
            EXPECT_LE(seam, largestStep) << "channel " << c << " jumps by " << seam << " from its end to its start";
        }
        const std::size_t window = std::size_t(music.rate / 20) * channels;
        std::vector<double> levels;
        for (std::size_t begin = 0; begin + window <= s.size(); begin += window)
            levels.push_back(rmsOfSamples(s, begin, begin + window));
        ASSERT_FALSE(levels.empty());
        std::vector<double> sorted = levels;
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
        const double dipLevel = sorted[sorted.size() / 2] * std::pow(10.0, -kDipDb / 20.0);
        std::size_t longest = 0;
        std::size_t run = 0;
        for (std::size_t i = 0; i < 2 * levels.size(); ++i) {  // twice round, so a dip across the seam counts whole
            run = levels[i % levels.size()] < dipLevel ? run + 1 : 0;
            longest = std::max(longest, std::min(run, levels.size()));
        }
        EXPECT_LE(double(longest) * 0.05, kLongestDipSeconds)
            << "the level dips more than " << kDipDb << " dB under its usual level for " << double(longest) * 0.05
            << " s";
    });
    EXPECT_EQ(checked.count("cutscene.mp3"), 1u) << "the scan of the music folder found none of its files";
}

// Every music loops, and where its end runs into its start the player must
// hear no gap that the music has nowhere inside. An MP3 decoded with the
// encoder's delay and padding still in it has one of 25 to 80 ms each time
// round, which the test above lets through: its dip windows are 50 ms long, a
// dip may last 0.3 s, and silence joins silence without a jump. Near silence
// here is a frame of every channel under a hundredth of the file's peak; the
// run of it across the loop point (the end's and the start's together) may
// outlast the longest run inside by a few ms at most.
TEST(ShippedSounds, EveryMusicRunsFromItsEndIntoItsStartWithoutAGap) {
    const ShippedSoundsDevice device;
    ASSERT_TRUE(device.open) << device.error;
    constexpr double kQuietDb = -40.0;
    constexpr double kSlackSeconds = 0.003;
    const std::set<std::string> checked = eachShippedMusic([&](const AudioSamples& music) {
        ASSERT_GT(music.channels, 0);
        ASSERT_GT(music.rate, 0);
        const std::size_t channels = std::size_t(music.channels);
        const std::vector<int16_t>& s = music.samples;
        const std::size_t frames = s.size() / channels;
        const double quiet = double(peakOfSamples(s)) * std::pow(10.0, kQuietDb / 20.0);
        auto isQuiet = [&](std::size_t frame) {
            for (std::size_t c = 0; c < channels; ++c)
                if (std::abs(double(s[frame * channels + c])) >= quiet) return false;
            return true;
        };
        std::size_t head = 0;
        while (head < frames && isQuiet(head)) ++head;
        ASSERT_LT(head, frames) << "the music is silent";
        std::size_t tail = 0;
        while (isQuiet(frames - 1 - tail)) ++tail;
        std::size_t inside = 0;
        std::size_t run = 0;
        for (std::size_t frame = head; frame < frames - tail; ++frame) {
            run = isQuiet(frame) ? run + 1 : 0;
            inside = std::max(inside, run);
        }
        const double seamMs = 1000.0 * double(head + tail) / music.rate;
        const double insideMs = 1000.0 * double(inside) / music.rate;
        EXPECT_LE(seamMs, insideMs + 1000.0 * kSlackSeconds)
            << "the loop point falls quiet for " << seamMs << " ms (" << 1000.0 * double(tail) / music.rate
            << " ms at the end, " << 1000.0 * double(head) / music.rate << " ms at the start), the music inside for "
            << insideMs << " ms at most";
    });
    EXPECT_EQ(checked.count("cutscene.mp3"), 1u) << "the scan of the music folder found none of its files";
}

// The battle's end starts "mBattleWon" or "mBattleLost", which loops under the
// result panel and the dialogue after it: a few bars, not a jingle that
// repeats every second or two, at the level of the menus' music.
TEST(ShippedSounds, TheBattlesEndMusicPlaysSeveralBarsAtTheMenusLevel) {
    const ShippedSoundsDevice device;
    ASSERT_TRUE(device.open) << device.error;
    constexpr double kShortestSeconds = 6.0;
    constexpr double kLevelToleranceDb = 4.0;
    const AudioSamples menu = decodedShippedSound("data/assets/music/menu.mp3");
    ASSERT_FALSE(menu.samples.empty());
    const double menuLevel = decibelsOfFullScale(rmsOfSamples(menu.samples, 0, menu.samples.size()));
    for (const char* path : {"data/assets/music/mBattleWon.mp3", "data/assets/music/mBattleLost.mp3"}) {
        SCOPED_TRACE(path);
        const AudioSamples music = decodedShippedSound(path);
        ASSERT_GT(music.rate, 0);
        ASSERT_GT(music.channels, 0);
        const double seconds = double(music.samples.size()) / double(music.channels) / double(music.rate);
        EXPECT_GE(seconds, kShortestSeconds) << "it repeats every " << seconds << " s";
        const double level = decibelsOfFullScale(rmsOfSamples(music.samples, 0, music.samples.size()));
        EXPECT_NEAR(level, menuLevel, kLevelToleranceDb)
            << "its level is " << level << " dBFS RMS, the menus' " << menuLevel;
    }
}

}  // namespace
