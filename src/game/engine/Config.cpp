#include "engine/Config.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "fs/FileSystem.h"
#include "object/NumberList.h"
#include "object/NumberRefusals.h"
#include "object/PropertyCodec.h"

#include <tinyxml.h>
#include <cctype>
#include <vector>

StrongPtr<Config> g_config;

namespace {

// XML names cannot begin with a digit, so such key parts get an "e" in front.
std::string elementName(const std::string& part) { return (part[0] >= '0' && part[0] <= '9') ? "e" + part : part; }

// The parts between dots; empty parts are skipped.
std::vector<std::string> splitKey(const std::string& key) { return splitAt(key, '.'); }

// True for a file of nothing but white space: there is nothing in it to keep.
bool isBlank(const std::string& path) {
    fs::OpenOpts opts(path);
    opts.errorIfMissing = false;
    opts.maxBytes = kMaxSettingsBytes;
    StrongPtr<fs::File> f = fs::open(opts);
    if (!f) return true;
    char buf[4096];
    while (int n = f->read(buf, sizeof buf)) {
        for (int i = 0; i < n; ++i) {
            if (!std::isspace(static_cast<unsigned char>(buf[i]))) return false;
        }
    }
    return true;
}

// What a settings file the game cannot use is told by.
fs::AsideNotice settingsNotice(const std::string& path, const std::string& why, const char* thenStays) {
    return fs::AsideNotice{"settings file " + path, why, "using defaults", thenStays};
}

// Keeps a settings file that could not be read under a name of its own, so the
// defaults written next do not destroy what the player had stored. False when
// it could not be kept: the file must then not be written over.
bool keepAside(const std::string& path, const std::string& why) {
    return fs::setAside(path, path + ".bad",
                        settingsNotice(path, why, "using defaults, and leaving the file as it is"));
}

// A settings file, or a folder on its way, that is a link the save folder
// does not pass (one leading out of it or nowhere), or a FIFO, device, socket
// or folder where the file belongs (a file or such where its folder belongs),
// is neither read nor written through: left in place, the defaults would be
// read in silence (or the game would wait on it) and no change ever saved. It goes aside, hidden, and the
// settings start from the defaults in a file of the save folder's own. False
// when it is in the way and could not be moved: nothing can be saved this run.
bool clearSettingsPath(const std::string& path) {
    const fs::AsideNotice notice = settingsNotice(path, std::string(), "using defaults, which are not saved");
    return fs::setAsideRefused(path, fs::PlayerEntry::File, ".bad", notice) != fs::InTheWay::Stays;
}

// True when the element's whole content is that one text. An empty text is
// an element without content: the file keeps no empty text node, so a
// default of "" read back from it must count as held, or every start that
// asks for it would write the file again.
bool holdsExactly(const TiXmlElement* e, const std::string& text) {
    const TiXmlNode* first = e->FirstChild();
    if (!first) return text.empty();
    return first == e->LastChild() && first->ToText() && text == first->Value();
}

}  // namespace

Config::Config(const std::string& path) : m_path(path) {}

Config::~Config() = default;

TiXmlDocument& Config::document() {
    if (!m_document) {
        m_document.reset(new TiXmlDocument());
        if (!clearSettingsPath(m_path)) m_saveBlocked = true;
        // Asked before the parse, which costs many times the file's bytes.
        const std::string pastBound = fs::pastBound(m_path, kMaxSettingsBytes);
        if (!pastBound.empty()) {
            if (!keepAside(m_path, pastBound)) m_saveBlocked = true;
        } else if (!fs::loadXml(*m_document, m_path)) {
            bool missing = m_document->ErrorId() == TiXmlBase::TIXML_ERROR_OPENING_FILE;
            if (!missing && !isBlank(m_path) && !keepAside(m_path, "it is not valid XML")) m_saveBlocked = true;
            m_document->Clear();
        }
    }
    return *m_document;
}

TiXmlElement* Config::find(const std::string& key) {
    if (m_parent) {
        if (TiXmlElement* e = m_parent->find(key)) return e;
    }
    return findOwn(key);
}

TiXmlElement* Config::findOwn(const std::string& key) {
    TiXmlElement* e = document().FirstChildElement();
    for (const std::string& part : splitKey(key)) {
        if (!e) return nullptr;
        e = e->FirstChildElement(elementName(part).c_str());
    }
    return e;
}

