#pragma once
/// What the game writes into a player's files (a saved ship, the progress),
/// declared once by the code that writes it: each writer holds a
/// `PlayerFileWrite` naming the component class and the properties it
/// writes, and sets them only through it (`PlayerFileWrite::set`). The load
/// check of a player's file reads the same declarations (`playerFileHolds`)
/// and takes from the file nothing else, so a writer that writes one more
/// property declares it, and the files it writes keep loading.
/// Declarations live for the whole run (namespace-scope objects of the
/// writers' files, listed as they are made). Main thread only.

#include "object/CoTempl.h"
#include "object/ComponentName.h"

#include <cassert>
#include <string>
#include <vector>

/// Where in a player's file a write lands.
enum class PlayerFilePart {
    ShipRoot,  ///< a saved ship's own template (the one the level seeds)
    ShipPart,  ///< a template the builder or the seed places in a saved ship
    Progress,  ///< the progress's player data template
};

class PlayerFileWrite {
public:
    /// Declares that the game writes `properties` of the class `component`
    /// into `part` of a player's file, and lists the declaration for the run.
    PlayerFileWrite(PlayerFilePart part, ComponentName (*component)(), std::vector<std::string> properties);
    PlayerFileWrite(const PlayerFileWrite&) = delete;
    PlayerFileWrite& operator=(const PlayerFileWrite&) = delete;

    /// Whether the property is one this declaration writes.
    bool writes(const std::string& property) const;
    /// Sets one of the declared properties in `templ`, a template of the
    /// declared class; what the file gets is what the check lets in.
    template <class Kept>
    void set(CoTempl& templ, const std::string& property, const Kept& value) const {
        assert(writes(property) && templ.getDef() && templ.getDef()->typeKey() == m_component());
        const bool set = templ.set(property, value);
        assert(set);
        (void)set;
    }

    PlayerFilePart m_part;                  ///< where it lands
    ComponentName (*m_component)();         ///< the class whose template is written
    std::vector<std::string> m_properties;  ///< the properties written, by name
};

/// Whether a declaration writes a component of the tag into the part.
bool playerFileHolds(PlayerFilePart part, const std::string& tag);
/// Whether a declaration writes that property of the component tag into the part.
bool playerFileHolds(PlayerFilePart part, const std::string& tag, const std::string& property);
