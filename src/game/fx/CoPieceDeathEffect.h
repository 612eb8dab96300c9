#pragma once
/// `CoPieceDeathEffect` (tag "pieceDeathEffect"): sizes a destroyed piece's
/// smoke and explosions to the piece. A dying piece makes its death effect
/// from a template, puts a copy of its shape into the effect object's
/// "shapeSource" and starts it; on that start this component sets both ends
/// of the spawn rate of the emitters of the direct children "smoke" and
/// "explosions" to area x 7.0 x 0.001190876 particles per second (a 40 x 40
/// piece: about 13.3), replacing the template's rates. The children's
/// emitters start after it, with the rate in place. It needs nothing of the
/// ship code: only the shape it was given.
///
/// No properties, no update. A missing shape, child or emitter is reported on
/// "error" and the template's rate stays for what is missing. Main thread only.

#include "object/ComponentFamily.h"

class CoShapeSource;

class CoPieceDeathEffect : public ComponentT<CoPieceDeathEffect> {
public:
    static constexpr const char* className = "CoPieceDeathEffect";
    struct MyDef : ComponentDefT<CoPieceDeathEffect> {
        MyDef();
    };

    /// Particles per second for a shape of that area (square pixels).
    static float rateForArea(float area) { return area * 7.0f * 0.001190876f; }

    void start(int phase) override;

    CoShapeSource* m_shapeSource = nullptr;  ///< sibling "shapeSource": the piece's shape
};
using CoTemplCoPieceDeathEffect = CoTemplT<CoPieceDeathEffect>;
