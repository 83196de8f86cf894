// The visibility pass against a small fake occlusion kit: the commander's
// codes (views, visible objects, occlusion tests and their results, kit
// messages and debug lines), the tome path over the occlusion manager's
// objects, the stored lists, and the compute queues and pump.

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dev/GrDevUmbra.h"
#include "Engine/Gr/Dev/GrDevVisContext.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrOcclusion.h"
#include "Engine/Gr/GrPerf.h"
#include "tests/Engine/Gr/GrTestRenderItems.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Support/TestAssertion.h"

namespace {

// What the fake kit does for a camera, and what the pass did to it.
struct FakeKit {
    std::vector<GrUmbraCommand> script;
    std::vector<GrUmbraOcclusionTest> tests;
    std::vector<std::pair<uint32_t, uint32_t>> options;
    unsigned resolves = 0;
    // Tome path: the visible static handles, a failing query, and the boxes
    // (by their minimum x) that the tests pass.
    std::vector<uint32_t> tomeVisible;
    int tomeResult = 0;
    std::vector<float> visibleMinX;
    // The x/y rectangle of the query's frustum (none: no frustum), and the
    // boxes (by their minimum x) that the first test was asked about.
    std::vector<float> view;
    std::vector<float> testedMinX;
    std::vector<float> testedMinZ;
    std::vector<std::string> during;  // what the pass showed while resolving
};
FakeKit* s_fakeKit = nullptr;

const GrUmbraKit FAKE_UMBRA_KIT = {
    [](uint32_t clearMask, uint32_t setBits) { s_fakeKit->options.emplace_back(clearMask, setBits); },
    [](GrCamera*, GrUmbraCommander commander) {
        ++s_fakeKit->resolves;
        s_fakeKit->during.push_back(IGrDeviceUmbraIsResolving() ? "resolving" : "idle");
        for (const GrUmbraCommand& command : s_fakeKit->script)
            commander(command);
        return true;
    },
    [] { return 16u; },
    [](GrCamera* camera, uint32_t capacity, uint32_t* handles, uint32_t* count, const void** test) {
        *test = camera;
        *count = 0;
        for (uint32_t handle : s_fakeKit->tomeVisible)
            if (*count < capacity)
                handles[(*count)++] = handle;
        return s_fakeKit->tomeResult;
    },
    [](const void*, const float min[3], const float[3], bool) {
        s_fakeKit->testedMinX.push_back(min[0]);
        s_fakeKit->testedMinZ.push_back(min[2]);
        for (float x : s_fakeKit->visibleMinX)
            if (x == min[0])
                return true;
        return false;
    },
    [](const void*, float[6][4], uint32_t* planeCount, float viewMin[2], float viewMax[2]) {
        if (s_fakeKit->view.size() != 4)
            return false;
        *planeCount = 0;
        viewMin[0] = s_fakeKit->view[0], viewMin[1] = s_fakeKit->view[1];
        viewMax[0] = s_fakeKit->view[2], viewMax[1] = s_fakeKit->view[3];
        return true;
    },
};

// Compute objects: what ran, with which flags, and which start a job.
struct FakeCompute {
    uint32_t flags = 0;
    bool startsJob = false;
    std::vector<uint32_t> runs;
};
std::vector<FakeCompute*> s_computeOrder;

// An item user as the scene registers one: the words the pass reads, then
// the render item the test's scene makes for it when it is queued.
struct FakeUser : GrOcclusionItemUser {
    GrRenderItem* item;
};

void FakeUserItems(GrCamera*, const uintptr_t* users, uint32_t count, uint32_t, uint32_t,
                   TArray<GrRenderItem*>* out) {
    for (uint32_t i = 0; i < count; ++i)
        out->Add(static_cast<const FakeUser*>(GrOcclusionUserItem(users[i]))->item);
}

class GrDevVisibleTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        GrSceneHooks scene{};
        scene.buildColorTexture = [](uint32_t) { return CGrTestTextureData::Create(4, 4, GR_FORMAT_ARGB_8888); };
        scene.buildTexture = [](uint32_t width, uint32_t height, uint32_t format) {
            return CGrTestTextureData::Create(width, height, format);
        };
        scene.occlusionUserItems = &FakeUserItems;
        GrDeviceSetSceneHooks(scene);
        ASSERT_TRUE(Create());
        m_items = std::make_unique<CGrTestItems>();
        m_material = m_items->Id(DDI_ID_MATERIAL);
        m_textures = m_items->Id(DDI_ID_TEXTURE_SET);
        s_fakeKit = &m_kit;
        GrDeviceSetUmbraKit(&FAKE_UMBRA_KIT);
        s_computeOrder.clear();
        GrDeviceSetUmbraComputeHooks({[](void* compute) { return static_cast<FakeCompute*>(compute)->flags; },
                                      [](void* compute, uint32_t passFlags) {
                                          auto* fake = static_cast<FakeCompute*>(compute);
                                          fake->runs.push_back(passFlags);
                                          s_computeOrder.push_back(fake);
                                          if (fake->startsJob)
                                              IGrDeviceComputeJobStarted();
                                          return fake->startsJob ? 1 : 0;
                                      }});
        IGrDeviceSetComputeWorkers(1, false);
    }
    void TearDown() override {
        IGrDeviceEmptyComputeQueues();
        IGrDeviceVisFrameEnd();
        IGrDeviceVisFrameEnd();
        GrDeviceSetUmbraComputeHooks({});
        GrDeviceSetUmbraKit(nullptr);
        s_fakeKit = nullptr;
        GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_QUERIES, 0);
        GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 0);
        IGrDeviceEmptyGroups(IGrDeviceGetSortGroups());
        Destroy();
        m_items.reset();
        GrDeviceTest::TearDown();
    }

    GrRenderItem* Visible(uint32_t group) {
        GrRenderItem* item = m_items->Item(group, m_material, m_textures);
        item->cameraMask = -1;
        return item;
    }

    // The occlusion user whose render item is item: shown and of every pass
    // unless a camera mask is given.
    uintptr_t User(GrRenderItem* item, uint32_t cameraMask = 0x800000FF, uint32_t drawFlags = 0) {
        m_users.push_back({{cameraMask, drawFlags}, item});
        return reinterpret_cast<uintptr_t>(static_cast<GrOcclusionItemUser*>(&m_users.back()));
    }

    static GrUmbraCommand Code(uint32_t code) {
        GrUmbraCommand command{};
        command.code = code;
        return command;
    }

    std::vector<uint32_t> DrawnModels() {
        std::vector<uint32_t> models;
        for (const DdiCmdDraw& draw : CGrBatchCapture::Draws())
            models.push_back(draw.modelId);
        return models;
    }

    void Render(uint32_t flags, GrCamera* camera = nullptr) {
        IGrDeviceRenderCameraVisible(m_device, camera, flags, nullptr, nullptr, nullptr);
    }

    // The map's occlusion data through a stand-in of the kit: the PropIDMap
    // given (by default one naming nothing) and a tome of 16 objects.
    static void LoadTome(const std::vector<uint8_t>& propIdMap = {1, 0, 0, 0, 0, 0, 0, 0}) {
        static const GrOcclusionKit kit = {[](const void*, uint32_t, uint32_t* count) {
            *count = 16;
            return true;
        }};
        GrOcclusionSetKit(&kit);
        GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 1);
        IGrOcclusionLoadPropIdMap(propIdMap.data(), static_cast<uint32_t>(propIdMap.size()));
        IGrOcclusionLoadTome(propIdMap.data(), static_cast<uint32_t>(propIdMap.size()));
        IGrOcclusionRefreshActive();
        ASSERT_TRUE(IGrOcclusionStaticOcclusionIsReady());
    }

    static void UnloadTome(const std::vector<uint32_t>& handles) {
        for (uint32_t handle : handles)
            IGrOcclusionUnregisterHandle(handle);
        IGrOcclusionUnloadTome();
        GrOcclusionSetKit(nullptr);
    }

    // A dynamic object of the occlusion manager: an item seen by every
    // camera, or a compute object, with a box from x0 to x1 (y and z 0 to 1).
    uint32_t Register(uintptr_t user, float x0, float x1) {
        const float min[3] = {x0, 0, 0}, max[3] = {x1, 1, 1};
        return IGrOcclusionRegisterHandle(user, 0, min, max);
    }

    static void StartJobs() {
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
    }

    FakeKit m_kit;
    std::unique_ptr<CGrTestItems> m_items;
    std::deque<FakeUser> m_users;
    uint32_t m_material = 0;
    uint32_t m_textures = 0;
};

