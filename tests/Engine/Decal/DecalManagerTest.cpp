// The decal manager and its pools on the null device: the ring of dynamic
// decals, expiry, static decals hidden and shown, ids and their kinds,
// queries and removal by box.

#include "tests/Engine/Decal/DecalDeviceTest.h"
#include "tests/Support/TestAssertion.h"

namespace {

// Decals are created through the fixture's helpers or the manager itself, then aged, shown, hidden
// or removed, and the outcome is read back as the ids that box queries return, beside the static
// pool's count and the grid's cells. Dynamic ids count up from 0; a static id is the caller's own
// number with DECAL_ID_STATIC_BIT set, so one Remove serves both kinds. A grid cell exists only
// while a decal is in it, which is why a cell count of 0 serves as proof of a full clean-up.
class DecalManagerTest : public DecalDeviceTest {};

TEST_F(DecalManagerTest, TheHundredAndFirstDynamicDecalTakesTheFirstOnesSlot) {
    std::vector<DecalId> ids;
    // The decals stand 20 apart, so a box of half size 1 finds one at most: the first at x = 0,
    // the 101st at x = 2000.
    for (int i = 0; i < 101; ++i)
        ids.push_back(Dynamic(static_cast<float>(20 * i), 0));
    EXPECT_EQ(ids.front(), 0u);
    EXPECT_EQ(ids.back(), 100u);
    EXPECT_EQ(All().size(), 100u);
    EXPECT_TRUE(Query({0, 0, 0}, {1, 1, 1}).empty()) << "the first one is gone";
    // Ids 0 and 100 name the same slot in turn, so Remove has to compare the whole id and not just
    // the slot it leads to.
    m_manager->Remove(ids.front());
    EXPECT_EQ(Query({2000, 0, 0}, {1, 1, 1}), std::vector<DecalId>{100}) << "a stale id leaves the 101st alone";
    m_manager->Remove(12345);
    EXPECT_EQ(All().size(), 100u) << "an id never handed out does nothing";
    m_manager->Remove(ids.back());
    EXPECT_EQ(All().size(), 99u);
}

TEST_F(DecalManagerTest, DynamicDecalsExpireInTheUpdateTheirLifeRunsOut) {
    DecalArgs forever = DecalTestArgs(100, 100);
    DecalArgs brief = DecalTestArgs(300, 100);
    brief.lifetime = 2;
    const DecalId kept = m_manager->Create(forever, 0);
    const DecalId gone = m_manager->Create(brief, 0);
    // The last argument is the time step: a life of 2 has 1 left after this update and runs out in
    // the next one.
    Updates(1, {0, 0, 0}, 4000, 1.0f);
    EXPECT_EQ(All().size(), 2u);
    Updates(1, {0, 0, 0}, 4000, 1.0f);
    EXPECT_EQ(All(), std::vector<DecalId>{kept});
    m_manager->Remove(gone);
    // A decal with the default lifetime does not age: it is still there after 102 updates in all.
    Updates(100, {0, 0, 0}, 4000, 1.0f);
    EXPECT_EQ(All(), std::vector<DecalId>{kept});
}

TEST_F(DecalManagerTest, HiddenStaticDecalsEnterTheGridOnlyWhenShown) {
    const DecalId id = Static(42, 100, 100, 1, DECAL_FLAG_HIDDEN);
    EXPECT_EQ(id, 42 | DECAL_ID_STATIC_BIT);
    EXPECT_TRUE(All().empty());
    EXPECT_EQ(CellAt(100, 100), nullptr);
    EXPECT_EQ(m_manager->StaticPool()->Count(), 1u);
    struct Step {
        bool visible;
        size_t inGrid;
    } const steps[] = {{false, 0}, {true, 1}, {true, 1}, {false, 0}, {false, 0}, {true, 1}};
    // The repeated steps matter: showing twice must not link the decal twice (decalCount stays 1),
    // and hiding twice must not unlink what is no longer in the grid.
    for (const Step& s : steps) {
        m_manager->SetStaticVisible(id, s.visible);
        EXPECT_EQ(All().size(), s.inGrid) << s.visible;
        ASSERT_EQ(CellAt(100, 100) != nullptr, s.inGrid == 1);
        EXPECT_EQ(CellAt(100, 100) ? CellAt(100, 100)->decalCount : 0, static_cast<int32_t>(s.inGrid));
    }
    m_manager->SetStaticVisible(7 | DECAL_ID_STATIC_BIT, false);  // unknown: nothing
    EXPECT_EQ(All(), std::vector<DecalId>{id});
    // The last step left the decal shown, so this removal has to clear both the pool and the grid.
    m_manager->Remove(id);
    EXPECT_EQ(m_manager->StaticPool()->Count(), 0u);
    EXPECT_EQ(m_manager->Grid()->CellCount(), 0u);
}

TEST_F(DecalManagerTest, AStaticIdCreatedTwiceReplacesTheOldDecalInTheGrid) {
    Static(9, 100, 100);
    Static(9, 5000, 5000, 2);
    EXPECT_EQ(m_manager->StaticPool()->Count(), 1u);
    EXPECT_EQ(All(), std::vector<DecalId>{9 | DECAL_ID_STATIC_BIT});
    EXPECT_EQ(CellAt(100, 100), nullptr) << "no ghost left in the old cell";
    m_manager->Remove(9 | DECAL_ID_STATIC_BIT);
    EXPECT_EQ(m_manager->Grid()->CellCount(), 0u);
    EXPECT_EQ(DecalMaterialGetRefCount(1), 0u);
}

TEST_F(DecalManagerTest, QueriesAreHalfOpenAndRemoveInBoxTakesBothKinds) {
    const DecalId low = Dynamic(-100, -100);
    const DecalId high = Static(1, 100, 100);
    const DecalId inside = Dynamic(0, 50);
    // Box from (-100, -100, -100) to (100, 100, 100): the lower corner in,
    // the upper out.
    const std::vector<DecalId> found = Query({0, 0, 0}, {100, 100, 100});
    EXPECT_EQ(found.size(), 2u);
    EXPECT_NE(std::find(found.begin(), found.end(), low), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), inside), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), high), found.end());
    EXPECT_EQ(Query({100, 100, 0}, {1, 1, 1}), std::vector<DecalId>{high}) << "bit 63 marks the static decal";

    // This box runs from (-10, -10, -60) to (110, 110, 60), so the decal at (-100, -100) stays
    // outside.
    m_manager->RemoveInBox({50, 50, 0}, {60, 60, 60});
    EXPECT_EQ(All(), std::vector<DecalId>{low}) << "the box reached the static decal and the one at (0, 50)";
    EXPECT_EQ(m_manager->StaticPool()->Count(), 0u);
    m_manager->RemoveAll();
    EXPECT_TRUE(All().empty());
    EXPECT_EQ(m_manager->Grid()->CellCount(), 0u);
    EXPECT_EQ(DecalMaterialGetRefCount(1), 0u);
}

// GoogleTest runs suites whose names end in DeathTest before the others, so keep the ending.
class DecalManagerDeathTest : public DecalManagerTest {};

TEST_F(DecalManagerDeathTest, MisuseIsAnAssertion) {
    const DecalId dynamic = Dynamic(0, 0);
    EXPECT_ASSERTION(m_manager->SetStaticVisible(dynamic, false), "type == DECAL_TYPE_STATIC");
    // An unknown static id asserts in the table lookup, whereas Remove ignores an unknown dynamic
    // id and SetStaticVisible an unknown static one.
    EXPECT_ASSERTION(m_manager->Remove(5 | DECAL_ID_STATIC_BIT), "m_table[index].hash != 0");
    DecalArgs args = DecalTestArgs(0, 0);
    args.type = 3;
    EXPECT_ASSERTION(m_manager->Create(args, 0), "No valid case for switch variable 'args.type'");
}

}  // namespace
