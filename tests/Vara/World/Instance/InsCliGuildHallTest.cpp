// The guild-hall manager: the shape tests of map locations, the area and
// density tests of the selected decoration, the server's decoration
// records and spawned counts, and the active markers.

#include <gtest/gtest.h>

#include "Vara/World/Instance/InsGuildHallCommon.h"
#include "tests/Vara/World/Instance/InsTestSupport.h"

namespace InsTest {
namespace {

using InstanceClient::DensityLists;
using InstanceClient::InsLocationContains;
using InstanceClient::InsLocationTouches;
using InstanceClient::PlacedObject;

MapLocation Cylinder(float x, float y, float z, float height, float radius) {
    MapLocation location;
    location.type = InstanceClient::LOCATION_CYLINDER;
    location.x = x, location.y = y, location.z = z, location.height = height, location.radius = radius;
    return location;
}
// The type is a parameter because the tests also build point locations, with type 2 and radius 0,
// and one of a type that fits no shape.
MapLocation Sphere(uint32_t type, float x, float y, float z, float radius) {
    MapLocation location;
    location.type = type;
    location.x = x, location.y = y, location.z = z, location.radius = radius;
    return location;
}
// Corners as x and y in turn, so eight numbers make the four that polygonCount states. A location
// keeps only a pointer to them, which is why the array lives outside the function.
const float SQUARE[] = {0, 0, 100, 0, 100, 100, 0, 100};
MapLocation Prism(float zMin, float zMax) {
    MapLocation location;
    location.type = InstanceClient::LOCATION_PRISM;
    location.polygon = SQUARE;
    location.polygonCount = 4;
    location.zMin = zMin, location.zMax = zMax;
    return location;
}

TEST(InsGuildHallShapeTest, TouchAndContainOfEveryShape) {
    // Touching needs an overlap, containing needs the object's whole radius inside. In the sphere
    // of radius 50 an object at 30 with radius 10 reaches 40 and is held; one at 55 reaches back
    // to 45 and only touches. Heights are laid half above and half below z: the cylinder spans -50
    // to 50, so an object at 55 with height 20 starts at 45 and meets it, while one at 80 starts
    // at 70. Meeting is enough for containment in height, even where the object sticks out.
    const struct {
        const char* name;
        MapLocation location;
        PlacedObject object;
        bool touches, contains;
    } cases[] = {
        // A point location is a sphere of radius 100.
        {"point, just inside, radius 0", Sphere(2, 0, 0, 0, 0), {{99.9f, 0, 0, 0}, 0, 0}, true, true},
        {"point, at the centre, radius 100.5", Sphere(2, 0, 0, 0, 0), {{0, 0, 0, 0}, 100.5f, 0}, true, false},
        {"point, far", Sphere(2, 0, 0, 0, 0), {{300, 0, 0, 0}, 10, 0}, false, false},
        {"sphere, reaching in", Sphere(4, 0, 0, 0, 50), {{55, 0, 0, 0}, 10, 0}, true, false},
        {"sphere, held", Sphere(4, 0, 0, 0, 50), {{0, 0, 30, 0}, 10, 0}, true, true},
        {"sphere, apart", Sphere(4, 0, 0, 0, 50), {{0, 0, 70, 0}, 10, 0}, false, false},
        {"cylinder, held", Cylinder(0, 0, 0, 100, 50), {{10, 0, 0, 0}, 10, 20}, true, true},
        {"cylinder, edge", Cylinder(0, 0, 0, 100, 50), {{45, 0, 0, 0}, 10, 20}, true, false},
        {"cylinder, above", Cylinder(0, 0, 0, 100, 50), {{0, 0, 80, 0}, 10, 20}, false, false},
        {"cylinder, spans meet", Cylinder(0, 0, 0, 100, 50), {{0, 0, 55, 0}, 10, 20}, true, true},
        {"prism, inside", Prism(0, 50), {{50, 50, 10, 0}, 10, 0}, true, true},
        {"prism, near an edge", Prism(0, 50), {{95, 50, 10, 0}, 10, 0}, true, false},
        {"prism, outside but within reach", Prism(0, 50), {{105, 50, 10, 0}, 10, 0}, true, false},
        {"prism, outside", Prism(0, 50), {{150, 50, 10, 0}, 10, 0}, false, false},
        {"prism, above its highest z", Prism(0, 50), {{50, 50, 80, 0}, 10, 10}, false, false},
        {"prism, a point inside", Prism(0, 50), {{99, 50, 10, 0}, 0, 0}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InsLocationTouches(c.location, c.object), c.touches);
        EXPECT_EQ(InsLocationContains(c.location, c.object), c.contains);
    }
    // A content fault fits nothing.
    MapLocation bad = Prism(0, 50);
    // Two corners enclose no area, so the prism is refused although the object would lie inside
    // the full square.
    bad.polygonCount = 2;
    EXPECT_FALSE(InsLocationTouches(bad, {{50, 50, 10, 0}, 0, 0}));
    // An unknown type is refused even with the object at its centre.
    bad = Sphere(7, 0, 0, 0, 50);
    EXPECT_FALSE(InsLocationTouches(bad, {{0, 0, 0, 0}, 0, 0}));
}

const uint32_t CATEGORY_PLANTS[] = {1};
const uint32_t CATEGORY_BOTH[] = {1, 2};
const uint32_t TAG_POND[] = {10};
const uint32_t TAG_GARDEN[] = {20};

// Sets up a guild hall with a round pond inside a round garden, so that a spot can fail either by
// touching what is forbidden or by not lying wholly in what is required.
class InsCliGuildHallTest : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        // Plants: never in the pond, only in the garden, three to a place.
        // Lights: anywhere, one to a place.
        m_world.categories = {{1, TAG_POND, 1, TAG_GARDEN, 1, 3.0f, 50.0f}, {2, nullptr, 0, nullptr, 0, 1.0f, 20.0f}};
        m_world.tagged[10] = {Sphere(4, 50, 50, 0, 20)};
        m_world.tagged[20] = {Cylinder(0, 0, 0, 100, 200)};
        m_world.decorations[100] = {100, CATEGORY_PLANTS, 1, u"fern.model", 1.5f, 7};
        m_world.decorations[101] = {101, CATEGORY_BOTH, 2, u"lantern.model", 0, 0};
        m_world.guilds = {G(5)};
        EnterInstance(MAP_GUILD_HALL, G(5));
        // The tests use the hall without checking it again. A fatal failure in SetUp keeps the
        // test body from running on a null pointer.
        ASSERT_NE(Hall(), nullptr);
        // Drops what entering the hall asked of the world, so that the tests compare only their
        // own lines.
        m_world.Take();
    }
    static InstanceClient::CGuildHall* Hall() { return Context()->GetGuildHall(); }
    // Builds message 690 from tuples of object id, decoration, source type and one density value
    // per category. The two lengths are single bytes, so neither list may exceed 255.
    static std::string Decorations(const std::vector<std::tuple<uint32_t, uint32_t, uint8_t, std::vector<uint32_t>>>& list) {
        MsgPeerWriter writer(690);
        writer.Byte(static_cast<uint8_t>(list.size()));
        for (const auto& [id, key, type, density] : list) {
            writer.Packed(id).Packed(key).Byte(type).Byte(static_cast<uint8_t>(density.size()));
            for (uint32_t value : density)
                writer.Packed(value);
        }
        return writer;
    }
};