TEST_F(GrDevVisibleTest, TheCommanderDrawsVisibleObjectsAndRunsTheirCompute) {
    CGrBatchCapture capture;
    GrRenderItem* a = Visible(1);
    GrRenderItem* b = Visible(8);
    GrRenderItem* hidden = m_items->Item(2, m_material, m_textures);
    FakeCompute water;
    const uintptr_t users[] = {User(a), reinterpret_cast<uintptr_t>(&water) | 1, User(b),
                               User(hidden, 0)};  // camera mask 0: never taken
    GrUmbraCommand visible = Code(GR_UMBRA_VISIBLE_OBJECTS);
    visible.objectCount = 4;
    visible.objects = users;
    m_kit.script = {Code(GR_UMBRA_VIEW_START), visible, Code(GR_UMBRA_GROUP_END), Code(GR_UMBRA_DRAW_REST)};
    Render(0);
    EXPECT_EQ(m_kit.resolves, 1u);
    EXPECT_EQ(m_kit.during, std::vector<std::string>{"resolving"});
    EXPECT_FALSE(IGrDeviceUmbraIsResolving());
    EXPECT_EQ(DrawnModels(), (std::vector<uint32_t>{a->modelId, b->modelId}));
    // The compute ran once, by the pump, with the pass's flags.
    EXPECT_EQ(water.runs, std::vector<uint32_t>{GR_PASS_VISIBILITY});
    EXPECT_EQ(IGrDeviceGetQueuedComputeCount(), 0u);

    // A null user value stops at its assertion.
    const uintptr_t none = 0;
    visible.objectCount = 1;
    visible.objects = &none;
    m_kit.script = {Code(GR_UMBRA_VIEW_START), visible};
    EXPECT_ASSERTION(Render(0), "user");
}

TEST_F(GrDevVisibleTest, KitOptionsFollowTheOcclusionMode) {
    const struct {
        int32_t metric;
        uint32_t bits;
    } table[] = {{0, 0}, {2, 0}, {3, 2}, {4, 8}, {5, 4}, {6, 16}, {9, 2}};
    for (const auto& row : table) {
        m_kit.options.clear();
        GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_QUERIES, row.metric);
        Render(0);
        ASSERT_EQ(m_kit.options.size(), 1u) << row.metric;
        EXPECT_EQ(m_kit.options[0], std::make_pair(63u, row.bits)) << row.metric;
    }
}

