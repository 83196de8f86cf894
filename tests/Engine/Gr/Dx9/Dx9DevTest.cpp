// The Direct3D 9 device on the null device: creation and its fall-backs,
// settings, loss and recovery, and the frame commands.

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Input/Input.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/LogCapture.h"

namespace {

// Matches by substring, so a captured line may carry other text around the message. One matching
// line is enough, and an empty capture gives false.
bool Logged(const std::vector<std::string>& lines, const char* text) {
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// Hands one record straight to the dispatcher and returns its result code. The record must start
// with a DdiCmd header whose size covers the whole record, because that size is passed on as the
// number of bytes available. The consumed count is dropped.
uint32_t Dispatch(const void* record) {
    uint32_t consumed = 0;
    return DdiDispatch(record, static_cast<const DdiCmd*>(record)->size, &consumed);
}

// Only the first texture slot is filled; the rest stay null from the zeroed record. Depth use is a
// separate argument because a null depth texture with useDepth set still means something: the
// target is then measured against the device's own depth buffer.
DdiCmdSetRenderTargets Targets(uint32_t count, CDxTexture* first, CDxTexture* depth, bool useDepth) {
    DdiCmdSetRenderTargets cmd = {};
    cmd.header = {sizeof(cmd), DDI_CMD_SET_RENDER_TARGETS};
    cmd.count = count;
    cmd.texture[0] = first;
    cmd.depth = depth;
    cmd.useDepth = useDepth ? 1 : 0;
    return cmd;
}

// Drops the window messages the runtime has queued; the kinds of those
// that translate.
std::vector<uint32_t> TakeOsMessages() {
    std::vector<uint32_t> kinds;
    OsMsg msg;
    // Reads until the queue has nothing left, so a second call sees only what was queued after the
    // first.
    while (InputGetOsMsg(&msg))
        kinds.push_back(msg.kind);
    return kinds;
}

}  // namespace

TEST_F(GrDeviceTest, CreationTriesEachBehaviourWithD24S8ThenD16AndStopsAtTheFirstSuccess) {
    // The adapter is described once a process, by its first device.
    const bool firstDevice = CrashGetExtraInfo() == nullptr;
    // A fault names the call, how many calls pass first, how many then fail, and the result they
    // give. Here the first three creations fail, which uses up the three behaviours tried with
    // D24S8.
    m_faults.push_back({D3D9_NULL_CreateDevice, 0, 3, D3DERR_NOTAVAILABLE});
    ASSERT_TRUE(Create());
    // Three failures with the first depth format, then one success with the first behaviour again
    // and D16: 3 + 1 = 4. A fifth call would mean the search went on after it had a device.
    EXPECT_EQ(Calls(D3D9_NULL_CreateDevice), 4u);
    EXPECT_EQ(Count("CreateDevice(0, 1, 0x52) -> NOTAVAILABLE"), 1u);
    EXPECT_EQ(Count("CreateDevice(0, 1, 0x42) -> NOTAVAILABLE"), 1u);
    EXPECT_EQ(Count("CreateDevice(0, 1, 0x22) -> NOTAVAILABLE"), 1u);
    const std::string log = Log();
    // The order matters as well as the counts. The successful 0x52 line, logged without a result,
    // must directly follow the last D24S8 failure, so D16 is tried only after each behaviour has
    // failed with D24S8.
    EXPECT_NE(log.find("0x22) -> NOTAVAILABLE\nCreateDevice(0, 1, 0x52)\n"), std::string::npos) << log;
    EXPECT_EQ(Context()->depthFormat, D3DFMT_D16);
    EXPECT_FALSE(Context()->depthHasStencil);
    // 0x22, the software behaviour, was tried and failed on the way. The flag must describe the
    // attempt that succeeded, not the last one that failed.
    EXPECT_FALSE(Context()->softwareVertexProcessing);
    // Without a stencil the capability says so, and a stencil clear is dropped.
    EXPECT_FALSE(GrDeviceGetMetricValue(GR_METRIC_DEV_CAPS, false) & 0x200000);
    Mark("clear");
    GrDeviceClear(GR_CLEAR_DEPTH | GR_CLEAR_STENCIL, nullptr);
    // 0x2 is the depth bit alone. Had the stencil bit 0x4 been passed on, the line would read 0x6
    // and the count would be 0.
    EXPECT_EQ(Count("Clear(0, 0x2,"), 1u);
    // Crash reports from now on name the adapter (the null device's defaults),
    // in one section however many devices the process makes.
    const char* extra = CrashGetExtraInfo();
    ASSERT_NE(extra, nullptr);
    const std::string info(extra);
    const size_t section = info.find("*--> DirectX Device Info <--*\r\nVendorId    = 0x0000\r\n");
    ASSERT_NE(section, std::string::npos) << info;
    // The search starts one character past the section already found, so a match here would be a
    // second section.
    EXPECT_EQ(info.find("*--> DirectX Device Info", section + 1), std::string::npos) << info;
    // An earlier test in the same process may have made the first device, and the description is
    // taken just once. The device id, version and description are therefore compared only when
    // this test was the first.
    if (firstDevice) {
        EXPECT_NE(info.find("DeviceId    = 0x0000\r\nVersion     = 0.0.0000.0000\r\n"
                            "Description = Null Direct3D 9 device\r\nCompat      = 0x"),
                  std::string::npos)
            << info;
    }
    EXPECT_NE(info.find("\r\nVidMem      = 512 MB\r\n"), std::string::npos) << info;
    Destroy();

    // With the render thread on, the device is made thread-safe.
    m_faults.clear();
    // The faults are cleared first, so the very first creation succeeds and the log shows the
    // flags the device really has.
    DdiSetRenderThreadEnabled(true);
    ASSERT_TRUE(Create(0));
    // 0x56 is the earlier 0x52 with 0x4 added, Direct3D's multithreaded creation flag.
    EXPECT_EQ(Count("CreateDevice(0, 1, 0x56)"), 1u);
    EXPECT_TRUE(Context()->depthHasStencil);
    EXPECT_TRUE(GrDeviceGetMetricValue(GR_METRIC_DEV_CAPS, false) & 0x200000);
}

TEST_F(GrDeviceTest, AWindowedRequestOnAFullScreenOnlyAdapterBecomesFullScreen) {
    ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_WINDOWED));
    EXPECT_EQ(GrDeviceGetMode(), GR_MODE_WINDOWED);
    EXPECT_TRUE(Context()->presentParams.windowed);
    // The flag is set after a windowed device already exists, so the change of mode has to come
    // from applying the settings and not from creation.
    Context()->desc.compatFlags |= DX_COMPAT_FULL_SCREEN_ONLY;
    Mark("apply");
    // This width belongs to the windowed mode. The reset expected below is 320x240, which shows
    // that the full-screen mode's own size is used once the mode has been replaced.
    GrDeviceSetMetric(GR_MODE_WINDOWED, GR_METRIC_WIDTH, 300);
    ASSERT_TRUE(GrDeviceApplySettings());
    EXPECT_EQ(GrDeviceGetMode(), GR_MODE_FULLSCREEN);
    EXPECT_EQ(Count("Reset(320x240, 22, ms 0, full)"), 1u);
    EXPECT_FALSE(Context()->presentParams.windowed);
    EXPECT_EQ(GrDeviceGetMetricValue(GR_METRIC_COLOR_BITS, false), 32);
}

