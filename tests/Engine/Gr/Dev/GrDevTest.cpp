// The device front end on the null device: creation and its three errors,
// the modules construction starts, redundant binds, the end of frame, the
// pending changes of settings made outside a frame, sub-frames and the
// order of the per-frame work of the other modules.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/TestAssertion.h"

namespace {

// Order of the hook calls. The hooks are lambdas without captures, so they write to this global
// through Note; tests clear it when earlier calls do not matter.
std::vector<std::string> s_calls;

void Note(const char* name) { s_calls.push_back(name); }

}  // namespace

TEST_F(GrDeviceTest, CreationReportsWhichStepFailed) {
    struct Row {
        const char* what;
        void (*prepare)(GrDeviceTest* test);
        uint32_t error;
    };
    // Each row breaks one step of creation and names the error expected for it. The lambdas become
    // plain function pointers and cannot capture, so the fixture is handed to them. 0xFFFF0200 is
    // pixel shader version 2.0 in Direct3D's encoding, below the required 3.
    const Row rows[] = {
        {"no shader model 3", [](GrDeviceTest* test) { test->m_settings.caps.pixelShaderVersion = 0xFFFF0200; },
         GR_DEVICE_ERROR_CAPS},
        {"the factory refuses", [](GrDeviceTest*) { D3d9SelectBackEnd("gl"); }, GR_DEVICE_ERROR_OPEN},
        {"no device can be made",
         [](GrDeviceTest* test) { test->m_faults.push_back({D3D9_NULL_CreateDevice, 0, 1000, D3DERR_NOTAVAILABLE}); },
         GR_DEVICE_ERROR_SETTINGS},
    };
    for (const Row& row : rows) {
        // Settings, faults and the selected back end outlast an attempt, so they are restored
        // before each row; otherwise the refused "gl" of the second row would also decide the
        // third.
        D3d9NullGetDefaultSettings(&m_settings);
        m_faults.clear();
        D3d9SelectBackEnd("null");
        row.prepare(this);
        EXPECT_EQ(Create(), nullptr) << row.what;
        EXPECT_EQ(m_error, row.error) << row.what;
        EXPECT_FALSE(GrDeviceIsAvailable()) << row.what;
    }
    // Nothing of a failed attempt stays behind.
    D3d9NullGetDefaultSettings(&m_settings);
    m_faults.clear();
    D3d9SelectBackEnd("null");
    ASSERT_TRUE(Create());
    EXPECT_EQ(GrDeviceGetAccess(), GR_ACCESS_PREPARE);
    EXPECT_EQ(GrDeviceGetKind(), 2);
}

TEST_F(GrDeviceTest, ConstructionStartsItsModulesInOrderWithTheDefaultMetrics) {
    GrSceneHooks scene = {};
    scene.transStartup = [] { Note("transforms"); };
    scene.modelStartup = [] { Note("models"); };
    scene.cloudStartup = [] { Note("clouds"); };
    scene.transShutdown = [] { Note("transforms down"); };
    // Construction calls the startup hooks, so they have to be installed before Create.
    GrDeviceSetSceneHooks(scene);
    s_calls.clear();
    ASSERT_TRUE(Create());
    EXPECT_EQ(s_calls, (std::vector<std::string>{"transforms", "models", "clouds"}));
    EXPECT_EQ(m_device->GetType(), DDI_ID_DEVICE);
    // The device is registered under its id, and looking the id up gives the same object back.
    EXPECT_EQ(IGrIdDeref(DDI_ID_DEVICE, m_device->GetId()), m_device);
    for (uint32_t mode = 0; mode < GR_MODES; ++mode) {
        // The start value differs from the expected default, so the 2 below must have been written
        // by the read.
        int32_t value = -1;
        EXPECT_TRUE(GrDeviceGetModeMetric(mode, GR_METRIC_ANIMATION_QUALITY, &value, false));
        EXPECT_EQ(value, 2);
        EXPECT_EQ(GrDeviceGetModeMetricValue(mode, GR_METRIC_OCCLUSION_QUERIES, false), 1);
        EXPECT_EQ(GrDeviceGetModeMetricValue(mode, GR_METRIC_OCCLUSION_CPU, false), 1);
        EXPECT_EQ(GrDeviceGetModeMetricValue(mode, GR_METRIC_SHADER_QUALITY, false), 3);
        // Nothing writes these: they stay undefined and the output untouched.
        for (uint32_t metric : {3u, 14u, 18u, 31u, 7u}) {
            // Set again for each metric, so a write by an earlier read cannot be taken for one by
            // this read.
            value = -7;
            EXPECT_FALSE(GrDeviceGetModeMetric(mode, metric, &value, false)) << metric;
            EXPECT_EQ(value, -7);
        }
    }
    Destroy();
    // The transform module's is the one shutdown hook installed, so it is the last entry. The
    // access state can still be read once the device is gone.
    EXPECT_EQ(s_calls.back(), "transforms down");
    EXPECT_EQ(GrDeviceGetAccess(), GR_ACCESS_DESTROYED);
}

