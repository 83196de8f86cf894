// The render path's sort groups, chains, pass order and draw batches,
// through the driver interface of a device on the null back end.

#include <memory>
#include <string>
#include <vector>

#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "tests/Engine/Gr/GrTestRenderItems.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/TestAssertion.h"

namespace {

// Sort groups, pass textures, camera stamp and batch lights are set through calls that take no
// device, so the fixture resets them itself. Each test then starts with empty groups and one
// shared material and texture set, which keeps items equal in those keys unless a test asks for
// another id.
class GrDevRenderListTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        // The device's default textures for stage 3.
        GrSceneHooks scene{};
        scene.buildColorTexture = [](uint32_t) { return CGrTestTextureData::Create(4, 4, GR_FORMAT_ARGB_8888); };
        scene.buildTexture = [](uint32_t width, uint32_t height, uint32_t format) {
            return CGrTestTextureData::Create(width, height, format);
        };
        // The hooks must be in place before creation, which builds the default textures through
        // them.
        GrDeviceSetSceneHooks(scene);
        ASSERT_TRUE(Create());
        m_items = std::make_unique<CGrTestItems>();
        IGrDeviceEmptyGroups(IGrDeviceGetSortGroups());
        IGrDeviceSetPassTextures(nullptr, nullptr, nullptr);
        IGrDeviceSetCameraStamp(0);
        IGrDeviceSetBatchLights(0);
        m_material = m_items->Id(DDI_ID_MATERIAL);
        m_textures = m_items->Id(DDI_ID_TEXTURE_SET);
    }
    void TearDown() override {
        // The groups hold pointers to queued items, so they are emptied before the items are
        // freed. The items go after the device and before the base class cleans up.
        IGrDeviceEmptyGroups(IGrDeviceGetSortGroups());
        IGrDeviceSetPassTextures(nullptr, nullptr, nullptr);
        Destroy();
        m_items.reset();
        GrDeviceTest::TearDown();
    }

    // What the driver ran, in order: marker texts, "copy", "batch", and
    // stage 3's binds ("stage3") and unbinds ("unbind3").
    static std::vector<std::string> Events() {
        std::vector<std::string> events;
        for (const std::vector<uint8_t>& bytes : CGrTrace::Records()) {
            // A record starts with the DdiCmd header, so its type can be read before the bytes are
            // taken for a larger struct. A marker's text follows its struct directly and ends in a
            // zero.
            const DdiCmd* cmd = reinterpret_cast<const DdiCmd*>(bytes.data());
            if (cmd->type == DDI_CMD_MARKER)
                events.emplace_back(reinterpret_cast<const char*>(bytes.data() + sizeof(DdiCmdMarker)));
            else if (cmd->type == DDI_CMD_COPY_SURFACE)
                events.emplace_back("copy");
            else if (cmd->type == DDI_CMD_BATCH)
                events.emplace_back("batch");
            else if (cmd->type == DDI_CMD_SET_TEXTURE &&
                     reinterpret_cast<const DdiCmdSetTexture*>(cmd)->slot == 3)
                events.emplace_back(reinterpret_cast<const DdiCmdSetTexture*>(cmd)->texture ? "stage3" : "unbind3");
        }
        return events;
    }

    // Model ids tell the items apart. The capture keeps the draws of earlier render calls too, so
    // after several calls the newest are at the end.
    std::vector<uint32_t> DrawnModels() {
        std::vector<uint32_t> models;
        for (const DdiCmdDraw& draw : CGrBatchCapture::Draws())
            models.push_back(draw.modelId);
        return models;
    }

    std::unique_ptr<CGrTestItems> m_items;
    uint32_t m_material = 0;
    uint32_t m_textures = 0;
};