// Format 23 is the 16-bit R5G6B5 and 22 the 32-bit X8R8G8B8. Depths in between are rounded up and
// the rounded value is stored: 8 is kept as 16 and 24 as 32.
TEST_F(GrDeviceTest, FullScreenColourDepthChoosesTheBackBufferFormat) {
    struct Row {
        int32_t bits;
        int32_t stored;
        const char* reset;
    };
    const Row rows[] = {{16, 16, "Reset(320x240, 23,"}, {8, 16, "Reset(320x240, 23,"},
                        {24, 32, "Reset(320x240, 22,"}, {32, 32, "Reset(320x240, 22,"}};
    ASSERT_TRUE(Create());
    for (const Row& row : rows) {
        GrDeviceSetMetric(GR_MODE_FULLSCREEN, GR_METRIC_COLOR_BITS, row.bits);
        GrDeviceSetMode(GR_MODE_FULLSCREEN);
        // Counts start again at each mark, so the single reset expected below belongs to this row.
        Mark("full screen");
        ASSERT_TRUE(GrDeviceApplySettings());
        EXPECT_EQ(Count(row.reset), 1u) << row.bits;
        EXPECT_EQ(GrDeviceGetMetricValue(GR_METRIC_COLOR_BITS, false), row.stored) << row.bits;
        // Going back to hidden makes the next row enter full screen anew. Without it the mode
        // would already be full screen when the next depth is set.
        GrDeviceSetMode(GR_MODE_HIDDEN);
        ASSERT_TRUE(GrDeviceApplySettings());
    }
}

