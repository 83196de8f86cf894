// The 2D renderer on the null device: quads merged into one task, state
// changes that split tasks and those that do not, one task per text page,
// geoset draws with their transform, and the draw batches as the command
// stream carries them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrFontModel.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrMaterialChunks.h"
#include "Engine/Gr/GrRender2d.h"
#include "Engine/Gr/GrTrans.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/TestAssertion.h"

namespace {

// Three rows of four, with the translation in the last column: m[0][3] moves x, m[1][3] moves y
// and m[2][3] moves z.
constexpr Matrix43 IDENTITY = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

// One submitted batch: its records and, for a dynaset, the geometry it
// writes when drawn.
struct Batch {
    // The first four members follow the record's byte layout: header at 0, shader at 12, textures
    // at 28 and draw at 40. `vertexCount` is kept apart from `quads` because a text page has
    // vertices but leaves `quads` empty.
    uint32_t header[3];
    uint32_t shader[4];
    uint32_t textures[3];
    GrRender2dDrawRecord draw;
    std::vector<GrRender2dQuadVertex> quads;
    std::vector<uint16_t> indices;
    uint32_t vertexCount = 0;
};

std::mutex s_lock;
// Kept in the order the records arrive, which the tests rely on when they take an index as the
// place of a draw. SetUp empties it for each test.
std::vector<Batch> s_batches;

// Trace hook that keeps only batch records. For a dynaset it also asks for the geometry at once,
// so the capture holds what the buffer contained at that moment, even if the buffer is written
// again later.
void CaptureBatches(const DdiCmd* record) {
    if (record->type != DDI_CMD_BATCH)
        return;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record);
    Batch batch;
    std::memcpy(batch.header, bytes, 12);
    std::memcpy(batch.shader, bytes + 12, 16);
    std::memcpy(batch.textures, bytes + 28, 12);
    std::memcpy(&batch.draw, bytes + 40, sizeof(batch.draw));
    // Type 33 is a dynaset draw. Geoset draws arrive as type 34 and keep only their record, with
    // vertexCount left at 0.
    if (batch.draw.type == 33) {
        const uint32_t id = batch.draw.geometryId;
        batch.vertexCount = GrDynasetDdiGetVertexCount(id);
        const uint32_t fvf = GrDynasetDdiGetFvf(id);
        batch.indices.resize(GrDynasetDdiGetIndexCount(id));
        // 44 bytes must equal sizeof(GrRender2dQuadVertex), because the whole block is copied into
        // `quads` below: 8 vertices make 352 bytes. A change to the vertex layout has to change
        // this number too.
        std::vector<uint8_t> vertices(size_t{batch.vertexCount} * 44);
        uint32_t transformed = 0;
        GrDynasetDdiOutput(batch.vertexCount, vertices.data(), fvf, static_cast<uint32_t>(batch.indices.size()),
                           batch.indices.data(), id, batch.draw.matrixId, nullptr, 0, nullptr, &transformed, 0);
        // Only the quad layout is decoded. Vertices in another format are counted but not
        // interpreted.
        if (fvf == GR_RENDER2D_QUAD_FVF) {
            batch.quads.resize(batch.vertexCount);
            std::memcpy(batch.quads.data(), vertices.data(), vertices.size());
        }
    }
    // The batch is built without the lock, which covers just the append.
    std::lock_guard<std::mutex> scope(s_lock);
    s_batches.push_back(batch);
}

