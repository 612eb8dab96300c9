#include "object/ObjectPath.h"

#include "core/Strings.h"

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
    if (head && part == "self") {
        step.m_kind = ObjectPath::Step::Self;
    } else if (part == "parent") {
        step.m_kind = ObjectPath::Step::Parent;
    } else {
        step.m_kind = ObjectPath::Step::Named;
    }
    return step;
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
    const std::string name = path.m_dirs.back().m_text;
    path.m_dirs.pop_back();
    for (const std::string& part : splitAt(name, '.')) path.m_name.push_back(nameStep(part, path.m_name.empty()));
    return path;
}
