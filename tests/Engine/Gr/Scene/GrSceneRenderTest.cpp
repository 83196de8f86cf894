// Frames through the whole render path on the null device: a scene's models
// gathered for a camera, queued as render items, sorted into batches and
// drawn, read back from the device's call log and the driver's commands.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dev/GrDevUmbra.h"
#include "Engine/Gr/Dev/GrDevVisContext.h"
#include "Engine/Gr/GrOcclusion.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Model/GrOcclusionQuery.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrCompute.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Gr/GrTestMaterial.h"
#include "tests/Engine/Gr/GrTestRenderItems.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Support/TestAssertion.h"

namespace {

// The submodel constants' tokens; the material's vertex shader names them at
// registers 10 and 11.
constexpr uint32_t TOKEN_A = 0x70000001;
constexpr uint32_t TOKEN_B = 0x70000002;

// What the driver executed: program uses by id, released query slots.
struct Commands {
    std::vector<uint32_t> programs;
    uint32_t queryReleases = 0;
};
Commands s_commands;

void Trace(const DdiCmd* record) {
    if (record->type == DDI_CMD_SHADER_OP)
        s_commands.programs.push_back(reinterpret_cast<const DdiCmdWord*>(record)->value);
    else if (record->type == DDI_CMD_QUERY_RELEASE)
        ++s_commands.queryReleases;
}

class GrSceneRenderTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        Dx9BufferStartup();
        Dx9DrawStartup();
        Dx9GeometryStartup();
        GrDevRenderListStartup();
        GrMaterialStartup();
        GrSceneStartup();
        m_materials.Reinstall();
        ASSERT_TRUE(Create());
        s_commands = Commands{};
        DdiSetTraceHook(&Trace);
        for (GrMaterial*& material : m_material) {
            material = GrMaterialCreateBuiltin(Texture(4, 4), 0, 2);
            ASSERT_TRUE(m_materials.Set(ProgramOf(material), TokenMaterial()));
        }
        m_scene = GrSceneCreate();
        m_camera = GrCameraCreate();
        GrCameraSetScene(m_camera, m_scene);
        LookDownMinusZ(m_camera);
    }

    void TearDown() override {
        for (GrModel* model : m_models)
            model->Release();
        m_camera->Release();
        m_scene->Release();
        for (GrMaterial* material : m_material)
            material->Release();
        for (GrGeoSet* geoset : m_geosets)
            GrGeoRelease(geoset);
        GrDeviceEndFrame();
        DdiSetTraceHook(nullptr);
        GrModelBoundsPassBegin();
        GrMaterialPurgeShaders(true);
        DdiSetCommandHandler(DDI_CMD_BATCH, nullptr);
        GrDeviceTest::TearDown();
    }

    static uint32_t ProgramOf(GrMaterial* material) {
        GrMaterialDdiInfo info{};
        GrMaterialGetDdiInfo(material, &info);
        return info.shaderId;
    }

    // One pass: the depth-only pixel shader and the transform vertex shader,
    // which reads the two tokens.
    static GrTestMaterial TokenMaterial() {
        GrTestMaterial material;
        GrTestShader vertex = GrTestBuiltinShader(D3D9_BUILTIN_TRANSFORM_VS);
        vertex.registers = {1u << 16 | 10, 1u << 16 | 11};
        vertex.tokens = {TOKEN_A, TOKEN_B};
        material.shaders.push_back(vertex);
        GrTestEffect effect;
        effect.vertexShader = 1;
        material.techniques = {GrTestTechnique{}};
        material.techniques[0].passes = {{effect}};
        return material;
    }

    // The camera at the origin looking down -z.
    static void LookDownMinusZ(GrCamera* camera) {
        const Coord3f eye = {0, 0, 0}, target = {0, 0, -1}, up = {0, 1, 0};
        GrTransLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 1, 1000, GR_PERSPECTIVE_VERTICAL);
        GrCameraCaptureFrustum(camera);
    }

    // A model of one triangle per material, at (x, 0, z) in the camera's scene.
    GrModel* Model(float z, uint32_t submodels = 1, float x = 0) {
        std::vector<GrIdObject*> geometry;
        for (uint32_t i = 0; i < submodels; ++i) {
            const float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
            const uint16_t indices[3] = {0, 1, 2};
            m_geosets.push_back(GrGeoCreate(3, GR_FVF_POSITION, vertices, 3, indices, MemCategoryGetGr(), 0));
            geometry.push_back(GrGeoAsIdObject(m_geosets.back()));
        }
        GrModel* model = GrModelCreate(submodels, geometry.data(), m_material, 0, nullptr, nullptr, 0, nullptr);
        m_models.push_back(model);
        GrTransPush(GR_TRANSFORM_WORLD);
        GrTransLoadIdentity(GR_TRANSFORM_WORLD);
        const Coord3f at = {x, 0, z};
        GrTransTranslate(GR_TRANSFORM_WORLD, &at);
        GrModelResetTransform(model, 0);
        GrTransPop(GR_TRANSFORM_WORLD, 1);
        GrSceneAddModel(m_scene, model);
        return model;
    }

    // The calls since the last mark that draw, and that set the tokens'
    // registers, in their order.
    static std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        const std::string log = Log();
        size_t at = log.rfind("\n-- ");
        at = at == std::string::npos ? 0 : at;
        while ((at = log.find('\n', at)) != std::string::npos) {
            ++at;
            const std::string line = log.substr(at, log.find('\n', at) - at);
            if (line.rfind("DrawIndexedPrimitive(", 0) == 0)
                calls.push_back("draw");
            else if (line.rfind("SetVertexShaderConstantF(1", 0) == 0)
                calls.push_back(line.substr(0, line.find(')') + 1));
            else if (line.find(".Issue(") != std::string::npos)
                calls.push_back(line.find("BEGIN") != std::string::npos ? "begin" : "end");
        }
        return calls;
    }

    static unsigned Draws() { return Count("DrawIndexedPrimitive("); }

    // One pass with a generated vertex shader: its world-view-projection
    // sits at registers 0 to 3.
    static GrTestMaterial GeneratedMaterial() {
        GrTestMaterial material;
        GrTestEffect effect;
        effect.texGen = {0x19 | 3u << 5 | 0x100};
        GrTestTechnique technique;
        technique.passes = {{effect}};
        technique.maxPsVersion = technique.maxVsVersion = 0x300;
        material.techniques = {technique};
        return material;
    }

    // The vertex registers first to first + count - 1 as the device holds
    // them after every call in the log (unchanged values are not sent
    // again; zeros where none was set).
    static std::vector<float> VertexRegisters(unsigned first, unsigned count) {
        std::vector<float> values(4 * count, 0.0f);
        const std::string log = Log();
        const std::string call = "\nSetVertexShaderConstantF(";
        for (size_t at = log.find(call); at != std::string::npos;
             at = log.find(call, at + 1)) {
            const size_t open = log.find('{', at), close = log.find('}', at);
            const unsigned start = static_cast<unsigned>(std::stoul(log.substr(at + call.size())));
            std::string list = log.substr(open + 1, close - open - 1);
            for (char& c : list)
                c = c == ',' ? ' ' : c;
            std::istringstream in(list);
            unsigned index = 4 * start;
            for (float f; in >> f; ++index)
                if (index >= 4 * first && index < 4 * (first + count))
                    values[index - 4 * first] = f;
        }
        return values;
    }

    CGrTestMaterials m_materials;
    GrMaterial* m_material[2] = {};
    GrScene* m_scene = nullptr;
    GrCamera* m_camera = nullptr;
    std::vector<GrModel*> m_models;
    std::vector<GrGeoSet*> m_geosets;
};