class GrRender2dTest : public GrDeviceTest {
protected:
    // Order matters here: the device comes first, the modules on top of it next, and the hook only
    // after the list is emptied. Each transform stack gets an identity entry of its own, so
    // expected positions do not depend on what was there before.
    void SetUp() override {
        GrDeviceTest::SetUp();
        ASSERT_NE(Create(), nullptr);
        Dx9ShaderStartup();
        GrMaterialStartup();
        GrTransAddRef();
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t) {
            GrTransPush(t);
            GrTransLoadIdentity(t);
        }
        s_batches.clear();
        DdiSetTraceHook(&CaptureBatches);
        m_material = GrMaterialCreateFromTexture(Texture(4, 4), 0, 0, 0);
        m_renderer = GrRender2dCreate();
    }
    // Undoes SetUp. The hook goes first, so nothing released afterwards can add a batch, and the
    // transforms are popped before the reference taken by GrTransAddRef is given back.
    void TearDown() override {
        DdiSetTraceHook(nullptr);
        m_renderer->Release();
        m_material->Release();
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t)
            GrTransPop(t, 1);
        GrTransRelease();
        GrMaterialPurgeShaders(true);
        GrDeviceTest::TearDown();
    }

    // Adds an untransformed quad with no texture matrices, so positions come out as given.
    void Quad(float x0, float y0, float x1, float y1) {
        m_renderer->AddQuad({x0, y0, x1, y1}, IDENTITY, 0, nullptr);
    }

    GrMaterial* m_material = nullptr;
    IGrRender2d* m_renderer = nullptr;
};

}  // namespace

// Two quads, one batch. Besides the merging, this test pins the layout of the record word by word.
TEST_F(GrRender2dTest, QuadsUnderOneStateShareOneDraw) {
    m_renderer->Begin();
    m_renderer->SetMaterial(m_material);
    Quad(0, 0, 10, 20);
    m_renderer->SetViewport({0, 0, 1, 1});  // the current viewport: no split
    Quad(30, 40, 50, 60);
    m_renderer->End();
    ASSERT_EQ(s_batches.size(), 1u);
    const Batch& batch = s_batches[0];
    // The last word is the length of the whole batch: 12 header bytes, 16 for the shader, 12 for
    // the textures and 160 for the draw make 200.
    EXPECT_EQ(std::vector<uint32_t>(batch.header, batch.header + 3), (std::vector<uint32_t>{12, 29, 200}));
    // The shader block begins with its own length in bytes, as the draw record does with 160
    // below.
    EXPECT_EQ(batch.shader[0], 16u);
    EXPECT_EQ(batch.shader[1], 36u);
    EXPECT_EQ(batch.textures[1], 30u);
    EXPECT_EQ(batch.textures[2], m_material->m_textureSet->GetId());
    EXPECT_EQ(batch.draw.size, 160u);
    EXPECT_EQ(batch.draw.type, 33u);
    EXPECT_EQ(batch.draw.modelId, -1);
    // A dynaset draw names no vertex buffer. Compare the geoset test, where this field holds a
    // real id.
    EXPECT_EQ(batch.draw.vertexBufferId, DDI_INVALID_ID);
    EXPECT_EQ(batch.draw.technique, GR_RENDER2D_DEFAULT_TECHNIQUE);
    EXPECT_EQ(batch.draw.four, 4u);
    EXPECT_EQ(batch.draw.passPair[1], -1);
    EXPECT_EQ(batch.vertexCount, 8u);
    // Each quad is two triangles over four vertices, sharing the edge between corners 1 and 2. The
    // second quad repeats the pattern shifted by 4, since its vertices follow the first quad's.
    EXPECT_EQ(batch.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    ASSERT_EQ(batch.quads.size(), 8u);
    // Corners (x0, y0), (x0, y1), (x1, y0), (x1, y1) with (u, v) from the
    // whole texture, v flipped.
    const float expected[4][4] = {{0, 0, 0, 1}, {0, 20, 0, 0}, {10, 0, 1, 1}, {10, 20, 1, 0}};
    // Covers the first quad only. Vertices 4 to 7 belong to the second.
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(batch.quads[k].x, expected[k][0]) << k;
        EXPECT_FLOAT_EQ(batch.quads[k].y, expected[k][1]) << k;
        EXPECT_FLOAT_EQ(batch.quads[k].tex[0][0], expected[k][2]) << k;
        EXPECT_FLOAT_EQ(batch.quads[k].tex[0][1], expected[k][3]) << k;
    }
}

