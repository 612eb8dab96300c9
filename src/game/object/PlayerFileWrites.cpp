/*
 * Collects the declared writes in one list and answers questions about it. Each constructor adds
 * its own object, and the three lookups scan the list until one declaration meets every condition,
 * so a positive answer rests on a single declaration, never on two that match in part.
 */
#include "object/PlayerFileWrites.h"

#include <algorithm>
#include <utility>

namespace {

// Made at the first declaration, before any code of the run asks.
std::vector<const PlayerFileWrite*>& declarations() {
    static std::vector<const PlayerFileWrite*> s;
    return s;
}

}  // namespace

PlayerFileWrite::PlayerFileWrite(PlayerFilePart part, ComponentName (*component)(), std::vector<std::string> properties)
    : PlayerFileWrite(part, component, component, std::move(properties)) {}

PlayerFileWrite::PlayerFileWrite(PlayerFilePart part, ComponentName (*writer)(), ComponentName (*component)(),
                                 std::vector<std::string> properties)
    : m_part(part), m_writer(writer), m_component(component), m_properties(std::move(properties)) {
    // The list holds the bare address and nothing takes it out again, so a declaration has to stay
    // alive for as long as lookups may run.
    declarations().push_back(this);
}

bool PlayerFileWrite::writes(const std::string& property) const {
    return std::find(m_properties.begin(), m_properties.end(), property) != m_properties.end();
}

bool playerFileHolds(PlayerFilePart part, const std::string& tag) {
    for (const PlayerFileWrite* write : declarations()) {
        if (write->m_part == part && write->m_component().text() == tag) return true;
    }
    return false;
}

bool playerFileHolds(PlayerFilePart part, const std::string& tag, const std::string& property) {
    for (const PlayerFileWrite* write : declarations()) {
        if (write->m_part == part && write->m_component().text() == tag && write->writes(property)) return true;
    }
    return false;
}

bool playerFileHolds(PlayerFilePart part, const std::string& tag, const std::string& property,
                     const std::function<bool(const std::string& tag)>& carries) {
    // `carries` is asked last, only for declarations that already match; where writer and
    // component are one class it gets the same tag twice.
    for (const PlayerFileWrite* write : declarations()) {
        if (write->m_part == part && write->m_component().text() == tag && write->writes(property) &&
            carries(write->m_writer().text()) && carries(tag))
            return true;
    }
    return false;
}
