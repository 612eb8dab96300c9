#pragma once
/// The settings store: one XML file read lazily, values addressed by dotted
/// keys ("screenSize.x" is the element path root/screenSize/x). A getter that
/// finds no value writes its default back, and every change saves the whole
/// file at once, so the file lists every setting the program has asked for.
/// A file that is not well-formed XML (or nests too deep), or that holds more
/// than `kMaxSettingsBytes` (left unread), is kept aside as "<name>.bad" and
/// the defaults are used. A file, or a folder on its way,
/// that is a link its mount does not pass (in the save folder, one leading
/// out of it or nowhere), or what stands in the file's place and is no file
/// the game reads (a FIFO, device, socket or folder, or a file past
/// fs::kMaxPlayerFileBytes), is moved aside as it is, hidden (".<name>.bad"),
/// with one line on "error", and the defaults are used and saved afresh.
/// Nothing set aside before is replaced: a taken name gives the next free
/// one ("-2", "-3"...).
/// Main thread only.

#include "core/RefCounted.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class TiXmlDocument;
class TiXmlElement;

/// The most bytes a settings file may hold. The game writes a few dozen
/// settings there, under 2 KB; the rest is room for a hand-edit's comments.
/// Reading a file of that size costs a few megabytes.
constexpr int64_t kMaxSettingsBytes = int64_t(64) << 10;

class Config : public RefCounted {
public:
    /// Stores the virtual path; touches no file.
    explicit Config(const std::string& path);
    ~Config() override;

    /// Consulted first by every read; null for the global settings.
    void setParent(Config* parent) { m_parent = parent; }

    /// The element of the key, or null. The parent is asked first.
    TiXmlElement* find(const std::string& key);
    /// The element of the key, created with its missing ancestors and emptied.
    TiXmlElement* findOrCreate(const std::string& key);
    /// Sets the value text and saves the file, unless the value already is
    /// that text. A failed save is logged on channel "error"; the value
    /// holds in memory all the same.
    TiXmlElement* set(const std::string& key, const std::string& text);

    /// A missing or empty value is first set to the default.
    std::string getString(const std::string& key, const std::string& def);
    /// True only for the text "true".
    bool getBool(const std::string& key, bool def);
    /// Leading decimal digits of the text; 0 when there are none, the bound on
    /// its side for a number beyond int's range (`readDataInt`).
    int getInt(const std::string& key, int def);
    /// The number the text begins with (0 without one); the default for a
    /// number that is not finite.
    float getFloat(const std::string& key, float def);
    // A stored text these getters do not read whole ("yes" for a bool, "abc"
    // or "12abc" for an int, "2.5x" for a float) is still read as above, and
    // logged on channel "error" with its file, line and the value used: once
    // for each key and text while this store lives.

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);

    const std::string& path() const { return m_path; }

private:
    TiXmlDocument& document();
    /// The element of the key in this store's own document, or null.
    TiXmlElement* findOwn(const std::string& key);
    void save();
    /// The value text of the key, or null when it counts as missing.
    const char* valueText(const std::string& key);
    /// Logs the key's stored text as not what it should be, unless that text
    /// was already reported for the key.
    void reportBadValue(const std::string& key, const char* text, const char* expected, const std::string& used);

    std::string m_path;
    std::unique_ptr<TiXmlDocument> m_document;  ///< loaded on first use
    StrongPtr<Config> m_parent;
    /// The file on disk could not be read nor kept aside, or a link in its
    /// way could not be moved: never written over.
    bool m_saveBlocked = false;
    /// Per key, the bad text last reported.
    std::map<std::string, std::string> m_reportedBad;
};

/// The global settings on "/config/config.xml", made at start-up.
extern StrongPtr<Config> g_config;