// Four quads, with a state change before each one after the first, give four batches. Repeating a
// setting with an equal value adds none.
TEST_F(GrRender2dTest, StateChangesSplitTasks) {
    GrTexture* texture = Texture(8, 8);
    const GrRender2dRect half = {0.5f, 0, 1, 0.5f};
    Matrix43 shift = IDENTITY;
    shift.m[0][3] = 100;
    Matrix43 scaleU = IDENTITY;
    scaleU.m[0][0] = 2;
    const GrRender2dConstant constant = {7, {1, 2, 3, 4}};
    m_renderer->Begin();
    m_renderer->SetMaterial(m_material);
    Quad(0, 0, 1, 1);
    m_renderer->SetViewport({0, 0, 0.5f, 0.5f});
    Quad(0, 0, 1, 1);
    m_renderer->SetTechniqueToken(0x1234);
    m_renderer->SetTechniqueToken(0x1234);
    Quad(0, 0, 1, 1);
    m_renderer->SetShaderConstants(1, &constant);
    m_renderer->SetShaderConstants(1, &constant);  // equal: no split
    // Constants and textures both change with no quad between them, yet together they cost one
    // batch, because a task without geometry is not submitted.
    m_renderer->SetTextures(1, &texture, &half);
    m_renderer->AddQuad({0, 0, 1, 1}, shift, 1, &scaleU);
    m_renderer->End();
    ASSERT_EQ(s_batches.size(), 4u);
    EXPECT_EQ(s_batches[2].draw.technique, 0x1234u);
    EXPECT_EQ(s_batches[3].draw.technique, 0x1234u) << "a new task keeps the state";
    EXPECT_NE(s_batches[3].textures[2], s_batches[2].textures[2]);
    const Batch& last = s_batches[3];
    ASSERT_EQ(last.quads.size(), 4u);
    // x is 0 before the transform and 100 after it.
    EXPECT_FLOAT_EQ(last.quads[0].x, 100);
    // Set 0 from the texture rectangle, scaled in u; set 1 the whole texture.
    EXPECT_FLOAT_EQ(last.quads[0].tex[0][0], 1.0f);
    // v is flipped, so the corner at y0 takes the rectangle's lower edge, 0.5. Its u is 0.5 * 2 =
    // 1.
    EXPECT_FLOAT_EQ(last.quads[0].tex[0][1], 0.5f);
    // The opposite corner has u = 1 * 2 = 2. The matrix count passed was 1, so set 1 keeps its
    // plain u of 1 in the next check.
    EXPECT_FLOAT_EQ(last.quads[3].tex[0][0], 2.0f);
    EXPECT_FLOAT_EQ(last.quads[3].tex[1][0], 1.0f);
}

