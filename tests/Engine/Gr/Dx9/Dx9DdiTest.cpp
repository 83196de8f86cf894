// The driver interface: one command script gives the same Direct3D calls
// with the render thread and without it; the dispatcher's answers; writing
// in place; queries and their time-out.

#include <string>
#include <vector>

#include "Engine/Gr/Dx9/Dx9DdiCmd.h"
#include "Engine/Gr/GrRingBuffer.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/TestAssertion.h"

namespace {

// A frame's worth of the front end's operations, textures made beforehand.
struct Script {
    // Serves as a colour target in each frame and is then the source of the surface copy.
    GrTexture* target;
    GrTexture* texture;
    GrTexture* depth;
    // Bound together with the depth texture, so both are 64 by 64; the depth copy then names it as
    // its first and third argument.
    GrTexture* floatTarget;
};

// Replays the same state changes, clears and copies for three frames, so later frames start from
// the state the earlier ones left. The flush at the end is needed because the caller reads the log
// straight afterwards, and with a render thread records could still be waiting.
void RunScript(const Script& script) {
    const uint32_t red = 0xFFFF0000;
    const float plane[1][4] = {{0.0f, 0.0f, 1.0f, -1.0f}};
    const float range[2] = {0.1f, 100.0f};
    const float constant[4] = {1, 2, 3, 4};
    const float vector[3] = {0, 3, 4};
    for (int frame = 0; frame < 3; ++frame) {
        GrDeviceSetRenderTarget(script.target, false);
        GrDeviceClear(GR_CLEAR_COLOR, &red);
        GrDeviceSetViewport(0.0f, 0.0f, 0.5f, 0.5f);
        GrDeviceSetScissorRect(1, 2, 30, 40);
        GrDeviceSetClipPlanes(1, plane);
        // The bias runs 0.25, 1.25, 2.25, so this state differs in each frame while most of the
        // others are set to the same value again.
        GrDeviceSetDepthBias(0.25f + static_cast<float>(frame));
        GrDeviceSetTexture(script.texture, 1);
        GrDeviceSetVertexTexture(script.texture, 0);
        GrDeviceSetShaderConstant(0x1234, constant);
        GrDeviceSetGlobalVector(vector, 2.0f);
        GrDeviceSetRenderTargetsDepth(1, &script.floatTarget, script.depth);
        GrDeviceClear(GR_CLEAR_DEPTH, nullptr);
        GrDeviceCopyDepth(script.floatTarget, script.depth, script.floatTarget, range);
        GrDeviceSetRenderTarget(nullptr, true);
        GrDeviceCopySurface(script.target, nullptr);
        GrDeviceSetScissorRect(-1, -1, -1, -1);
        uint32_t pixels[4 * 4];
        const uint32_t size[2] = {4, 4};
        // A 4 by 4 block at 32 bits a pixel is 64 bytes, which is exactly what the array holds.
        GrDeviceReadPixels(GR_FORMAT_ARGB_8888, size, pixels);
        GrDeviceEndFrame();
    }
    GrDeviceFlush();
}

class Dx9DdiTest : public GrDeviceTest {
protected:
    // The calls of the script after the device's creation.
    std::string ScriptLog(uint32_t flags) {
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile
        // in a function that returns a string.
        EXPECT_TRUE(Create(flags));
        Script script;
        script.target = Texture(32, 16, GR_FORMAT_XRGB_8888, DDI_TEXTURE_RENDER_TARGET);
        script.texture = Texture(8, 8, GR_FORMAT_DXT1, 0, 4);
        script.depth = Texture(64, 64, GR_FORMAT_D24, DDI_TEXTURE_DEPTH);
        script.floatTarget = Texture(64, 64, GR_FORMAT_R_32F, DDI_TEXTURE_RENDER_TARGET);
        // The texture creations must have run before the log is cleared. Otherwise a render thread
        // could log some of them later, and the two modes would differ for a reason outside the
        // script.
        GrDeviceFlush();
        Control()->LogClear();
        RunScript(script);
        // Taken before Destroy, so the calls of the teardown stay out of the comparison.
        const std::string log = Log();
        Destroy();
        return log;
    }
};

// Holds a pair of entries, type then size, for each record NoteBatch receives. It is a global
// because the handler is a plain function with no argument for test data; a test clears it before
// counting on its contents.
std::vector<uint32_t> s_order;

// Stands in for the batch handler: it draws nothing, and the size it notes shows how many bytes
// the dispatcher handed over.
uint32_t NoteBatch(DxContext*, const void* record, uint32_t size) {
    s_order.push_back(static_cast<const DdiCmd*>(record)->type);
    s_order.push_back(size);
    return DDI_RESULT_OK;
}

// Type 31 is accepted as the inner record of a batch, so here it is submitted alone to reach the
// assertion.
void RunDrawOutsideBatch() {
    DdiCmd draw = {sizeof(DdiCmd), 31};
    DdiExecute(sizeof(draw), &draw);
}

void RunRelease(uint32_t kind) {
    DdiCmdReleaseObject release = {{sizeof(DdiCmdReleaseObject), DDI_CMD_RELEASE_OBJECT}, kind, 1};
    DdiExecute(sizeof(release), &release);
}

}  // namespace

