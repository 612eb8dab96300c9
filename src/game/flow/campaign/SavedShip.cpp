#include "flow/campaign/SavedShip.h"

#include "builder/BuilderOverlaps.h"
#include "builder/BuilderShipFile.h"
#include "builder/CoBuildZone.h"
#include "builder/CoBuilderNonoverlap.h"
#include "builder/CoBuilderRivetable.h"
#include "builder/CoBuilderSaveable.h"
#include "builder/CoShipBuilder.h"
#include "builder/CoTargetFlag.h"
#include "builder/TemplChain.h"
#include "core/FormatString.h"
#include "core/Strings.h"
#include "flow/campaign/SaveFileCheck.h"
#include "flow/director/StateBuild.h"
#include "fs/FileSystem.h"
#include "object/CoPlacement.h"
#include "object/ComponentDef.h"
#include "object/GoTempl.h"
#include "object/PlayerFileWrites.h"
#include "object/PropertyDef.h"
#include "render/CoRenderLayer.h"
#include "shape/CoShapeSource.h"
#include "shape/RingShapeVisitor.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/CoWeld.h"

#include <tinyxml.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace {

// Room in the bound of a ship's file for each part of the fullest ship, as
// the game prints it (a weld of a few pieces is the longest, some 400 bytes).
const int64_t kPartBytes = 512;
// Room for the tags of each part ("<" marks, start and end tags), as the
// game prints it: a weld of the most pieces a site holds is the longest.
const int64_t kPartMarks = 48;
// A weld site joins two pieces or more, and a piece meets its neighbours on
// four sides: the welds of a ship are fewer than this many times its pieces.
const int kWeldsPerPiece = 4;
// The most pieces of a level with no build zone to hold them.
const int kMaxPiecesWithoutZone = 20000;
// Longest text the game writes into a flag: a level key or a template name.
const size_t kMaxNameLength = 256;
// How far a placement's turn may stray from a pure turn: floats' rounding
// of the builder's own products, with room.
const float kTurnSlack = 1e-3f;
// The grid the overlap test sorts the areas into, in pixels: about a piece.
const float kCell = 64.0f;

// The template and its chain.
std::vector<GoTempl*> chainOf(GoTempl& templ) {
    std::vector<GoTempl*> chain{&templ};
    templ.collectParentTempls(chain);
    return chain;
}

bool chainHas(GoTempl& templ, const std::string& tag) { return templ.hasComponentTempl(tag); }

// The builder's areas of the template placed at `at`, its children's after
// its own, each child once by name (the first along its chain).
void collectAreas(GoTempl& templ, const Mat3& at, int depth, std::vector<PlacedArea>& out) {
    const bool nonoverlap = chainHas(templ, CoBuilderNonoverlap::typeName());
    if (nonoverlap || chainHas(templ, CoBuilderRivetable::typeName())) {
        const StrongPtr<Shape>* shape = chainValue<StrongPtr<Shape>>(&templ, CoShapeSource::typeName(), "shape");
        if (shape && *shape) out.push_back({*shape, at, nonoverlap});
    }
    // The data's areas lie one level down; deeper is no piece the builder offers.
    if (depth >= 4) return;
    std::set<std::string> seen;
    for (GoTempl* each : chainOf(templ)) {
        for (const StrongPtr<GoTempl>& child : each->m_children) {
            if (child->m_name.empty() || !seen.insert(child->m_name).second) continue;
            const Mat3* offset = chainValue<Mat3>(child.get(), CoPlacement::typeName(), "childOffset");
            collectAreas(*child, offset ? at * *offset : at, depth + 1, out);
        }
    }
}

PlacedTempl describe(GoTempl* templ) {
    PlacedTempl placed;
    placed.templ = templ;
    if (!templ) return placed;
    for (GoTempl* each : chainOf(*templ))
        for (const auto& co : each->coTempls()) placed.tags.insert(co.first);
    const auto carries = [&placed](const std::string& tag) { return placed.tags.count(tag) > 0; };
    for (const std::string& tag : placed.tags) {
        const ComponentDef* def = findDef(tag);
        if (!def) continue;
        for (const auto& property : def->m_properties) {
            if (playerFileHolds(PlayerFilePart::ShipPart, tag, property.first, carries))
                placed.writes[tag].insert(property.first);
        }
    }
    if (placed.piece()) collectAreas(*templ, Mat3::identity(), 0, placed.areas);
    return placed;
}

