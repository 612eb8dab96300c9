#pragma once
// Small component families for the object-model tests. Each is written the way
// a game class is, so the tests also exercise the family helpers.

#include "object/ComponentFamily.h"

#include <string>
#include <vector>

// A bare object, as the tests build trees by hand.
inline StrongPtr<GameObject> newObject() { return StrongPtr<GameObject>(new GameObject); }

// Makes a component of class C and puts it on the object under its type name.
template <class C>
C* add(GameObject& o) {
    StrongPtr<Component> c = C::MyDef::instance()->createComponent();
    o.setComponent(C::typeName(), c.get());
    return static_cast<C*>(c.get());
}

// Every hook call of the journal components, as "tag:hook:phase".
inline std::vector<std::string>& journal() {
    static std::vector<std::string> s;
    return s;
}

// One property of each basic value type, with defaults that differ from the codecs' fallbacks.
class CoProbe : public ComponentT<CoProbe> {
public:
    static constexpr const char* className = "CoProbe";
    struct MyDef : ComponentDefT<CoProbe> {
        MyDef() {
            property("speed", &CoProbe::setSpeed);
            property("count", &CoProbe::m_count);
            property("on", &CoProbe::m_on);
            property("label", &CoProbe::setLabel);
            property("names", &CoProbe::m_names);
            property("numbers", &CoProbe::m_numbers);
            property("aim", &CoProbe::m_aim);
        }
    };

    void setSpeed(float speed) {
        m_speed = speed;
        ++m_speedSets;
    }
    void setLabel(const std::string& label) { m_label = label; }

    float m_speed = 1.5f;
    int m_count = 3;
    bool m_on = true;
    std::string m_label = "none";
    std::vector<std::string> m_names{"x"};
    std::vector<int> m_numbers{9};
    Vec2 m_aim = Vec2(3, 4);
    int m_speedSets = 0;
};
using CoTemplCoProbe = CoTemplT<CoProbe>;

// Records its hooks in the journal.
template <class Self>
class JournalComponent : public ComponentT<Self> {
public:
    void start(int phase) override { note("start", phase); }
    void postStart(int phase) override { note("postStart", phase); }
    void onKill() override { note("onKill", -1); }

private:
    void note(const char* hook, int phase) {
        std::string line = Self::typeName() + ":" + hook;
        if (phase >= 0) line += ":" + std::to_string(phase);
        journal().push_back(line);
    }
};

class CoA : public JournalComponent<CoA> {
public:
    static constexpr const char* className = "CoA";
    struct MyDef : ComponentDefT<CoA> {
        MyDef() {}
    };
};

class CoB : public JournalComponent<CoB> {
public:
    static constexpr const char* className = "CoB";
    struct MyDef : ComponentDefT<CoB> {
        MyDef() {
            addPhase(1);
            componentRef(&CoB::m_a);
            componentRef(&CoB::m_probe);
        }
    };
    // Wired when the object starts.
    CoA* m_a = nullptr;
    CoProbe* m_probe = nullptr;
};

// An A of the install hooks: takes the new guest component handed to it.
class CoHost : public ComponentT<CoHost> {
public:
    static constexpr const char* className = "CoHost";
    struct MyDef : ComponentDefT<CoHost> {
        MyDef() {}
    };
    void setSource(Component* source) { m_sources.push_back(source); }
    std::vector<Component*> m_sources;
};

// Every guest made on an object makes sure the object has a host.
class CoGuest : public ComponentT<CoGuest> {
public:
    static constexpr const char* className = "CoGuest";
    struct MyDef : ComponentDefT<CoGuest> {
        MyDef() { installHook<CoHost>(); }
    };
};
