/*
 * Splits path text into directory steps and the dotted name steps of its last part. parse builds
 * on parseDirs and turns the final directory step into names. The kept variants look in a
 * per-thread table first and parse only on a miss.
 */
#include "object/ObjectPath.h"

#include "core/Strings.h"

#include <unordered_map>

namespace {

ObjectPath::Step dirStep(const std::string& part) {
    ObjectPath::Step step;
    step.m_text = part;
    step.m_kind = part == ".." ? ObjectPath::Step::Up : part == "." ? ObjectPath::Step::Here : ObjectPath::Step::Dir;
    return step;
}

ObjectPath::Step nameStep(const std::string& part, bool head) {
    ObjectPath::Step step;
    step.m_text = part;
    // Only a leading "self" is special: in "a.self" it is an ordinary name, while "parent" counts
    // at any position.
    if (head && part == "self") {
        step.m_kind = ObjectPath::Step::Self;
    } else if (part == "parent") {
        step.m_kind = ObjectPath::Step::Parent;
    } else {
        step.m_kind = ObjectPath::Step::Named;
    }
    return step;
}

// Kept by the thread that parsed them: no lock, and a path is only ever used
// by the thread that asked for it. Entries are never dropped, so what is
// handed out stays put.
using KeptPaths = std::unordered_map<std::string, ObjectPath>;

const ObjectPath& keptOrParsed(KeptPaths& kept, const std::string& text, ObjectPath& scratch,
                               ObjectPath (*parse)(const std::string&)) {
    auto it = kept.find(text);
    if (it != kept.end()) return it->second;
    // A full table takes no new texts. The result then lives in the caller's scratch, and the
    // reference is good only until scratch is reused or destroyed.
    if (kept.size() >= ObjectPath::kKeptTexts) {
        scratch = parse(text);
        return scratch;
    }
    return kept.emplace(text, parse(text)).first->second;
}

}  // namespace

ObjectPath ObjectPath::parseDirs(const std::string& text) {
    ObjectPath path;
    path.m_fromRoot = !text.empty() && text[0] == '/';
    for (const std::string& part : splitAt(text, '/')) path.m_dirs.push_back(dirStep(part));
    path.m_empty = path.m_dirs.empty();
    return path;
}

ObjectPath ObjectPath::parse(const std::string& text) {
    ObjectPath path = parseDirs(text);
    if (path.m_empty) return path;
    // Copied because pop_back destroys the step holding the text. "a/b.c" leaves a in m_dirs and
    // gives the names b and c.
    const std::string name = path.m_dirs.back().m_text;
    path.m_dirs.pop_back();
    for (const std::string& part : splitAt(name, '.')) path.m_name.push_back(nameStep(part, path.m_name.empty()));
    return path;
}

const ObjectPath& ObjectPath::parseKept(const std::string& text, ObjectPath& scratch) {
    thread_local KeptPaths kept;
    return keptOrParsed(kept, text, scratch, &ObjectPath::parse);
}

const ObjectPath& ObjectPath::parseDirsKept(const std::string& text, ObjectPath& scratch) {
    thread_local KeptPaths kept;
    return keptOrParsed(kept, text, scratch, &ObjectPath::parseDirs);
}