TEST_F(GrDevRenderListTest, GroupsChainIntoPassesInTheirFixedOrder) {
    CGrTrace trace;
    CGrBatchCapture capture;
    // Only group 0: nothing is drawn and nothing bound.
    m_items->Queue(0, m_material, m_textures);
    IGrDeviceRenderGroups(m_device, 0);
    EXPECT_TRUE(CGrBatchCapture::Batches().empty());
    EXPECT_EQ(Events(), std::vector<std::string>{});

    // Groups 2 and 5: one opaque batch that starts at group 2 and jumps to 5.
    CGrTrace::Clear();
    // Group 5 is queued before group 2, so the order drawn can come from the group numbers and not
    // from the order of queueing.
    const GrRenderItem* five = m_items->Queue(5, m_material, m_textures);
    const GrRenderItem* two = m_items->Queue(2, m_material, m_textures);
    IGrDeviceRenderGroups(m_device, 0);
    EXPECT_EQ(DrawnModels(), (std::vector<uint32_t>{two->modelId, five->modelId}));
    EXPECT_EQ(Events(), (std::vector<std::string>{"stage3", "GrOpaqueSubs", "batch", "unbind3"}));

    // Without items in groups 8 to 14 a copy is made only when the pass asks.
    GrTexture* source = Texture(8, 8, GR_FORMAT_XRGB_8888, DDI_TEXTURE_RENDER_TARGET);
    GrTexture* target = Texture(8, 8, GR_FORMAT_XRGB_8888, DDI_TEXTURE_RENDER_TARGET);
    // The second and third textures are the source and target of the screen copy. Setting them is
    // not enough: with flags of 0 and no items in the later groups, no copy is made.
    IGrDeviceSetPassTextures(nullptr, source, target);
    for (const uint32_t flags : {0u, GR_PASS_SCREEN_COPY}) {
        CGrTrace::Clear();
        // Queued again for each case, because rendering empties the groups.
        m_items->Queue(1, m_material, m_textures);
        IGrDeviceRenderGroups(m_device, flags);
        const std::vector<std::string> expected =
            flags ? std::vector<std::string>{"stage3", "GrOpaqueSubs", "batch", "GrScreenCopy", "copy", "unbind3"}
                  : std::vector<std::string>{"stage3", "GrOpaqueSubs", "batch", "unbind3"};
        EXPECT_EQ(Events(), expected) << flags;
    }

    // Every pass: decals reaching the surface bring a second copy, distortions their own.
    CGrTrace::Clear();
    m_items->Queue(1, m_material, m_textures);
    // The nonzero extent is what makes this decal reach the surface. It causes the second
    // GrScreenCopy in the list below, between the decals and the non-opaque items.
    m_items->Queue(7, m_material, m_textures)->submodel = [&] {
        GrRenderSubmodel* decal = m_items->Submodel(7);
        decal->decalExtent[0] = 0.5f;
        return decal;
    }();
    m_items->Queue(8, m_material, m_textures);
    m_items->Queue(14, m_material, m_textures);
    IGrDeviceRenderGroups(m_device, 0);
    // Group 1 gives the opaque batch, 7 the decals, 8 the non-opaque batch and 14 the distortions.
    // Stage 3 is bound a second time ahead of the first copy, and unbound once at the very end.
    EXPECT_EQ(Events(), (std::vector<std::string>{"stage3", "GrOpaqueSubs", "batch", "stage3", "GrScreenCopy", "copy",
                                                  "GrDecalVolume", "batch", "GrScreenCopy", "copy",
                                                  "GrNonOpaqueSubs", "batch", "GrDistortions", "copy", "batch",
                                                  "unbind3"}));
    // The capture spans the whole test: 2 draws from groups 2 and 5, 2 from the two flag cases and
    // 4 from the last pass.
    EXPECT_EQ(CGrBatchCapture::Draws().size(), 2u + 2u + 4u);
}

TEST_F(GrDevRenderListTest, EqualPrioritiesDrawNearerFirstInType1AndFartherFirstInType3) {
    CGrBatchCapture capture;
    // Group 1 is sorted by type 1 and group 6 by type 3.
    for (const uint32_t group : {1u, 6u}) {
        const GrRenderItem* near = m_items->Queue(group, m_material, m_textures, 1.0f);
        const GrRenderItem* far = m_items->Queue(group, m_material, m_textures, 9.0f);
        // Priority decides before depth.
        GrRenderItem* first = m_items->Queue(group, m_material, m_textures, 5.0f);
        // The lower priority goes first. Its depth of 5 lies between 1 and 9, so by depth alone
        // this item would come out in the middle in either direction.
        first->priority = -1;
        IGrDeviceRenderGroups(m_device, 0);
        const std::vector<uint32_t> drawn = DrawnModels();
        const std::vector<uint32_t> expected = group == 1
                                                   ? std::vector<uint32_t>{first->modelId, near->modelId, far->modelId}
                                                   : std::vector<uint32_t>{first->modelId, far->modelId, near->modelId};
        // The second round's capture still starts with the draws of group 1, so the last three are
        // compared.
        EXPECT_EQ(std::vector<uint32_t>(drawn.end() - 3, drawn.end()), expected) << group;
    }
}