// The area's rings placed by `at`, as the builder's overlap test makes them.
StrongPtr<OverlapRings> ringsOf(const PlacedArea& area, const Mat3& at) {
    RingShapeVisitor visitor(nullptr, at * area.offset, false);
    area.shape->accept(visitor);
    return visitor.result();
}

double ringsArea(const OverlapRings& rings) {
    double sum = 0;
    for (const auto& ring : rings.rings()) {
        const VertexList& v = ring->vertices();
        for (size_t i = 0; i < v.size(); ++i) {
            const Vec2& a = v[i];
            const Vec2& b = v[(i + 1) % v.size()];
            sum += double(a.x()) * b.y() - double(b.x()) * a.y();
        }
    }
    return std::fabs(sum) / 2;
}

double boxArea(const ShapeBox& box) { return double(box.maxX - box.minX) * double(box.maxY - box.minY); }

// The level's build zones and where it places the player's ship, from the
// level's templates beside the seed ("<level>/playerShip/" and "<level>/level/").
void readLevel(const std::string& source, TemplDir& tree, ShipSeed& seed) {
    const std::string& root = tree.m_root->m_folderPath;
    std::string folder = source.rfind(root, 0) == 0 ? source.substr(root.size()) : source;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    const size_t slash = folder.rfind('/');
    TemplDir* level = tree.m_root->dirAt(folder.substr(0, slash == std::string::npos ? 0 : slash + 1) + "level");
    if (!level) return;
    // Only the level's own values: its templates name the level's aliases
    // ("/playerShip"), which only its environment knows.
    for (const auto& entry : level->templates()) {
        GoTempl& templ = *entry.second;
        const CoTempl* placement = templ.ownComponentTempl(CoPlacement::typeName());
        const Mat3* transform = placement ? placement->get<Mat3>("transform") : nullptr;
        const Mat3 at = transform ? *transform : Mat3::identity();
        if (std::count(templ.m_parentNames.begin(), templ.m_parentNames.end(), CoShipBuilder::kPlayerShipTempl))
            seed.m_shipWorld = at;
        const CoTempl* source = templ.ownComponentTempl(CoShapeSource::typeName());
        const StrongPtr<Shape>* shape = source ? source->get<StrongPtr<Shape>>("shape") : nullptr;
        if (templ.ownComponentTempl(CoBuildZone::typeName()) && shape && *shape)
            seed.m_zones.push_back((*shape)->bounds(at));
    }
}

// The most pieces the zones hold: a piece's non-overlap areas may overlap no
// other's, and all lie in every zone.
int piecesTheZonesHold(const ShipSeed& seed) {
    if (seed.m_zones.empty()) return kMaxPiecesWithoutZone;
    double zone = boxArea(seed.m_zones.front());
    for (const ShapeBox& box : seed.m_zones) zone = std::min(zone, boxArea(box));
    double smallest = 0;
    for (const auto& entry : seed.m_templs) {
        const PlacedTempl& placed = entry.second;
        if (!placed.piece()) continue;
        double core = 0;
        for (const PlacedArea& area : placed.areas)
            if (area.nonoverlap) core += ringsArea(*ringsOf(area, Mat3::identity()));
        // A piece that keeps no other out could be placed without end.
        if (core <= 0) return kMaxPiecesWithoutZone;
        smallest = smallest > 0 ? std::min(smallest, core) : core;
    }
    if (smallest <= 0) return kMaxPiecesWithoutZone;
    return int(std::min(double(kMaxPiecesWithoutZone), std::floor(zone / smallest)));
}

// Whether the placement is one the builder writes: a turn, maybe mirrored,
// and a move; no scale.
bool builderPlacement(const Mat3& m) {
    const float a = m(0, 0), b = m(1, 0), c = m(0, 1), d = m(1, 1);
    return std::fabs(a * a + b * b - 1) <= kTurnSlack && std::fabs(c * c + d * d - 1) <= kTurnSlack &&
           std::fabs(a * c + b * d) <= kTurnSlack && m(2, 0) == 0 && m(2, 1) == 0 && m(2, 2) == 1;
}