TEST_F(Dx9DdiTest, OneScriptMakesTheSameCallsWithAndWithoutTheRenderThread) {
    const std::string immediate = ScriptLog(DDI_OPEN_NO_RENDER_THREAD);
    // Opening without the render thread switches it off for the whole process. Without this line
    // the second run would also be immediate, and the test would compare one mode with itself.
    DdiSetRenderThreadEnabled(true);
    const std::string threaded = ScriptLog(0);
    // Two empty or failed logs would also be equal, so the size and a few expected calls are
    // checked before the comparison means anything.
    EXPECT_GT(immediate.size(), 1000u);
    EXPECT_NE(immediate.find("Present(null, null)"), std::string::npos);
    EXPECT_NE(immediate.find("StretchRect("), std::string::npos);
    EXPECT_NE(immediate.find("GetRenderTargetData("), std::string::npos);
    EXPECT_NE(immediate.find("DrawPrimitiveUP(4, 2, 12)"), std::string::npos);
    EXPECT_EQ(immediate.find(") -> "), std::string::npos) << "a call failed";
    EXPECT_EQ(immediate, threaded);
}

TEST_F(Dx9DdiTest, TheRenderThreadRunsTheRecordsAndImmediateModeTheCallingThread) {
    ASSERT_TRUE(Create(0));
    EXPECT_NE(IDx9::GetRenderThreadId(), 0u);
    EXPECT_NE(IDx9::GetRenderThreadId(), IDx9::GetMainThreadId());
    EXPECT_TRUE(DdiGetInterface()->GetRenderThread());
    Destroy();
    EXPECT_EQ(IDx9::GetRenderThreadId(), 0u);
    EXPECT_EQ(IDx9::GetMainThreadId(), 0u);
    // Switched off by the open for the rest of the process.
    ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD));
    EXPECT_EQ(IDx9::GetRenderThreadId(), IDx9::GetMainThreadId());
    EXPECT_FALSE(DdiIsRenderThreadEnabled());
    Destroy();
    // No flag is passed this time, yet the two ids still match, because the earlier open turned
    // the thread off for later opens too.
    ASSERT_TRUE(Create(0));
    EXPECT_EQ(IDx9::GetRenderThreadId(), IDx9::GetMainThreadId());
}