TiXmlElement* Config::findOrCreate(const std::string& key) {
    TiXmlDocument& doc = document();
    if (!doc.FirstChildElement()) doc.LinkEndChild(new TiXmlElement("settings"));
    TiXmlElement* e = doc.FirstChildElement();
    for (const std::string& part : splitKey(key)) {
        std::string name = elementName(part);
        TiXmlElement* child = e->FirstChildElement(name.c_str());
        if (!child) child = static_cast<TiXmlElement*>(e->LinkEndChild(new TiXmlElement(name.c_str())));
        e = child;
    }
    e->Clear();
    return e;
}

TiXmlElement* Config::set(const std::string& key, const std::string& text) {
    // An unchanged value is not written again: the save folder may be
    // read-only or full, and there is nothing to keep.
    TiXmlElement* e = findOwn(key);
    if (e && holdsExactly(e, text)) return e;
    e = findOrCreate(key);
    e->LinkEndChild(new TiXmlText(text.c_str()));
    save();
    return e;
}

void Config::save() {
    if (m_saveBlocked) return;
    // Settings that cannot be stored are no reason to stop playing: the
    // failure is logged and the values stay in memory for this run.
    fs::ReportToLog toLog;
    if (!fs::saveXml(document(), m_path)) {
        logLine("error",
                formatMessage("settings not saved to %s; they hold for this run only", m_path.c_str()).c_str());
    }
}

const char* Config::valueText(const std::string& key) {
    TiXmlElement* e = find(key);
    if (!e) return nullptr;
    const TiXmlNode* first = e->FirstChild();
    if (!first || !first->ToText()) return nullptr;
    return first->Value();
}

std::string Config::getString(const std::string& key, const std::string& def) {
    if (const char* text = valueText(key)) return text;
    set(key, def);
    const char* text = valueText(key);
    return text ? text : def;
}

void Config::reportBadValue(const std::string& key, const char* text, const char* expected, const std::string& used) {
    // Settings are read again and again (every window change asks for the
    // size): one line per value found, not one per reading.
    std::string& reported = m_reportedBad[key];
    if (reported == text) return;
    reported = text;
    // The value may come from the parent settings: its element knows its file.
    const TiXmlElement* e = find(key);
    logLine("error", formatMessage("%s: setting %s \"%s\" is not %s; using %s", elementLocation(*e).c_str(),
                                   key.c_str(), text, expected, used.c_str())
                         .c_str());
}

bool Config::getBool(const std::string& key, bool def) {
    const char* text = valueText(key);
    if (!text) {
        set(key, def ? "true" : "false");
        text = valueText(key);
    }
    if (!text) return false;
    const bool value = std::string(text) == "true";
    if (!value && std::string(text) != "false") reportBadValue(key, text, "true or false", "false");
    return value;
}

int Config::getInt(const std::string& key, int def) {
    const char* text = valueText(key);
    if (!text) {
        set(key, formatMessage("%d", def));
        text = valueText(key);
    }
    if (!text) return def;
    // A number stored past int's range reads as its bound, never cut to 32
    // bits: a screen size of 99999999999 asks for the largest one.
    int value = 0;
    if (readDataInt(text, value) != DataNumber::Good) {
        reportBadValue(key, text, "a whole number", formatMessage("%d", value));
    }
    return value;
}

float Config::getFloat(const std::string& key, float def) {
    const char* text = valueText(key);
    if (!text) {
        set(key, dataFloatText(def));
        text = valueText(key);
    }
    if (!text) return def;
    float value = 0.0f;
    NumberRefusals refusals;
    const DataNumber read = readDataFloat(text, value);
    if (read == DataNumber::NonFinite) {
        reportBadValue(key, text, "a finite number", dataFloatText(def));
        return def;
    }
    if (read == DataNumber::Malformed) reportBadValue(key, text, "a number", dataFloatText(value));
    return value;
}

void Config::setBool(const std::string& key, bool value) { set(key, value ? "true" : "false"); }
void Config::setInt(const std::string& key, int value) { set(key, formatMessage("%d", value)); }
void Config::setString(const std::string& key, const std::string& value) { set(key, value); }
