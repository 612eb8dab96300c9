#pragma once
/// `CoTileLineBetween` (tag "tileLineBetween"): the line of tiles drawn
/// between two objects, such as a balloon's rope. For now it holds the two
/// end objects; drawing the tiles comes with the effects renderers. The ends
/// are let go when the object dies, since they are often its own parent and
/// sibling, which would otherwise never be freed.

#include "object/ComponentFamily.h"

class CoTileLineBetween : public ComponentT<CoTileLineBetween> {
public:
    static constexpr const char* className = "CoTileLineBetween";
    struct MyDef : ComponentDefT<CoTileLineBetween> {
        MyDef();
    };

    void onKill() override;

    void setFrom(GameObject* from) { m_from = from; }
    void setTo(GameObject* to) { m_to = to; }
    GameObject* from() const { return m_from.get(); }
    GameObject* to() const { return m_to.get(); }

private:
    StrongPtr<GameObject> m_from;
    StrongPtr<GameObject> m_to;
};
using CoTemplCoTileLineBetween = CoTemplT<CoTileLineBetween>;