TEST_F(GrDevVisibleTest, StoredOnlyDrawsNothingAndALoadDrawsTheStoredItemsWithoutTheKit) {
    CGrBatchCapture capture;
    GrRenderItem* a = Visible(1);
    GrRenderItem* b = Visible(3);
    const uintptr_t users[] = {User(a), User(b)};
    GrUmbraCommand visible = Code(GR_UMBRA_VISIBLE_OBJECTS);
    visible.objectCount = 2;
    visible.objects = users;
    m_kit.script = {Code(GR_UMBRA_VIEW_START), visible, Code(GR_UMBRA_DRAW_REST)};
    Render(GR_RENDER_VIS_STORE_SOURCE | GR_RENDER_VIS_STORE_ONLY);
    EXPECT_TRUE(DrawnModels().empty());
    EXPECT_EQ(IGrDeviceGetStoredVisible(false).Count(), 2u);
    Render(GR_RENDER_VIS_LOAD_SOURCE);
    EXPECT_EQ(m_kit.resolves, 1u);
    EXPECT_EQ(DrawnModels(), (std::vector<uint32_t>{a->modelId, b->modelId}));
}

TEST_F(GrDevVisibleTest, OcclusionTestsDrawTheirBoxesInQueriesAndHandBackTheirResults) {
    Control()->SetOcclusionCount(12);
    IDx9* ddi = DdiGetInterface();
    GrUmbraOcclusionTest tests[2] = {};
    for (GrUmbraOcclusionTest& test : tests) {
        test.queryIndex = ddi->QueryCreateOcclusion();
        ASSERT_GE(test.queryIndex, 0);
        test.max[0] = test.max[1] = test.max[2] = 1;
    }
    tests[1].mayWait = true;
    GrUmbraCommand issue = Code(GR_UMBRA_OCCLUSION_TESTS);
    issue.testCount = 2;
    issue.tests = tests;
    m_kit.script = {Code(GR_UMBRA_VIEW_START), issue, Code(GR_UMBRA_DRAW_REST)};
    CGrTrace trace;
    Render(0);
    const std::vector<uint32_t> types = CGrTrace::Types();
    EXPECT_EQ(std::count(types.begin(), types.end(), uint32_t{DDI_CMD_DRAW_TRIANGLES}), 2);
    for (const GrUmbraOcclusionTest& test : tests) {
        EXPECT_TRUE(test.hasResult);
        EXPECT_EQ(test.result, 12u);
    }

    // Results read later: a query that is not ready and may not be waited
    // for reports none; one that may be waited for is waited for.
    Control()->FaultAdd({D3D9_NULL_GetData, 0, 1, D3D_FALSE});
    GrUmbraCommand read = Code(GR_UMBRA_TEST_RESULTS);
    read.testCount = 2;
    read.tests = tests;
    tests[0] = {tests[0].queryIndex, {}, {}, false, true, 99};
    tests[1].hasResult = false;
    m_kit.script = {Code(GR_UMBRA_VIEW_START), read, Code(GR_UMBRA_DRAW_REST)};
    Render(0);
    EXPECT_FALSE(tests[0].hasResult);
    EXPECT_EQ(tests[0].result, 0u);
    EXPECT_TRUE(tests[1].hasResult);
    EXPECT_EQ(tests[1].result, 12u);
    Control()->FaultClear();
}

TEST_F(GrDevVisibleTest, DebugLinesAreCollectedWithTheirFlagAndDrawnAboveOcclusionMode1) {
    static const float VIEW[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GrUmbraCommand matrices = Code(GR_UMBRA_CAMERA_MATRICES);
    matrices.view = VIEW;
    matrices.projection = VIEW;
    GrUmbraCommand line = Code(GR_UMBRA_DEBUG_LINE);
    line.lineTo[0] = 5;
    line.lineColour[0] = 1;
    line.lineColour[3] = 0.5f;
    GrUmbraCommand message = Code(GR_UMBRA_MESSAGE);
    message.message = "kit says hello";
    m_kit.script = {Code(GR_UMBRA_VIEW_START), matrices, line, line, message, Code(GR_UMBRA_DRAW_REST)};
    const struct {
        uint32_t flags;
        int32_t mode;
        uint32_t collected;
        bool drawn;
    } table[] = {
        {0, 2, 0, false},
        {GR_PASS_COLLECT_DEBUG_LINES, 2, 2, false},
        {GR_PASS_COLLECT_DEBUG_LINES | GR_PASS_DRAW_DEBUG_LINES, 1, 2, false},
        {GR_PASS_COLLECT_DEBUG_LINES | GR_PASS_DRAW_DEBUG_LINES, 2, 2, true},
    };
    for (const auto& row : table) {
        GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_QUERIES, row.mode);
        const unsigned before = Calls(D3D9_NULL_DrawPrimitiveUP);
        Render(row.flags);
        if (row.flags & GR_PASS_COLLECT_DEBUG_LINES) {
            uint32_t points = 0;
            IGrDeviceUmbraGetDebugLines(&points);
            EXPECT_EQ(points, row.collected * 2) << row.flags;
        }
        EXPECT_EQ(Calls(D3D9_NULL_DrawPrimitiveUP) - before, row.drawn ? 1u : 0u) << row.flags << " " << row.mode;
    }
    // The colour is packed ARGB, each component times 255.
    uint32_t points = 0;
    const DdiLineVertex& end = IGrDeviceUmbraGetDebugLines(&points)[1];
    EXPECT_EQ(end.x, 5.0f);
    EXPECT_EQ(end.color, 0x7FFF0000u);
}