TEST_F(GrDeviceTest, ASecondDeviceIsAnAssertion) {
    ASSERT_TRUE(Create());
    // The front end keeps its device in a single global, so creation insists that none is active.
    // The block has an error variable of its own and leaves the fixture's untouched.
    EXPECT_ASSERTION(
        {
            uint32_t error = 0;
            GrDeviceCreate(0, 0, GR_MODE_HIDDEN, &error, DDI_OPEN_NO_RENDER_THREAD, nullptr);
        },
        "!s_activeDevice");
}

TEST_F(GrDeviceTest, ABoundTextureRecordsNothingAndTheOldOneWaitsForTheDriver) {
    ASSERT_TRUE(Create());
    GrTexture* a = Texture(8, 8);
    GrTexture* b = Texture(8, 8);
    CGrTrace trace;
    GrDeviceSetTexture(a, 2);
    // The stage already holds this texture, so the call returns without a record and the count
    // below stays at 1.
    GrDeviceSetTexture(a, 2);
    EXPECT_EQ(CGrTrace::Count(DDI_CMD_SET_TEXTURE), 1u);
    EXPECT_EQ(Context()->globalTextures[2], GrTextureGetDeviceTexture(a));

    // Binding another moves the first into the deferred list: it lives on
    // until the driver has drained.
    const uint32_t held = a->GetRefCount();
    GrDeviceSetTexture(b, 2);
    // The count does not move because the stage's reference passes to the deferred list instead of
    // being dropped. The flush below drains the driver and releases it, which gives held - 1.
    EXPECT_EQ(a->GetRefCount(), held);
    GrDeviceSetTexture(nullptr, 2);
    EXPECT_EQ(CGrTrace::Last<DdiCmdSetTexture>(DDI_CMD_SET_TEXTURE).texture, nullptr);
    EXPECT_EQ(Context()->globalTextures[2], nullptr);
    GrDeviceFlush();
    EXPECT_EQ(a->GetRefCount(), held - 1);
    // Three records for four calls: a, b and null. The repeated bind of a made none.
    EXPECT_EQ(CGrTrace::Count(DDI_CMD_SET_TEXTURE), 3u);

    // Vertex-texture slots compare the stored id.
    GrDeviceSetVertexTexture(a, 1);
    GrDeviceSetVertexTexture(a, 1);
    EXPECT_EQ(CGrTrace::Count(DDI_CMD_SET_VERTEX_TEXTURE), 1u);
    // Vertex slot 1 arrives at Direct3D as sampler 259, which lies in the range reserved for
    // vertex textures, 257 to 260.
    EXPECT_EQ(Count("SetTexture(259, tex"), 1u);
}

// Vl2's device runs every record as it is submitted, and a frame of play
// need never flush: what the frame held for the driver goes at the frame's
// end, so that references and the list do not pile up frame after frame.
TEST_F(GrDeviceTest, WithoutARenderThreadWhatAFrameHeldGoesAtItsEnd) {
    ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD));
    GrTexture* texture = Texture(8, 8);
    // The count before any bind. A bind adds a reference, the frame's end moves it to the deferred
    // list and then drains that list, so each frame must come back to this number without a flush.
    // Three frames would show a count that creeps up.
    const uint32_t alone = texture->GetRefCount();
    for (int frame = 0; frame < 3; ++frame) {
        GrDeviceSetTexture(texture, 2);  // unbound and held at the frame's end
        GrDeviceEndFrame();
        EXPECT_EQ(texture->GetRefCount(), alone) << "frame " << frame;
        EXPECT_EQ(m_device->m_deferred.Count(), 0u) << "frame " << frame;
    }
}

