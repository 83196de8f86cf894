// The decal grid through its manager on the null device: cells and their
// visibility, batching by material, static rebuild timing, exclusive
// groups, area refreshes and the shared material table.

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/Engine/Decal/DecalDeviceTest.h"
#include "Services/Asset/Asset.h"
#include "tests/Support/LogCapture.h"

namespace {

class DecalGridTest : public DecalDeviceTest {};

// An archive that holds no file.
bool NoFileInfo(const char16_t*, uint64_t*, bool*) { return false; }
// Sets no handle and does not call the callback, so a load started here gets no answer.
void NoFileLoad(const char16_t*, uint32_t, uint32_t, void*, ILoadNotify*, CLoadHandle**, unsigned, FileDataCallback,
                void*) {}

// A static group has no model before its first rebuild, so null counts as hidden. Only submodel 0
// is asked.
bool Shown(GrModel* model) { return model && GrModelIsSubmodelVisible(model, 0); }

TEST_F(DecalGridTest, CellsFloorNegativeCoordinatesAndShowOnlyAroundTheViewer) {
    // Cells are 3072 units wide and the result is rounded down, not toward zero: -100 / 3072 is
    // about -0.03 and gives -1, where truncation would give 0 and merge the cells on both sides of
    // the axis. The lower edge belongs to its cell, so 3072 is in cell 1 and -3072 still in cell
    // -1.
    EXPECT_EQ(CDecalGrid::CellOf(-100), -1);
    EXPECT_EQ(CDecalGrid::CellOf(0), 0);
    EXPECT_EQ(CDecalGrid::CellOf(3071.9f), 0);
    EXPECT_EQ(CDecalGrid::CellOf(3072), 1);
    EXPECT_EQ(CDecalGrid::CellOf(-3072), -1);
    EXPECT_EQ(CDecalGrid::CellOf(-3072.5f), -2);

    Dynamic(-100, 100);
    CDecalCell* cell = CellAt(-100, 100);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->x, -1);
    EXPECT_EQ(cell->y, 0);
    // The same pointer is asked after every step below, so hiding and showing must leave the model
    // in place.
    GrModel* model = cell->dynamicGroups[0].model;
    EXPECT_FALSE(Shown(model)) << "out of view until an update says otherwise";

    struct Step {
        Coord3f view;
        float radius;
        bool shown;
    } const steps[] = {
        {{-100, 100, 0}, 50, true},
        {{9000, 9000, 0}, 50, false},
        {{3100, 100, 0}, 3300, true},  // the square reaches back into cell -1
        {{3100, 100, 0}, 1000, false},
    };
    for (const Step& s : steps) {
        // Visibility goes by whole cells under the viewer's square. At x 3100 a radius of 3300
        // starts at -200, in cell -1; a radius of 1000 starts at 2100, in cell 0, and misses the
        // decal's cell. At 9000 with radius 50 the square starts at 8950, in cell 2.
        m_manager->Update(0.1f, s.view, s.radius);
        EXPECT_EQ(Shown(model), s.shown) << s.view.x << " radius " << s.radius;
        EXPECT_EQ(cell->visibleRefs > 0, s.shown);
    }
    m_manager->SetEnabled(false);
    // This view covers the decal's cell, so the switch alone can be what hides the model.
    Updates(1, {-100, 100, 0}, 50);
    EXPECT_FALSE(Shown(model)) << "the switch off hides every cell";
    m_manager->SetEnabled(true);
    Updates(1, {-100, 100, 0}, 50);
    EXPECT_TRUE(Shown(model));
    EXPECT_EQ(m_environment.m_sceneKinds, std::vector<uint32_t>{1}) << "the model went into scene 1";
}

