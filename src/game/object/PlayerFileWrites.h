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
#include <functional>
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
    /// The same for a writer of another class, `writer`, which writes them
    /// into the objects that carry it beside the component (the builder's
    /// saveable marker writes a placed object's place and layer).
    PlayerFileWrite(PlayerFilePart part, ComponentName (*writer)(), ComponentName (*component)(),
                    std::vector<std::string> properties);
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
    ComponentName (*m_writer)();            ///< the class whose objects get the write
    ComponentName (*m_component)();         ///< the class whose template is written
    std::vector<std::string> m_properties;  ///< the properties written, by name
};

/// Whether a declaration writes a component of the tag into the part.
bool playerFileHolds(PlayerFilePart part, const std::string& tag);
/// Whether a declaration writes that property of the component tag into the part.
bool playerFileHolds(PlayerFilePart part, const std::string& tag, const std::string& property);
/// Whether a declaration writes that property of the component tag into the
/// part for a template on which `carries` says both the writer's class and
/// the component's are (by tag): what the game writes for that kind of template.
bool playerFileHolds(PlayerFilePart part, const std::string& tag, const std::string& property,
                     const std::function<bool(const std::string& tag)>& carries);