// Settings go to the driver as whole records, zeroed past their fields and
// in order; a record another module left in the command buffer goes first.
TEST_F(GrDeviceTest, SettingsReachTheDriverWholeAndBehindARecordLeftWaiting) {
    // The same sequence runs with and without a render thread; the order and bytes of the records
    // must not depend on it.
    for (const uint32_t flags : {uint32_t{0}, uint32_t{DDI_OPEN_NO_RENDER_THREAD}}) {
        // Set before each creation, so the two rounds differ in the open flag alone.
        DdiSetRenderThreadEnabled(true);
        ASSERT_TRUE(Create(flags));
        CGrTrace trace;
        // The record is allocated and filled in but not submitted. The setters that follow have to
        // send it ahead of their own records, or the driver would see the settings out of order.
        auto* waiting = static_cast<DdiCmdWord*>(IGrDeviceAllocCommand(sizeof(DdiCmdWord)));
        waiting->header.type = DDI_CMD_SET_DRIVER_SWITCH_A;
        waiting->value = 7;
        GrDeviceSetDepthBias(2.5f);
        GrDeviceSetScissorRect(1, 2, 3, 4);
        // The flush makes the driver run what is queued, so that the trace is complete before it
        // is read.
        DdiFlush();
        EXPECT_EQ(CGrTrace::Types(),
                  (std::vector<uint32_t>{DDI_CMD_SET_DRIVER_SWITCH_A, DDI_CMD_SET_DEPTH_BIAS, DDI_CMD_SET_SCISSOR}));
        DdiCmdScissor scissor;
        // The comparison covers the raw bytes of the struct, so padding and unset fields must be
        // zero here, just as they are in the submitted record.
        std::memset(&scissor, 0, sizeof(scissor));
        scissor.header = {sizeof(scissor), DDI_CMD_SET_SCISSOR};
        scissor.left = 1;
        scissor.top = 2;
        scissor.right = 3;
        scissor.bottom = 4;
        const std::vector<uint8_t> expected(reinterpret_cast<const uint8_t*>(&scissor),
                                            reinterpret_cast<const uint8_t*>(&scissor + 1));
        EXPECT_EQ(CGrTrace::Records().back(), expected);
        // The 7 shows that the setters did not write over the waiting record's memory.
        EXPECT_EQ(CGrTrace::Last<DdiCmdWord>(DDI_CMD_SET_DRIVER_SWITCH_A).value, 7u);
        EXPECT_EQ(CGrTrace::Last<DdiCmdFloat>(DDI_CMD_SET_DEPTH_BIAS).header.size, sizeof(DdiCmdFloat));
        // One device may be active at a time, so this one must go before the next round creates
        // its own.
        Destroy();
    }
}

TEST_F(GrDeviceTest, TheEndOfFrameUnbindsEveryStageSoThatTheNextBindIsRecorded) {
    ASSERT_TRUE(Create());
    GrTexture* texture = Texture(8, 8);
    GrDeviceSetTexture(texture, 0);
    GrDeviceSetTexture(texture, 7);
    GrDeviceSetVertexTexture(texture, 0);
    CGrTrace trace;
    GrDeviceEndFrame();
    for (uint32_t stage = 0; stage < GR_TEXTURE_STAGES; ++stage)
        EXPECT_EQ(m_device->m_stages[stage], nullptr);
    // The stored -2 matches no bind, not even that of null: the null bind further down is still
    // recorded after the frame has ended.
    EXPECT_EQ(m_device->m_vertexSlots[0], -2);
    EXPECT_EQ(m_device->m_vertexSlots[1], -2);
    // Two stages and one vertex slot were in use, yet the end of frame writes all 8 stages and
    // both vertex slots, whether bound or not.
    EXPECT_EQ(CGrTrace::Count(DDI_CMD_SET_TEXTURE), 8u);
    EXPECT_EQ(CGrTrace::Count(DDI_CMD_SET_VERTEX_TEXTURE), 2u);
    const std::vector<uint32_t> types = CGrTrace::Types();
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(CGrTrace::Count(DDI_CMD_PRESENT), 1u);
    EXPECT_FALSE(m_device->InFrame());
    // The unbinds are dropped from the trace, so the counts below belong to the two new binds. The
    // texture is the one stage 0 held before; it is recorded because the stage was emptied.
    CGrTrace::Clear();
    GrDeviceSetTexture(texture, 0);
    GrDeviceSetVertexTexture(nullptr, 0);
    EXPECT_EQ(CGrTrace::Count(DDI_CMD_SET_TEXTURE), 1u);
    EXPECT_EQ(CGrTrace::Count(DDI_CMD_SET_VERTEX_TEXTURE), 1u);
}

