#pragma once
/// `ComponentName`: a component type name as the run's one shared copy of its
/// text. Two names are the same exactly when they are the same copy, so
/// telling them apart compares two addresses, and an object's component list
/// holds a pointer for each name instead of a copy of the text. The copies are
/// made on first use and kept until exit (never freed: objects destroyed late
/// in the exit still read them). Main thread only.

#include <string>

class ComponentName {
public:
    /// No name: equal to no name made by `of`, and without a text.
    ComponentName() = default;
    /// The shared copy of the text, made the first time the text is asked for.
    static ComponentName of(const std::string& text);
    /// The shared copy of the text, or null when none has been made: no
    /// component was ever stored under a name whose copy does not exist.
    static const ComponentName* find(const std::string& text);

    /// The text; only for a name made by `of`.
    const std::string& text() const { return *m_text; }
    explicit operator bool() const { return m_text != nullptr; }
    bool operator==(ComponentName other) const { return m_text == other.m_text; }
    bool operator!=(ComponentName other) const { return m_text != other.m_text; }

private:
    explicit ComponentName(const std::string* text) : m_text(text) {}

    const std::string* m_text = nullptr;
};