TEST_F(Dx9DdiTest, TheDispatcherAnswersEveryKindOfRecord) {
    ASSERT_TRUE(Create());
    struct Row {
        uint32_t type;
        uint32_t result;
    };
    const Row rows[] = {
        {DDI_CMDS, DDI_RESULT_NO_HANDLER}, {200, DDI_RESULT_NO_HANDLER}, {DDI_CMD_6, DDI_RESULT_OK},
        {DDI_CMD_NOP, DDI_RESULT_OK},      {DDI_CMD_48, DDI_RESULT_OK},  {DDI_CMD_LIGHTS_RESET, DDI_RESULT_OK},
    };
    for (const Row& row : rows) {
        DdiCmd cmd = {sizeof(DdiCmd), row.type};
        uint32_t consumed = 0;
        EXPECT_EQ(DdiDispatch(&cmd, sizeof(cmd), &consumed), row.result) << row.type;
        // The record's size is reported as consumed even when there is no handler. That lets a run
        // step over an unknown record, as the run with type 99 does below.
        EXPECT_EQ(consumed, sizeof(cmd));
    }
    // A callback runs on the executing thread; a null one does nothing.
    static bool s_called = false;
    // The lambda captures nothing, so it converts to a plain function pointer; the flag reaches it
    // through the data pointer stored in the record.
    DdiCmdCallback callback = {{sizeof(DdiCmdCallback), DDI_CMD_CALLBACK}, [](void* flag) { *static_cast<bool*>(flag) = true; }, &s_called};
    EXPECT_EQ(DdiExecute(sizeof(callback), &callback), DDI_RESULT_OK);
    EXPECT_TRUE(s_called);
    callback.proc = nullptr;
    EXPECT_EQ(DdiExecute(sizeof(callback), &callback), DDI_RESULT_OK);

    // A run goes on after a record without a handler and answers for its last.
    struct {
        DdiCmd unknown;
        DdiCmdCallback callback;
    } run = {{sizeof(DdiCmd), 99}, {{sizeof(DdiCmdCallback), DDI_CMD_CALLBACK}, [](void* flag) { *static_cast<bool*>(flag) = false; }, &s_called}};
    // The answer is that of the callback, not the missing handler of the first record, and the
    // flag going back to false proves the callback ran.
    EXPECT_EQ(DdiExecute(sizeof(run), &run), DDI_RESULT_OK);
    EXPECT_FALSE(s_called);
    EXPECT_EQ(DdiExecute(0, nullptr), DDI_RESULT_OK);
    EXPECT_ASSERTION(RunDrawOutsideBatch(), "Encountered draw command outside of draw batch");
    EXPECT_ASSERTION(RunRelease(DDI_ID_MODEL), "No valid case for switch variable 'cmd.type'");
    EXPECT_ASSERTION(RunRelease(DDI_ID_TEXTURE), "0");
}

TEST_F(Dx9DdiTest, ABatchIsSteppedOverWholeWhileTheDeviceIsLostInAScene) {
    ASSERT_TRUE(Create());
    DdiSetCommandHandler(DDI_CMD_BATCH, &NoteBatch);
    s_order.clear();
    // A batch of a header and one inner record, then a marker.
    struct {
        // The header's own size covers only DdiCmdBatch; the second value is the length of the
        // whole batch, inner record included. The marker after it lies outside that length.
        DdiCmdBatch batch;
        DdiCmd inner;
        DdiCmd after;
    } run = {{{sizeof(DdiCmdBatch), DDI_CMD_BATCH}, sizeof(DdiCmdBatch) + sizeof(DdiCmd)},
             {sizeof(DdiCmd), 31},
             {sizeof(DdiCmd), DDI_CMD_NOP}};
    CGrTrace trace;
    EXPECT_EQ(DdiExecute(sizeof(run), &run), DDI_RESULT_OK);
    // The handler is called once with the full length. The inner type 31 appears neither here nor
    // in the trace, so the dispatcher does not run it separately.
    EXPECT_EQ(s_order, (std::vector<uint32_t>{DDI_CMD_BATCH, sizeof(DdiCmdBatch) + sizeof(DdiCmd)}));
    EXPECT_EQ(CGrTrace::Types(), (std::vector<uint32_t>{DDI_CMD_BATCH, DDI_CMD_NOP}));

    s_order.clear();
    // The clear opens a scene, which the next line confirms; the lost flag is then set by hand to
    // get both conditions together.
    GrDeviceClear(GR_CLEAR_COLOR, nullptr);
    ASSERT_TRUE(Context()->inScene);
    Context()->devLost = true;
    uint32_t consumed = 0;
    // The whole run is offered, but only the batch is consumed: the marker is left for a next
    // call, and the handler is not called.
    EXPECT_EQ(DdiDispatch(&run, sizeof(run), &consumed), DDI_RESULT_OK);
    EXPECT_EQ(consumed, sizeof(DdiCmdBatch) + sizeof(DdiCmd));
    EXPECT_TRUE(s_order.empty());
    Context()->devLost = false;
    DdiSetCommandHandler(DDI_CMD_BATCH, nullptr);
}

