/*
 * Checks map rendering by the hook calls it makes and their order. SetUp installs a MapHooks whose
 * lambdas each append a line of text to g_log, and the tests compare that log with the expected
 * lines, clearing it first when earlier calls such as SetGraphicsContext should not count. The
 * context and cameras are addresses of plain ints, used only as identities. Both render
 * preferences are set before each test because they change the far plane and the post flags.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/MapThunk.h"
#include "tests/Engine/Map/MapTestFiles.h"

namespace rendertest {
namespace {

// At file scope because the hook lambdas capture nothing and have no other way to reach the test's
// state.
std::vector<std::string> g_log;
int g_context = 0;
int g_cameras[3] = {};
unsigned g_cameraCount = 0;

// A handle that is neither the context nor a camera becomes "?", so a wrong pointer shows up as a
// mismatch in the log.
std::string Name(void* handle) {
    if (!handle)
        return "none";
    if (handle == &g_context)
        return "context";
    for (int i = 0; i < 3; ++i)
        if (handle == &g_cameras[i])
            return "camera" + std::to_string(i);
    return "?";
}

std::string Floats(const float* v, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        char buffer[32];
        // %g drops trailing zeros and keeps the sign of a negative zero, which is why expected
        // lines hold 4096 and -0.
        std::snprintf(buffer, sizeof(buffer), "%s%g", i ? "," : "", v[i]);
        text += buffer;
    }
    return text;
}

MapHooks RecordingHooks() {
    MapHooks hooks = {};
    hooks.graphicsContextAddRef = [](void* c) { g_log.push_back("addref " + Name(c)); };
    hooks.graphicsContextRelease = [](void* c) { g_log.push_back("release " + Name(c)); };
    hooks.cameraCreate = [](void* c) -> void* {
        g_log.push_back("create from " + Name(c));
        // The remainder keeps the index inside g_cameras; a fourth camera would be camera0 again.
        return &g_cameras[g_cameraCount++ % 3];
    };
    hooks.cameraBind = [](void* camera, void* c) { g_log.push_back("bind " + Name(camera) + " " + Name(c)); };
    hooks.cameraSetRole = [](void* camera, unsigned role) {
        g_log.push_back("role " + Name(camera) + " " + std::to_string(role));
    };
    hooks.cameraRelease = [](void* camera) { g_log.push_back("release " + Name(camera)); };
    hooks.cameraSelect = [](void* camera) { g_log.push_back("select " + Name(camera)); };
    hooks.setViewTransform = [](const float eye[3], const float target[3], const float up[3]) {
        g_log.push_back("view " + Floats(eye, 3) + " " + Floats(target, 3) + " " + Floats(up, 3));
    };
    hooks.setPerspective = [](float fov, float nearPlane, float farPlane, unsigned mode) {
        const float v[3] = {fov, nearPlane, farPlane};
        g_log.push_back("perspective " + Floats(v, 3) + " mode " + std::to_string(mode));
    };
    hooks.postSetEnableFlags = [](uint32_t set, uint32_t clear) {
        char buffer[48];
        std::snprintf(buffer, sizeof(buffer), "post flags +%x -%x", set, clear);
        g_log.push_back(buffer);
    };
    hooks.renderScene = [](void* camera, void* reflection) {
        g_log.push_back("render " + Name(camera) + " " + Name(reflection));
        // An arbitrary value other than 0, so that GetRenderResult shows it was passed on; without
        // hooks the result is 0.
        return 7;
    };
    hooks.postStep = [](int step) { g_log.push_back("post step " + std::to_string(step)); };
    hooks.postEnd = [] { g_log.push_back("post end"); };
    return hooks;
}

class MapRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_cameraCount = 0;
        m_hooks = RecordingHooks();
        // The map code is given a pointer, so m_hooks must live until TearDown sets the hooks back
        // to null.
        MapHooksSet(&m_hooks);
        MapPrefSet(MAP_PREF_REFLECTION, 2);
        MapPrefSet(MAP_PREF_SHADOW, 2);
    }
    void TearDown() override {
        MapHooksSet(nullptr);
        MapPrefSet(MAP_PREF_REFLECTION, 0);
        MapPrefSet(MAP_PREF_SHADOW, 2);
    }
    MapHooks m_hooks;
};

// Each camera is created and bound in turn, and cameras 1 and 2 also get their index as role. The
// context is released last, after the cameras made from it. Index 3 is past the last camera and
// gives null.
TEST_F(MapRenderTest, GraphicsContextGivesThreeBoundCamerasAndIsReleasedWithTheMap) {
    CMap* map = MapCreate(u"render.map", maptest::Identity(), 1, 0);
    map->SetGraphicsContext(&g_context);
    EXPECT_EQ(map->GetGraphicsContext(), &g_context);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(map->GetCamera(i), &g_cameras[i]);
    EXPECT_EQ(map->GetCamera(3), nullptr);
    MapDestroy(map);
    EXPECT_EQ(g_log, (std::vector<std::string>{
                         "addref context", "create from context", "bind camera0 context", "create from context",
                         "bind camera1 context", "role camera1 1", "create from context", "bind camera2 context",
                         "role camera2 2", "release camera0", "release camera1", "release camera2",
                         "release context"}));
}

TEST_F(MapRenderTest, RenderSetsTheViewAndProjectionThenRendersAndSteps) {
    CMap* map = MapCreate(u"render.map", maptest::Identity(), 1, 0);
    map->SetGraphicsContext(&g_context);
    // Eye and target only have z turned over. The up vector is negated as well: (0, 1, -1) becomes
    // (-0, -1, 1), and turning z over gives (-0, -1, -1).
    map->SetView({10, 20, 30}, {11, 21, -31}, {0, 1, -1});
    g_log.clear();
    map->Render(1.5f, 4096.0f, 2, 1);
    // Far = 4096 x 1.0 (reflection level 2), near = far / 1024; the view's
    // z turned over; no water module, so no reflection camera.
    EXPECT_EQ(g_log, (std::vector<std::string>{"select camera0", "view 10,20,-30 11,21,31 -0,-1,-1",
                                                "perspective 1.5,4,4096 mode 1", "post flags +5000 -2000",
                                                "render camera0 none", "post step 2", "post end"}));
    EXPECT_EQ(map->GetRenderResult(), 7);

    g_log.clear();
    map->Render(1.5f, 4096.0f, 0, 0);  // step 0: no finish
    EXPECT_EQ(g_log.back(), "post step 0");
    MapDestroy(map);
}

// The thunk hands its arguments on in the map's order; without a map it
// draws nothing.
TEST_F(MapRenderTest, ThunkForwardsRenderingToTheOriginMap) {
    MapThunkReset();
    MapThunkRender(2, 1, 1.5f, 4096.0f);
    MapThunkPrepareRender(1, 1.5f, 4096.0f);
    MapThunkRenderScene();
    EXPECT_TRUE(g_log.empty());

    CMap* map = MapCreate(u"render.map", maptest::Identity(), 1, 0);
    map->SetGraphicsContext(&g_context);
    map->SetView({10, 20, 30}, {11, 21, -31}, {0, 1, -1});
    MapThunkSetMap(map, 0);
    g_log.clear();
    MapThunkRender(2, 1, 1.5f, 4096.0f);
    const std::vector<std::string> rendered = {"select camera0", "view 10,20,-30 11,21,31 -0,-1,-1",
                                               "perspective 1.5,4,4096 mode 1", "post flags +5000 -2000",
                                               "render camera0 none", "post step 2", "post end"};
    EXPECT_EQ(g_log, rendered);
    g_log.clear();
    // Despite its name this call already issues the scene's render hook; MapThunkRenderScene adds
    // only the post step.
    MapThunkPrepareRender(1, 1.5f, 4096.0f);
    MapThunkRenderScene();  // step 1, no finish
    // Drops "post step 2" and "post end", as step 1 has a line of its own and does not finish.
    std::vector<std::string> scene(rendered.begin(), rendered.end() - 2);
    scene.push_back("post step 1");
    EXPECT_EQ(g_log, scene);
    MapThunkDestroy();
}

TEST_F(MapRenderTest, ShadowSettingAndReflectionLevelChooseFlagsAndFarPlane) {
    // Reflection levels 0, 1 and 2 scale the far plane by 0.5, 0.75 and 1: 2048 gives 1024, 1536
    // and 2048, with near a 1024th of that. Shadow 0 and 1 clear 1000 and 2000, 3 sets only 1000
    // of the two, 4 sets both, and 4000 is set each time.
    const struct {
        uint32_t shadow, reflection;
        const char* flags;
        const char* perspective;
    } cases[] = {
        {0, 0, "post flags +4000 -3000", "perspective 1,1,1024 mode 0"},
        {1, 1, "post flags +4000 -3000", "perspective 1,1.5,1536 mode 0"},
        {3, 2, "post flags +5000 -2000", "perspective 1,2,2048 mode 0"},
        {4, 2, "post flags +7000 -0", "perspective 1,2,2048 mode 0"},
    };
    CMap* map = MapCreate(u"render.map", maptest::Identity(), 1, 0);
    // One map serves all cases, so the preferences have to be read on each PrepareRender and not
    // when the map is made.
    for (const auto& c : cases) {
        MapPrefSet(MAP_PREF_SHADOW, c.shadow);
        MapPrefSet(MAP_PREF_REFLECTION, c.reflection);
        g_log.clear();
        map->PrepareRender(1.0f, 2048.0f, 0);
        ASSERT_EQ(g_log.size(), 5u);
        EXPECT_EQ(g_log[2], c.perspective) << c.shadow;
        EXPECT_EQ(g_log[3], c.flags) << c.shadow;
        EXPECT_EQ(g_log[4], "render none none");  // no context: no cameras
    }
    MapDestroy(map);
}

TEST_F(MapRenderTest, WithoutRenderHooksNothingIsCalled) {
    MapHooksSet(nullptr);
    CMap* map = MapCreate(u"render.map", maptest::Identity(), 1, 0);
    map->SetGraphicsContext(&g_context);
    map->Render(1.0f, 100.0f, 1, 0);
    // No camera hook means no camera, and the handle stays null.
    EXPECT_EQ(map->GetCamera(0), nullptr);
    EXPECT_EQ(map->GetRenderResult(), 0);
    MapDestroy(map);
    EXPECT_TRUE(g_log.empty());
}

}  // namespace
}  // namespace rendertest