TEST_F(DecalGridTest, DynamicDecalsOfOneMaterialShareAModelAndCloseUpWhenOneLeaves) {
    // Each decal lies on one ground triangle: a square of 4 vertices, 6 indices.
    const DecalId first = Dynamic(300, 100);
    Dynamic(500, 100);
    Dynamic(700, 100, 2);
    CDecalCell* cell = CellAt(300, 100);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->dynamicGroups.Count(), 2u) << "one group per material";
    // The second decal keeps the group alive through the removal below, so this reference stays
    // good.
    CDecalDynamicGroup& group = cell->dynamicGroups[0];
    EXPECT_EQ(group.model->GetLayer(), DECAL_MODEL_LAYER);
    EXPECT_EQ(GrAppDynasetGetVertexCount(group.dynaset), 8u);
    EXPECT_EQ(GrAppDynasetGetIndexCount(group.dynaset), 12u);
    EXPECT_EQ(GrAppDynasetPeekIndices(group.dynaset)[6], 4u) << "the second decal's indices follow the first's";

    m_manager->Remove(first);
    ASSERT_EQ(GrAppDynasetGetVertexCount(group.dynaset), 4u);
    ASSERT_EQ(GrAppDynasetGetIndexCount(group.dynaset), 6u);
    // Fetched again after the removal. What remains are the second decal's indices, which ran from
    // 4 to 7 and have 4 taken off; unchanged they would point past the four vertices left.
    const uint16_t* indices = GrAppDynasetPeekIndices(group.dynaset);
    EXPECT_EQ(*std::min_element(indices, indices + 6), 0u) << "rebased to index 0";
    EXPECT_EQ(*std::max_element(indices, indices + 6), 3u);
    const auto* vertices = static_cast<const DecalVertex*>(GrAppDynasetPeekVertices(group.dynaset));
    // Vertex 0 is a corner of a decal of half size 10 around x 500, so 490 and 510 both pass,
    // while the removed decal at 300 would not.
    EXPECT_NEAR(vertices[0].position.x, 500, 10.001f) << "the second decal's vertices moved down";
    EXPECT_EQ(group.entries[0].decal, nullptr) << "the slot stays until the next add";
}

TEST_F(DecalGridTest, ADynamicDecalOverFacesTurnedAwayKeepsAnEmptyEntry) {
    // With the fixture's ground gone, the one surface left faces away: triangles are collected,
    // but none survives the build. That differs from a collector that finds nothing, and the decal
    // still holds its place in the group with zero vertices.
    m_environment.m_soup.clear();
    m_environment.AddCeiling(-100, -100, 100, 100, 50, 0);
    Dynamic(0, 0);
    CDecalCell* cell = CellAt(0, 0);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->dynamicGroups.Count(), 1u);
    const CDecalDynamicGroup& group = cell->dynamicGroups[0];
    ASSERT_EQ(group.entries.Count(), 1u);
    EXPECT_NE(group.entries[0].decal, nullptr);
    EXPECT_EQ(group.entries[0].vertexCount, 0u);
    EXPECT_EQ(group.totalVertices, 0u);
    EXPECT_NE(group.model, nullptr);
}

TEST_F(DecalGridTest, AStaticGroupIsRebuiltTenUpdatesAfterItsLastChange) {
    Updates(1);
    Static(1, 100, 100);
    CDecalCell* cell = CellAt(100, 100);
    ASSERT_NE(cell, nullptr);
    CDecalStaticGroup& group = cell->staticGroups[0];
    Updates(5);
    EXPECT_EQ(group.model, nullptr);
    // A second change five updates in: stagger 5 + 10.
    Static(2, 300, 100);
    // A single change is rebuilt at the 10th update. The second one, made after five, starts a
    // wait of 5 + 10 = 15 instead, so counted from the first decal the rebuild falls on update 5 +
    // 15 = 20; here 5 + 14 = 19 have passed.
    Updates(14);
    EXPECT_EQ(group.model, nullptr) << "not after 19 updates";
    Updates(1);
    ASSERT_NE(group.model, nullptr) << "rebuilt at the 20th";
    EXPECT_TRUE(Shown(group.model));
    EXPECT_EQ(group.model->GetLayer(), DECAL_MODEL_LAYER);
    EXPECT_EQ(group.model->m_submodel[0].drawBits, 1u) << "flag bit 3 clear on a decal: render flag 1";
    EXPECT_EQ(cell->staticGroups.Count(), 1u);

    // Removing both empties the group; its model goes at the rebuild and
    // the cell with the last decal.
    m_manager->Remove(2 | DECAL_ID_STATIC_BIT);
    Updates(10);
    EXPECT_NE(group.model, nullptr);
    // The last decal takes its cell along at once, with no update in between, so neither cell nor
    // group may be used after this call.
    m_manager->Remove(1 | DECAL_ID_STATIC_BIT);
    EXPECT_EQ(CellAt(100, 100), nullptr);
}