TEST_F(Dx9DdiTest, WritingInPlaceRunsAtTheCommitInImmediateMode) {
    // Nothing happens without an interface.
    EXPECT_EQ(DdiReserve(16), nullptr);
    DdiSubmit(nullptr, 16);
    DdiFlush();
    ASSERT_TRUE(Create());
    CGrTrace trace;
    // DdiCommit gets only the pointer, so the two records fill exactly the space reserved, and
    // both must be written before it.
    DdiCmd* records = static_cast<DdiCmd*>(DdiReserve(2 * sizeof(DdiCmd)));
    ASSERT_TRUE(records);
    records[0] = {sizeof(DdiCmd), DDI_CMD_NOP};
    records[1] = {sizeof(DdiCmd), DDI_CMD_48};
    DdiCommit(records);
    EXPECT_EQ(CGrTrace::Types(), (std::vector<uint32_t>{DDI_CMD_NOP, DDI_CMD_48}));
    // No flush came before this check: the commit itself ran the records and left nothing in the
    // ring.
    EXPECT_FALSE(DdiGetInterface()->GetRing()->HasData());
    // A submission of nothing does nothing.
    DdiSubmit(records, 0);
    EXPECT_EQ(CGrTrace::Types().size(), 2u);
}

TEST_F(Dx9DdiTest, QueriesAnswerEmptyNotReadyAndTimedOut) {
    ASSERT_TRUE(Create());
    IDx9* ddi = DdiGetInterface();
    uint32_t out = 77;
    // The two empty answers differ in what they write: an index of -1 leaves the 77 alone, while
    // an allocated slot without a query sets all bits. Both return 0 at once although waiting is
    // asked for.
    EXPECT_EQ(ddi->QueryGetResult(-1, &out, true), 0);
    EXPECT_EQ(out, 77u);
    const int32_t empty = ddi->QueryAllocSlot();
    EXPECT_GT(empty, 0);
    EXPECT_EQ(ddi->QueryGetResult(empty, &out, true), 0);
    EXPECT_EQ(out, 0xFFFFFFFFu);

    Control()->SetOcclusionCount(12);
    const int32_t query = ddi->QueryCreateOcclusion();
    ASSERT_GT(query, empty);
    GrDeviceClear(GR_CLEAR_COLOR, nullptr);
    ddi->QueryBegin(query);
    ddi->QueryEnd(query);
    DdiFlush();
    EXPECT_EQ(ddi->QueryGetResult(query, &out, false), 1);
    EXPECT_EQ(out, 12u);

    // The recorded result command: not ready is 9 and leaves the result alone.
    Control()->FaultAdd({D3D9_NULL_GetData, 0, 1000000000, D3D_FALSE});
    uint32_t result = 55;
    DdiCmdQueryResult read = {{sizeof(DdiCmdQueryResult), DDI_CMD_QUERY_RESULT}, ddi->QuerySlot(query), nullptr, &result};
    uint32_t consumed = 0;
    EXPECT_EQ(DdiDispatch(&read, sizeof(read), &consumed), DDI_RESULT_QUERY_NOT_READY);
    EXPECT_EQ(result, 55u);
    read.slot = ddi->QuerySlot(empty);
    EXPECT_EQ(DdiDispatch(&read, sizeof(read), &consumed), DDI_RESULT_QUERY_EMPTY);

    // Not waiting: 0 and out 0. Waiting: the wait gives up (a second or a
    // million polls) without writing, and the rest of the frame reads 0 as done.
    out = 5;
    EXPECT_EQ(ddi->QueryGetResult(query, &out, false), 0);
    EXPECT_EQ(out, 0u);
    out = 5;
    EXPECT_EQ(ddi->QueryGetResult(query, &out, true), 0);
    EXPECT_EQ(out, 5u);
    EXPECT_EQ(ddi->QueryGetResult(query, &out, true), 1);
    EXPECT_EQ(out, 0u);
    Control()->FaultClear();
    // The device can answer again, but the query timed out in this frame, so it still reads as
    // done with 0 instead of 12.
    EXPECT_EQ(ddi->QueryGetResult(query, &out, false), 1);
    EXPECT_EQ(out, 0u);
    // The next frame reads the query again.
    GrDeviceEndFrame();
    EXPECT_EQ(ddi->QueryGetResult(query, &out, false), 1);
    EXPECT_EQ(out, 12u);
    ddi->QueryReleaseNow(query);
    EXPECT_EQ(*ddi->QuerySlot(query), nullptr);
}

