#pragma once
/// `SavedShip`: a player's saved ship as the game reads it, the record of
/// what the game writes into a ship's folder, never its files' own tree. A
/// ship's file is read into the record (`readSavedShip`), every value
/// bounded by what the builder and the seeding can write, the record is
/// checked as the builder checks a drop (`unbuildableShip`: the build zone,
/// overlapping pieces, how many pieces the zone holds), and the ship's
/// documents are written from the record on the level's seed as it is
/// today (`writeSavedShip`), with the game's own property writers. The
/// template tree reads those documents in place of the files
/// (`TemplDir::standIn`), so nothing a file holds beyond the record reaches
/// the engine, and a ship saved before its level's seed changed keeps its
/// pieces on today's seed. Main thread only.

#include "core/Matrix.h"
#include "object/TemplDir.h"
#include "shape/Shape.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class GoTempl;
class TiXmlDocument;

/// One template the builder or the seed places on a ship, as the game writes it.
struct SavedShipPart {
    std::string name;                 ///< its template's name, one of the ship's own
    std::string templ;                ///< the placed template it derives from (`ShipSeed::m_placed`)
    int line = 0;                     ///< its line in the file, for reports
    bool placed = false;              ///< whether it holds a place
    Mat3 offset = Mat3::identity();   ///< "childOffset": a turn, maybe mirrored, and a move on the ship
    bool layered = false;             ///< whether it holds a render layer
    float layer = 0.0f;               ///< "layer": its render layer
    bool welds = false;               ///< whether it is a weld or motor with its pieces
    std::vector<std::string> pieces;  ///< the names of the ship's pieces it joins
    bool flagged = false;             ///< whether it is a target flag with its fields
    int flagId = 0;                   ///< "id": the flag's order
    std::string forLevel;             ///< "forLevel": the level the flag was set for
    std::string targetShipName;       ///< "targetShipName": the template name of the flagged piece's ship
    std::string targetName;           ///< "targetName": the template name of the flagged piece
};

/// The record of a saved ship.
struct SavedShip {
    std::string file;                  ///< the name of the file holding the ship's own template
    bool hasNextId = false;            ///< whether the ship holds its next piece's number
    int nextId = 0;                    ///< "nextId": the number the builder names its next piece with
    std::vector<SavedShipPart> parts;  ///< the parts the builder writes and may take off, in file order
};

/// One area the builder tests a drop with, on a placed template.
struct PlacedArea {
    StrongPtr<Shape> shape;          ///< in the area's own frame
    Mat3 offset = Mat3::identity();  ///< the area's frame on the piece
    bool nonoverlap = false;         ///< no other area may overlap it (else it is rivetable)
};

/// What the game knows of a template it places on a ship.
struct PlacedTempl {
    GoTempl* templ = nullptr;       ///< null when the path names none
    std::set<std::string> tags;     ///< the component tags on its chain
    std::vector<PlacedArea> areas;  ///< the builder's areas of the piece, its own and its children's
    /// What the writers write into it, by component tag: the properties
    /// (`playerFileHolds` for a template carrying `tags`).
    std::map<std::string, std::set<std::string>> writes;
    /// Whether the builder writes and takes off its objects (its saveable marker).
    bool saveable() const;
    /// Whether it is a piece of a ship.
    bool piece() const;
};

/// What a saved ship is read against: the level's seed (its default ship
/// folder, which a ship's folder starts as a copy of) as it is today, the
/// templates placed on a ship, and the level's build zone.
struct ShipSeed {
    std::map<std::string, std::unique_ptr<TiXmlDocument>> m_files;  ///< the seed's files by name
    int64_t m_seedBytes = 0;                                        ///< the seed's files' size as the game prints them
    int64_t m_seedMarks = 0;                      ///< the tags ("<") of the seed's files as the game prints them
    std::set<std::string> m_placed;               ///< template paths a placed child names
    std::map<std::string, PlacedTempl> m_templs;  ///< the placed templates by path
    Mat3 m_shipWorld = Mat3::identity();          ///< where the level places the player's ship
    std::vector<ShapeBox> m_zones;                ///< the level's build zones, in the world
    int m_maxPieces = 0;                          ///< the most pieces the zones hold
    int64_t m_maxFileBytes = 0;                   ///< the largest file the game writes for the fullest ship
    /// The most tags ("<") of that file: a parsed element costs the parser far
    /// more than its bytes, so their count is bounded too before parsing.
    int64_t m_maxFileMarks = 0;
};

/// The most pieces a weld joins: more than the cores of the builder's
/// pieces that fit around one point of a weld site, with room.
constexpr size_t kMaxWeldPieces = 16;
/// The most target flags a ship holds: one a piece of the largest enemy, with room.
constexpr int kMaxTargetFlags = 1024;

/// Reads the seed folder `source` (a virtual path ending in "/", the level's
/// "playerShip" folder below the tree's folder) and what goes with it in
/// `tree`: the templates its ship and the builder place
/// (`templsTheBuilderPlaces`), and, from the level beside it ("level"), the
/// build zones and the player's ship's place. A file that does not parse is
/// left out.
ShipSeed readShipSeed(const std::string& source, TemplDir& tree);

/// Reads `doc`, the saved ship's file `name`, into `ship`; why it is not a
/// file the game writes from the seed, naming the line, "" when it is: it
/// has no root element, another root, or something beside "go" elements; a
/// top-level template is not one the seed's same file holds by name, or has
/// other attributes than it; the ship's own template holds a component the
/// seed's lacks, one twice, or a value beside its next piece's number; a
/// child is not placed (a name and one path of `ShipSeed::m_placed`), nests
/// a template, or holds a component or property its template's writers do
/// not write (`playerFileHolds` for that template), or one twice; a value
/// its property does not read back or the builder cannot write (a placement
/// that is not a turn, maybe mirrored, and a move; a layer or number past
/// what the game counts to); a weld's piece that is not "parent.<name>" of
/// a piece of the ship, more than `kMaxWeldPieces`, or one twice.
std::string readSavedShip(const std::string& name, const TiXmlDocument& doc, const ShipSeed& seed, SavedShip& ship);

/// Why the builder could not have made the ship, "" when it could: more
/// parts than the build zone holds, a name twice, a piece outside a build
/// zone, or pieces that overlap where the builder refuses a drop. Time and
/// memory linear in the parts.
std::string unbuildableShip(const SavedShip& ship, const ShipSeed& seed);

/// The stand-ins of a ship's folder: each seed file by name, the one holding
/// the ship written from the record (the seed's own parts the builder places
/// replaced by the record's, its next piece's number set) with the
/// properties' own writers, at each load of the tree. `read` gives the bytes each file of the
/// folder held when read, by name.
std::vector<TemplDir::StandIn> writeSavedShip(SavedShip ship, const ShipSeed& seed,
                                              const std::map<std::string, std::string>& read);