TEST_F(DecalGridTest, ExclusiveAndAnimatedStaticDecalsGetGroupsOfTheirOwnSortedByPriority) {
    Updates(1);
    Static(1, 100, 100);
    DecalArgs animated = DecalTestArgs(300, 100);
    animated.type = DECAL_TYPE_STATIC;
    animated.animated = 1;
    animated.scrollRate = {0.25f, 0};
    // The priority becomes -1000 × 2.5 = -2500, and taking that from -100000 gives the -97500
    // checked below: a higher priority yields a larger value.
    animated.sortPriority = 2.5f;
    m_manager->Create(animated, 2);
    Static(3, 500, 100, 1, DECAL_FLAG_EXCLUSIVE | DECAL_FLAG_NO_RENDER_FLAG);
    Static(4, 700, 100);
    CDecalCell* cell = CellAt(100, 100);
    ASSERT_EQ(cell->staticGroups.Count(), 3u);
    // Decals 1 and 4 meet in group 0 although two others were created between them. The animated
    // decal 2 and the exclusive decal 3 follow as groups 1 and 2, in order of creation.
    EXPECT_EQ(cell->staticGroups[0].decalCount, 2);
    EXPECT_TRUE(cell->staticGroups[1].exclusive);
    EXPECT_TRUE(cell->staticGroups[2].exclusive);
    Updates(40);
    GrModel* model = cell->staticGroups[1].model;
    ASSERT_NE(model, nullptr);
    // −100000 − trunc(−1000 × 2.5) as the user value.
    EXPECT_EQ(static_cast<int32_t>(model->m_submodel[0].userValueA), -97500);
    // Group 2 holds decal 3, whose DECAL_FLAG_NO_RENDER_FLAG leaves the draw bit at 0.
    EXPECT_EQ(cell->staticGroups[2].model->m_submodel[0].drawBits, 0u);
    const CDecal* decal = cell->staticGroups[1].entries[0].decal;
    // Animated at every update from its rebuild (the 20th) on: 21 steps of 0.1 s.
    EXPECT_NEAR(decal->offset[0], 0.25f * 0.1f * 21, 1e-4f);
    // 21 steps of 0.025 add up to an offset of 0.525, so the entry is 0.525 - 0.5 = 0.025. The
    // half places the transform's centre in the middle of the texture instead of its corner.
    EXPECT_NEAR(decal->texTransform.m[0][3], decal->offset[0] - 0.5f, 1e-5f);
}

TEST_F(DecalGridTest, RefreshAreaRebuildsStaticDecalsThatFoundNothingOnceTheEnvironmentAccepts) {
    // The object has a triangle under the decal but starts out not loaded. As the decal's filter
    // names it, the collector finds nothing, even though the fixture's ground lies there too.
    m_environment.AddObject(7, {{90, 90, 0}, {110, 90, 0}, {110, 110, 0}}, false);
    DecalArgs args = DecalTestArgs(100, 100);
    args.type = DECAL_TYPE_STATIC;
    const uint64_t target = 7;
    args.targetFilter = &target;
    args.targetCount = 1;
    Updates(1);
    m_manager->Create(args, 1);
    Updates(10);
    CDecalCell* cell = CellAt(100, 100);
    EXPECT_EQ(cell->staticGroups[0].model, nullptr) << "the target is not loaded: nothing collected";
    EXPECT_EQ(cell->staticGroups[0].entries[0].decal->hitResult, 0u);

    // Key 0 fits the decal although its filter names target 7, so the environment is asked even
    // while that target is not loaded.
    m_manager->RefreshArea({100, 100, 0}, {50, 50, 50}, 0);
    EXPECT_EQ(m_environment.m_refreshAsks, 1u);
    m_environment.Load(7);
    const unsigned collects = m_environment.m_collects;
    // Neither call may reach the environment: the first names target 8 while the decal filters on
    // 7, and the second has the fitting key 0 but an area far from the decal.
    m_manager->RefreshArea({100, 100, 0}, {50, 50, 50}, 8);
    m_manager->RefreshArea({5000, 5000, 0}, {50, 50, 50}, 0);
    EXPECT_EQ(m_environment.m_refreshAsks, 1u) << "another target key or area asks nothing";
    m_manager->RefreshArea({100, 100, 0}, {50, 50, 50}, 7);
    EXPECT_EQ(m_environment.m_refreshAsks, 2u);
    // An accepted refresh waits like a change does: the group is rebuilt within ten updates.
    Updates(10);
    EXPECT_GT(m_environment.m_collects, collects);
    cell = CellAt(100, 100);
    ASSERT_NE(cell->staticGroups[0].model, nullptr) << "rebuilt with the target's geometry";
    EXPECT_EQ(cell->staticGroups[0].entries[0].decal->hitResult, 1u);
}

