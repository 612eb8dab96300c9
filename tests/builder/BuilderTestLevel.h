#pragma once
// Ship levels for the builder's tests: the ship test templates plus plates
// that carry the builder's areas. Each plate has a rivetable bar across each
// axis that reaches 3 units past its edges, so neighbours 40 apart meet in a
// 6 x 16 strip at their common edge centre, and a non-overlap core 30 across
// that no neighbour's bar reaches.

#include "ship/ShipTestLevel.h"

#include <string>

namespace buildertest {

inline std::string area(const std::string& name, float hx, float hy, const std::string& marker) {
    const std::string x = std::to_string(hx), y = std::to_string(hy);
    return "<go name=\"" + name +
           "\"><placement/><transformAttach><targetGo>parent</targetGo></transformAttach>"
           "<shapeSource><shape><convexPoly><vertices><entry>-" +
           x + ", -" + y + "</entry><entry>" + x + ", -" + y + "</entry><entry>" + x + ", " + y + "</entry><entry>-" +
           x + ", " + y + "</entry></vertices></convexPoly></shape><density>0</density></shapeSource>" +
           "<body><filterGroup>-9</filterGroup></body><" + marker + "/></go>";
}

// "/rplate": a saveable plate with the builder's areas; "/rwheel" derives from it.
inline std::string areaPlates() {
    return "<go name=\"rplate\" templs=\"/plate\" instance=\"false\"><builderSaveable/>" +
           area("rivetH", 23, 8, "builderRivetable") + area("rivetV", 8, 23, "builderRivetable") +
           area("core", 15, 15, "builderNonoverlap") +
           "</go><go name=\"rwheel\" templs=\"/rplate\" instance=\"false\"/>";
}

// A ship at (300, 200) holding the elements, after the area plates.
inline std::string areaShip(const std::string& body) { return areaPlates() + shiptest::ship("ship", 300, 200, body); }

}  // namespace buildertest
