/*
 * Turns a request for a sound event into at most one new play of a randomly picked variant. Paths
 * wait in m_pendingPaths until a play or an explicit load sends them through addVariant and
 * addVariantData, which append each decoded sound to m_variants. A file that fails leaves a log
 * line and no variant, so the event carries on with the rest.
 */
#include "engine/EventSound.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Strings.h"
#include "engine/TextLines.h"

StrongPtr<SoundPlay> EventSound::play(bool isMusic) {
    loadPendingVariants();
    if (m_variants.empty()) return {};
    float now = soundClock();
    if (now < m_lastPlayTime + m_minInterval) return {};
    // Stamped before the start is tried, so one that yields null still uses up the interval: after
    // a stamp of 10.0, a request at 10.05 is dropped.
    m_lastPlayTime = now;
    // The empty test keeps front() valid when m_maxPlays is 0 or less.
    if (static_cast<int>(m_plays.size()) >= m_maxPlays && !m_plays.empty()) {
        if (m_plays.front() && m_plays.front()->m_platformPlay) m_plays.front()->m_platformPlay->stop();
        m_plays.erase(m_plays.begin());
    }
    StrongPtr<PlatformSound>& variant = m_variants[static_cast<size_t>(gameRand()) % m_variants.size()];
    StrongPtr<SoundPlay> started = variant->play(isMusic);
    if (started) m_plays.push_back(started);
    return started;
}

void EventSound::addVariant(const std::string& path) {
    std::string bytes;
    if (!readWholeFile(path, bytes)) {
        logText("sound", formatMessage("cannot read sound %s, skipped", path.c_str()).c_str());
        return;
    }
    addVariantData(bytes.data(), bytes.size(), path);
}

void EventSound::addPendingVariant(const std::string& path) { m_pendingPaths.push_back(path); }

void EventSound::loadPendingVariants() {
    // Taken out first: a failed file is reported once, not again at the next play.
    std::vector<std::string> paths;
    paths.swap(m_pendingPaths);
    for (const std::string& path : paths) addVariant(path);
}

bool EventSound::addVariantData(const void* data, std::size_t size, const std::string& path) {
    std::string error;
    StrongPtr<PlatformSound> sound = loadPlatformSound(data, size, m_looping, error);
    if (!sound) {
        logText("sound", formatMessage("cannot decode sound %s (%s), skipped", path.c_str(), error.c_str()).c_str());
        return false;
    }
    m_variants.push_back(sound);
    return true;
}

std::string soundEventName(const std::string& fileName) {
    std::string name = fileName.substr(0, fileName.find('.'));
    // Without a "_", find gives npos and substr keeps the whole name.
    return name.substr(0, name.find('_'));
}