TEST_F(GrDeviceTest, SettingsMadeOutsideAFrameWaitForTheNextApply) {
    ASSERT_TRUE(Create());
    // The creation's sub-frame opened a frame: its end leaves none open.
    GrDeviceEndFrame();
    EXPECT_FALSE(m_device->InFrame());
    EXPECT_EQ(m_device->m_pendingChanges, 0u);
    Mark("outside a frame");
    CGrTrace trace;
    const float plane[1][4] = {{0, 1, 0, 2}};
    GrDeviceSetViewport(0.0f, 0.0f, 0.5f, 1.0f);
    GrDeviceSetClipPlanes(1, plane);
    // The bits of the two settings add up in one mask until something applies them.
    EXPECT_EQ(m_device->m_pendingChanges, GR_PENDING_VIEWPORT | GR_PENDING_CLIP_PLANES);
    // The record still goes to the driver, which keeps the values, but its apply field of 0 holds
    // back the Direct3D calls counted below.
    EXPECT_EQ(CGrTrace::Last<DdiCmdViewport>(DDI_CMD_SET_VIEWPORT).apply, 0u);
    EXPECT_EQ(CGrTrace::Last<DdiCmdSetClipPlanes>(DDI_CMD_SET_CLIP_PLANES).apply, 0u);
    EXPECT_EQ(Calls(D3D9_NULL_SetViewport), 0u);
    EXPECT_EQ(Calls(D3D9_NULL_SetClipPlane), 0u);

    // The first sub-frame applies them; inside a frame they apply at once.
    GrDeviceClear(GR_CLEAR_COLOR, nullptr);
    EXPECT_EQ(m_device->m_pendingChanges, 0u);
    // The whole mask travels in a single record, and the driver then makes the waiting calls.
    EXPECT_EQ(CGrTrace::Last<DdiCmdWord>(DDI_CMD_APPLY_SETTINGS).value, GR_PENDING_VIEWPORT | GR_PENDING_CLIP_PLANES);
    // The target is 320 by 240: x from 0 to 0.5 gives a width of 160, and y from 0 to 1 the full
    // height.
    EXPECT_EQ(Count("SetViewport(0, 0, 160, 240"), 1u);
    EXPECT_EQ(Count("SetClipPlane(0, {0, 1, 0, 2})"), 1u);
    GrDeviceSetViewport(0.0f, 0.5f, 1.0f, 1.0f);
    EXPECT_EQ(m_device->m_pendingChanges, 0u);
    EXPECT_EQ(CGrTrace::Last<DdiCmdViewport>(DDI_CMD_SET_VIEWPORT).apply, 1u);
    // y fractions count from the bottom: the upper half.
    EXPECT_EQ(Count("SetViewport(0, 0, 320, 120"), 1u);
}

TEST_F(GrDeviceTest, ARenderTargetOfNoneOpensAndClosesASubFrame) {
    ASSERT_TRUE(Create());
    // No texture but a depth buffer means the window's own target. The call leaves the frame open
    // and the sub-frame closed, and the target size is then the window's 320 by 240.
    GrDeviceSetRenderTarget(nullptr, true);
    EXPECT_TRUE(m_device->InFrame());
    EXPECT_FALSE(m_device->InSubFrame());
    uint32_t size[2] = {};
    GrDeviceGetTargetSize(size);
    EXPECT_EQ(size[0], 320u);
    EXPECT_EQ(size[1], 240u);
    GrTexture* target = Texture(64, 32, GR_FORMAT_ARGB_8888, DDI_TEXTURE_RENDER_TARGET);
    GrDeviceSetRenderTarget(target, false);
    // A texture target, by contrast, leaves its sub-frame open. The aspect now comes from the
    // texture: 64 / 32 = 2.
    EXPECT_TRUE(m_device->InSubFrame());
    EXPECT_FLOAT_EQ(GrDeviceGetAspect(), 2.0f);
}

TEST_F(GrDeviceTest, AnAspectOfNoWidthIsOne) {
    ASSERT_TRUE(Create());
    // Width over height would be 0 here; the front end answers 1 instead.
    GrDeviceSetMetric(GrDeviceGetMode(), GR_METRIC_WIDTH, 0);
    EXPECT_FLOAT_EQ(GrDeviceGetAspect(), 1.0f);
}

