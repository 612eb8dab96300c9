// A piece whose placement in a file holds numbers no transform can carry (a
// zero or huge scale, offsets nested until they overflow) still gets a body
// with finite fixtures: the bad value is reported and read as its fallback,
// and nothing reaches the fatal error path.

#include "LogCapture.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/ErrorCapture.h"
#include "object/TemplDir.h"
#include "physics/CoBody.h"
#include "physics/WoPhysical.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A 40 px square piece with a body, placed by `offset` (the children of a
// "childOffset" element), under `holders` objects that each scale by 10000,
// inside a ship at (100, 100).
std::string shipWithPiece(const std::string& offset, int holders) {
    std::string piece = "<go name=\"piece\"><placement><childOffset>" + offset +
                        "</childOffset></placement><shapeSource><shape><convexPoly><vertices>"
                        "<entry>-20, -20</entry><entry>20, -20</entry><entry>20, 20</entry><entry>-20, 20</entry>"
                        "</vertices></convexPoly></shape></shapeSource><body/></go>";
    for (int i = 0; i < holders; ++i)
        piece = "<go name=\"holder\"><placement><childOffset><scale>10000, 10000</scale></childOffset></placement>" +
                piece + "</go>";
    return "<gos><go name=\"ship\"><placement><transform><translate>100, 100</translate></transform></placement>" +
           piece + "</go></gos>";
}

bool finitePolygon(const b2Fixture& fixture) {
    if (fixture.GetType() != b2Shape::e_polygon) return false;
    const auto& polygon = static_cast<const b2PolygonShape&>(*fixture.GetShape());
    for (int i = 0; i < polygon.m_count; ++i)
        if (!std::isfinite(polygon.m_vertices[i].x) || !std::isfinite(polygon.m_vertices[i].y)) return false;
    return polygon.m_count == 4;
}

}  // namespace

TEST(DegeneratePlacement, APieceStillGetsAFiniteBodyAndEachBadPlacementIsReported) {
    const struct {
        const char* offset;
        int holders;
        const char* reported;  // the start of each "error" line
        size_t lines;
    } cases[] = {
        {"<translate>0, -200</translate><scale>0</scale>", 0, "/objects/level.xml:1: Bad value", 1},
        {"<translate>0, -200</translate><scale>1e20</scale>", 0, "/objects/level.xml:1: Bad value", 1},
        {"<translate>0, -200</translate><scale>1e30, 1e30</scale>", 0, "/objects/level.xml:1: Bad value", 1},
        {"<rotate>1e30</rotate><scale>1e30</scale>", 0, "/objects/level.xml:1: Bad value", 1},
        {"<scale>nan, 1</scale>", 0, "/objects/level.xml:1: Property childOffset of placement holds a number", 1},
        // Each offset is usable, and the first holder's scale too; each
        // further holder would scale the first's by 10000 again, so each is
        // reported and stands where its parent does.
        {"<translate>0, 0</translate>", 5, "/objects/level.xml:1: the offsets of the objects", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        ScratchFolder scratch;
        scratch.write("level.xml", shipWithPiece(c.offset, c.holders));
        fs::resetForTests();
        fs::mount("/objects", new fs::MountImplFopen(scratch.path()));
        StrongPtr<TemplDir> templates(new TemplDir);
        templates->open("/objects/");
        ErrorCapture fatal;
        LogCapture errors("error");
        StrongPtr<Env> env(new Env(templates.get()));
        env->m_rootDir->populate();

        std::string path = "/ship";
        for (int i = 0; i < c.holders; ++i) path += ".holder";
        GameObject* piece = env->findGo(path + ".piece");
        ASSERT_TRUE(piece);
        const b2Body* body = piece->co<CoBody>()->getBody();
        ASSERT_TRUE(body);
        ASSERT_TRUE(body->GetFixtureList());
        EXPECT_TRUE(finitePolygon(*body->GetFixtureList()));
        // The fallback is no offset: the piece stands where its parent does.
        EXPECT_EQ(positionOf(piece), Vec2(100, 100));
        EXPECT_EQ(fatal.errors(), std::vector<std::string>{});
        EXPECT_EQ(errors.lines().size(), c.lines);
        for (const std::string& line : errors.lines()) EXPECT_EQ(line.rfind(c.reported, 0), 0u) << line;

        env->destroyAllObjects();
        fs::resetForTests();
    }
}