TEST_F(GrSceneRenderTest, EveryRenderPathDrawsTheModelsItsCameraOrListHolds) {
    GrModel* front = Model(-10);
    Model(10);  // behind the camera: culled
    GrModelCaptureFrustum(front);

    struct Case {
        const char* path;
        void (*render)(GrCamera* camera, GrModel* model);
    } cases[] = {
        {"camera", [](GrCamera* camera, GrModel*) { GrDeviceRenderCamera(camera, 0); }},
        {"camera with textures",
         [](GrCamera* camera, GrModel*) { GrDeviceRenderCameraEx(camera, nullptr, nullptr, nullptr, nullptr, 0); }},
        {"camera's list", [](GrCamera* camera, GrModel* model) { GrDeviceRenderCameraModels(camera, 1, &model, 0); }},
        {"model list", [](GrCamera*, GrModel* model) { GrDeviceRenderModelList(1, &model, nullptr, 0); }},
    };
    const uint32_t pass = GrDeviceGetRenderPass();
    float k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // New values each time (the device keeps what it was sent), set out
        // of order: the draw finds both by token.
        ++k;
        const float a[4] = {k, 1, 2, 3}, b[4] = {k, 5, 6, 7};
        GrModelSetShaderConstant(front, TOKEN_B, b);
        GrModelSetShaderConstant(front, TOKEN_A, a);
        Mark(c.path);
        c.render(m_camera, front);
        GrDeviceEndFrame();
        // One draw, the constants sent in token order.
        const std::string n = std::to_string(static_cast<int>(k));
        EXPECT_EQ(Calls(), (std::vector<std::string>{"SetVertexShaderConstantF(10, {" + n + ", 1, 2, 3}, 1)",
                                                      "SetVertexShaderConstantF(11, {" + n + ", 5, 6, 7}, 1)", "draw"}));
    }
    EXPECT_EQ(GrDeviceGetRenderPass(), pass + 3) << "one render pass per camera render";
}