TEST_F(Dx9DdiTest, LinesAndOcclusionTrianglesReloadTheTransformOnlyWhenItChanges) {
    ASSERT_TRUE(Create());
    IDx9* ddi = DdiGetInterface();
    float identity[16] = {};
    for (int i = 0; i < 4; ++i)
        identity[i * 5] = 1.0f;
    float scale[16] = {};
    for (int i = 0; i < 4; ++i)
        scale[i * 5] = 2.0f;
    // Index 3 is row 0, column 3. Transposing moves it to row 3, column 0, which is index 3 * 4 +
    // 0 = 12.
    scale[3] = 5.0f;  // a translation in the last column of row 0
    ddi->SetLineTransform(identity, scale);
    // Kept transposed: the translation is the first entry of the last row.
    EXPECT_EQ(ddi->GetLineTransform()[12], 5.0f);
    GrDeviceClear(GR_CLEAR_COLOR, nullptr);
    Mark("lines");
    const DdiLineVertex lines[4] = {{0, 0, 0, 0xFFFFFFFF}, {1, 1, 0, 0xFFFFFFFF}, {0, 1, 0, 0}, {1, 0, 0, 0}};
    // The same four vertices are drawn twice as two lines each: two draw calls, but only one
    // upload of the transform and one change of vertex format.
    ddi->DrawLines(2, lines);
    ddi->DrawLines(2, lines);
    EXPECT_EQ(Count("SetVertexShaderConstantF(0, 4)"), 1u);
    EXPECT_EQ(Count("SetFVF(0x42)"), 1u);
    EXPECT_EQ(Count("DrawPrimitiveUP(2, 2,"), 2u);
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint32_t indices[3] = {0, 1, 2};
    // Triangles use another vertex format than lines, so that is set anew, but the transform is
    // unchanged and its upload count stays at 1.
    ddi->DrawTriangles(3, positions, 1, indices);
    EXPECT_EQ(Count("SetVertexShaderConstantF(0, 4)"), 1u);
    EXPECT_EQ(Count("SetFVF(0x2)"), 1u);
    EXPECT_EQ(Count("DrawIndexedPrimitiveUP("), 1u);
    // An empty viewport skips both.
    GrDeviceSetViewport(0.5f, 0.5f, 0.5f, 0.5f);
    Mark("empty");
    ddi->DrawLines(2, lines);
    ddi->DrawTriangles(3, positions, 1, indices);
    EXPECT_EQ(Calls(D3D9_NULL_DrawPrimitiveUP) + Calls(D3D9_NULL_DrawIndexedPrimitiveUP), 0u);
}
