/*
 * Keeps one table from text to name, in which each name points at its own entry's key; only `of`
 * adds entries.
 */
#include "ComponentName.h"

#include <unordered_map>

namespace {
// Node-based: a text and its name keep their places as the table grows.
std::unordered_map<std::string, ComponentName>& table() {
    static auto* names = new std::unordered_map<std::string, ComponentName>;
    return *names;
}
}  // namespace

ComponentName ComponentName::of(const std::string& text) {
    auto& names = table();
    auto found = names.find(text);
    if (found != names.end()) return found->second;
    // The key's address exists only once the entry is in, so a null name goes in first.
    auto made = names.emplace(text, ComponentName(nullptr)).first;
    made->second = ComponentName(&made->first);
    return made->second;
}

const ComponentName* ComponentName::find(const std::string& text) {
    auto& names = table();
    auto found = names.find(text);
    return found == names.end() ? nullptr : &found->second;
}