TEST_F(GrRender2dTest, EachTextPageIsOneTask) {
    CGrFont* font = GrFontCreateDefault();
    const std::u16string line(90, u'W');
    TArray<GrFontPage> pages;
    // Lays the line out once directly, just to learn how many pages it takes. The renderer's own
    // text must then produce the same number of batches.
    GrFontBuildModel(font, line.c_str(), 90, 21.0f, 0, 0, {-1e6f, -1e6f, 1e6f, 1e6f}, {255, 255, 255, 255}, 0,
                     &pages);
    const uint32_t pageCount = pages.Count();
    // With a single page, one task per page would look the same as one task per text, so the line
    // must be long enough for several.
    ASSERT_GE(pageCount, 3u);
    pages.Clear();
    const uint32_t text = m_renderer->CreateText(
        {font, line.c_str(), 90, 0, {255, 255, 255, 255}, 21.0f, {-1e6f, -1e6f, 1e6f, 1e6f}});
    m_renderer->Begin();
    m_renderer->SetMaterial(m_material);
    m_renderer->AddText(text, 5, 7);
    m_renderer->End();
    ASSERT_EQ(s_batches.size(), pageCount);
    for (const Batch& batch : s_batches) {
        EXPECT_EQ(batch.draw.type, 33u);
        // A page is drawn as a single quad, so 4 vertices and 6 indices.
        EXPECT_EQ(batch.vertexCount, 4u);
        EXPECT_EQ(batch.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
        // The position travels in the draw's matrix and not in the vertices. The matrix is flat,
        // row after row: index 3 is row 0, column 3, and index 7 is row 1, column 3.
        EXPECT_FLOAT_EQ(batch.draw.transform[3], 5.0f) << "translated by the position";
        EXPECT_FLOAT_EQ(batch.draw.transform[7], 7.0f);
        EXPECT_NE(batch.textures[2], m_material->m_textureSet->GetId()) << "the page's own texture set";
    }
    m_renderer->DestroyText(text);
    GrFontFrame();
    // The font is let go last, after the pages and the text made from it.
    GrFontRelease(font);
}

TEST_F(GrRender2dTest, GeosetsDrawWithTheirBufferAndTransform) {
    // Five floats a vertex: three for the position, then u and v.
    const float vertices[3][5] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}};
    const uint16_t indices[3] = {0, 1, 2};
    GrGeoSet* geoset = GrGeoCreate(3, GR_RENDER2D_TEXT_FVF, vertices, 3, indices, MemCategoryGetGr(), 1);
    ASSERT_NE(geoset, nullptr);
    Matrix43 transform = IDENTITY;
    transform.m[1][3] = 9;
    m_renderer->Begin();
    m_renderer->SetMaterial(m_material);
    Quad(0, 0, 1, 1);
    m_renderer->AddGeosetTransformed(geoset, transform);
    Quad(0, 0, 1, 1);
    m_renderer->End();
    // Quad, geoset, quad. The geoset draws from its own buffers, so the quads on either side
    // cannot merge across it.
    ASSERT_EQ(s_batches.size(), 3u);
    uint32_t ids[2];
    GrGeoGetIds(geoset, ids);
    const GrRender2dDrawRecord& draw = s_batches[1].draw;
    EXPECT_EQ(draw.type, 34u);
    // The first id from GrGeoGetIds is the geometry and the second its vertex buffer.
    EXPECT_EQ(draw.geometryId, ids[0]);
    EXPECT_EQ(draw.vertexBufferId, ids[1]);
    // Row 1, column 3 of the transform, which is 1 * 4 + 3 = 7 in the flat array.
    EXPECT_FLOAT_EQ(draw.transform[7], 9.0f);
    EXPECT_EQ(s_batches[2].vertexCount, 4u) << "the quad after the geoset starts a task of its own";
    GrGeoRelease(geoset);
}

TEST_F(GrRender2dTest, EndRightAfterBeginSubmitsNothingAndLetsTheFrustumGo) {
    GrFrustum* frustum = GrTransGetFrustum();
    // Read before Begin, so the test depends on the change in the count and not on who else holds
    // the frustum.
    const uint32_t refs = frustum->GetRefCount();
    m_renderer->Begin();
    EXPECT_TRUE(m_renderer->IsInBegin());
    // Begin takes one reference to the current frustum and End gives it back, even when nothing
    // was drawn.
    EXPECT_EQ(frustum->GetRefCount(), refs + 1);
    m_renderer->End();
    EXPECT_FALSE(m_renderer->IsInBegin());
    EXPECT_TRUE(s_batches.empty());
    EXPECT_EQ(frustum->GetRefCount(), refs);
}

TEST_F(GrRender2dTest, MisuseIsAnAssertion) {
    // The task list head is null outside Begin and End, and the renderer uses that to notice calls
    // made out of order. A second Begin trips over the opposite condition.
    EXPECT_ASSERTION(Quad(0, 0, 1, 1), "m_taskHead != NULL");
    EXPECT_ASSERTION(m_renderer->SetViewport({0, 0, 0.5f, 0.5f}), "m_taskHead != NULL");
    m_renderer->Begin();
    EXPECT_ASSERTION(m_renderer->Begin(), "m_taskHead == NULL");
    // Nothing was pushed, so the viewport stack is empty.
    EXPECT_ASSERTION(m_renderer->PopViewport(), "m_viewportStack.Count()");
    EXPECT_ASSERTION(m_renderer->AddText(12345, 0, 0), "text != NULL");
    // The texture matrix count is checked against the number of coordinate sets a quad vertex has.
    EXPECT_ASSERTION(m_renderer->AddQuad({0, 0, 1, 1}, IDENTITY, 5, nullptr), "texCoordCount <= QuadVertex::TexCoords");
    m_renderer->End();
}