TEST_F(GrDeviceTest, ALostDeviceIsResetByTheFramePumpAndTheNextPresentSkipped) {
    ASSERT_TRUE(Create());
    // Drops what creation queued, so the message list compared after the recovery holds only what
    // the loss and the reset produced.
    TakeOsMessages();
    const uint32_t resets = GrDeviceGetResetCount();
    // Present loses the device; the next two frames' reset attempts find it
    // still lost (both depth formats each time); the third succeeds.
    Control()->FaultAdd({D3D9_NULL_Present, 0, 1, D3DERR_DEVICELOST});
    // Four failures are two frames of two attempts, one attempt for each depth format. The fifth
    // test, in frame 3, passes.
    Control()->FaultAdd({D3D9_NULL_TestCooperativeLevel, 0, 4, D3DERR_DEVICELOST});
    GrDeviceClear(GR_CLEAR_COLOR, nullptr);
    Mark("frame 1");
    GrDeviceEndFrame();
    EXPECT_EQ(Count("Present(null, null) -> DEVICELOST"), 1u);
    EXPECT_TRUE(Context()->devLost);
    EXPECT_EQ(Calls(D3D9_NULL_TestCooperativeLevel), 2u);
    // An attempt asks for the cooperative level first and goes no further while the answer is a
    // loss, so Reset is not reached.
    EXPECT_EQ(Calls(D3D9_NULL_Reset), 0u);

    // While lost: a batch answers 2 and commands skip their work; frames
    // go on and each one's pump tries again.
    DdiCmdBatch batch = {{sizeof(DdiCmdBatch), DDI_CMD_BATCH}, sizeof(DdiCmdBatch)};
    // The batch holds nothing but its own header, so the answer comes from the state of the device
    // and not from a draw in it.
    EXPECT_EQ(Dispatch(&batch), DDI_RESULT_DEVICE_LOST);
    DdiCmdClear clear = {{sizeof(DdiCmdClear), DDI_CMD_CLEAR}, 1, 0};
    EXPECT_EQ(Dispatch(&clear), DDI_RESULT_DEVICE_LOST);
    // Executed rather than dispatched, the same record reports success: the loss is not passed to
    // a caller of DdiExecute, which can go on issuing commands.
    EXPECT_EQ(DdiExecute(sizeof(clear), &clear), DDI_RESULT_OK);
    Mark("frame 2");
    GrDeviceClear(GR_CLEAR_COLOR, nullptr);
    GrDeviceEndFrame();
    EXPECT_EQ(Calls(D3D9_NULL_Present), 0u);
    EXPECT_EQ(Calls(D3D9_NULL_Clear), 0u);
    EXPECT_EQ(Calls(D3D9_NULL_TestCooperativeLevel), 2u);
    EXPECT_TRUE(Context()->devLost);
    // Failed attempts are not counted; the counter moves only when a reset has succeeded.
    EXPECT_EQ(GrDeviceGetResetCount(), resets);

    Mark("frame 3");
    GrDeviceEndFrame();
    EXPECT_EQ(Calls(D3D9_NULL_Reset), 1u);
    EXPECT_FALSE(Context()->devLost);
    EXPECT_EQ(GrDeviceGetResetCount(), resets + 1);
    // Exactly one message covers the whole episode since creation. Frames 1 and 2, in which the
    // device stayed lost, queued none.
    EXPECT_EQ(TakeOsMessages(), (std::vector<uint32_t>{OS_MSG_APP1}));

    // The frame during which the device was reset is not presented.
    Mark("frame 4");
    GrDeviceEndFrame();
    EXPECT_EQ(Calls(D3D9_NULL_Present), 0u);
    Mark("frame 5");
    GrDeviceEndFrame();
    EXPECT_EQ(Calls(D3D9_NULL_Present), 1u);
    // The skipped present and the normal one after it cause no further reset, and the last check
    // shows no further message either.
    EXPECT_EQ(GrDeviceGetResetCount(), resets + 1);
    EXPECT_TRUE(TakeOsMessages().empty());
}