TEST_F(GrSceneRenderTest, ACameraWithAnOcclusionCameraDrawsWhatItsResolveFindsOrStored) {
    GrCamera* camera = GrCameraCreateWithOcclusion();
    GrCameraSetScene(camera, m_scene);
    LookDownMinusZ(camera);
    Model(-10);
    Model(-20);
    Model(10);
    struct Case {
        const char* name;
        uint32_t flags;
        unsigned draws;
        uint32_t stored;
    } cases[] = {
        {"resolved", 0, 2, 0},
        {"stored only", GR_RENDER_VIS_STORE_SOURCE | GR_RENDER_VIS_STORE_ONLY, 0, 2},
        {"stored drawn again", GR_RENDER_VIS_LOAD_SOURCE, 2, 2},
        {"stored and drawn", GR_RENDER_VIS_STORE_SOURCE, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mark(c.name);
        GrDeviceRenderCamera(camera, c.flags);
        GrDeviceEndFrame();
        EXPECT_EQ(Draws(), c.draws);
        EXPECT_EQ(IGrDeviceGetStoredVisible(false).Count(), c.stored);
        EXPECT_FALSE(IGrDeviceUmbraIsResolving());
    }
    // The kit's projection mode follows the device's occlusion mode; a pass
    // that prepares its scene keeps mode 1.
    struct Mode {
        int32_t metric;
        uint32_t flags, projection;
    } modes[] = {{0, 0, 1}, {1, 0, 3}, {2, 0, 7}, {1, GR_PASS_PREPARE_SCENE, 1}, {2, GR_PASS_PREPARE_SCENE, 5}};
    for (const Mode& m : modes) {
        GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_QUERIES, m.metric);
        GrDeviceRenderCamera(camera, m.flags);
        GrDeviceEndFrame();
        EXPECT_EQ(camera->m_occlusion->flags, m.projection) << m.metric << " " << m.flags;
    }
    camera->Release();
}

// A kit object's bounds set while the camera is resolved change nothing
// until the camera's pass ends; then the changes apply in their order.
TEST_F(GrSceneRenderTest, KitObjectChangesDuringAResolveApplyWhenThePassEnds) {
    static std::vector<std::string> s_log;
    static GrSceneHooks s_scene;
    s_log.clear();
    s_scene = GrDeviceGetSceneHooks();
    GrSceneHooks hooks = s_scene;
    hooks.cameraResolveVisible = [](GrCamera* camera, uint32_t flags, TArray<uintptr_t>* out) -> bool {
        const float min[3] = {0, 0, 0}, max[3] = {4, 4, 4};
        IGrDeviceUmbraSetBounds(reinterpret_cast<void*>(1), nullptr, nullptr, min, max);
        IGrDeviceUmbraSetMembership(reinterpret_cast<void*>(2), nullptr, true);
        s_log.push_back(IGrDeviceUmbraGetPendingCount() == 2 ? "waiting" : "applied early");
        return s_scene.cameraResolveVisible(camera, flags, out);
    };
    GrDeviceSetSceneHooks(hooks);
    GrDeviceSetUmbraObjectHooks({[](void* owner, void*, void*, const float*, const float*, const float*,
                                    const float*) { s_log.push_back("bounds " + std::to_string(reinterpret_cast<uintptr_t>(owner))); },
                                 [](void* owner, void*, bool) {
                                     s_log.push_back("add " + std::to_string(reinterpret_cast<uintptr_t>(owner)));
                                 }});
    GrCamera* camera = GrCameraCreateWithOcclusion();
    GrCameraSetScene(camera, m_scene);
    LookDownMinusZ(camera);
    Model(-10);
    GrDeviceRenderCamera(camera, 0);
    GrDeviceEndFrame();
    EXPECT_EQ(s_log, (std::vector<std::string>{"waiting", "bounds 1", "add 2"}));
    camera->Release();
    GrDeviceSetUmbraObjectHooks({});
    GrDeviceSetSceneHooks(s_scene);
}