TEST_F(GrDevVisibleTest, KitObjectChangesDuringAResolveApplyWhenThePassEnds) {
    static std::vector<std::string> applied;
    applied.clear();
    GrDeviceSetUmbraObjectHooks({[](void* owner, void*, void*, const float*, const float*, const float*,
                                    const float*) { applied.push_back("bounds " + std::to_string(uintptr_t(owner))); },
                                 [](void* owner, void*, bool add) {
                                     applied.push_back((add ? "add " : "remove ") + std::to_string(uintptr_t(owner)));
                                 }});
    static const GrUmbraKit changing = {
        nullptr,
        [](GrCamera*, GrUmbraCommander commander) {
            const float min[3] = {0, 0, 0}, max[3] = {1, 1, 1};
            IGrDeviceUmbraSetMembership(reinterpret_cast<void*>(1), nullptr, true);
            IGrDeviceUmbraSetBounds(reinterpret_cast<void*>(2), nullptr, nullptr, min, max);
            applied.push_back("resolved");
            commander(Code(GR_UMBRA_DRAW_REST));
            return true;
        },
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    GrDeviceSetUmbraKit(&changing);
    Render(0);
    EXPECT_EQ(applied, (std::vector<std::string>{"resolved", "add 1", "bounds 2"}));
    GrDeviceSetUmbraObjectHooks({});
}

TEST_F(GrDevVisibleTest, TheTomePathTakesStaticAndDynamicObjectsThatPassTheKitsTests) {
    CGrBatchCapture capture;
    static const GrOcclusionKit occlusionKit = {[](const void*, uint32_t, uint32_t* count) {
        *count = 16;
        return true;
    }};
    GrOcclusionSetKit(&occlusionKit);
    const uint8_t map[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    IGrOcclusionLoadPropIdMap(map, sizeof map);
    IGrOcclusionLoadTome(map, sizeof map);
    ASSERT_TRUE(IGrOcclusionStaticOcclusionIsReady());
    // With metric 9 at 0 the kit's dynamic path runs even with the tome loaded.
    GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 0);
    Render(0);
    EXPECT_EQ(m_kit.resolves, 1u);

    GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 1);
    IGrOcclusionRefreshActive();
    GrRenderItem* seen = Visible(1);
    GrRenderItem* unseen = Visible(2);
    GrRenderItem* always = Visible(3);
    FakeCompute compute;
    compute.flags = GR_UMBRA_COMPUTE_PRIORITY;
    auto box = [](float x, float out[2][3]) {
        out[0][0] = x, out[0][1] = 0, out[0][2] = 0;
        out[1][0] = x + 1, out[1][1] = 1, out[1][2] = 1;
    };
    float boxes[4][2][3];
    const uintptr_t users[4] = {User(seen), User(unseen), User(always, 0x800000FF, GR_OCCLUSION_ALWAYS_VISIBLE),
                                reinterpret_cast<uintptr_t>(&compute) | 1};
    std::vector<uint32_t> handles;
    for (uint32_t i = 0; i < 4; ++i) {
        box(static_cast<float>(i * 10), boxes[i]);
        handles.push_back(IGrOcclusionRegisterHandle(users[i], i == 3 ? GR_UMBRA_COMPUTE_PRIORITY : 0, boxes[i][0],
                                                     boxes[i][1]));
        ASSERT_NE(handles.back(), GR_OCCLUSION_NO_HANDLE);
    }
    m_kit.visibleMinX = {0, 30};
    Render(GR_RENDER_VIS_STORE_SOURCE);
    EXPECT_EQ(m_kit.resolves, 1u);
    const std::vector<uint32_t> drawn = DrawnModels();
    EXPECT_EQ(drawn, (std::vector<uint32_t>{seen->modelId, always->modelId}));
    EXPECT_EQ(IGrDeviceGetStoredVisible(false).Count(), 2u);
    EXPECT_EQ(compute.runs.size(), 1u);

    // A failed tome query draws nothing for the camera.
    m_kit.tomeResult = 1;
    CGrBatchCapture again;
    Render(0);
    EXPECT_TRUE(DrawnModels().empty());

    // An object whose handle goes leaves the stored list with it: a later
    // load never reaches it.
    IGrOcclusionUnregisterHandle(handles[0]);
    EXPECT_EQ(IGrDeviceGetStoredVisible(false).Count(), 1u);
    for (uint32_t handle : handles)
        IGrOcclusionUnregisterHandle(handle);
    EXPECT_EQ(IGrDeviceGetStoredVisible(false).Count(), 0u);
    IGrOcclusionUnloadTome();
    GrOcclusionSetKit(nullptr);
}