// A driver that failed (its context lost for good) cannot be reset: the
// reset attempts stop short of Reset, and the runtime hears of the loss once
// (the program shows the driver's failure and ends), however many frames
// the pump goes on trying.
TEST_F(GrDeviceTest, ADriverThatFailedIsNotResetAndTheRuntimeHearsItOnce) {
    ASSERT_TRUE(Create());
    TakeOsMessages();
    Control()->FaultAdd({D3D9_NULL_Present, 0, 1, D3DERR_DEVICELOST});
    // A thousand failures is far more than the six frames of this test can use up, so no attempt
    // finds a working driver.
    Control()->FaultAdd({D3D9_NULL_TestCooperativeLevel, 0, 1000, D3DERR_DRIVERINTERNALERROR});
    GrDeviceClear(GR_CLEAR_COLOR, nullptr);
    GrDeviceEndFrame();
    EXPECT_TRUE(Context()->devLost);
    // Messages are gathered over several frames, the one the first frame queued included, so a
    // repeat in a later frame would make the list longer than one.
    std::vector<uint32_t> heard;
    for (int frame = 0; frame < 5; ++frame) {
        GrDeviceEndFrame();
        for (uint32_t kind : TakeOsMessages())
            heard.push_back(kind);
    }
    EXPECT_EQ(heard, (std::vector<uint32_t>{OS_MSG_APP0}));
    EXPECT_EQ(Calls(D3D9_NULL_Reset), 0u);
    EXPECT_TRUE(Context()->devLost);
}

TEST_F(GrDeviceTest, LostResourcesReachTheRuntimeOnceAtTheFramePump) {
    ASSERT_TRUE(Create());
    TakeOsMessages();
    // The flag is raised by hand, with the device itself in order, to test the report apart from a
    // real loss.
    Context()->resourcesLost = true;
    DdiCmdBatch batch = {{sizeof(DdiCmdBatch), DDI_CMD_BATCH}, sizeof(DdiCmdBatch)};
    EXPECT_EQ(Dispatch(&batch), DDI_RESULT_RESOURCES_LOST);
    GrDeviceEndFrame();
    // The pump clears the flag as it reports it. That is why the second frame adds no second
    // message.
    EXPECT_FALSE(Context()->resourcesLost);
    GrDeviceEndFrame();
    EXPECT_EQ(TakeOsMessages(), (std::vector<uint32_t>{OS_MSG_APP0}));
}