// With the map's occlusion data loaded (through a stand-in of the kit), the
// boxes of a model's submodels become handles of the occlusion manager;
// without it they have none.
TEST_F(GrSceneRenderTest, SubmodelBoxesBecomeOcclusionHandlesOnlyWithTheMapsData) {
    static const GrOcclusionKit kit = {[](const void*, uint32_t, uint32_t* count) {
        *count = 8;
        return true;
    }};
    GrModel* model = Model(-10);
    GrModelSetScene(model, m_scene, 1);
    EXPECT_EQ(model->m_submodel[0].occlusionId, GR_NO_OCCLUSION_ID);
    GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 1);
    GrOcclusionSetKit(&kit);
    const uint8_t map[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    IGrOcclusionLoadPropIdMap(map, sizeof map);
    IGrOcclusionLoadTome(map, sizeof map);
    ASSERT_TRUE(IGrOcclusionStaticOcclusionIsReady());
    GrModelSetScene(model, m_scene, 1);
    const uint32_t id = model->m_submodel[0].occlusionId;
    ASSERT_NE(id, GR_NO_OCCLUSION_ID);
    EXPECT_EQ(IGrOcclusionGetUser(id), reinterpret_cast<uintptr_t>(&model->m_submodel[0]));
    EXPECT_FALSE(IGrOcclusionIsInSpecialCell(id));
    GrModelReleaseOcclusionIds(model);
    EXPECT_EQ(model->m_submodel[0].occlusionId, GR_NO_OCCLUSION_ID);
    EXPECT_EQ(IGrOcclusionGetUser(id), 0u);
    IGrOcclusionUnloadTome();
    GrOcclusionSetKit(nullptr);
    GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 0);
}

// A submodel's occlusion handles go with what they stand for: the
// reflection's when a pass-flag change drops the reflection, every handle
// when the model goes; no handle is left naming a freed submodel.
TEST_F(GrSceneRenderTest, OcclusionHandlesAreReleasedWithTheReflectionAndTheModel) {
    static const GrOcclusionKit kit = {[](const void*, uint32_t, uint32_t* count) {
        *count = 8;
        return true;
    }};
    GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 1);
    GrOcclusionSetKit(&kit);
    const uint8_t map[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    IGrOcclusionLoadPropIdMap(map, sizeof map);
    IGrOcclusionLoadTome(map, sizeof map);
    ASSERT_TRUE(IGrOcclusionStaticOcclusionIsReady());
    GrModel* model = Model(-10);
    m_models.pop_back();  // released here
    GrModelSetPassFlags(model, 0x1);
    GrModelSetScene(model, m_scene, 1);
    const uint32_t main = model->m_submodel[0].occlusionId, mirrored = model->m_submodel[0].reflectionOcclusionId;
    ASSERT_NE(main, GR_NO_OCCLUSION_ID);
    ASSERT_NE(mirrored, GR_NO_OCCLUSION_ID);
    GrModelSetPassFlags(model, 0);
    EXPECT_EQ(model->m_submodel[0].reflection, nullptr);
    EXPECT_EQ(model->m_submodel[0].reflectionOcclusionId, GR_NO_OCCLUSION_ID);
    EXPECT_EQ(IGrOcclusionGetUser(mirrored), 0u) << "the dropped reflection's handle";
    EXPECT_NE(IGrOcclusionGetUser(main), 0u);
    model->Release();
    EXPECT_EQ(IGrOcclusionGetUser(main), 0u) << "the released model's handle";
    IGrOcclusionUnloadTome();
    GrOcclusionSetKit(nullptr);
    GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 0);
}