TEST_F(GrRender2dTest, ImagesGiveTexturesAndRectanglesAndViewportsComeBack) {
    GrTexture* texture = Texture(8, 8);
    // An image ties a texture to a part of it, so SetImages can supply the texture and the
    // rectangle in one call.
    const uint32_t image = m_renderer->CreateImage(texture, {0.25f, 0.5f, 0.75f, 1.0f});
    m_renderer->Begin();
    m_renderer->SetMaterial(m_material);
    m_renderer->PushViewport();
    m_renderer->SetViewport({0, 0, 0.5f, 0.5f});
    m_renderer->SetImages(1, &image);
    Quad(0, 0, 1, 1);
    // Brings back the full viewport saved by PushViewport. It differs from the half-size one, so
    // the next quad starts a new task.
    m_renderer->PopViewport();
    Quad(0, 0, 1, 1);
    m_renderer->End();
    m_renderer->DestroyImage(image);
    m_renderer->DestroyImage(image);  // no longer registered: nothing
    ASSERT_EQ(s_batches.size(), 2u) << "popping the viewport splits the task";
    EXPECT_NE(s_batches[0].textures[2], m_material->m_textureSet->GetId());
    EXPECT_EQ(s_batches[1].textures[2], s_batches[0].textures[2]) << "the texture set stays";
    ASSERT_EQ(s_batches[0].quads.size(), 4u);
    EXPECT_FLOAT_EQ(s_batches[0].quads[0].tex[0][0], 0.25f);
    // The v flip again: corner 0 takes the rectangle's y1, 1.0, and corner 3 takes its y0, 0.5.
    EXPECT_FLOAT_EQ(s_batches[0].quads[0].tex[0][1], 1.0f);
    EXPECT_FLOAT_EQ(s_batches[0].quads[3].tex[0][0], 0.75f);
    EXPECT_FLOAT_EQ(s_batches[0].quads[3].tex[0][1], 0.5f);
    EXPECT_FLOAT_EQ(s_batches[0].quads[0].tex[1][0], 0.0f) << "set 1 spans the whole texture";
    EXPECT_FLOAT_EQ(s_batches[1].quads[0].tex[0][0], 0.25f) << "the rectangles last until End";
}