TEST_F(GrDeviceTest, RenderTargetsOfTheWrongSizeAreRefusedWithTheirReason) {
    ASSERT_TRUE(Create());
    GrTexture* small = Texture(64, 64, GR_FORMAT_ARGB_8888, DDI_TEXTURE_RENDER_TARGET);
    GrTexture* large = Texture(512, 512, GR_FORMAT_ARGB_8888, DDI_TEXTURE_RENDER_TARGET);
    GrTexture* depth = Texture(32, 32, GR_FORMAT_D24, DDI_TEXTURE_DEPTH);
    struct Row {
        DdiCmdSetRenderTargets cmd;
        bool multisampled;
        const char* line;
    };
    // The rows fail in turn because a 64x64 target has a 32x32 depth texture, because 512x512
    // exceeds the 320x240 depth buffer of the device, and because a plain texture is set while the
    // device is marked as multisampled.
    const Row rows[] = {
        {Targets(1, GrTextureGetDeviceTexture(small), GrTextureGetDeviceTexture(depth), true), false,
         "Depth texture dims must match render target dims"},
        {Targets(1, GrTextureGetDeviceTexture(large), nullptr, true), false,
         "Render target dims must be less than depth buffer dims"},
        {Targets(1, GrTextureGetDeviceTexture(small), nullptr, false), true,
         "Render target multisample mode must match depth buffer multisample mode"},
    };
    for (const Row& row : rows) {
        // A capture for each row keeps a message logged for an earlier row from satisfying this
        // one.
        CLogCapture log;
        Context()->multiSampleType = row.multisampled ? D3DMULTISAMPLE_2_SAMPLES : D3DMULTISAMPLE_NONE;
        Mark(row.line);
        EXPECT_EQ(Dispatch(&row.cmd), DDI_RESULT_FAILED) << row.line;
        EXPECT_TRUE(Logged(CLogCapture::Take(), row.line)) << row.line;
        // The failed command leaves no depth-stencil surface.
        EXPECT_EQ(Count("SetDepthStencilSurface(null)"), 1u) << row.line;
    }
    // Multisampling is turned off again, or the last command would be refused for the third row's
    // reason.
    Context()->multiSampleType = D3DMULTISAMPLE_NONE;
    // The same target without the depth buffer is accepted.
    const DdiCmdSetRenderTargets fits = Targets(1, GrTextureGetDeviceTexture(large), nullptr, false);
    EXPECT_EQ(Dispatch(&fits), DDI_RESULT_OK);
}

TEST_F(GrDeviceTest, ATargetThatIsItsOwnDepthRendersDepthOnlyThroughTheNullFormat) {
    ASSERT_TRUE(Create());
    ASSERT_TRUE(Context()->desc.devCaps & GR_DEVCAP_SHADOWMAP);
    GrTexture* shadow = Texture(128, 64, GR_FORMAT_D24, DDI_TEXTURE_DEPTH);
    GrTexture* other = Texture(32, 32, GR_FORMAT_D24, DDI_TEXTURE_DEPTH);
    Mark("depth only");
    GrDeviceSetRenderTargetsDepth(1, &shadow, shadow);
    // The same call again must find the colour surface made by the first. The viewport is still
    // set each time, hence one creation and two viewports below.
    GrDeviceSetRenderTargetsDepth(1, &shadow, shadow);
    EXPECT_EQ(Count("CreateRenderTarget(128, 64, 0x4c4c554e, 0, 0, 0 -> "), 1u);
    EXPECT_EQ(Calls(D3D9_NULL_CreateRenderTarget), 1u);
    EXPECT_EQ(Count("SetViewport(0, 0, 128, 64"), 2u);
    // A target of another size cannot use the 128x64 surface, so a 32x32 one is made.
    GrDeviceSetRenderTargetsDepth(1, &other, other);
    EXPECT_EQ(Count("CreateRenderTarget(32, 32, 0x4c4c554e"), 1u);
    // A failed call is logged with its result after the closing bracket, so no such text means
    // that no call failed.
    EXPECT_EQ(Count(") -> "), 0u) << Log();
}