bool sameAttributes(const TiXmlElement& a, const TiXmlElement& b) {
    const TiXmlAttribute* x = a.FirstAttribute();
    const TiXmlAttribute* y = b.FirstAttribute();
    for (; x && y; x = x->Next(), y = y->Next()) {
        if (x->NameTStr() != y->NameTStr() || x->ValueStr() != y->ValueStr()) return false;
    }
    return !x && !y;
}

// A name the game gives a part: letters, digits and "_" (a dot or a slash
// would make "parent.<name>" another path).
bool partName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum((unsigned char)c) || c == '_'; });
}

template <class Kept>
const Kept& valueOf(const std::unique_ptr<PropertySlot>& slot) {
    return static_cast<const PropertySlotT<Kept>&>(*slot).m_value;
}

// Why the value read for the property of the component is not one the
// builder writes; "" after storing it in the part.
std::string storeValue(const std::string& tag, const std::string& property, const std::unique_ptr<PropertySlot>& slot,
                       int line, SavedShipPart& part) {
    if (tag == CoPlacement::typeName() && property == "childOffset") {
        part.placed = true;
        part.offset = valueOf<Mat3>(slot);
        if (!builderPlacement(part.offset))
            return formatString("line %d: the place of %s is scaled, which the builder never does", line, part.name);
    } else if (tag == CoRenderLayer::typeName() && property == "layer") {
        part.layered = true;
        part.layer = valueOf<float>(slot);
        if (std::fabs(part.layer) > float(CoShip::kMaxNextId))
            return formatString("line %d: the layer of %s is past what the builder gives", line, part.name);
    } else if (tag == CoWeld::typeName() && property == "pieces") {
        part.welds = true;
        for (const std::string& path : valueOf<std::vector<std::string>>(slot)) {
            if (part.pieces.size() >= kMaxWeldPieces)
                return formatString("line %d: %s joins more pieces than a weld site holds", line, part.name);
            const std::string name = path.rfind("parent.", 0) == 0 ? path.substr(7) : std::string();
            if (!partName(name))
                return formatString("line %d: %s joins \"%s\", which is no piece of its ship", line, part.name, path);
            if (std::count(part.pieces.begin(), part.pieces.end(), name))
                return formatString("line %d: %s joins %s twice", line, part.name, name);
            part.pieces.push_back(name);
        }
    } else if (tag == CoTargetFlag::typeName()) {
        part.flagged = true;
        if (property == "id") {
            part.flagId = valueOf<int>(slot);
            if (part.flagId < 0 || part.flagId >= kMaxTargetFlags)
                return formatString("line %d: the flag %s has an id past what the game counts", line, part.name);
            return std::string();
        }
        const std::string& text = valueOf<std::string>(slot);
        if (text.size() > kMaxNameLength)
            return formatString("line %d: the flag %s holds a name longer than the game writes", line, part.name);
        (property == "forLevel"         ? part.forLevel
         : property == "targetShipName" ? part.targetShipName
                                        : part.targetName) = text;
    } else {
        return formatString("line %d: <%s> of <%s> is not written there by the game", line, property, tag);
    }
    return std::string();
}

// Why a component of the part is not as its template's writers write it.
std::string readComponent(const TiXmlElement& component, const PlacedTempl& placed, SavedShipPart& part) {
    const std::string& tag = component.ValueStr();
    const auto writes = placed.writes.find(tag);
    if (writes == placed.writes.end() || component.FirstAttribute())
        return formatString("line %d: <%s> is not written into %s by the game", component.Row(), tag, part.templ);
    const ComponentDef* def = findDef(tag);
    std::set<std::string> seen;
    for (const TiXmlElement* value = component.FirstChildElement(); value; value = value->NextSiblingElement()) {
        const std::string& name = value->ValueStr();
        if (!writes->second.count(name) || value->FirstAttribute())
            return formatString("line %d: <%s> of <%s> is not written into %s by the game", value->Row(), name, tag,
                                part.templ);
        if (!seen.insert(name).second)
            return formatString("line %d: <%s> of <%s> is written twice", value->Row(), name, tag);
        std::unique_ptr<PropertySlot> slot;
        std::string why = unwrittenValue(*def->m_properties.at(name), *value, &slot);
        if (why.empty()) why = storeValue(tag, name, slot, value->Row(), part);
        if (!why.empty()) return why;
    }
    return std::string();
}