// Message 692 selects the decoration, and the area test then goes by its categories: a forbidden
// location must not be touched, a required one must contain the whole object.
TEST_F(InsCliGuildHallTest, PlacementIsDecidedByTheSelectedDecorationsCategories) {
    ASSERT_TRUE(Feed(Packed(692, 100)));
    // The pond lies at 50, 50 with radius 20. An object at 75, 50 is 25 from its centre, and a
    // radius of 6 brings it within 19, so it touches. The garden has radius 200: at 195 with
    // radius 10 the object would reach 205 and is not contained.
    const struct {
        const char* name;
        InsPosition at;
        float radius;
        bool placeable;
    } cases[] = {
        {"in the garden, away from the pond", {-100, 0, 0, 0}, 5, true},
        {"in the pond", {50, 50, 0, 0}, 5, false},
        {"touching the pond", {75, 50, 0, 0}, 6, false},
        {"outside the garden", {300, 0, 0, 0}, 5, false},
        {"across the garden's edge", {195, 0, 0, 0}, 10, false},
        // Without a radius the exclusions are looked for within 10 units.
        {"beside the pond, no radius", {-75, 50, 0, 0}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Context()->TestDecorationArea(c.radius, 10, c.at), c.placeable);
    }
    // A decoration in a category without locations only meets the plants'.
    ASSERT_TRUE(Feed(Packed(692, 101)));
    EXPECT_FALSE(Context()->TestDecorationArea(5, 10, {300, 0, 0, 0}));
    // Selecting 0 clears the choice. With no decoration there are no categories to object, so the
    // spot refused just above is accepted.
    ASSERT_TRUE(Feed(Packed(692, 0)));
    EXPECT_TRUE(Context()->TestDecorationArea(5, 10, {300, 0, 0, 0}));
    // The outputs start with values other than zero, so the null expected below must have been
    // written by the call and not left over.
    const char16_t* model = u"x";
    float orientation = 1;
    uint32_t animation = 1;
    Context()->GetDecorationPreview(&model, &orientation, &animation);
    EXPECT_EQ(model, nullptr);
    ASSERT_TRUE(Feed(Packed(692, 100)));
    Context()->GetDecorationPreview(&model, &orientation, &animation);
    EXPECT_EQ(std::u16string(model), u"fern.model");
    EXPECT_EQ(animation, 7u);
}

