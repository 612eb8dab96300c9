#pragma once
/// `CoMotor` (tag "motor"): makes a weld object of a ship a driven hinge. The
/// weld's joints are revolute joints; at start the motor hands its object to
/// the ship's power manager, which sets their torque and speed every think.
/// The motor is engaged while the weld's first piece is still connected to
/// its ship. No properties, no thinker.

#include "object/ComponentFamily.h"

class CoWeld;

class CoMotor : public ComponentT<CoMotor> {
public:
    static constexpr const char* className = "CoMotor";
    struct MyDef : ComponentDefT<CoMotor> {
        MyDef();
    };

    /// Registers with the parent's power manager; without one the motor is
    /// reported on "error" and never driven.
    void start(int phase) override;
    /// Whether the weld's first piece is still connected; false for a weld
    /// without pieces.
    bool isEngaged() const;

    CoWeld* m_weld = nullptr;  ///< sibling, wired at start
};
using CoTemplCoMotor = CoTemplT<CoMotor>;