// Why the child of the ship's own template is not a part the game writes;
// "" after adding it to the record (a part the seed places and the builder
// does not write is the seed's, and only its name is taken).
std::string readPart(const TiXmlElement& child, const TiXmlElement* seeded, const ShipSeed& seed, SavedShip& ship) {
    const char* name = child.Attribute("name");
    const char* templs = child.Attribute("templs");
    if (!name || !templs || child.FirstAttribute()->Next()->Next())
        return formatString("line %d: a template of the ship holds attributes the game does not write", child.Row());
    const auto known = seed.m_templs.find(templs);
    if (known == seed.m_templs.end())
        return formatString("line %d: the template %s names %s, which the game does not place on a ship", child.Row(),
                            name, templs);
    if (const TiXmlElement* nested = child.FirstChildElement("go"))
        return formatString("line %d: a template nested in %s, which the game does not write", nested->Row(), name);
    const PlacedTempl& placed = known->second;
    if (!placed.saveable()) {
        // The builder neither writes nor takes off what the seed placed unmarked: it is today's seed's.
        const TiXmlElement* own = seeded ? seeded->FirstChildElement("go") : nullptr;
        while (own && !(own->Attribute("name") && std::string(name) == own->Attribute("name")))
            own = own->NextSiblingElement("go");
        if (!own) return formatString("line %d: the template %s is not one its level seeds", child.Row(), name);
        return std::string();
    }
    SavedShipPart part;
    part.name = name;
    part.templ = templs;
    part.line = child.Row();
    if (!partName(part.name))
        return formatString("line %d: the template \"%s\" has a name the game does not give", child.Row(), name);
    std::set<std::string> tags;
    for (const TiXmlElement* e = child.FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (!tags.insert(e->ValueStr()).second)
            return formatString("line %d: <%s> is written twice", e->Row(), e->ValueStr());
        std::string why = readComponent(*e, placed, part);
        if (!why.empty()) return why;
    }
    ship.parts.push_back(std::move(part));
    return std::string();
}

// Why the ship's own template is not as the game writes it on the seed's
// `seeded`: other attributes, a component the seed lacks or one twice, or a
// value of its own beside its next piece's number. The seed's components
// are not read: the ship gets today's.
std::string readShipRoot(const TiXmlElement& go, const TiXmlElement& seeded, const ShipSeed& seed, SavedShip& ship) {
    if (!sameAttributes(go, seeded))
        return formatString("line %d: the template ship is not as its level seeds it", go.Row());
    std::set<std::string> tags;
    for (const TiXmlElement* e = go.FirstChildElement(); e; e = e->NextSiblingElement()) {
        std::string why;
        const std::string& tag = e->ValueStr();
        if (tag == "go") {
            why = readPart(*e, &seeded, seed, ship);
        } else if (!tags.insert(tag).second) {
            why = formatString("line %d: <%s> is written twice", e->Row(), tag);
        } else if (!seeded.FirstChildElement(tag) || e->FirstAttribute()) {
            why = formatString("line %d: <%s> is not one its level seeds", e->Row(), tag);
        } else {
            for (const TiXmlElement* value = e->FirstChildElement(); value && why.empty();
                 value = value->NextSiblingElement()) {
                if (!playerFileHolds(PlayerFilePart::ShipRoot, tag, value->ValueStr())) continue;
                const ComponentDef* def = findDef(tag);
                const auto property = def->m_properties.find(value->ValueStr());
                if (property == def->m_properties.end()) continue;
                std::unique_ptr<PropertySlot> slot;
                why = unwrittenValue(*property->second, *value, &slot);
                if (!why.empty()) break;
                if (ship.hasNextId)
                    return formatString("line %d: <%s> of <%s> is written twice", value->Row(), value->ValueStr(), tag);
                ship.hasNextId = true;
                ship.nextId = valueOf<int>(slot);
                if (ship.nextId < 0 || ship.nextId > CoShip::kMaxNextId)
                    why = formatString("line %d: the next piece's number is past what the game counts", value->Row());
            }
        }
        if (!why.empty()) return why;
    }
    return std::string();
}