TEST_F(GrDeviceTest, ADepthCopyNeedsAFloatDestinationOfTheDepthSize) {
    ASSERT_TRUE(Create());
    GrTexture* depth = Texture(64, 64, GR_FORMAT_D24, DDI_TEXTURE_DEPTH);
    struct Row {
        uint32_t format;
        uint32_t size;
        uint32_t result;
    };
    // The first two rows differ only in float format and both pass. The third has the right size
    // and the wrong format, the fourth the right format and the wrong size.
    const Row rows[] = {{GR_FORMAT_R_16F, 64, DDI_RESULT_OK},
                        {GR_FORMAT_R_32F, 64, DDI_RESULT_OK},
                        {GR_FORMAT_ARGB_8888, 64, DDI_RESULT_FAILED},
                        {GR_FORMAT_R_32F, 32, DDI_RESULT_FAILED}};
    for (const Row& row : rows) {
        GrTexture* dest = Texture(row.size, row.size, row.format, DDI_TEXTURE_RENDER_TARGET);
        DdiCmdCopyDepth cmd = {{sizeof(DdiCmdCopyDepth), DDI_CMD_COPY_DEPTH},
                               nullptr,
                               GrTextureGetDeviceTexture(depth),
                               GrTextureGetDeviceTexture(dest),
                               {0.5f, 0.5f}};
        Mark("copy depth");
        EXPECT_EQ(Dispatch(&cmd), row.result) << row.format << " " << row.size;
        // The copy is a single draw from user memory. A refused command must return before
        // drawing, not merely report failure.
        EXPECT_EQ(Calls(D3D9_NULL_DrawPrimitiveUP), row.result == DDI_RESULT_OK ? 1u : 0u);
    }
}

TEST_F(GrDeviceTest, TheFrameReadsBackInTheFormatAsked) {
    ASSERT_TRUE(Create());
    const uint32_t red = 0xFFFF0000;
    // A null target stands for the back buffer, so the first two reads take the frame and the
    // later ones a texture.
    GrDeviceSetRenderTarget(nullptr, true);
    GrDeviceClear(GR_CLEAR_COLOR, &red);
    const uint32_t size[2] = {4, 2};
    uint32_t argb[8] = {};
    GrDeviceReadPixels(GR_FORMAT_ARGB_8888, size, argb);
    for (uint32_t pixel : argb)
        EXPECT_EQ(pixel, 0xFFFF0000u);
    // The conversion keeps the top bits of each channel: full red becomes 31 in the five highest
    // bits, 31 << 11 = 0xF800.
    uint16_t rgb565[8] = {};
    GrDeviceReadPixels(GR_FORMAT_RGB_565, size, rgb565);
    for (uint16_t pixel : rgb565)
        EXPECT_EQ(pixel, 0xF800u);

    // A colour target reads through its staging copy, made once.
    GrTexture* target = Texture(16, 16, GR_FORMAT_ARGB_8888, DDI_TEXTURE_RENDER_TARGET);
    const uint32_t green = 0xFF00FF00;
    GrDeviceSetRenderTarget(target, false);
    GrDeviceClear(GR_CLEAR_COLOR, &green);
    Mark("target");
    GrDeviceReadPixels(GR_FORMAT_ARGB_8888, size, argb);
    GrDeviceReadPixels(GR_FORMAT_ARGB_8888, size, argb);
    for (uint32_t pixel : argb)
        EXPECT_EQ(pixel, 0xFF00FF00u);
    // The mark comes after the target itself was made, so this creation is the staging copy:
    // format 0x15 is A8R8G8B8 and pool 2 is system memory. Two reads share the one copy, but each
    // fetches the data anew.
    EXPECT_EQ(Count("CreateTexture(16, 16, 1, 0x0, 0x15, 2"), 1u);
    EXPECT_EQ(Calls(D3D9_NULL_GetRenderTargetData), 2u);
}