TEST_F(DecalGridTest, GroupsPastSixteenBitIndicesCountAsFull) {
    // Dense ground: each decal of half size 50 clips 20,000 triangles.
    m_environment.m_soup.clear();
    // 100 × 100 squares of two triangles make 20,000, and without DECAL_FLAG_FRAMES nothing is
    // welded, so each triangle keeps three vertices: 60,000 per decal. One decal fits 16-bit
    // indices; two, with 120,000, do not.
    m_environment.AddGround(0, 0, 100, 100, 1);
    Updates(1, {50, 50, 0});
    for (int i = 0; i < 2; ++i)
        m_manager->Create(DecalTestArgs(50, 50, 50), 0);
    CDecalCell* cell = CellAt(50, 50);
    ASSERT_EQ(cell->dynamicGroups.Count(), 2u) << "the second decal does not fit the first group";
    for (const CDecalDynamicGroup& group : cell->dynamicGroups) {
        EXPECT_EQ(group.totalVertices, 60000u);
        EXPECT_EQ(GrAppDynasetGetVertexCount(group.dynaset), 60000u);
    }

    // Must exist before the updates, because the message looked for below is logged during the
    // rebuild.
    CLogCapture log;
    for (DecalId id = 1; id <= 2; ++id) {
        DecalArgs args = DecalTestArgs(50, 50, 50);
        args.type = DECAL_TYPE_STATIC;
        m_manager->Create(args, id);
    }
    // Static geometry is built at the rebuild, so until then both decals wait in one group. There
    // the second finds too little room beside the first one's 60,000 vertices, and the group is
    // marked full.
    Updates(20, {50, 50, 0});
    ASSERT_EQ(cell->staticGroups.Count(), 1u);
    EXPECT_TRUE(cell->staticGroups[0].full);
    const std::vector<std::string> lines = CLogCapture::Take();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("decals left out") != std::string::npos; }));
    DecalArgs args = DecalTestArgs(50, 50, 50);
    args.type = DECAL_TYPE_STATIC;
    m_manager->Create(args, 3);
    EXPECT_EQ(cell->staticGroups.Count(), 2u) << "a full group takes no more decals";
}

TEST_F(DecalGridTest, TheMaterialTableOutlivesAGridWhileAnotherStillUsesIt) {
    CDecalTestEnvironment other;
    other.AddGround(-1000, -1000, 1000, 1000, 500);
    CDecalManager* second = DecalManagerCreate(&other, 10);
    Dynamic(100, 100, 5);
    second->Create(DecalTestArgs(100, 100, 10, 5), 0);
    // References count groups, and each of the two grids has one group of key 5.
    EXPECT_EQ(DecalMaterialGetRefCount(5), 2u);
    // Gives back this grid's reference alone; key 5 has to stay registered for the second grid.
    m_manager->Destroy();
    m_manager = nullptr;
    ASSERT_TRUE(DecalMaterialIsRegistered(5));
    EXPECT_EQ(DecalMaterialGetRefCount(5), 1u);
    // With its last group gone the key's handle turns null, before the grid itself is destroyed.
    second->RemoveAll();
    EXPECT_EQ(DecalMaterialGetRefCount(5), 0u);
    EXPECT_EQ(DecalMaterialGetHandle(5), nullptr);
    second->Destroy();
    EXPECT_EQ(DecalMaterialCount(), 0u) << "emptied with the last grid";
}

