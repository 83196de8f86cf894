// Which scene props a map layer takes as the collision parts of a map prop.

#include <gtest/gtest.h>

#include "Engine/Map/Collide/CoScene.h"
#include "Vara/Main/MainMapLayers.h"

namespace {

struct PartCase {
    const char* what;
    Coord3f position;
    float scale;
    bool part;
};

TEST(MainMapLayersTest, APartStandsWhereItsPropStandsAtItsSize) {
    CCollideEntity prop;
    prop.position = {12.5f, -40.0f, 3.0f};
    prop.scale = 2.0f;
    const PartCase cases[] = {
        {"the prop's place and size", {12.5f, -40.0f, 3.0f}, 2.0f, true},
        {"another prop elsewhere", {80.0f, -40.0f, 3.0f}, 2.0f, false},
        {"above the prop", {12.5f, -40.0f, 9.0f}, 2.0f, false},
        {"another size", {12.5f, -40.0f, 3.0f}, 1.0f, false},
    };
    for (const PartCase& c : cases) {
        CCollideEntity other;
        other.position = c.position;
        other.scale = c.scale;
        // A crown block may be turned about the prop's axis.
        other.rotation = {0, 0, 0.38268343f, 0.92387953f};
        EXPECT_EQ(MainMapLayerIsPropPart(prop, &other), c.part) << c.what;
    }
    EXPECT_FALSE(MainMapLayerIsPropPart(prop, nullptr)) << "no prop at the key";
}

}  // namespace