// The dynamic objects of the grid cells the camera sees are walked cell by
// cell while those cells hold few of them: an object lying in several seen
// cells is tested and drawn once, objects of unseen cells are not tested.
// A view that sees most objects tests every object once. Objects of another
// scene are left out.
TEST_F(GrDevVisibleTest, TheTomePathWalksTheSeenCellsOfItsSceneWhileTheyHoldFewObjects) {
    static const GrOcclusionKit occlusionKit = {[](const void*, uint32_t, uint32_t* count) {
        *count = 16;
        return true;
    }};
    GrOcclusionSetKit(&occlusionKit);
    const uint8_t map[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    IGrOcclusionLoadPropIdMap(map, sizeof map);
    IGrOcclusionLoadTome(map, sizeof map);
    GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 1);
    IGrOcclusionRefreshActive();
    ASSERT_TRUE(IGrOcclusionStaticOcclusionIsReady());

    // A long object over several cells near the origin, a small one beside
    // it, and twenty far away.
    std::vector<uintptr_t> users;
    std::vector<uint32_t> handles;
    std::vector<float> minX;
    auto add = [&](float x0, float x1) {
        users.push_back(User(Visible(1)));
        const float min[3] = {x0, 0, 0}, max[3] = {x1, 1, 1};
        handles.push_back(IGrOcclusionRegisterHandle(users.back(), 0, min, max));
        ASSERT_NE(handles.back(), GR_OCCLUSION_NO_HANDLE);
        minX.push_back(x0);
    };
    add(0, 10000);
    add(5, 6);
    for (uint32_t i = 0; i < 20; ++i)
        add(50000.0f + 500.0f * static_cast<float>(i), 50001.0f + 500.0f * static_cast<float>(i));
    ASSERT_GT(IGrOcclusionGetCellCount(handles[0]), 1u);
    m_kit.visibleMinX = minX;

    const struct {
        std::vector<float> view;
        size_t drawn;
    } rows[] = {
        {{0, 0, 10000, 1}, 2},   // two objects of 22 in the seen cells: walked
        {{0, 0, 70000, 1}, 22},  // every cell seen: every object tested
    };
    for (const auto& row : rows) {
        m_kit.view = row.view;
        m_kit.testedMinX.clear();
        CGrBatchCapture capture;
        Render(0);
        std::vector<float> tested = m_kit.testedMinX;
        std::sort(tested.begin(), tested.end());
        std::vector<float> expected(minX.begin(), minX.begin() + static_cast<long>(row.drawn));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(tested, expected) << row.view[2];
        EXPECT_EQ(DrawnModels().size(), row.drawn) << row.view[2];
    }

    // Objects of another scene than the camera's are neither tested nor drawn.
    static uintptr_t otherScene;
    otherScene = users[1];
    GrSceneHooks scene = GrDeviceGetSceneHooks();
    scene.cameraSceneHasUser = [](GrCamera*, uintptr_t user) { return user != otherScene; };
    GrDeviceSetSceneHooks(scene);
    m_kit.view = {0, 0, 10000, 1};
    m_kit.testedMinX.clear();
    CGrBatchCapture capture;
    Render(0);
    EXPECT_EQ(m_kit.testedMinX, std::vector<float>{0});
    EXPECT_EQ(DrawnModels().size(), 1u);
    scene.cameraSceneHasUser = nullptr;
    GrDeviceSetSceneHooks(scene);

    for (uint32_t handle : handles)
        IGrOcclusionUnregisterHandle(handle);
    IGrOcclusionUnloadTome();
    GrOcclusionSetKit(nullptr);
}

// Several cameras: their tome queries and object tests run as jobs, then
// each draws its own items; a camera whose query failed draws nothing.
TEST_F(GrDevVisibleTest, VisibilityContextsResolveOnTheJobManagerAndDrawInTurn) {
    static const GrOcclusionKit occlusionKit = {[](const void*, uint32_t, uint32_t* count) {
        *count = 16;
        return true;
    }};
    // Per camera (its address stands for it): the boxes its test passes, by
    // minimum x, and whether its query fails.
    static const uintptr_t FAILING = 3;
    static const GrUmbraKit contextKit = {
        nullptr,
        nullptr,
        [] { return 16u; },
        [](GrCamera* camera, uint32_t, uint32_t*, uint32_t* count, const void** test) {
            *count = 0;
            *test = camera;
            return reinterpret_cast<uintptr_t>(camera) == FAILING ? 1 : 0;
        },
        [](const void* test, const float min[3], const float[3], bool) {
            return min[0] == 10.0f * static_cast<float>(reinterpret_cast<uintptr_t>(test));
        },
        nullptr,
    };
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    setup.jobThreads = 2;
    JmStartup(&setup);
    GrDeviceSetUmbraKit(&contextKit);
    GrOcclusionSetKit(&occlusionKit);
    const uint8_t map[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 1);
    IGrOcclusionLoadPropIdMap(map, sizeof map);
    IGrOcclusionLoadTome(map, sizeof map);
    ASSERT_TRUE(IGrOcclusionStaticOcclusionIsReady());
    std::vector<GrRenderItem*> items;
    std::vector<uint32_t> handles;
    for (uint32_t i = 0; i < 4; ++i) {
        items.push_back(Visible(1));
        const float min[3] = {10.0f * static_cast<float>(i), 0, 0}, max[3] = {min[0] + 1, 1, 1};
        handles.push_back(IGrOcclusionRegisterHandle(User(items.back()), 0, min, max));
    }
    // The first camera renders shadows, the second normals, speculars and
    // depth: their counts go into the statistics of their kind.
    const uint32_t kinds[3] = {0x100, 0x80, 0};
    GrVisContext* contexts[3];
    for (uintptr_t camera = 1; camera <= 3; ++camera)
        contexts[camera - 1] = IGrDeviceVisContextCreate(reinterpret_cast<GrCamera*>(camera), kinds[camera - 1]);
    const uint32_t shadowBefore = GrPerfGetCounter(GR_COUNTER_VIS_SHADOW, GR_PERIOD_CURRENT);
    const uint32_t spotBefore = GrPerfGetCounter(GR_COUNTER_VIS_SPOT_LIGHT, GR_PERIOD_CURRENT);
    const uint32_t depthBefore = GrPerfGetCounter(GR_COUNTER_VIS_NORMAL_SPECULAR_DEPTH, GR_PERIOD_CURRENT);
    CGrBatchCapture capture;
    IGrDeviceRenderVisContexts(3, reinterpret_cast<void* const*>(contexts));
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_VIS_SHADOW, GR_PERIOD_CURRENT) - shadowBefore, 1u);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_VIS_NORMAL_SPECULAR_DEPTH, GR_PERIOD_CURRENT) - depthBefore, 1u);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_VIS_SPOT_LIGHT, GR_PERIOD_CURRENT), spotBefore);
    EXPECT_EQ(DrawnModels(), (std::vector<uint32_t>{items[1]->modelId, items[2]->modelId}));
    EXPECT_FALSE(IGrDeviceUmbraIsResolving());
    EXPECT_EQ(contexts[0]->m_visibleCount, 1u);
    EXPECT_TRUE(contexts[2]->m_failed);
    EXPECT_ASSERTION(IGrDeviceRenderVisContexts(0, nullptr), "renderContextCount");

    for (GrVisContext* context : contexts)
        context->Release();
    for (uint32_t handle : handles)
        IGrOcclusionUnregisterHandle(handle);
    IGrOcclusionUnloadTome();
    GrOcclusionSetKit(nullptr);
    JmShutdown();
}

