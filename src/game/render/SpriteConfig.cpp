/*
 * Loads one settings XML file into values that each carry a "set" flag, and writes the set ones
 * back. The constructor reads the file at once; from then on a getter asks `firstSetting` for the
 * nearest config, from this one up through its parents, whose flag is set. The flags therefore
 * decide both what is inherited and what `write` puts out. Numbers that cannot be used leave their
 * flag off, so a bad value falls back just like an absent one.
 */
#include "render/SpriteConfig.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "fs/FileSystem.h"
#include "object/NumberRefusals.h"
#include "object/PropertyCodec.h"

#include <tinyxml.h>

#include <cmath>

namespace {

const char* compressName(int mode) {
    switch (mode) {
    case 1: return "dxt1";
    case 2: return "dxt3";
    case 3: return "dxt5";
    default: return "none";
    }
}

// InsertEndChild stores a copy of the node, so the child has to be complete before it is inserted.
// The same order holds wherever this file builds XML.
void appendValue(TiXmlElement& root, const char* name, const std::string& text) {
    TiXmlElement child(name);
    child.InsertEndChild(TiXmlText(text));
    root.InsertEndChild(child);
}

// Writes one setting through its codec, the text its reading takes back.
template <class T>
void writeSetting(TiXmlElement& root, const char* name, const T& value) {
    TiXmlElement child(name);
    PropertyCodec<T>::write(child, value);
    root.InsertEndChild(child);
}

// Walks up from `c` to the first settings file whose flag is set.
template <class Flag>
const SpriteConfig* firstSetting(const SpriteConfig* c, Flag isSet) {
    // Starts at `c` itself, so a file's own value wins. If a frame's file sets no rate, its
    // animation's sets 12 and the folder's sets 30, the result is the animation's config and the
    // rate is 12.
    for (const SpriteConfig* at = c; at; at = at->parentConfig())
        if (isSet(*at)) return at;
    return nullptr;
}

// Reads one setting into value through its codec. One holding a number
// that is not finite is logged and not taken: the result is false and the
// setting stays unset, so it is inherited as if the file lacked it.
template <class T>
bool readSetting(const std::string& path, const TiXmlElement& e, T& value) {
    // Made before the codec runs, so that its count afterwards tells whether this read refused a
    // number.
    NumberRefusals refusals;
    // The codec works on a copy, so a refused read leaves the caller's value as it was, even if
    // part of the copy was already changed.
    T read = value;
    PropertyCodec<T>::read(e, read);
    if (refusals.count() > 0) {
        logLine("error", formatMessage("%s line %d: %s \"%s\" is not a finite number; it counts as unset", path.c_str(),
                                       e.Row(), e.Value(), elementText(e))
                             .c_str());
        return false;
    }
    value = read;
    return true;
}

}  // namespace

// The path must be in place before `read` runs, as both the loading and the log lines use it. The
// strong pointer keeps the parent alive as long as this config, which the walk upwards relies on.
SpriteConfig::SpriteConfig(const std::string& path, SpriteConfig* parent) : m_parent(parent), m_path(path) { read(); }

void SpriteConfig::read() {
    TiXmlDocument doc;
    if (!fs::loadXml(doc, m_path)) return;  // missing or malformed (the latter is logged): nothing set
    const TiXmlElement* root = doc.FirstChildElement();
    if (!root) return;
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string& name = e->ValueStr();
        if (name == "registrationPoint") {
            // The flag takes the result of the read: a refused point leaves it false, and the
            // getter goes on to the parent.
            m_registrationPointSet = readSetting(m_path, *e, m_registrationPoint);
        } else if (name == "loop") {
            PropertyCodec<bool>::read(*e, m_loop);
            // The element's presence sets the flag, whatever its text says, so a file with "false"
            // overrides a parent's "true".
            m_loopSet = true;
        } else if (name == "maintainLast") {
            PropertyCodec<bool>::read(*e, m_maintainLast);
            m_maintainLastSet = true;
        } else if (name == "frameRate") {
            // Read into a local, so that a rejected rate does not replace the default in
            // `m_frameRate`.
            float rate = 0;
            PropertyCodec<float>::read(*e, rate);
            // Frame times are 1 / rate: a rate of 0, below 0 or not a number
            // would make them infinite or negative.
            if (std::isfinite(rate) && rate > 0) {
                m_frameRate = rate;
                m_frameRateSet = true;
            } else {
                logLine("error", formatMessage("%s line %d: frameRate \"%s\" is not above 0; it counts as unset",
                                               m_path.c_str(), e->Row(), elementText(*e))
                                     .c_str());
            }
        } else if (name == "scale") {
            m_scaleSet = readSetting(m_path, *e, m_scale);
        } else if (name == "loopDuration") {
            m_loopDurationSet = readSetting(m_path, *e, m_loopDuration);
        } else if (name == "compress") {
            // Compiled textures are never compressed, whatever the file asks.
            m_compress = 0;
            // Marked as set although the text is ignored, so the lookup stops here with 0 and
            // `write` puts out "none".
            m_compressSet = true;
        } else if (name == "frames") {
            PropertyCodec<std::vector<int>>::read(*e, m_frames);
            m_framesSet = true;
        } else if (name == "events") {
            // A second "events" element replaces the first one's list instead of adding to it.
            m_events.clear();
            for (const TiXmlElement* entry = e->FirstChildElement("entry"); entry;
                 entry = entry->NextSiblingElement("entry")) {
                StrongPtr<SpriteAnimEvent> event(new SpriteAnimEvent());
                if (const TiXmlElement* frame = entry->FirstChildElement("frame")) {
                    // The result is not needed: with a refused or absent frame number the event is
                    // still added, with `m_time` as its constructor left it.
                    readSetting(m_path, *frame, event->m_time);
                }
                if (const TiXmlElement* n = entry->FirstChildElement("name")) event->m_name = elementText(*n);
                m_events.push_back(event);
            }
            // Set even when there are no entries, so an empty "events" element hides the events of
            // the parents.
            m_eventsSet = true;
        }
    }
}