TEST(GrDevSortTest, TheQuicksortOrdersManyItemsWithRepeatedKeysForEveryType) {
    std::vector<GrRenderSubmodel> submodels(4);
    // The keys are 0, 0x100000001, 2 and 0x100000003. Their full order is 0, 2, 1, 3 by index,
    // while the low 32 bits alone would give 0, 1, 2, 3, so a comparison that cut them short would
    // order them differently.
    for (uint32_t i = 0; i < 4; ++i)
        submodels[i].stateKey = 0x100000000ull * (i % 2) + i;
    std::vector<GrRenderItem> items(700);
    uint32_t seed = 1;
    // A linear congruential generator with a fixed seed makes the same items on each run. The
    // upper bits are used because the low bits of such a generator repeat after short periods. The
    // unsigned product wraps, which is well defined.
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    // The ranges are small against 700 items: 3 priorities, 50 depths, 4 materials, 3 texture sets
    // and 4 submodels. Ties in one key are therefore common, and the comparison has to go on to
    // the next.
    for (GrRenderItem& item : items) {
        item = GrRenderItem{};
        item.priority = static_cast<int32_t>(next(3)) - 1;
        item.depth = static_cast<float>(next(50));
        item.materialId = next(4);
        item.textureSetId = next(3);
        item.submodel = &submodels[next(4)];
    }
    // The pointer list is rebuilt for each type, so a sort starts from the order of creation and
    // not from the result of the one before.
    for (const uint32_t type : {1u, 2u, 3u}) {
        std::vector<GrRenderItem*> order;
        for (GrRenderItem& item : items)
            order.push_back(&item);
        IGrDeviceSortItems(order.data(), static_cast<uint32_t>(order.size()), type);
        // Neighbours are compared with the comparison the sort itself uses. A result of 0 is
        // allowed, since equal items may stand in either order.
        for (size_t i = 1; i < order.size(); ++i)
            ASSERT_LE(IGrDeviceCompareItems(type, order[i - 1], order[i]), 0) << type << " at " << i;
    }
}

TEST_F(GrDevRenderListTest, AGroup10ItemDrawnTwiceGetsItsPassPairs) {
    CGrBatchCapture capture;
    // Item makes the item without queueing it, so that the same one can be queued in both frames
    // and carry its pass counter from one to the next.
    GrRenderItem* item = m_items->Item(10, m_material, m_textures);
    for (int frame = 0; frame < 2; ++frame) {
        IGrDeviceQueueItem(item);
        // Group 10 is drawn where the groups are not sorted.
        IGrDeviceRenderAllGroups(m_device, GR_PASS_NO_SORT, GR_SORT_GROUPS);
    }
    const std::vector<DdiCmdDraw> draws = CGrBatchCapture::Draws();
    ASSERT_EQ(draws.size(), 2u);
    // The pass pair follows the item's counter: the first draw covers pass 0 up to 1, the second
    // starts at 1 and ends at the largest 32-bit value. The counter then stands at 2.
    EXPECT_EQ(draws[0].firstPass, 0u);
    EXPECT_EQ(draws[0].passEnd, 1u);
    EXPECT_EQ(draws[1].firstPass, 1u);
    EXPECT_EQ(draws[1].passEnd, 0xFFFFFFFFu);
    EXPECT_EQ(item->passCounter, 2u);
    // Sorting a filled group 10 is the program's own error.
    m_items->Queue(10, m_material, m_textures);
    // A group 10 with an item in it must not reach the sort, which is why the frames above render
    // with GR_PASS_NO_SORT.
    EXPECT_ASSERTION(IGrDeviceSortGroups(IGrDeviceGetSortGroups(), 0), "sortBuckets[sortGroup].Count() == 0");
}