// With more than 1024 dynamic objects and no frustum to walk cells by, the
// objects are tested in ranges of 1024, the further ranges as jobs: each
// item is taken once and each compute object queued once, as when one
// thread tests them all.
TEST_F(GrDevVisibleTest, TheWalkOfEveryObjectRunsInRangesOnTheJobManagerAndTakesEachObjectOnce) {
    // Boxes whose minimum x is a multiple of 3 pass (no state: jobs call it).
    static const GrUmbraKit rangeKit = {
        nullptr,
        nullptr,
        [] { return 16u; },
        [](GrCamera*, uint32_t, uint32_t*, uint32_t* count, const void**) {
            *count = 0;
            return 0;
        },
        [](const void*, const float min[3], const float[3], bool) { return static_cast<int>(min[0]) % 3 == 0; },
        nullptr,
    };
    GrDeviceSetUmbraKit(&rangeKit);
    LoadTome();
    constexpr uint32_t ITEMS = 2100, COMPUTES = 6;
    std::vector<uint32_t> handles, expected;
    for (uint32_t i = 0; i < ITEMS; ++i) {
        GrRenderItem* item = Visible(1);
        handles.push_back(Register(User(item), static_cast<float>(i), static_cast<float>(i) + 1));
        ASSERT_NE(handles.back(), GR_OCCLUSION_NO_HANDLE);
        if (i % 3 == 0)
            expected.push_back(item->modelId);
    }
    // Computes at x 0, 1, 2 ... 5: those at 0 and 3 are seen.
    FakeCompute computes[COMPUTES];
    for (uint32_t i = 0; i < COMPUTES; ++i)
        handles.push_back(Register(reinterpret_cast<uintptr_t>(&computes[i]) | 1, static_cast<float>(i), 9));
    std::sort(expected.begin(), expected.end());

    for (const bool jobs : {true, false}) {
        if (jobs)
            StartJobs();
        CGrBatchCapture capture;
        Render(0);
        std::vector<uint32_t> drawn = DrawnModels();
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, expected) << jobs;
        for (uint32_t i = 0; i < COMPUTES; ++i)
            EXPECT_EQ(computes[i].runs.size(), i % 3 == 0 ? 1u : 0u) << jobs << " " << i;
        for (FakeCompute& compute : computes)
            compute.runs.clear();
        if (jobs)
            JmShutdown();
    }
    UnloadTome(handles);
}