// Whether the boxes share more than an edge.
bool boxesMeet(const ShapeBox& a, const ShapeBox& b) {
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

bool inside(const ShapeBox& box, const ShapeBox& zone) {
    return box.minX >= zone.minX && box.minY >= zone.minY && box.maxX <= zone.maxX && box.maxY <= zone.maxY;
}

// One area of a placed piece, where the ship's placement puts it.
struct PlacedRings {
    size_t part;             // its part's index in the record
    bool nonoverlap;         // the area's kind
    const PlacedArea* area;  // the template's area
    Mat3 at;                 // where its piece stands in the world
    ShapeBox box;            // its box there
};

}  // namespace

bool PlacedTempl::saveable() const { return tags.count(CoBuilderSaveable::typeName()) > 0; }
bool PlacedTempl::piece() const { return tags.count(CoPiece::typeName()) > 0; }

ShipSeed readShipSeed(const std::string& source, TemplDir& tree) {
    ShipSeed seed;
    seed.m_placed = templsTheBuilderPlaces(tree, StateBuild::kBuilderTempl);
    for (const std::string& name : fs::filesIn(source)) {
        auto doc = std::make_unique<TiXmlDocument>();
        if (!endsWith(name, ".xml") || !fs::loadXml(*doc, source + name) || !doc->RootElement()) continue;
        for (const TiXmlElement* go = doc->RootElement()->FirstChildElement("go"); go;
             go = go->NextSiblingElement("go")) {
            for (const TiXmlElement* child = go->FirstChildElement("go"); child;
                 child = child->NextSiblingElement("go")) {
                if (const char* templs = child->Attribute("templs")) seed.m_placed.insert(templs);
            }
        }
        std::string text;
        fs::printXml(*doc, text);
        seed.m_seedBytes += int64_t(text.size());
        seed.m_seedMarks += int64_t(std::count(text.begin(), text.end(), '<'));
        seed.m_files[name] = std::move(doc);
    }
    for (const std::string& path : seed.m_placed) seed.m_templs[path] = describe(findPlacedTempl(*tree.m_root, path));
    readLevel(source, tree, seed);
    seed.m_maxPieces = piecesTheZonesHold(seed);
    const int64_t parts = int64_t(seed.m_maxPieces) * (1 + kWeldsPerPiece) + kMaxTargetFlags;
    seed.m_maxFileBytes = 2 * seed.m_seedBytes + parts * kPartBytes;
    seed.m_maxFileMarks = 2 * seed.m_seedMarks + parts * kPartMarks;
    return seed;
}

std::string readSavedShip(const std::string& name, const TiXmlDocument& doc, const ShipSeed& seed, SavedShip& ship) {
    std::string why = noTemplFile(doc);
    if (!why.empty()) return why;
    const auto seedFile = seed.m_files.find(name);
    for (const TiXmlElement* go = doc.RootElement()->FirstChildElement(); go; go = go->NextSiblingElement()) {
        const char* own = go->Attribute("name");
        const TiXmlElement* seeded =
            own && seedFile != seed.m_files.end() ? topTemplate(*seedFile->second, own) : nullptr;
        if (!seeded)
            return formatString("line %d: the template %s is not one its level seeds", go->Row(),
                                own ? own : "without a name");
        if (std::string(own) == "ship") {
            ship.file = name;
            why = readShipRoot(*go, *seeded, seed, ship);
        } else if (!sameAttributes(*go, *seeded)) {
            // The game writes nothing into the seed's other templates: they are today's seed's.
            why = formatString("line %d: the template %s is not as its level seeds it", go->Row(), own);
        }
        if (!why.empty()) return why;
    }
    return std::string();
}