// The occlusion kit's users are what the scene registers: with the map's
// occlusion data loaded, the boxes of submodels and of a compute become
// dynamic objects, and whichever way the pass resolves the camera (the
// tome's walk of every object or of the cells it sees, a visibility
// context, the kit's own resolve through the commander) it draws exactly
// the items of the submodels that pass the kit's test, runs the compute,
// and leaves out what belongs to another scene. The job manager runs: the
// context's cells are walked on its workers.
TEST_F(GrSceneRenderTest, ThePassDrawsTheSubmodelsAndRunsTheComputesTheSceneRegistered) {
    // The kit: its box test passes boxes nearer than 25 (the manager keeps
    // z negated); the frustum, when given, sees x and y from -10 to 10; its
    // own resolve reports s_reported. s_tested counts its tests of the
    // submodels' boxes (the computes' lie nearer than 6), from the workers.
    static bool s_frustum;
    static std::atomic<uint32_t> s_tested;
    static std::vector<uintptr_t> s_reported;
    static const GrUmbraKit kit = {
        nullptr,
        [](GrCamera*, GrUmbraCommander commander) {
            GrUmbraCommand command{};
            command.code = GR_UMBRA_VIEW_START;
            commander(command);
            command.code = GR_UMBRA_VISIBLE_OBJECTS;
            command.objectCount = static_cast<uint32_t>(s_reported.size());
            command.objects = s_reported.data();
            commander(command);
            command = {};
            command.code = GR_UMBRA_DRAW_REST;
            commander(command);
            return true;
        },
        [] { return 8u; },
        [](GrCamera*, uint32_t, uint32_t*, uint32_t* count, const void** test) {
            *count = 0;
            *test = nullptr;
            return 0;
        },
        [](const void*, const float min[3], const float[3], bool) {
            s_tested.fetch_add(min[2] > 6, std::memory_order_relaxed);
            return min[2] < 25;
        },
        [](const void*, float[6][4], uint32_t* planeCount, float viewMin[2], float viewMax[2]) {
            *planeCount = 0;
            viewMin[0] = viewMin[1] = -10;
            viewMax[0] = viewMax[1] = 10;
            return s_frustum;
        },
    };
    static const GrOcclusionKit occlusionKit = {[](const void*, uint32_t, uint32_t* count) {
        *count = 8;
        return true;
    }};
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    setup.jobThreads = 2;
    JmStartup(&setup);
    GrDeviceSetUmbraKit(&kit);
    GrOcclusionSetKit(&occlusionKit);
    GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 1);
    const uint8_t map[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    IGrOcclusionLoadPropIdMap(map, sizeof map);
    IGrOcclusionLoadTome(map, sizeof map);
    IGrOcclusionRefreshActive();
    ASSERT_TRUE(IGrOcclusionStaticOcclusionIsReady());

    GrCamera* camera = GrCameraCreateWithOcclusion();
    GrCameraSetScene(camera, m_scene);
    LookDownMinusZ(camera);
    GrScene* other = GrSceneCreate();
    // Seen: a model of two submodels and one of one; behind the kit's
    // occluders: one at z -30 and, far off in x, sixty at -40 (which make
    // the cells near the origin hold few of the objects); another scene's
    // model.
    GrModel* seen[2] = {Model(-10, 2), Model(-20)};
    std::vector<GrModel*> mine = {seen[0], seen[1], Model(-30)};
    for (uint32_t i = 0; i < 60; ++i)
        mine.push_back(Model(-40, 1, 50000.0f + 100.0f * static_cast<float>(i)));
    GrModel* elsewhere = Model(-10);
    for (GrModel* model : mine)
        GrModelSetScene(model, m_scene, 1);
    GrModelSetScene(elsewhere, other, 1);
    for (GrModel* model : m_models)
        for (const GrSubmodel& sub : model->m_submodel)
            ASSERT_NE(sub.occlusionId, GR_NO_OCCLUSION_ID);
    // A compute of each scene, both in front of the camera: registered, then
    // placed (the manager's box follows, z negated).
    static uint32_t s_runs[2];
    s_runs[0] = s_runs[1] = 0;
    GrCompute* computes[2];
    for (uint32_t i = 0; i < 2; ++i) {
        computes[i] = GrComputeCreate([](void* user) { ++*static_cast<uint32_t*>(user); }, &s_runs[i], 0);
        GrComputeSetScene(computes[i], i ? other : m_scene);
        GrComputeRegisterOcclusionId(computes[i]);
        ASSERT_NE(computes[i]->m_occlusionId, GR_NO_OCCLUSION_ID);
        EXPECT_EQ(IGrOcclusionGetUser(computes[i]->m_occlusionId),
                  reinterpret_cast<uintptr_t>(computes[i]) | GR_OCCLUSION_USER_COMPUTE);
        const Coord3f min = {-0.5f, -0.5f, -5}, max = {0.5f, 0.5f, -4};
        GrComputeSetBounds(computes[i], &min, &max);
        float boxMin[3], boxMax[3];
        ASSERT_TRUE(IGrOcclusionGetBox(computes[i]->m_occlusionId, boxMin, boxMax));
        EXPECT_EQ(boxMin[2], 4.0f);
        EXPECT_EQ(boxMax[2], 5.0f);
    }
    // What a kit's own resolve reports of the camera's scene: its objects.
    s_reported = {seen[0]->m_submodel[0].occlusion->user, seen[0]->m_submodel[1].occlusion->user,
                  seen[1]->m_submodel[0].occlusion->user, computes[0]->m_occlusion->user};

    std::vector<uint32_t> expected = {seen[0]->GetId(), seen[0]->GetId(), seen[1]->GetId()};
    std::sort(expected.begin(), expected.end());
    // Submodel boxes tested: the camera's scene's 64, or the 4 near the origin.
    enum Path { TOME, CONTEXT, KIT };
    const struct {
        const char* name;
        Path path;
        bool frustum;
        uint32_t tested;
    } rows[] = {
        {"every object", TOME, false, 64},
        {"seen cells", TOME, true, 4},
        {"visibility context", CONTEXT, true, 4},
        {"kit's resolve", KIT, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        s_frustum = row.frustum;
        GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, row.path == KIT ? 0 : 1);
        const uint32_t before[2] = {s_runs[0], s_runs[1]};
        s_tested.store(0, std::memory_order_relaxed);
        CGrBatchCapture capture;
        if (row.path == CONTEXT) {
            GrVisContext* context = IGrDeviceVisContextCreate(camera, 0);
            GrDeviceRenderVisContexts(1, reinterpret_cast<void* const*>(&context));
            context->Release();
        } else {
            GrDeviceRenderCamera(camera, 0);
        }
        GrDeviceEndFrame();
        std::vector<uint32_t> drawn;
        for (const DdiCmdDraw& draw : CGrBatchCapture::Draws())
            drawn.push_back(draw.modelId);
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, expected);
        EXPECT_EQ(s_tested.load(std::memory_order_relaxed), row.tested);
        EXPECT_EQ(s_runs[0] - before[0], 1u);
        EXPECT_EQ(s_runs[1], before[1]);
    }

    for (GrCompute* compute : computes)
        compute->Release();
    for (GrModel* model : m_models)
        GrModelReleaseOcclusionIds(model);
    IGrOcclusionUnloadTome();
    GrOcclusionSetKit(nullptr);
    GrDeviceSetUmbraKit(nullptr);
    GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 0);
    other->Release();
    camera->Release();
    JmShutdown();
}