// Each context walks the grid cells its camera sees, one job per cell: an
// object lying in several of them is tested once per context and the other
// meetings count as duplicates, in the statistics of the context's kind.
// More contexts than bits in a visited word walk in turns.
TEST_F(GrDevVisibleTest, VisibilityContextsWalkTheCellsTheirCamerasSeeAndCountDuplicates) {
    // Camera 1 sees x from 0 to 10000, every other camera the whole map;
    // every box they are asked about passes.
    static const GrUmbraKit cellKit = {
        nullptr,
        nullptr,
        [] { return 16u; },
        [](GrCamera* camera, uint32_t, uint32_t*, uint32_t* count, const void** test) {
            *count = 0;
            *test = camera;
            return 0;
        },
        [](const void*, const float[3], const float[3], bool) { return true; },
        [](const void* test, float[6][4], uint32_t* planeCount, float viewMin[2], float viewMax[2]) {
            *planeCount = 0;
            viewMin[0] = viewMin[1] = 0;
            viewMax[0] = reinterpret_cast<uintptr_t>(test) == 1 ? 10000.0f : 70000.0f;
            viewMax[1] = 1;
            return true;
        },
    };
    GrDeviceSetUmbraKit(&cellKit);
    LoadTome();
    StartJobs();
    std::vector<uint32_t> handles;
    std::vector<GrRenderItem*> items;
    auto add = [&](float x0, float x1) {
        items.push_back(Visible(1));
        handles.push_back(Register(User(items.back()), x0, x1));
        ASSERT_NE(handles.back(), GR_OCCLUSION_NO_HANDLE);
    };
    add(0, 10000);
    add(5, 6);
    for (uint32_t i = 0; i < 20; ++i)
        add(50000.0f + 500.0f * static_cast<float>(i), 50001.0f + 500.0f * static_cast<float>(i));
    const uint32_t cellsOfLong = IGrOcclusionGetCellCount(handles[0]);
    ASSERT_GT(cellsOfLong, 1u);

    const struct {
        uint32_t contexts;
        uint32_t firstFlags;
    } rows[] = {{2, 0x100}, {33, 0}};
    for (const auto& row : rows) {
        std::vector<GrVisContext*> contexts;
        for (uintptr_t camera = 1; camera <= row.contexts; ++camera)
            contexts.push_back(
                IGrDeviceVisContextCreate(reinterpret_cast<GrCamera*>(camera), camera == 1 ? row.firstFlags : 0));
        const uint32_t duplicatesBefore = GrPerfGetCounter(GR_COUNTER_VIS_SHADOW_DUPLICATES, GR_PERIOD_CURRENT);
        CGrBatchCapture capture;
        IGrDeviceRenderVisContexts(row.contexts, reinterpret_cast<void* const*>(contexts.data()));
        EXPECT_EQ(contexts[0]->m_visibleCount, 2u) << row.contexts;
        EXPECT_EQ(contexts[0]->m_duplicateCount, cellsOfLong - 1) << row.contexts;
        for (uint32_t i = 1; i < row.contexts; ++i) {
            EXPECT_EQ(contexts[i]->m_visibleCount, 22u) << row.contexts << " " << i;
            EXPECT_EQ(contexts[i]->m_duplicateCount, cellsOfLong - 1) << row.contexts << " " << i;
        }
        EXPECT_EQ(DrawnModels().size(), 2u + 22u * (row.contexts - 1)) << row.contexts;
        if (row.firstFlags == 0x100) {
            EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_VIS_SHADOW_DUPLICATES, GR_PERIOD_CURRENT) - duplicatesBefore,
                      cellsOfLong - 1);
        }
        // The job records of a render go back: more renders make none.
        const unsigned jobRecords = JmGetRecordCounts().jobs;
        for (uint32_t again = 0; again < 5; ++again)
            IGrDeviceRenderVisContexts(row.contexts, reinterpret_cast<void* const*>(contexts.data()));
        EXPECT_EQ(JmGetRecordCounts().jobs, jobRecords) << row.contexts;
        for (GrVisContext* context : contexts)
            context->Release();
    }
    JmShutdown();
    UnloadTome(handles);
}

// A visible prop is a model of the camera's scene: the scene gives its items
// with their boxes; a geoset is taken at once, another item when its box
// (z negated) passes the test, an item the pass may not cull never, nor one
// sharing no bit with the camera's stamp. Props of another scene are left
// out.
TEST_F(GrDevVisibleTest, TheTomePathTakesThePropsItemsThroughTheScene) {
    CGrBatchCapture capture;
    // Tome objects 3 and 4 are the props of keys (101, 201) and (102, 202).
    LoadTome({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 101, 0, 0, 0, 201, 0, 0, 0,
              4, 0, 0, 0, 102, 0, 0, 0, 202, 0, 0, 0});
    static int ownScene, otherScene, ownModel, otherModel;
    const uint32_t own = IGrOcclusionPropHandle(101, 201), other = IGrOcclusionPropHandle(102, 202);
    ASSERT_NE(own, GR_OCCLUSION_NO_HANDLE);
    ASSERT_NE(other, GR_OCCLUSION_NO_HANDLE);
    IGrOcclusionRegisterStatic(own, reinterpret_cast<uintptr_t>(&ownModel), &ownScene);
    IGrOcclusionRegisterStatic(other, reinterpret_cast<uintptr_t>(&otherModel), &otherScene);
    m_kit.tomeVisible = {own, other};

    static std::vector<GrRenderItemBox> s_propItems;
    static std::vector<void*> s_asked;
    s_asked.clear();
    s_propItems.clear();
    GrRenderItem* geoset = Visible(1);
    GrRenderItem* seen = Visible(2);
    GrRenderItem* unseen = Visible(3);
    GrRenderItem* kept = m_items->Item(4, m_material, m_textures);  // camera mask 0
    GrRenderItem* elsewhere = Visible(5);                             // another camera's geoset
    elsewhere->cameraMask = static_cast<int32_t>(0x80000002u);
    for (GrRenderItem* item : {seen, unseen, kept}) {
        item->geometryKind = DDI_ID_DYNASET;
        item->geometryId = m_items->Id(DDI_ID_DYNASET);
        item->vertexBufferId = DDI_INVALID_ID;
    }
    for (GrRenderItem* item : {geoset, seen, unseen, kept}) {
        const float x = static_cast<float>(s_propItems.size() + 1) * 100.0f;
        s_propItems.push_back({item, User(item), {x, 0, 1}, {x + 1, 1, 2}});
    }
    s_propItems.push_back({elsewhere, User(elsewhere, 0x80000002u), {600, 0, 1}, {601, 1, 2}});
    m_kit.visibleMinX = {200};
    GrSceneHooks scene = GrDeviceGetSceneHooks();
    scene.cameraScene = [](GrCamera*) -> void* { return &ownScene; };
    scene.cameraStamp = [](GrCamera*) { return 0x1u; };
    scene.modelOcclusionItems = [](void* model, GrCamera*, uint32_t, uint32_t, TArray<GrRenderItemBox>* out) {
        s_asked.push_back(model);
        for (const GrRenderItemBox& entry : s_propItems)
            out->Add(entry);
    };
    GrDeviceSetSceneHooks(scene);
    Render(0);
    EXPECT_EQ(s_asked, std::vector<void*>{&ownModel});
    EXPECT_EQ(m_kit.testedMinX, (std::vector<float>{200, 300}));
    EXPECT_EQ(m_kit.testedMinZ, (std::vector<float>{-2, -2}));
    std::vector<uint32_t> drawn = DrawnModels();
    std::sort(drawn.begin(), drawn.end());
    std::vector<uint32_t> expected = {geoset->modelId, seen->modelId};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected);
    scene.cameraScene = nullptr;
    scene.cameraStamp = nullptr;
    scene.modelOcclusionItems = nullptr;
    GrDeviceSetSceneHooks(scene);
    UnloadTome({own, other});
}

