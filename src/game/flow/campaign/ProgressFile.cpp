#include "flow/campaign/ProgressFile.h"

#include "core/FormatString.h"
#include "flow/campaign/SaveFileCheck.h"
#include "fs/FileSystem.h"
#include "object/CoTempl.h"
#include "object/PlayerFileWrites.h"
#include "object/PropertyCodec.h"

#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <type_traits>

namespace {

// What the progress file holds: the seven saved properties, all it is read for.
const PlayerFileWrite kProgressWrite(PlayerFilePart::Progress, &CoPlayerData::typeKey,
                                     {"startedLevels", "beatLevels", "usedMaterial", "usedGun", "lastShipName",
                                      "lastLevel", "lastMaxLevel"});

// A few times the fullest progress: the saved file's indentation, a
// hand-edit's comments and spacing.
const int64_t kProgressRoom = 4;
// Besides: the levels of an older campaign a file may still name.
const int64_t kProgressSlack = int64_t(64) << 10;

// Whether the template's attributes are those the game writes: its name, and
// the default progress it derives from or none.
bool writtenAttributes(const TiXmlElement& go) {
    const char* name = go.Attribute("name");
    const char* templs = go.Attribute("templs");
    int count = 0;
    for (const TiXmlAttribute* a = go.FirstAttribute(); a; a = a->Next()) ++count;
    return name && std::string(name) == kPlayerDataName &&
           (!templs || std::string(templs) == kDefaultPlayerDataTempl) && count == 1 + (templs ? 1 : 0);
}

// Why the component element is not the player data as the game writes it: a
// component the game does not write there, an attribute, a property it does
// not write or one twice.
std::string unwrittenComponent(const TiXmlElement& component) {
    const std::string& tag = component.ValueStr();
    if (!playerFileHolds(PlayerFilePart::Progress, tag) || component.FirstAttribute())
        return formatString("line %d: <%s> is not written there by the game", component.Row(), tag);
    std::vector<std::string> seen;
    for (const TiXmlElement* value = component.FirstChildElement(); value; value = value->NextSiblingElement()) {
        const std::string& name = value->ValueStr();
        if (!playerFileHolds(PlayerFilePart::Progress, tag, name))
            return formatString("line %d: <%s> of <%s> is not written there by the game", value->Row(), name, tag);
        if (std::count(seen.begin(), seen.end(), name))
            return formatString("line %d: <%s> of <%s> is written twice", value->Row(), name, tag);
        seen.push_back(name);
    }
    return std::string();
}

// The record of a player data element the game writes, read by its
// properties' readers (a bad value logged with its line and read as its
// fallback); a property the element leaves out keeps the record's default.
void readRecord(const TiXmlElement& component, ProgressFileRead& out) {
    const CoTemplCoPlayerData read(&component);
    ProgressRecord& r = out.record;
    const auto take = [&read](const char* name, auto& field) {
        using Kept = std::remove_reference_t<decltype(field)>;
        if (const Kept* value = read.get<Kept>(name)) field = *value;
    };
    take("startedLevels", r.startedLevels);
    take("beatLevels", r.beatLevels);
    take("usedMaterial", r.usedMaterial);
    take("usedGun", r.usedGun);
    take("lastShipName", r.lastShipName);
    take("lastLevel", r.lastLevel);
    take("lastMaxLevel", r.lastMaxLevel);
    if (const TiXmlElement* lastLevel = component.FirstChildElement("lastLevel"))
        out.lastLevelAt = elementLocation(*lastLevel);
}

// Why the parsed document is not a progress file the game writes; reads the
// progress into `out` as it goes.
std::string readDocument(const TiXmlDocument& doc, ProgressFileRead& out) {
    const std::string why = noTemplFile(doc);
    if (!why.empty()) return why;
    const TiXmlElement* root = doc.RootElement();
    if (root->FirstAttribute())
        return formatString("line %d: <gos> holds attributes the game does not write", root->Row());
    for (const TiXmlElement* go = root->FirstChildElement(); go; go = go->NextSiblingElement()) {
        if (!writtenAttributes(*go) || out.hasProgress)
            return formatString("line %d: the template is not the progress as the game writes it", go->Row());
        const TiXmlElement* component = nullptr;
        for (const TiXmlElement* e = go->FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (e->ValueStr() == "go")
                return formatString("line %d: a template nested in the progress, which the game does not write",
                                    e->Row());
            std::string why = unwrittenComponent(*e);
            if (why.empty() && component) why = formatString("line %d: <%s> is written twice", e->Row(), e->ValueStr());
            if (!why.empty()) return why;
            component = e;
        }
        out.hasProgress = true;
        if (component) readRecord(*component, out);
    }
    return std::string();
}

}  // namespace

ProgressFileRead readProgressFile(const std::string& path, int64_t maxBytes) {
    ProgressFileRead out;
    // Asked before the parse: a document costs many times its bytes.
    out.why = fs::pastBound(path, maxBytes);
    if (!out.why.empty()) {
        out.opened = true;
        return out;
    }
    TiXmlDocument doc;
    if (!fs::loadXml(doc, path)) {
        out.opened = doc.ErrorId() != TiXmlBase::TIXML_ERROR_OPENING_FILE;
        if (out.opened) out.why = formatString("%s, %s", doc.ErrorDesc(), fs::xmlErrorPlace(doc));
        return out;
    }
    out.opened = true;
    out.why = readDocument(doc, out);
    return out;
}

void writeProgress(const ProgressRecord& record, CoTempl& co) {
    kProgressWrite.set(co, "startedLevels", record.startedLevels);
    kProgressWrite.set(co, "beatLevels", record.beatLevels);
    kProgressWrite.set(co, "usedMaterial", record.usedMaterial);
    kProgressWrite.set(co, "usedGun", record.usedGun);
    kProgressWrite.set(co, "lastShipName", record.lastShipName);
    kProgressWrite.set(co, "lastLevel", record.lastLevel);
    kProgressWrite.set(co, "lastMaxLevel", record.lastMaxLevel);
}

std::unique_ptr<TiXmlDocument> progressDocument(const ProgressRecord* record, const std::string& path) {
    auto doc = std::make_unique<TiXmlDocument>();
    doc->SetValue(path);
    TiXmlElement* root = doc->LinkEndChild(new TiXmlElement("gos"))->ToElement();
    if (!record) return doc;
    TiXmlElement* go = root->LinkEndChild(new TiXmlElement("go"))->ToElement();
    go->SetAttribute("templs", kDefaultPlayerDataTempl);
    go->SetAttribute("name", kPlayerDataName);
    CoTemplCoPlayerData co;
    writeProgress(*record, co);
    co.writeXml(*go->LinkEndChild(new TiXmlElement(CoPlayerData::typeName()))->ToElement());
    return doc;
}

int64_t progressFileBound(const std::vector<std::string>& levelKeys) {
    ProgressRecord fullest;
    std::string longest;
    for (const std::string& key : levelKeys) {
        fullest.startedLevels.push_back(key);
        fullest.beatLevels.push_back(key);
        fullest.usedMaterial[key] = INT_MIN;
        fullest.usedGun[key] = INT_MIN;
        if (key.size() > longest.size()) longest = key;
    }
    fullest.lastShipName = "levelShip_" + longest;
    fullest.lastLevel = fullest.lastMaxLevel = INT_MIN;
    std::string bytes;
    fs::printXml(*progressDocument(&fullest, std::string()), bytes);
    return kProgressRoom * int64_t(bytes.size()) + kProgressSlack;
}