// A prop is a model registered as a tome object: every camera whose query
// sees it draws its items, each visibility context too.
TEST_F(GrSceneRenderTest, EveryContextThatSeesAPropDrawsItsItems) {
    static uint32_t s_prop;
    static const GrUmbraKit kit = {
        nullptr,
        nullptr,
        [] { return 8u; },
        [](GrCamera*, uint32_t capacity, uint32_t* handles, uint32_t* count, const void** test) {
            *count = capacity ? 1 : 0;
            handles[0] = s_prop;
            *test = nullptr;
            return 0;
        },
        [](const void*, const float[3], const float[3], bool) { return true; },
        nullptr,
    };
    static const GrOcclusionKit occlusionKit = {[](const void*, uint32_t, uint32_t* count) {
        *count = 8;
        return true;
    }};
    GrDeviceSetUmbraKit(&kit);
    GrOcclusionSetKit(&occlusionKit);
    GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 1);
    // Tome object 3 is the prop of key (101, 201).
    const uint8_t map[20] = {1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 101, 0, 0, 0, 201, 0, 0, 0};
    IGrOcclusionLoadPropIdMap(map, sizeof map);
    IGrOcclusionLoadTome(map, sizeof map);
    IGrOcclusionRefreshActive();
    ASSERT_TRUE(IGrOcclusionStaticOcclusionIsReady());
    s_prop = IGrOcclusionPropHandle(101, 201);
    ASSERT_NE(s_prop, GR_OCCLUSION_NO_HANDLE);
    GrModel* prop = Model(-10, 2);
    IGrOcclusionRegisterStatic(s_prop, reinterpret_cast<uintptr_t>(prop), m_scene);
    GrCamera* cameras[2];
    for (GrCamera*& camera : cameras) {
        camera = GrCameraCreateWithOcclusion();
        GrCameraSetScene(camera, m_scene);
        LookDownMinusZ(camera);
    }
    auto drawn = [] {
        std::vector<uint32_t> models;
        for (const DdiCmdDraw& draw : CGrBatchCapture::Draws())
            models.push_back(draw.modelId);
        return models;
    };
    {
        CGrBatchCapture capture;
        GrDeviceRenderCamera(cameras[0], 0);
        GrDeviceEndFrame();
        EXPECT_EQ(drawn(), std::vector<uint32_t>(2, prop->GetId()));
    }
    {
        CGrBatchCapture capture;
        GrVisContext* contexts[2] = {IGrDeviceVisContextCreate(cameras[0], 0), IGrDeviceVisContextCreate(cameras[1], 0)};
        GrDeviceRenderVisContexts(2, reinterpret_cast<void* const*>(contexts));
        GrDeviceEndFrame();
        EXPECT_EQ(drawn(), std::vector<uint32_t>(4, prop->GetId()));
        for (GrVisContext* context : contexts)
            context->Release();
    }
    for (GrCamera* camera : cameras)
        camera->Release();
    IGrOcclusionUnregisterHandle(s_prop);
    IGrOcclusionUnloadTome();
    GrOcclusionSetKit(nullptr);
    GrDeviceSetUmbraKit(nullptr);
    GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 0);
}