// Two rules apply. An object in range whose own density has reached the category's limit goes into
// the over-limit list, and the objects in range together with the new one must not exceed that
// limit.
TEST_F(InsCliGuildHallTest, DensityCountsTheCategorysDecorationsInRange) {
    ASSERT_TRUE(Feed(Decorations({{1, 100, 0, {1}}, {2, 100, 0, {2}}, {3, 100, 0, {3}}, {4, 101, 1, {1, 1}}})));
    ASSERT_TRUE(Feed(Packed(692, 100)));
    // The limit for plants is 3. Objects 1 and 2 in range make three with the new one, which fits;
    // prop 4 also belongs to the plants and makes four. Object 3 has a density of 3 already and
    // fails by itself. Object 99 has no decoration record and is passed over.
    const struct {
        const char* name;
        std::vector<uint32_t> gadgets, props;
        bool feature56;
        bool ok;
        std::vector<uint32_t> inRange, overLimit, propsInRange;
    } cases[] = {
        {"two in range below the limit", {1, 2}, {}, false, true, {1, 2}, {}, {}},
        {"one at the limit", {1, 3}, {}, false, false, {1}, {3}, {}},
        {"a third makes four", {1, 2}, {4}, false, false, {1, 2}, {}, {4}},
        {"props not counted under feature 56", {1, 2}, {4}, true, true, {1, 2}, {}, {}},
        {"strangers do not count", {1, 2, 99}, {}, false, true, {1, 2}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_world.gadgetsNear = c.gadgets;
        m_world.propsNear = c.props;
        m_world.feature56 = c.feature56;
        // New arrays for each row, so that no row sees the ids of the one before. The lists only
        // point to them.
        TArray<uint32_t> inRange, overLimit, propsInRange, propsOverLimit;
        const DensityLists lists{&inRange, &overLimit, &propsInRange, &propsOverLimit};
        EXPECT_EQ(Context()->TestDecorationDensity({0, 0, 0, 0}, lists), c.ok);
        EXPECT_EQ(std::vector<uint32_t>(inRange.begin(), inRange.end()), c.inRange);
        EXPECT_EQ(std::vector<uint32_t>(overLimit.begin(), overLimit.end()), c.overLimit);
        EXPECT_EQ(std::vector<uint32_t>(propsInRange.begin(), propsInRange.end()), c.propsInRange);
    }
}

// The spawned count is kept per decoration, over gadgets and props together, while the records
// themselves are found by id within their own kind.
TEST_F(InsCliGuildHallTest, DecorationRecordsKeepSpawnedCountsAndTellTheGuild) {
    const DecorationDef* fern = &m_world.decorations[100];
    ASSERT_TRUE(Feed(Decorations({{1, 100, 0, {1}}, {2, 100, 1, {1}}})));
    EXPECT_EQ(Context()->GetSpawnedCount(fern), 2u);
    EXPECT_TRUE(Context()->HasGadgetDecoration(1));
    EXPECT_TRUE(Context()->HasPropDecoration(2));
    EXPECT_FALSE(Context()->HasGadgetDecoration(2));
    // New density values for a placed decoration do not count it again.
    ASSERT_TRUE(Feed(Decorations({{1, 100, 0, {2}}})));
    // The record already exists, so only its density is replaced. Counting it again would leave a
    // remainder after the object is removed.
    EXPECT_EQ(Context()->GetSpawnedCount(fern), 2u);
    EXPECT_EQ(Hall()->FindGadget(1)->categoryDensityRecord[0], 2u);
    // All zero: removed; the last removal drops the count's entry.
    ASSERT_TRUE(Feed(Decorations({{1, 100, 0, {0}}, {2, 100, 1, {0}}})));
    EXPECT_EQ(Context()->GetSpawnedCount(fern), 0u);
    EXPECT_FALSE(Context()->HasGadgetDecoration(1));
    // One line for each accepted record: two placed, one changed and two removed. The guild is
    // told of a mere density change too, though the count stays the same.
    EXPECT_EQ(m_world.Take(), (std::vector<std::string>{"decoration 5 100", "decoration 5 100", "decoration 5 100",
                                                        "decoration 5 100", "decoration 5 100"}));

    // The server's mistakes are dropped, each with its line.
    m_log.Take();
    EXPECT_EQ(DropsDuring([&] {
                  // Three separate faults: a source type that is neither gadget nor prop, a
                  // decoration without a definition, and a removal of something that was never
                  // placed. Each record is judged alone, so one fault does not end the message.
                  EXPECT_TRUE(Feed(Decorations({{7, 100, 2, {1}}, {8, 555, 0, {1}}, {9, 100, 0, {0}}})));
              }),
              3u);
    EXPECT_TRUE(Logged("source type 2"));
    ASSERT_TRUE(Feed(Decorations({{1, 100, 0, {1}}})));
    // Object 1 already stands as decoration 100, and a record may not turn it into another. It is
    // dropped, and the count of the first decoration stays at 1.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(Decorations({{1, 101, 0, {1, 1}}}))); }), 1u);
    EXPECT_EQ(Context()->GetSpawnedCount(fern), 1u);
}

TEST_F(InsCliGuildHallTest, ActiveMarkersAreASortedSetThatSwitchesTheWorldMapItems) {
    MsgPeerWriter add(685);
    // The first byte says whether to clear the set beforehand, the second how many markers follow.
    // Marker 9 is sent twice but is held once.
    add.Byte(0).Byte(3).Packed(9).Packed(4).Packed(9);
    ASSERT_TRUE(Feed(std::string(add) + Packed(686, 6) + Packed(687, 9)));
    // Of 9 and 4, with 6 added and 9 removed, the markers 4 and 6 remain.
    EXPECT_EQ(Hall()->GetActiveMarkerCount(), 2u);
    EXPECT_TRUE(Hall()->IsMarkerActive(4));
    EXPECT_FALSE(Hall()->IsMarkerActive(9));
    // An item can reach the world map after its marker became active, so it is switched on when it
    // is added. Marker 9 is no longer active, and its item causes no line.
    Hall()->OnWorldMapItemAdded(6);
    Hall()->OnWorldMapItemAdded(9);
    MsgPeerWriter clear(685);
    clear.Byte(1).Byte(1).Packed(2);
    ASSERT_TRUE(Feed(clear));
    EXPECT_EQ(Hall()->GetActiveMarkerCount(), 1u);
    // The repeated 9 is switched on a second time although the set did not grow. Clearing switches
    // the old markers off in rising order, 4 and then 6, before the new marker 2 goes on.
    EXPECT_EQ(m_world.Take(),
              (std::vector<std::string>{"map marker 9 on", "map marker 4 on", "map marker 9 on", "map marker 6 on",
                                        "map marker 9 off", "map marker 6 on", "map marker 4 off", "map marker 6 off",
                                        "map marker 2 on"}));
    // A value of 0 is passed on as none, not as a dialog with the number 0.
    ASSERT_TRUE(Feed(Packed(691, 3) + Packed(691, 0)));
    EXPECT_EQ(m_world.Take(), (std::vector<std::string>{"dialog hall 3", "dialog hall none"}));
}

}  // namespace
}  // namespace InsTest