TEST_F(DecalGridTest, NamedMaterialsKeyByTheirFilesAndGroupByKey) {
    AssetClearBackend();
    // Every file is reported missing from here on, so the materials below have only their names to
    // go by.
    AssetSetBackend(&NoFileInfo, &NoFileLoad, nullptr, nullptr, nullptr);
    // A null texture name stands for the solid magenta texture.
    const char16_t* textures[1] = {nullptr};
    DecalArgs a = DecalTestArgs(300, 100);
    a.materialName = u"mat/blood.tmat";
    a.textureNames = textures;
    a.textureCount = 1;
    // Computed once the names are set, as it is derived from them. Moving a decal leaves the key
    // valid, so b keeps a's; a new material name needs a new key, as for c.
    a.materialKey = DecalTestMaterialKey(a);
    DecalArgs b = a;
    b.position = {500, 100, 0};
    DecalArgs c = a;
    c.position = {700, 100, 0};
    c.materialName = u"mat/mud.tmat";
    c.materialKey = DecalTestMaterialKey(c);
    EXPECT_EQ(b.materialKey, DecalTestMaterialKey(b)) << "the same files, the same key";
    EXPECT_NE(a.materialKey, c.materialKey);
    for (const DecalArgs* args : {&a, &b, &c})
        m_manager->Create(*args, 0);
    CDecalCell* cell = CellAt(300, 100);
    // a and b share one group and so hold one reference between them; c has the other group.
    ASSERT_EQ(cell->dynamicGroups.Count(), 2u);
    EXPECT_EQ(DecalMaterialGetRefCount(a.materialKey), 1u);
    GrMaterial* first = DecalMaterialGetHandle(a.materialKey);
    ASSERT_NE(first, nullptr) << "built from the file name although the file is missing";
    EXPECT_NE(first, DecalMaterialGetHandle(c.materialKey));
    EXPECT_TRUE(DecalMaterialNamesFile(a.materialKey));
    // The decals go while the archive is still installed. Clearing it afterwards keeps it from
    // reaching later tests.
    m_manager->RemoveAll();
    AssetClearBackend();
}

// A key registered with textures but no material file tells its texture
// names, in order, so that the program can make it a material of its own.
TEST_F(DecalGridTest, AKeyWithoutAMaterialFileTellsItsTextureNames) {
    // The null in the middle checks that an index is the position in the caller's list: the last
    // name must come back at 2, not move up to 1.
    const char16_t* textures[3] = {u"fx/scorch.dds", nullptr, u"fx/soot.dds"};
    DecalArgs args = DecalTestArgs(300, 100, 50, 9);
    args.textureNames = textures;
    args.textureCount = 3;
    // Registered directly, without creating a decal, so no group takes part.
    DecalMaterialRegister(args);
    ASSERT_TRUE(DecalMaterialIsRegistered(9));
    EXPECT_FALSE(DecalMaterialNamesFile(9));
    const char16_t* first = DecalMaterialTextureName(9, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::u16string(first), u"fx/scorch.dds");
    EXPECT_NE(first, textures[0]) << "a copy: the caller's names need not outlive the decal";
    EXPECT_EQ(DecalMaterialTextureName(9, 1), nullptr) << "a null name";
    ASSERT_NE(DecalMaterialTextureName(9, 2), nullptr);
    EXPECT_EQ(std::u16string(DecalMaterialTextureName(9, 2)), u"fx/soot.dds");
    // Null can mean an unnamed texture, an index past the count or an unknown key; the value alone
    // does not tell a caller which.
    EXPECT_EQ(DecalMaterialTextureName(9, 3), nullptr) << "past the last";
    EXPECT_FALSE(DecalMaterialNamesFile(77));
    EXPECT_EQ(DecalMaterialTextureName(77, 0), nullptr) << "an unknown key";
}

}  // namespace