// Pass flag 0x2000 has the camera's scene prepared before the resolve,
// unless the camera's stamp holds bit 1; a camera drawing stored items
// prepares nothing. Visibility contexts prepare theirs by the flag alone.
TEST_F(GrDevVisibleTest, ThePrepareFlagHasTheCamerasSceneBroughtUpToDateBeforeTheResolve) {
    static std::vector<std::string> s_prepared;
    static uint32_t s_stamp;
    s_prepared.clear();
    GrSceneHooks scene = GrDeviceGetSceneHooks();
    scene.cameraStamp = [](GrCamera*) { return s_stamp; };
    scene.cameraPrepareScene = [](GrCamera* camera, uint32_t) {
        s_prepared.push_back(std::to_string(reinterpret_cast<uintptr_t>(camera)) +
                             (IGrDeviceUmbraIsResolving() ? " resolving" : ""));
    };
    GrDeviceSetSceneHooks(scene);
    s_stamp = 0xFFFFFFFF;
    Render(GR_RENDER_VIS_STORE_SOURCE | GR_RENDER_VIS_STORE_ONLY);  // no stored item of an earlier test
    const struct {
        uint32_t flags;
        uint32_t stamp;
        bool prepared;
    } rows[] = {
        {0, 0xFFFFFFFD, false},
        {GR_PASS_PREPARE_SCENE, 0xFFFFFFFD, true},
        {GR_PASS_PREPARE_SCENE, 0xFFFFFFFF, false},
        {GR_PASS_PREPARE_SCENE | GR_RENDER_VIS_LOAD_SOURCE, 0xFFFFFFFD, false},
    };
    for (const auto& row : rows) {
        s_prepared.clear();
        s_stamp = row.stamp;
        Render(row.flags, reinterpret_cast<GrCamera*>(7));
        EXPECT_EQ(s_prepared, row.prepared ? std::vector<std::string>{"7"} : std::vector<std::string>{})
            << row.flags << " " << row.stamp;
    }

    GrDeviceSetUmbraKit(&FAKE_UMBRA_KIT);
    LoadTome();
    s_prepared.clear();
    s_stamp = 0xFFFFFFFF;
    GrVisContext* contexts[2] = {IGrDeviceVisContextCreate(reinterpret_cast<GrCamera*>(1), GR_PASS_PREPARE_SCENE),
                                 IGrDeviceVisContextCreate(reinterpret_cast<GrCamera*>(2), 0)};
    IGrDeviceRenderVisContexts(2, reinterpret_cast<void* const*>(contexts));
    EXPECT_EQ(s_prepared, std::vector<std::string>{"1"});
    for (GrVisContext* context : contexts)
        context->Release();
    scene.cameraStamp = nullptr;
    scene.cameraPrepareScene = nullptr;
    GrDeviceSetSceneHooks(scene);
    UnloadTome({});
}

TEST_F(GrDevVisibleTest, ThePumpStopsAtAStartedJobAndGoesOnWhenItIsDone) {
    FakeCompute first, second, third;
    first.flags = second.flags = GR_UMBRA_COMPUTE_PRIORITY;
    first.startsJob = true;
    IGrDeviceQueueCompute(&third, false);  // normal queue: not the pump's
    IGrDeviceQueueCompute(&first, false);
    IGrDeviceQueueCompute(&second, false);
    IGrDeviceBeginComputePump(7);
    EXPECT_EQ(s_computeOrder, std::vector<FakeCompute*>{&first});
    IGrDeviceComputeJobDone();
    EXPECT_EQ(s_computeOrder, (std::vector<FakeCompute*>{&first, &second}));
    EXPECT_EQ(second.runs, std::vector<uint32_t>{7});
    IGrDeviceStopComputePump();
    IGrDeviceRunCompute(3);
    EXPECT_EQ(third.runs, std::vector<uint32_t>{3});

    // The frame end computes what is still requested with flags 0; the
    // visible list is next frame's carry-over, which the pump computes.
    FakeCompute requested, carried;
    carried.flags = GR_UMBRA_COMPUTE_PRIORITY;
    IGrDeviceRequestCompute(&requested);
    IGrDeviceComputeVisible(&carried);
    IGrDeviceVisFrameEnd();
    EXPECT_EQ(requested.runs, std::vector<uint32_t>{0});
    EXPECT_TRUE(carried.runs.empty());
    IGrDeviceBeginComputePump(5);
    EXPECT_EQ(carried.runs, std::vector<uint32_t>{5});
    IGrDeviceStopComputePump();
}

}  // namespace