std::string unbuildableShip(const SavedShip& ship, const ShipSeed& seed) {
    int pieces = 0, welds = 0, flags = 0;
    std::unordered_map<std::string, size_t> byName;
    for (size_t i = 0; i < ship.parts.size(); ++i) {
        const SavedShipPart& part = ship.parts[i];
        if (!byName.emplace(part.name, i).second)
            return formatString("line %d: the ship holds two templates named %s", part.line, part.name);
        pieces += seed.m_templs.at(part.templ).piece() ? 1 : 0;
        welds += part.welds ? 1 : 0;
        flags += part.flagged ? 1 : 0;
        if (pieces > seed.m_maxPieces || welds > kWeldsPerPiece * seed.m_maxPieces || flags > kMaxTargetFlags)
            return formatString("line %d: the ship holds more than its build zone holds", part.line);
    }
    for (const SavedShipPart& part : ship.parts) {
        for (const std::string& piece : part.pieces) {
            const auto found = byName.find(piece);
            if (found == byName.end() || !seed.m_templs.at(ship.parts[found->second].templ).piece())
                return formatString("line %d: %s joins %s, which is no piece of its ship", part.line, part.name, piece);
        }
    }
    // Each piece's areas where the builder would see them, sorted into a grid.
    std::vector<PlacedRings> areas;
    std::vector<std::pair<int64_t, size_t>> grid;  // each area under each cell its box meets
    const auto cell = [](float v) { return int64_t(std::floor(v / kCell)); };
    for (size_t i = 0; i < ship.parts.size(); ++i) {
        const SavedShipPart& part = ship.parts[i];
        const Mat3 at = seed.m_shipWorld * part.offset;
        for (const PlacedArea& area : seed.m_templs.at(part.templ).areas) {
            // The builder's zone test takes the area's box, as here.
            const ShapeBox box = area.shape->bounds(at * area.offset);
            for (const ShapeBox& zone : seed.m_zones) {
                if (!inside(box, zone))
                    return formatString("line %d: the piece %s lies outside the build zone", part.line, part.name);
            }
            // Outside every zone a piece is refused above; without one the grid stays small all the same.
            if (!(box.maxX - box.minX <= 64 * kCell && box.maxY - box.minY <= 64 * kCell))
                return formatString("line %d: the piece %s reaches farther than the builder's pieces", part.line,
                                    part.name);
            areas.push_back({i, area.nonoverlap, &area, at, box});
            for (int64_t x = cell(box.minX); x <= cell(box.maxX); ++x)
                for (int64_t y = cell(box.minY); y <= cell(box.maxY); ++y)
                    grid.emplace_back((x << 32) ^ (y & 0xffffffff), areas.size() - 1);
        }
    }
    // As the builder refuses a drop: a non-overlap area may overlap no other
    // piece's area. Only areas whose boxes meet are clipped, as rings.
    std::sort(grid.begin(), grid.end());
    for (size_t first = 0, end = 0; first < grid.size(); first = end) {
        while (end < grid.size() && grid[end].first == grid[first].first) ++end;
        for (size_t a = first; a < end; ++a) {
            for (size_t b = a + 1; b < end; ++b) {
                const PlacedRings& k = areas[grid[a].second];
                const PlacedRings& o = areas[grid[b].second];
                if (k.part == o.part || (!k.nonoverlap && !o.nonoverlap) || !boxesMeet(k.box, o.box)) continue;
                if (overlapRegion(*ringsOf(*k.area, k.at), *ringsOf(*o.area, o.at))->shapes().empty()) continue;
                const SavedShipPart& later = ship.parts[std::max(k.part, o.part)];
                return formatString("line %d: the piece %s overlaps %s, where the builder refuses a drop", later.line,
                                    later.name, ship.parts[std::min(k.part, o.part)].name);
            }
        }
    }
    return std::string();
}