TEST_F(GrDeviceTest, AReadThatFindsNoSurfaceClearsOnlyTheCallersImage) {
    ASSERT_TRUE(Create());
    GrDeviceSetRenderTarget(nullptr, true);
    GrDeviceClear(GR_CLEAR_COLOR, nullptr);
    // One failing lock leaves the read without pixels. The image must then be zeroed rather than
    // left with the caller's old bytes.
    Control()->FaultAdd({D3D9_NULL_LockRect, 0, 1, D3DERR_INVALIDCALL});
    // Four by two pixels of RGB 565 are 16 bytes: the guard behind stays.
    uint8_t bytes[32];
    std::memset(bytes, 0xAB, sizeof(bytes));
    const uint32_t size[2] = {4, 2};
    GrDeviceReadPixels(GR_FORMAT_RGB_565, size, bytes);
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], 0u) << i;
    for (unsigned i = 16; i < 32; ++i)
        EXPECT_EQ(bytes[i], 0xABu) << i;
}

// No device is needed: the call-back gets the surface rows directly, which lets the test choose a
// pitch that differs from the width.
TEST(GrDeviceReadBack, TheSurfacesRowPitchIsUsed) {
    ImgStartup();
    // Three pixels a row, rows padded to 16 bytes.
    const uint32_t rows[2][4] = {{1, 2, 3, 0xDEAD}, {4, 5, 6, 0xBEEF}};
    const uint32_t surfaceDims[2] = {3, 2};
    const uint32_t dims[2] = {3, 2};
    uint32_t out[6] = {};
    // Three pixels take 12 bytes while the pitch is 16. Stepping by the width instead would put
    // 0xDEAD in the fourth output pixel.
    IGrDeviceReadPixelsCallback(out, GR_FORMAT_ARGB_8888, dims, rows, GR_FORMAT_ARGB_8888, surfaceDims, 16);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 6), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    // A larger read copies the smaller size and leaves the rest.
    const uint32_t wide[2] = {4, 1};
    uint32_t wideOut[4] = {9, 9, 9, 9};
    // The smaller extent counts on each axis: 4x1 asked of a 3x2 surface copies 3x1, and the
    // fourth pixel keeps its 9.
    IGrDeviceReadPixelsCallback(wideOut, GR_FORMAT_ARGB_8888, wide, rows, GR_FORMAT_ARGB_8888, surfaceDims, 16);
    EXPECT_EQ(std::vector<uint32_t>(wideOut, wideOut + 4), (std::vector<uint32_t>{1, 2, 3, 9}));
}

TEST_F(GrDeviceTest, TheFrameCounterSkipsZeroAndTheShaderTimeIsTheTimeOfDayModuloEightHours) {
    ASSERT_TRUE(Create());
    CFakeClock clock(0, TIME_FILETIME_2001 + 123ull * TIME_TICKS_PER_SECOND);
    // One more frame wraps the counter to 0, which is passed over, so the next value is 1.
    Context()->frame = 0xFFFFFFFF;
    GrDeviceEndFrame();
    EXPECT_EQ(Context()->frame, 1u);
    GrDeviceEndFrame();
    EXPECT_EQ(Context()->frame, 2u);
    // The clock counts in 100 ns ticks: 28800 seconds times 10,000,000 is 288000000000 ticks, the
    // eight hours after which the shader time starts again.
    const double expected = static_cast<double>((TIME_FILETIME_2001 + 123ull * TIME_TICKS_PER_SECOND) %
                                                288000000000ull) / 1e7;
    EXPECT_NEAR(Context()->shaderTime, expected, 0.01);
    EXPECT_LT(Context()->shaderTime, 28800.0f);
}

TEST_F(GrDeviceTest, ClearsFollowTheTargetAndTheAdapter) {
    ASSERT_TRUE(Create());
    GrDeviceSetRenderTarget(nullptr, true);
    Mark("no flags");
    GrDeviceClear(0, nullptr);
    EXPECT_EQ(Calls(D3D9_NULL_Clear), 0u);
    // Such an adapter clears the colour of the back buffer whatever is asked.
    Context()->desc.compatFlags |= DX_COMPAT_CLEAR_COLOR;
    // The same empty request as before now clears, and only the colour bit 0x1 is sent.
    GrDeviceClear(0, nullptr);
    EXPECT_EQ(Count("Clear(0, 0x1,"), 1u);
    GrTexture* target = Texture(8, 8, GR_FORMAT_ARGB_8888, DDI_TEXTURE_RENDER_TARGET);
    GrDeviceSetRenderTarget(target, false);
    Mark("colour target");
    GrDeviceClear(0, nullptr);
    // The adapter's rule holds for the back buffer alone; with a texture as target an empty
    // request stays empty.
    EXPECT_EQ(Calls(D3D9_NULL_Clear), 0u);
}