// Visibility contexts render their cameras in turn, as the kit's tome
// queries are not there to resolve them together.
TEST_F(GrSceneRenderTest, VisibilityContextsRenderEachCamera) {
    GrCamera* occluded = GrCameraCreateWithOcclusion();
    GrCameraSetScene(occluded, m_scene);
    LookDownMinusZ(occluded);
    Model(-10);
    Model(-20);
    GrVisContext* contexts[2] = {IGrDeviceVisContextCreate(occluded, 0), IGrDeviceVisContextCreate(m_camera, 0)};
    Mark("contexts");
    GrDeviceRenderVisContexts(2, reinterpret_cast<void* const*>(contexts));
    GrDeviceEndFrame();
    EXPECT_EQ(Draws(), 4u);
    Mark("one");
    GrDeviceRenderVisContext(contexts[0]);
    GrDeviceEndFrame();
    EXPECT_EQ(Draws(), 2u);
    for (GrVisContext* context : contexts)
        context->Release();
    EXPECT_ASSERTION(IGrDeviceVisContextCreate(occluded, GR_RENDER_VIS_STORE_SOURCE),
                     "!(renderFlags & GR_RENDER_VIS_STORE_SOURCE)");
    EXPECT_ASSERTION(GrDeviceRenderVisContexts(0, nullptr), "renderContextCount");
    occluded->Release();
}

// What the scene answers the visibility pass: a camera's scene and stamp
// (its pass mask), a prop model's render items with their submodels' world
// boxes, and, before a resolve, the bounds of the models that moved.
TEST_F(GrSceneRenderTest, TheSceneGivesAPropsItemsWithTheirBoxesAndPublishesMovedBoundsBeforeAResolve) {
    GrModel* model = Model(-10, 2);
    const GrSceneHooks& hooks = GrDeviceGetSceneHooks();
    ASSERT_TRUE(hooks.cameraScene && hooks.cameraStamp && hooks.cameraPrepareScene && hooks.modelOcclusionItems);
    EXPECT_EQ(hooks.cameraScene(m_camera), m_scene);
    GrCameraSetPassFlags(m_camera, 0x5);
    EXPECT_EQ(hooks.cameraStamp(m_camera), 0x5u);
    GrCameraSetPassFlags(m_camera, 0xFFFFFFFF);
    hooks.cameraPrepareScene(m_camera, GR_PASS_PREPARE_SCENE);

    // Each item with its submodel's box, about the model's place z.
    auto boxes = [&](uint32_t frameStamp, float z) {
        TArray<GrRenderItemBox> items{8};
        hooks.modelOcclusionItems(model, m_camera, frameStamp, 0, &items);
        ASSERT_EQ(items.Count(), 2u) << z;
        for (const GrRenderItemBox& entry : items) {
            const GrSubmodel& sub = model->m_submodel[entry.item->submodelIndex];
            EXPECT_EQ(entry.item->modelId, sub.modelId);
            EXPECT_EQ(entry.user, reinterpret_cast<uintptr_t>(&sub));
            const GrBound& bound = sub.worldBound;
            EXPECT_EQ(entry.min[2], bound.m_center.z - bound.m_boxExtent.z);
            EXPECT_EQ(entry.max[0], bound.m_center.x + bound.m_boxExtent.x);
            EXPECT_LT(entry.min[2], z);
            EXPECT_GT(entry.max[2], z);
        }
    };
    boxes(1, -10);
    // Moved to z = -30: its bounds wait for the bounds pass, or the prepare.
    GrTransPush(GR_TRANSFORM_WORLD);
    GrTransLoadIdentity(GR_TRANSFORM_WORLD);
    const Coord3f at = {0, 0, -30};
    GrTransTranslate(GR_TRANSFORM_WORLD, &at);
    GrModelResetTransform(model, 0);
    GrTransPop(GR_TRANSFORM_WORLD, 1);
    EXPECT_EQ(model->m_submodel[0].worldBound.m_center.z, -10.0f);
    hooks.cameraPrepareScene(m_camera, GR_PASS_PREPARE_SCENE);
    EXPECT_EQ(model->m_submodel[0].worldBound.m_center.z, -30.0f);
    boxes(2, -30);
}