TEST_F(GrDeviceTest, TheEndOfFrameRunsTheModulesInTheirOrder) {
    // The hooks come from two tables, and their calls interleave: the camera counter of the scene
    // table runs between the render path and the fonts of the render table.
    GrSceneHooks scene = {};
    scene.modelEndFrame = [] { Note("model end"); };
    scene.cloudFrameTiming = [](uint32_t) { Note("cloud timing"); };
    scene.cameraFrameCounter = [] { Note("camera counter"); };
    GrRenderHooks render = {};
    render.umbraFrameStats = [] { Note("occlusion statistics"); };
    render.visFrameEnd = [] { Note("render path"); };
    render.fontFrame = [] { Note("fonts"); };
    render.texturePendingCounter = [] { Note("texture counter"); };
    render.materialAdvanceLoads = [] { Note("material loads"); };
    render.fontRampAge = [] { Note("ramps"); };
    // The argument tells two uses apart: the end of a frame purges with false, the device's
    // destruction with true.
    render.materialPurgeShaders = [](bool all) { Note(all ? "purge all" : "purge"); };
    GrDeviceSetSceneHooks(scene);
    GrDeviceSetRenderHooks(render);
    ASSERT_TRUE(Create());
    s_calls.clear();
    // The total outlasts a single frame, so the test compares against its value before the call
    // and not against 1.
    const uint32_t frames = GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_TOTAL);
    GrDeviceEndFrame();
    EXPECT_EQ(s_calls, (std::vector<std::string>{"model end", "cloud timing", "occlusion statistics", "render path",
                                                 "camera counter", "fonts", "texture counter", "material loads",
                                                 "ramps", "purge"}));
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_TOTAL), frames + 1);
    EXPECT_EQ(Count("Present(null, null)"), 1u);
    s_calls.clear();
    Destroy();
    // Searched for instead of expected in last place, since other hooks may add their notes during
    // destruction.
    EXPECT_NE(std::find(s_calls.begin(), s_calls.end(), "purge all"), s_calls.end());
}

TEST(GrDeviceSmoothing, ShortFramesAreSmoothedAndLongOnesShownAsTheyAre) {
    // The state starts with an average of 30 ms and nothing carried.
    GrFrameSmoothing state = {0.03f, 0.0f};
    // A steady 30 ms: shown as 30 ms, nothing carried.
    EXPECT_NEAR(GrDeviceSmoothFrameTime(&state, 0.03f), 0.03f, 1e-6f);
    EXPECT_NEAR(state.carry, 0.0f, 1e-6f);
    // A 70 ms frame moves the average by an eighth; the rest is carried.
    const float shown = GrDeviceSmoothFrameTime(&state, 0.07f);
    EXPECT_NEAR(shown, 0.035f, 1e-6f);
    EXPECT_NEAR(state.carry, 0.035f, 1e-6f);
    // A frame of 0.25 s or more shows the carry with it and clears it.
    EXPECT_NEAR(GrDeviceSmoothFrameTime(&state, 0.25f), 0.285f, 1e-6f);
    EXPECT_EQ(state.carry, 0.0f);
    EXPECT_NEAR(state.average, 0.035f, 1e-6f);
}

TEST_F(GrDeviceTest, MisuseOfTheFrontEndIsAnAssertion) {
    ASSERT_TRUE(Create());
    EXPECT_ASSERTION(GrDeviceSetViewport(0.5f, 0.0f, 0.25f, 1.0f), "viewport.x1 >= viewport.x0");
    // A target needs at least one of the two, a texture or the depth buffer; the call for several
    // targets has the same rule.
    EXPECT_ASSERTION(GrDeviceSetRenderTarget(nullptr, false), "texture || useDepthBuffer");
    EXPECT_ASSERTION(GrDeviceSetRenderTargetsDepth(0, nullptr, nullptr), "count || depth");
    EXPECT_ASSERTION(GrDeviceSetDebugMode(GR_DEBUGS), "debugMode < GR_DEBUGS");
    // The comma expression opens a sub-frame with a clear while the arguments are evaluated, then
    // passes 0. The sub-frame is therefore open when the function checks for it.
    EXPECT_ASSERTION(GrDeviceImeCommand((GrDeviceClear(0, nullptr), 0), 0, 0), "!s_activeDevice->InSubFrame()");
}