TEST_F(GrDeviceTest, TheAdapterQueriesAnswerFromTheNullAdapter) {
    // The settings describe the adapter to be opened, so they are filled in before the device is
    // created.
    m_settings.vendorId = 0x10DE;
    m_settings.driverVersion = uint64_t{0x00080011} << 32 | 0x000D008E;
    m_settings.videoMemory = 3ull << 30;
    m_settings.caps.maxTextureWidth = 4096;
    m_settings.caps.maxTextureHeight = 2048;
    ASSERT_TRUE(Create());
    // The largest texture the adapter takes, as its caps say.
    EXPECT_EQ(GrDeviceGetMetricValue(GR_METRIC_TEXTURE_MAX_CX, false), 4096);
    EXPECT_EQ(GrDeviceGetMetricValue(GR_METRIC_TEXTURE_MAX_CY, false), 2048);
    const char* vendor = nullptr;
    const char* current = nullptr;
    const char* recommended = nullptr;
    ASSERT_TRUE(GrDeviceCheckDriver(&vendor, &current, &recommended));
    EXPECT_STREQ(vendor, "Nvidia");
    EXPECT_STREQ(current, "301.42");
    EXPECT_STREQ(recommended, "310.90");
    EXPECT_EQ(GrDeviceGetMetricValue(GR_METRIC_VENDOR_ID, false), 0x10DE);
    // Three GiB of video memory read as such, not as a negative count.
    EXPECT_EQ(GrDeviceGetMetricU32(GR_METRIC_VIDEO_MEMORY, false), 3u << 30);
    // 3 << 30 is 3221225472, past the signed range, so the signed reading gives -1073741824.
    // Callers that want the size must use the unsigned one.
    EXPECT_LT(GrDeviceGetMetricValue(GR_METRIC_VIDEO_MEMORY, false), 0);

    uint32_t width = 1, height = 1, bits = 1, refresh = 1;
    ASSERT_TRUE(GrDeviceEnumDisplayMode(0, 0, &width, &height, &bits, &refresh));
    EXPECT_GT(width, 0u);
    EXPECT_EQ(bits, 24u);
    EXPECT_FALSE(GrDeviceEnumDisplayMode(0, 1000, &width, &height, &bits, &refresh));
    // A failed query writes zeros over all four outputs, which still held the mode found just
    // before.
    EXPECT_EQ(width + height + bits + refresh, 0u);
    EXPECT_FALSE(GrDeviceEnumDisplayMode(5, 0, &width, &height, &bits, &refresh));
    char16_t text[64];
    uint32_t caps = 0, memory = 0;
    ASSERT_TRUE(GrDeviceGetAdapterInfo(0, 64, text, &caps, &memory));
    EXPECT_EQ(std::u16string(text), u"Null Direct3D 9 device");
    EXPECT_EQ(memory, 3u << 30);
    EXPECT_FALSE(GrDeviceGetAdapterInfo(3, 64, text, &caps, &memory));
    // An adapter that does not exist leaves an empty string, not the name from the call before.
    EXPECT_EQ(text[0], 0);
}

TEST_F(GrDeviceTest, AnUnknownDriverIsNotReported) {
    ASSERT_TRUE(Create());
    // The pointers start out non-null so that the nulls below prove they were written by the
    // failing call.
    const char* vendor = "x";
    const char* current = "x";
    const char* recommended = "x";
    EXPECT_FALSE(GrDeviceCheckDriver(&vendor, &current, &recommended));
    EXPECT_EQ(vendor, nullptr);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(recommended, nullptr);
}