TEST_F(GrRender2dTest, AQuadBufferIsWrittenAgainOnlyOnceTheDeviceLetsItGo) {
    m_renderer->Begin();
    m_renderer->SetMaterial(m_material);
    Quad(0, 0, 10, 20);
    m_renderer->End();
    // The device still holds the first frame's buffer: the next frame writes
    // into another, and the first keeps its quad.
    m_renderer->Begin();
    m_renderer->SetMaterial(m_material);
    Quad(1, 1, 2, 2);
    Quad(3, 3, 4, 4);
    m_renderer->End();
    ASSERT_EQ(s_batches.size(), 2u);
    const uint32_t first = s_batches[0].draw.geometryId, second = s_batches[1].draw.geometryId;
    EXPECT_NE(first, second);
    // Still 4, although the second frame added 8 vertices: they went to another buffer.
    ASSERT_EQ(GrDynasetDdiGetVertexCount(first), 4u);
    GrRender2dQuadVertex kept[4];
    uint16_t keptIndices[6];
    uint32_t transformed = 0;
    // Asks the buffer itself again by id. The copy in s_batches was taken when the batch was
    // submitted and could not show a later overwrite.
    GrDynasetDdiOutput(4, kept, GR_RENDER2D_QUAD_FVF, 6, keptIndices, first, s_batches[0].draw.matrixId, nullptr, 0,
                       nullptr, &transformed, 0);
    // Vertex 3 is the (x1, y1) corner, (10, 20) for the first frame's quad.
    EXPECT_FLOAT_EQ(kept[3].x, 10.0f);
    EXPECT_FLOAT_EQ(kept[3].y, 20.0f);
    // Once the device has let go, a buffer comes back empty for a new task.
    GrDeviceFlush();
    m_renderer->Begin();
    m_renderer->SetMaterial(m_material);
    Quad(5, 5, 6, 6);
    m_renderer->End();
    ASSERT_EQ(s_batches.size(), 3u);
    const Batch& reused = s_batches[2];
    // Either released buffer may be handed out, so the test does not fix which one.
    EXPECT_TRUE(reused.draw.geometryId == first || reused.draw.geometryId == second);
    // Exactly one quad: leftovers from an earlier frame would raise the count to 8 or 12, and the
    // indices would not start at 0.
    EXPECT_EQ(reused.vertexCount, 4u);
    EXPECT_EQ(reused.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    ASSERT_EQ(reused.quads.size(), 4u);
    EXPECT_FLOAT_EQ(reused.quads[0].x, 5.0f);
}

TEST_F(GrRender2dTest, RotatedQuadsKeepEveryCornersTransform) {
    // A rotation with a translation and depth: each corner is m0 x + m1 y + m3
    // per row, exactly.
    const Matrix43 turn = {{{0.6f, -0.8f, 0, 3}, {0.8f, 0.6f, 0, -2}, {0.25f, 0.5f, 0, 0.125f}}};
    const GrRender2dRect rect = {1.5f, -2.25f, 7.75f, 4.0f};
    m_renderer->Begin();
    m_renderer->SetMaterial(m_material);
    m_renderer->AddQuad(rect, turn, 0, nullptr);
    m_renderer->End();
    ASSERT_EQ(s_batches.size(), 1u);
    ASSERT_EQ(s_batches[0].quads.size(), 4u);
    const float corners[4][2] = {{rect.x0, rect.y0}, {rect.x0, rect.y1}, {rect.x1, rect.y0}, {rect.x1, rect.y1}};
    for (int k = 0; k < 4; ++k) {
        const GrRender2dQuadVertex& v = s_batches[0].quads[k];
        const float x = corners[k][0], y = corners[k][1];
        // Compared for exact equality, so the renderer has to evaluate the sum as written here.
        // Regrouping float terms can change the last bit. For z at corner 0: 0.25 * 1.5 + 0.5 *
        // -2.25 + 0.125 = -0.625.
        EXPECT_EQ(v.x, turn.m[0][0] * x + turn.m[0][1] * y + turn.m[0][3]) << k;
        EXPECT_EQ(v.y, turn.m[1][0] * x + turn.m[1][1] * y + turn.m[1][3]) << k;
        EXPECT_EQ(v.z, turn.m[2][0] * x + turn.m[2][1] * y + turn.m[2][3]) << k;
    }
}

namespace {
using GrDeviceBenchmarkTest = GrRender2dTest;
}  // namespace

TEST_F(GrDeviceBenchmarkTest, PassesDrawTinyThenFullQuadsAndTheMediansGoToEveryMode) {
    constexpr uint32_t SAMPLES = 3;
    // A time cannot be negative, so -1 would show a result that was never written.
    float out[2] = {-1, -1};
    GrDeviceBenchmark(SAMPLES, out);
    // The first pass under the default state; the two measured ones follow
    // only when it was fast enough, else both results read 1000 ms.
    const bool measured = out[0] != 1000.0f;
    // Each sample draws two quads in batches of their own, so a pass is 3 * 2 = 6 batches: 18 when
    // all three passes run, 6 when only the first does.
    ASSERT_EQ(s_batches.size(), (measured ? 3u : 1u) * SAMPLES * 2);
    const uint64_t states[3] = {GR_RENDER2D_DEFAULT_TECHNIQUE, 0x000008A113723822ull, 0x5581};
    for (size_t i = 0; i < s_batches.size(); ++i) {
        const Batch& batch = s_batches[i];
        // With 6 batches a pass, indices 0 to 5 fall under the first state, 6 to 11 under the
        // second and 12 to 17 under the third.
        EXPECT_EQ(batch.draw.technique, states[i / (SAMPLES * 2)]) << i;
        ASSERT_EQ(batch.quads.size(), 4u) << i;
        // Vertex 3 carries x1, the quad's width here. Even batches are the tiny quads and odd ones
        // the full quads.
        EXPECT_FLOAT_EQ(batch.quads[3].x, i % 2 ? 1.0f : 0.000001f) << "a tiny quad, then the full one";
    }
    if (!measured) {
        EXPECT_EQ(out[1], 1000.0f);
    }
    for (uint32_t mode = 0; mode < GR_MODES; ++mode) {
        int32_t a = -1, b = -1;
        ASSERT_TRUE(GrDeviceGetModeMetric(mode, GR_METRIC_BENCH_A_MS, &a, false));
        ASSERT_TRUE(GrDeviceGetModeMetric(mode, GR_METRIC_BENCH_B_MS, &b, false));
        // The metric is a whole number of milliseconds, rounded to nearest with halves away from
        // zero: 2.5 would be stored as 3. Each mode must hold the same pair.
        EXPECT_EQ(a, static_cast<int32_t>(std::lround(out[0])));
        EXPECT_EQ(b, static_cast<int32_t>(std::lround(out[1])));
    }
}

// The benchmark's material reaches the device whole: an effect that fills
// with the first noise texture for the first pass, and one for each measured
// pass that binds all eight, each with a pixel shader of its own.
TEST_F(GrDeviceBenchmarkTest, TheMaterialHasAnEffectForEachPassOverItsTextures) {
    GrTexture* textures[GR_MAT_BENCHMARK_TEXTURES];
    for (GrTexture*& texture : textures)
        texture = Texture(4, 4);
    const TArray<uint8_t>& file = GrMaterialBenchmarkImage();
    GrMaterial* material = GrMaterialCreate(file.Count(), file.Data(), GR_MAT_BENCHMARK_TEXTURES, textures, 0, 0);
    ASSERT_TRUE(material);
    GrMaterialDdiInfo info{};
    GrMaterialGetDdiInfo(material, &info);
    uint32_t flags = 0, bytes = 0;
    // The effects are reached by way of the ids: the material gives its shader id, and that id
    // gives the chunk with the requested tag and version.
    const void* chunk = GrMaterialDdiGetShaderChunk(info.shaderId, TMAT_CHUNK_DX9S, TMAT_DX9S_VERSION, &flags, &bytes);
    ASSERT_TRUE(chunk) << "the material's effects were not read";
    TmatDx9Material data;
    // The chunk is raw bytes, so this and the nested structures are copied into locals instead of
    // being read in place.
    std::memcpy(&data, chunk, sizeof(data));
    EXPECT_EQ(data.samplerCount, GR_MAT_BENCHMARK_TEXTURES);
    ASSERT_EQ(data.techniqueCount, 1u);
    TmatDx9Technique technique;
    std::memcpy(&technique, data.techniques, sizeof(technique));
    ASSERT_EQ(technique.passCount, 1u);
    TmatDx9Pass pass;
    std::memcpy(&pass, technique.passes, sizeof(pass));
    const struct {
        uint64_t token;
        uint32_t samplers;
    } expected[] = {{DX9_EFFECT_DEFAULT, 1}, {GR_MAT_BENCHMARK_TOKEN_A, 8}, {GR_MAT_BENCHMARK_TOKEN_B, 8}};
    ASSERT_EQ(pass.effectCount, std::size(expected));
    std::set<uint32_t> pixelShaders;
    for (uint32_t e = 0; e < pass.effectCount; ++e) {
        TmatDx9Effect* at = nullptr;
        // pass.effects is a packed array of pointers, not of effects. Each step first copies
        // pointer number e and then the effect it points to.
        std::memcpy(&at, reinterpret_cast<const uint8_t*>(pass.effects) + e * sizeof(at), sizeof(at));
        TmatDx9Effect effect;
        std::memcpy(&effect, at, sizeof(effect));
        EXPECT_EQ(effect.token, expected[e].token) << e;
        ASSERT_EQ(effect.samplerIndexCount, expected[e].samplers) << e;
        // Sampler slot n must use texture n: slot 0 alone for the default effect, slots 0 to 7 for
        // the two measured ones.
        for (uint32_t slot = 0; slot < effect.samplerIndexCount; ++slot)
            EXPECT_EQ(TmatWord(effect.samplerIndex, slot), slot) << e;
        // The pixel shader is an index into the material's shader table, so it has to stay below
        // the shader count.
        EXPECT_LT(effect.pixelShader, data.shaderCount) << e;
        pixelShaders.insert(effect.pixelShader);
    }
    // A set drops duplicates, so three entries mean that no two effects share a pixel shader.
    EXPECT_EQ(pixelShaders.size(), std::size(expected));
    material->Release();
}
