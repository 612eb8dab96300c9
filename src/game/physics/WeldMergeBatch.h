#pragma once
/// `WeldMergeBatch`: the weld merges of one physics world, held back while a
/// batch is open. Merging one weld at a time moves the whole group gathered so
/// far at each weld, so loading a ship of N welded plates made about N^2/2
/// moves. While a batch is open a merge only records which group went onto
/// which (each `BodyMembers` under the group it merged into); settling then
/// moves every piece once, straight onto the body it would have ended on and
/// in the order it would have joined it. The surviving bodies, their member
/// order, the pieces' places on them and the fixtures made at the next step
/// are those of merging one weld at a time.
///
/// Until it settles a piece keeps its own Box2D body, but `CoBody::getBody`
/// already answers the body it will end on, so reading or setting its mass,
/// velocity or filters acts on that body as it would have. Whatever needs the
/// moves themselves settles the batch first: a body's placement or membership
/// changing, a relinkable joint linking, a weld's kill, a world query or step.
/// With no batch open a merge settles at once. Main thread only.

#include "core/RefCounted.h"
#include "physics/BodyMembers.h"

#include <vector>

class CoBody;

class WeldMergeBatch {
public:
    /// Holds merges back until the matching `close`; batches nest.
    void open();
    /// Settles when the outermost batch closes.
    void close();
    bool isOpen() const { return m_openCount > 0; }

    /// Puts body0's whole group onto body1's Box2D body (nothing when they
    /// share one already): recorded while a batch is open, done at once
    /// otherwise.
    void merge(CoBody& body0, CoBody& body1);
    /// Makes every recorded merge: each piece moves once, onto its final body.
    void settle();
    /// Forgets the recorded merges without moving a piece: the world is going.
    void drop();

private:
    void take(BodyMembers& group);

    int m_openCount = 0;
    bool m_settling = false;
    /// Every group in a recorded merge, in the order they first took part.
    std::vector<StrongPtr<BodyMembers>> m_groups;
};