TEST_F(GrSceneRenderTest, AppliedMaterialsAndOcclusionQueriesReachTheDriver) {
    GrModel* model = Model(-10, 2);
    const uint32_t first = ProgramOf(m_material[0]), second = ProgramOf(m_material[1]);
    EXPECT_EQ(s_commands.programs, (std::vector<uint32_t>{first, second})) << "one use per submodel";
    GrModelSetSubmodelMaterialAt(model, 0, m_material[1], true);
    EXPECT_EQ(s_commands.programs, (std::vector<uint32_t>{first, second, second}));

    Mark("query");
    GrModelCreateOcclusionQuery(model, 0, 0xFF);
    EXPECT_EQ(Count("CreateQuery(9 -> "), 1u);
    GrDeviceRenderCamera(m_camera, 0);
    GrDeviceEndFrame();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"begin", "draw", "end", "draw"}));

    int32_t slot = -1, *result = nullptr;
    float* time = nullptr;
    IGrOcclusionQueryGetTargets(model->m_submodel[0].occlusionQuery, &slot, &result, &time);
    ASSERT_GE(slot, 0);
    GrDeviceFlush();  // the device's own references go
    m_models.clear();
    model->Release();
    EXPECT_EQ(s_commands.queryReleases, 1u);
    EXPECT_EQ(*DdiGetInterface()->QuerySlot(slot), nullptr) << "the device query is released";
}

TEST_F(GrSceneRenderTest, DrawsTakeTheirCameraFromTheFrustumAndTheirWorldFromTheModel) {
    GrMaterial* generated = GrMaterialCreateBuiltin(Texture(4, 4), 0, 2);
    ASSERT_TRUE(m_materials.Set(ProgramOf(generated), GeneratedMaterial()));
    m_material[0]->Release();
    m_material[0] = generated;

    // The transposed world-view-projection reaches registers 0 to 3: a
    // point's clip w is its distance in front of the eye, and the model's
    // origin lies on the view axis.
    struct Case {
        const char* name;
        float modelZ, eyeZ, w;
    } cases[] = {{"eye at the origin", -10, 0, 10}, {"model further", -20, 0, 20}, {"eye moved back", -10, 5, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrModel* model = Model(c.modelZ);
        GrCamera* camera = GrCameraCreate();
        GrCameraSetScene(camera, m_scene);
        const Coord3f eye = {0, 0, c.eyeZ}, target = {0, 0, c.eyeZ - 1}, up = {0, 1, 0};
        GrTransLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 1, 1000, GR_PERSPECTIVE_VERTICAL);
        GrCameraCaptureFrustum(camera);
        Mark(c.name);
        GrDeviceRenderCameraModels(camera, 1, &model, 0);
        GrDeviceEndFrame();
        EXPECT_EQ(Draws(), 1u);
        const std::vector<float> wvp = VertexRegisters(0, 4);
        // Rows of the transposed matrix: clip x, y, z, w of the local origin.
        EXPECT_NEAR(wvp[15], c.w, 1e-3f);
        EXPECT_NEAR(wvp[3] / wvp[15], 0.0f, 1e-5f);
        EXPECT_NEAR(wvp[7] / wvp[15], 0.0f, 1e-5f);
        const float depth = wvp[11] / wvp[15];
        EXPECT_GT(depth, 0.0f);
        EXPECT_LT(depth, 1.0f);
        // The vertical field of view of one radian scales y.
        EXPECT_NEAR(wvp[5], 1.0f / std::tan(0.5f), 1e-4f);
        camera->Release();
    }
}

TEST_F(GrSceneRenderTest, AnInstancedModelsTransformsFillTheInstanceBuffer) {
    Context()->switchA = 1;  // automatic instancing, as on a device that has it
    ASSERT_TRUE(Context()->desc.devCaps & 0x1000);
    GrModel* model = Model(0);
    Matrix43 at[3];
    for (uint32_t i = 0; i < 3; ++i) {
        at[i].SetIdentity();
        at[i].m[0][3] = static_cast<float>(i);
        at[i].m[2][3] = -10.0f * static_cast<float>(i + 1);
    }
    GrModelSetInstances(model, 3, at, nullptr);
    Mark("instances");
    GrDeviceRenderCamera(m_camera, 0);
    GrDeviceEndFrame();
    EXPECT_EQ(Draws(), 1u);
    EXPECT_EQ(Count("SetStreamSourceFreq(0, 0x40000003)"), 1u) << Log();
    IDirect3DVertexBuffer9* buffer = Context()->instanceBuffer->GetBuffer();
    void* bytes = nullptr;
    ASSERT_EQ(buffer->Lock(0, sizeof(at), &bytes, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(std::memcmp(bytes, at, sizeof(at)), 0) << "the instances' rows, in order";
    buffer->Unlock();
}

}  // namespace
