#pragma once
/// `CoSpawner`: makes `m_count` children of its object from a template, the
/// first `m_initialDelay` seconds after the object starts and the others every
/// `m_period` seconds, each placed at the spawner's transform at that moment
/// and then started. Time overshot in one think counts towards the next
/// creation, so a long think makes several. It runs once per object life.
/// What one start or update makes, spawns of spawnees at their own start
/// included, is a chain; a chain deeper than 32 or making more than 4096
/// objects is logged once on "error" and every spawner in it stops.

#include "object/ComponentFamily.h"
#include "object/GoTempl.h"

class CoSpawner : public ComponentT<CoSpawner> {
public:
    static constexpr const char* className = "CoSpawner";
    struct MyDef : ComponentDefT<CoSpawner> {
        MyDef();
    };

    void start(int phase) override;
    void update(float dt) override;

    void setSpawneeTempl(GoTempl* templ) { m_spawneeTempl = templ; }

    StrongPtr<GoTempl> m_spawneeTempl;  ///< template of the objects made; a template path in XML
    int m_count = 1;                    ///< how many objects to make in all
    float m_initialDelay = 0;           ///< seconds from start to the first creation
    float m_period = 0;                 ///< seconds between two creations
    bool m_noBuilder = false;           ///< kept for the data; changes nothing here

    int m_remaining = 0;  ///< creations still due
    float m_timer = 0;    ///< seconds until the next creation

private:
    void spawnDue();
    void spawnOne();
};
using CoTemplCoSpawner = CoTemplT<CoSpawner>;