namespace {

// Writes the value into the component element of the tag under `go` (made
// when missing) with its property's own writer.
template <class Kept>
void writeValue(TiXmlElement& go, const std::string& tag, const std::string& property, const Kept& value) {
    const ComponentDef* def = findDef(tag);
    assert(def && def->m_properties.count(property));
    const auto found = def->m_properties.find(property);
    TiXmlElement* component = go.FirstChildElement(tag);
    if (!component) component = go.LinkEndChild(new TiXmlElement(tag))->ToElement();
    while (TiXmlElement* old = component->FirstChildElement(property)) component->RemoveChild(old);
    std::unique_ptr<PropertySlot> slot = found->second->makeSlot();
    static_cast<PropertySlotT<Kept>&>(*slot).m_value = value;
    slot->m_set = true;
    TiXmlElement* element = component->LinkEndChild(new TiXmlElement(property))->ToElement();
    found->second->writeSlot(*slot, *element);
}

std::unique_ptr<TiXmlElement> partElement(const SavedShipPart& part) {
    auto made = std::make_unique<TiXmlElement>("go");
    TiXmlElement& go = *made;
    go.SetAttribute("name", part.name);
    go.SetAttribute("templs", part.templ);
    if (part.placed) writeValue(go, CoPlacement::typeName(), "childOffset", part.offset);
    if (part.layered) writeValue(go, CoRenderLayer::typeName(), "layer", part.layer);
    if (part.welds) {
        std::vector<std::string> paths;
        for (const std::string& piece : part.pieces) paths.push_back("parent." + piece);
        writeValue(go, CoWeld::typeName(), "pieces", paths);
    }
    if (part.flagged) {
        writeValue(go, CoTargetFlag::typeName(), "forLevel", part.forLevel);
        writeValue(go, CoTargetFlag::typeName(), "targetShipName", part.targetShipName);
        writeValue(go, CoTargetFlag::typeName(), "targetName", part.targetName);
        writeValue(go, CoTargetFlag::typeName(), "id", part.flagId);
    }
    return made;
}

// The seed's ship template as the record holds it: the seed's parts that
// the builder writes (`saveable`, by template path) go, the record's take
// their place, welds after the pieces they join (found among the ship's
// children as they are made).
void writeShip(TiXmlElement& go, const SavedShip& ship, const std::set<std::string>& saveable) {
    for (TiXmlElement* child = go.FirstChildElement("go"); child;) {
        TiXmlElement* next = child->NextSiblingElement("go");
        const char* templs = child->Attribute("templs");
        if (templs && saveable.count(templs)) go.RemoveChild(child);
        child = next;
    }
    if (ship.hasNextId) writeValue(go, CoShip::typeName(), "nextId", ship.nextId);
    for (const bool welds : {false, true}) {
        for (const SavedShipPart& part : ship.parts)
            if (part.welds == welds) go.LinkEndChild(partElement(part).release());
    }
}

}  // namespace

std::vector<TemplDir::StandIn> writeSavedShip(SavedShip ship, const ShipSeed& seed,
                                              const std::map<std::string, std::string>& read) {
    std::set<std::string> saveable;
    for (const auto& placed : seed.m_templs)
        if (placed.second.saveable()) saveable.insert(placed.first);
    // What the documents are written from, shared by the stand-ins: the record and the seed's files.
    const auto record = std::make_shared<const SavedShip>(std::move(ship));
    const auto kept = std::make_shared<const std::set<std::string>>(std::move(saveable));
    std::vector<TemplDir::StandIn> out;
    for (const auto& file : seed.m_files) {
        TemplDir::StandIn standIn;
        standIn.name = file.first;
        const auto bytes = read.find(file.first);
        standIn.fromFile = bytes != read.end();
        if (standIn.fromFile) standIn.read = bytes->second;
        const std::shared_ptr<const TiXmlDocument> seeded = std::make_shared<TiXmlDocument>(*file.second);
        const bool holdsShip = file.first == record->file;
        standIn.write = [seeded, record, kept, holdsShip]() {
            auto doc = std::make_unique<TiXmlDocument>(*seeded);
            TiXmlElement* root = doc->RootElement();
            for (TiXmlElement* go = root ? root->FirstChildElement("go") : nullptr; holdsShip && go;
                 go = go->NextSiblingElement("go")) {
                const char* name = go->Attribute("name");
                if (name && std::string(name) == "ship") writeShip(*go, *record, *kept);
            }
            return doc;
        };
        out.push_back(std::move(standIn));
    }
    return out;
}