bool SpriteConfig::loop() const {
    const SpriteConfig* c = firstSetting(this, [](const SpriteConfig& s) { return s.m_loopSet; });
    return c ? c->m_loop : false;
}

const std::vector<StrongPtr<SpriteAnimEvent>>& SpriteConfig::events() const {
    const SpriteConfig* c = firstSetting(this, [](const SpriteConfig& s) { return s.m_eventsSet; });
    // Returns a reference into the config that owns the list, so it must not outlive that config.
    // With no list set anywhere, this file's own empty one serves.
    return c ? c->m_events : m_events;
}

float SpriteConfig::frameRate() const {
    const SpriteConfig* c = firstSetting(this, [](const SpriteConfig& s) { return s.m_frameRateSet; });
    return c ? c->m_frameRate : kDefaultFrameRate;
}

bool SpriteConfig::maintainLast() const {
    const SpriteConfig* c = firstSetting(this, [](const SpriteConfig& s) { return s.m_maintainLastSet; });
    // The fallback is the member's initial value, here true, since an unset flag means that `read`
    // stored nothing.
    return c ? c->m_maintainLast : m_maintainLast;
}

float SpriteConfig::scale() const {
    const SpriteConfig* c = firstSetting(this, [](const SpriteConfig& s) { return s.m_scaleSet; });
    return c ? c->m_scale : m_scale;
}

int SpriteConfig::compress() const {
    const SpriteConfig* c = firstSetting(this, [](const SpriteConfig& s) { return s.m_compressSet; });
    return c ? c->m_compress : m_compress;
}

Vec2 SpriteConfig::registrationPoint() const {
    const SpriteConfig* c = firstSetting(this, [](const SpriteConfig& s) { return s.m_registrationPointSet; });
    return c ? c->m_registrationPoint : m_registrationPoint;
}

void SpriteConfig::setRegistrationPoint(const Vec2& point) {
    m_registrationPoint = point;
    // Without the flag the getter would skip the new point and `write` would leave it out. Nothing
    // reaches the disk until `write` is called.
    m_registrationPointSet = true;
}

bool SpriteConfig::write() const {
    // Starts from an empty document and adds only what this file sets itself. Inherited values
    // stay out, so later changes in a parent still take effect; XML comments and unknown elements
    // of the old file are not carried over.
    TiXmlDocument doc;
    TiXmlElement root("settings");
    if (m_frameRateSet) writeSetting(root, "frameRate", m_frameRate);
    if (m_loopSet) appendValue(root, "loop", m_loop ? "true" : "false");
    if (m_registrationPointSet) writeSetting(root, "registrationPoint", m_registrationPoint);
    if (m_eventsSet) {
        TiXmlElement events("events");
        for (const auto& event : m_events) {
            TiXmlElement entry("entry");
            writeSetting(entry, "frame", event->m_time);
            appendValue(entry, "name", event->m_name);
            events.InsertEndChild(entry);
        }
        // Inserted after the loop because the root receives a copy; entries added to `events`
        // later would not reach it.
        root.InsertEndChild(events);
    }
    if (m_maintainLastSet) appendValue(root, "maintainLast", m_maintainLast ? "true" : "false");
    if (m_scaleSet) writeSetting(root, "scale", m_scale);
    if (m_compressSet) appendValue(root, "compress", compressName(m_compress));
    if (m_loopDurationSet) writeSetting(root, "loopDuration", m_loopDuration);
    if (m_framesSet) {
        TiXmlElement frames("frames");
        for (int index : m_frames) appendValue(frames, "entry", formatMessage("%d", index));
        root.InsertEndChild(frames);
    }
    doc.InsertEndChild(root);
    return fs::saveXml(doc, m_path);
}