TEST_F(GrDevRenderListTest, ABatchIsSizedExactlyAndWritesStateRecordsOnlyOnChanges) {
    CGrBatchCapture capture;
    const uint32_t otherTextures = m_items->Id(DDI_ID_TEXTURE_SET);
    m_items->Queue(2, m_material, m_textures);
    m_items->Queue(2, m_material, m_textures);
    // The first two items share material and texture set; this one changes the texture set alone.
    // That makes one material record and two texture set records for three draws.
    GrRenderItem* third = m_items->Queue(2, m_material, otherTextures);
    // A submodel with two parameters, and an occlusion query of this camera.
    GrRenderSubmodel* submodel = m_items->Submodel(2);
    const uint32_t tokens[2] = {0x40, 0x41};
    const float values[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    submodel->extraCount = 2;
    submodel->extraTokens = tokens;
    submodel->extraValues = values;
    third->submodel = submodel;
    // The query's first value equals the camera stamp set below, which is what brings its records
    // into the batch. The query and the arrays are locals: the item holds pointers to them, so
    // they must live until the groups are rendered.
    GrRenderQuery query{7, nullptr, nullptr, nullptr};
    third->query = &query;
    IGrDeviceSetCameraStamp(7);
    IGrDeviceRenderGroups(m_device, 0);
    ASSERT_EQ(CGrBatchCapture::Batches().size(), 1u);
    const CGrBatchCapture::Batch& batch = CGrBatchCapture::Batches()[0];
    EXPECT_EQ(CGrBatchCapture::Count(batch, DDI_CMD_SET_MATERIAL), 1u);
    EXPECT_EQ(CGrBatchCapture::Count(batch, DDI_CMD_SET_TEXTURE_SET), 2u);
    EXPECT_EQ(CGrBatchCapture::Count(batch, DDI_CMD_QUERY_BEGIN), 1u);
    // The batch is sized without slack: its header, one material, two texture sets, two query
    // records with one result, three draws, and the extra bytes for the two parameters of the last
    // draw.
    const uint32_t expected = sizeof(DdiCmdBatch) + sizeof(DdiCmdSetMaterial) + 2 * sizeof(DdiCmdSetTextureSet) +
                              2 * sizeof(DdiCmdQuery) + sizeof(DdiCmdQueryResult) + 3 * sizeof(DdiCmdDraw) +
                              2 * DDI_DRAW_EXTRA_BYTES;
    EXPECT_EQ(batch[0].As<DdiCmdBatch>().total, expected);
    const DdiCmdDraw last = batch.back().As<DdiCmdDraw>();
    EXPECT_EQ(last.extraCount, 2u);
    // The parameters follow the draw struct as two arrays: first both tokens, 2 times 4 bytes,
    // then both values, 2 times 4 floats or 32 bytes.
    const uint8_t* tail = batch.back().bytes.data() + sizeof(DdiCmdDraw);
    EXPECT_EQ(std::memcmp(tail, tokens, 8), 0);
    EXPECT_EQ(std::memcmp(tail + 8, values, 32), 0);
}

TEST_F(GrDevRenderListTest, LightsWindsAndTechniquesFollowThePassFlags) {
    CGrBatchCapture capture;
    // The item's own lights (0x6) share no bit with the batch lights (0x30), so the mask in a draw
    // shows its source.
    const GrRenderLightWind own{0x6, 0x9};
    IGrDeviceSetBatchLights(0x30);
    struct Case {
        uint32_t group;
        uint32_t submodelFlags;
        uint32_t passFlags;
        uint64_t lights;
    };
    // In order: without the submodel flag there are no lights; group 2 takes the batch's; group 8
    // takes the item's own; GR_PASS_OWN_LIGHTS makes group 2 do the same; pass flag 0x40 leaves
    // none even though the submodel takes them. The wind mask stays the item's 0x9 in each row.
    for (const Case& row : {Case{2, 0, 0, 0}, Case{2, GR_SUBMODEL_TAKES_LIGHTS, 0, 0x30},
                            Case{8, GR_SUBMODEL_TAKES_LIGHTS, 0, 0x6},
                            Case{2, GR_SUBMODEL_TAKES_LIGHTS, GR_PASS_OWN_LIGHTS, 0x6},
                            Case{2, GR_SUBMODEL_TAKES_LIGHTS, 0x40, 0}}) {
        GrRenderItem* item = m_items->Queue(row.group, m_material, m_textures);
        GrRenderSubmodel* submodel = m_items->Submodel(row.group);
        submodel->flags = row.submodelFlags;
        submodel->renderFlags = GR_RENDER_TAKES_WIND;
        submodel->stateKey = DX9_EFFECT_DEFAULT;
        item->submodel = submodel;
        item->lightWind = &own;
        IGrDeviceRenderGroups(m_device, row.passFlags);
        // The capture also holds the draws of the earlier rows, so the newest is taken.
        const DdiCmdDraw draw = CGrBatchCapture::Draws().back();
        EXPECT_EQ(draw.lightMask, row.lights) << row.group << " " << row.passFlags;
        EXPECT_EQ(draw.windMask, 0x9u);
    }
    // Pass flag 0x80 replaces the technique: an ordinary token becomes DX9_EFFECT_TOKEN_2 and the
    // default one DX9_EFFECT_TOKEN_7. With bit 0x08 set as well, the token passes through
    // unchanged, as it does without flags.
    EXPECT_EQ(IGrDeviceTechniqueToken(0, 0x1234), 0x1234u);
    EXPECT_EQ(IGrDeviceTechniqueToken(0x80, 0x1234), DX9_EFFECT_TOKEN_2);
    EXPECT_EQ(IGrDeviceTechniqueToken(0x80, DX9_EFFECT_DEFAULT), DX9_EFFECT_TOKEN_7);
    EXPECT_EQ(IGrDeviceTechniqueToken(0x88, 0x1234), 0x1234u);
}

}  // namespace
