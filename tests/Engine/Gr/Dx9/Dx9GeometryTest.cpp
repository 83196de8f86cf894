// Geoset output on the null device: static data written once and reused,
// rebuilt wider for a submodel that needs more, skinned geosets written
// every draw, release commands, and refused data. The geoset data and the
// GR layout come from a small access of the test's own: position (12
// bytes), normal (12) and colour (4).

#include <map>
#include <string>
#include <vector>

#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/Dx9/Dx9Fvf.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrGeoDdi.h"
#include "tests/Engine/Gr/GrTestDrawGeometry.h"
#include "tests/Engine/Gr/GrTestMaterial.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

// The pointers in data lead into the two vectors beside it, so the vectors must not be resized or
// reassigned without setting data again.
struct TestGeoset {
    Dx9GeosetData data;
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    bool refuse;
};
// A map keeps its entries in place when others are added, so the vertex and index pointers handed
// out stay valid until the entry goes.
std::map<uint32_t, TestGeoset> s_geosets;
// One bone as three rows of four floats: the identity without translation.
const float PALETTE[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

bool GetGeoset(uint32_t id, Dx9GeosetData* out) {
    const auto found = s_geosets.find(id);
    if (found == s_geosets.end())
        return false;
    *out = found->second.data;
    return true;
}

// Bytes per vertex: position and colour make 16, position and bone group 20. The weights flag adds
// nothing by itself.
uint32_t GrStride(uint32_t format) {
    return 12 + ((format & GR_FVF_NORMAL) ? 12 : 0) + ((format & GR_FVF_DIFFUSE) ? 4 : 0) +
           ((format & GR_FVF_GROUP) ? 8 : 0);
}

// Position, normal and colour map to the codes of the declarations.
uint32_t FvfFromGr(uint32_t format) {
    // Direct3D's own codes: 0x2 is a position, 0x10 a normal and 0x40 a diffuse colour. Other
    // format bits are dropped.
    return 0x2 | ((format & GR_FVF_NORMAL) ? 0x10 : 0) | ((format & GR_FVF_DIFFUSE) ? 0x40 : 0);
}

bool Convert(void* dest, uint32_t destFormat, const void* source, uint32_t sourceFormat, uint32_t count,
             const float*, uint32_t) {
    // No geoset id is passed in, so the geoset is recognised by its source pointer.
    for (const auto& entry : s_geosets) {
        if (entry.second.data.vertices == source && entry.second.refuse)
            return false;
    }
    const uint32_t to = GrStride(destFormat), from = GrStride(sourceFormat);
    for (uint32_t i = 0; i < count; ++i) {
        // Only the position is copied, which each format has in its first 12 bytes. The rest of
        // the vertex is zeroed, so the two strides may differ.
        std::memset(static_cast<uint8_t*>(dest) + i * to, 0, to);
        std::memcpy(static_cast<uint8_t*>(dest) + i * to, static_cast<const uint8_t*>(source) + i * from, 12);
    }
    return true;
}

// Dynasets: vertex and index counts per id; writing is counted.
std::map<uint32_t, Dx9DynasetData> s_dynasets;
unsigned s_dynasetWrites = 0;
// Raised by the lock and lowered by the unlock, so it is a balance and not a total; zero means
// each lock was left again.
unsigned s_dynasetLocks = 0;

bool DynasetLock(uint32_t id, Dx9DynasetData* out) {
    ++s_dynasetLocks;
    *out = s_dynasets[id];
    return true;
}

bool DynasetOutput(uint32_t, void* vertices, uint16_t* indices, const DdiCmdDraw&, const float*, uint32_t) {
    ++s_dynasetWrites;
    // Three vertices of 12 bytes each, so the tests' dynasets have to hold at least three. The
    // index pointer may be null, in which case only vertices are written.
    std::memset(vertices, 0, 36);
    if (indices) {
        indices[0] = 0;
        indices[1] = 1;
        indices[2] = 2;
    }
    return true;
}

void DynasetUnlock(uint32_t) { --s_dynasetLocks; }

uint32_t GetPalette(uint32_t, uint32_t, const float** palette) {
    *palette = PALETTE;
    return 1;
}

class Dx9GeometryTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        Dx9BufferStartup();
        Dx9DrawStartup();
        Dx9GeometryStartup();
        Dx9DrawSetDeclarationProc(&GrTestSetDeclaration);
        // Has to follow Dx9GeometryStartup, which installs the geometry module's own access; the
        // derived fixture below calls it again to get that access back.
        Dx9GeometrySetAccess(
            {&GetGeoset, &GrStride, &FvfFromGr, &Convert, nullptr, &DynasetLock, &DynasetOutput, &DynasetUnlock});
        // These statics live through the whole program, so what an earlier test left is cleared
        // first.
        s_dynasets.clear();
        s_dynasetWrites = s_dynasetLocks = 0;
        Dx9SceneAccess scene{};
        scene.getBonePalette = &GetPalette;
        Dx9DrawSetSceneAccess(scene);
        s_geosets.clear();
        ASSERT_TRUE(Create());
        // Material 1, with one technique of one pass, is the material that the batches below
        // select.
        GrTestMaterial material;
        material.techniques = {GrTestTechnique{}};
        material.techniques[0].passes = {{GrTestEffect{}}};
        ASSERT_TRUE(m_materials.Set(1, material));
        Mark("test");
    }

    void TearDown() override {
        // The declarations belong to the device, so they are released before the base class takes
        // the device down.
        for (auto& entry : s_grTestDeclarations) {
            if (entry.second)
                entry.second->Release();
        }
        s_grTestDeclarations.clear();
        Dx9DrawSetGeometryOutput(nullptr, nullptr);
        // The draw module's own declarations, as a later test finds them.
        Dx9DrawSetDeclarationProc(&Dx9FvfSetDeclaration);
        Dx9DrawSetSceneAccess(Dx9SceneAccess{});
        Dx9GeometrySetAccess(Dx9GeometryAccess{});
        // The handlers are registered globally and would otherwise stay in place for later tests.
        DdiSetCommandHandler(DDI_CMD_BATCH, nullptr);
        DdiSetReleaseHandler(DDI_ID_GEOSET, nullptr);
        DdiSetReleaseHandler(DDI_ID_VERTEX_BUFFER, nullptr);
        GrDeviceTest::TearDown();
    }

    static void Geoset(uint32_t id, uint32_t format, uint32_t bones = 0) {
        TestGeoset& geoset = s_geosets[id];
        // The buffer is counted in floats: a stride of 16 gives 3 * 16 / 4 = 12 of them. The
        // pointers are taken only after both vectors have their final contents.
        geoset.vertices.assign(3 * GrStride(format) / 4, 1.0f);
        geoset.indices = {0, 1, 2};
        geoset.data = Dx9GeosetData{3, geoset.vertices.data(), format, 3, geoset.indices.data(), 3, bones,
                                    MemCategoryGetDynamicGeo()};
    }

    // One batch drawing the geoset with a submodel flag word; what it locked.
    static void Draw(uint32_t geoset, uint32_t submodelFlags = 0, uint32_t type = DDI_CMD_DRAW_GEOSET) {
        // The commands lie back to back as in a real batch: the header carries the size of the
        // whole struct, and each command carries its own. Fields not set below stay zero.
        struct {
            DdiCmdBatch header;
            DdiCmdSetMaterial material;
            DdiCmdDraw draw;
        } batch{};
        batch.header = {{sizeof(DdiCmdBatch), DDI_CMD_BATCH}, sizeof(batch)};
        batch.material = {{sizeof(DdiCmdSetMaterial), DDI_CMD_SET_MATERIAL}, 1, submodelFlags};
        batch.draw.header = {sizeof(DdiCmdDraw), type};
        batch.draw.modelId = 1;
        batch.draw.geometryId = geoset;
        // Buffer ids are the geoset id plus 100, so geoset 5 is checked as buffer 105 in the
        // tests.
        batch.draw.vertexBufferId = geoset + 100;
        batch.draw.matrixId = 1;
        batch.draw.technique[0] = static_cast<uint32_t>(DX9_EFFECT_DEFAULT);
        batch.draw.passEnd = 0xFFFFFFFFu;
        EXPECT_EQ(Dx9DrawBatch(Context(), &batch.header), 0u);
        // Makes each Draw a frame of its own, so the next one starts its dynamic buffers anew.
        Dx9BuffersEndFrame(Context());
    }

    CGrTestMaterials m_materials;
};

TEST_F(Dx9GeometryTest, StaticDataIsWrittenOnceAndRebuiltWiderWhenASubmodelNeedsMore) {
    Geoset(5, 0);
    Draw(5);
    EXPECT_EQ(Calls(D3D9_NULL_Lock), 2u);  // vertices and indices
    EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 1u);
    // Geoset and vertex buffer are marked separately; with both marks set the next draw locks
    // nothing.
    EXPECT_TRUE(IGrIdIsDdiObjectMarked(DDI_ID_GEOSET, 5));
    EXPECT_TRUE(IGrIdIsDdiObjectMarked(DDI_ID_VERTEX_BUFFER, 105));
    Mark("again");
    Draw(5);
    EXPECT_EQ(Calls(D3D9_NULL_Lock), 0u);
    EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 1u);
    // A submodel that wants colour rebuilds the vertices (stride 16) ...
    Mark("colour");
    Draw(5, 0x200);
    EXPECT_EQ(Calls(D3D9_NULL_Lock), 2u);
    // The logged call ends with offset 0 and stride 16: 12 bytes of position plus 4 of colour,
    // since submodel flag 0x200 asks for a colour.
    EXPECT_EQ(Count(", 0, 16)"), 1u);
    // ... and the first submodel draws with the wider data.
    Mark("back");
    Draw(5);
    EXPECT_EQ(Calls(D3D9_NULL_Lock), 0u);
    EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 1u);
}

TEST_F(Dx9GeometryTest, AGeosetWithMoreBonesThanTheDeviceIsSkinnedEveryDrawIntoDynamicMemory) {
    // 1000 bones are more than the device can take, so the vertices are skinned on the processor
    // and the result serves one draw only.
    Geoset(6, GR_FVF_WEIGHTS | GR_FVF_GROUP, 1000);
    for (int frame = 0; frame < 2; ++frame) {
        Mark("frame");
        Draw(6);
        EXPECT_EQ(Calls(D3D9_NULL_Lock), 2u) << frame;
        // 0x2800 is D3DLOCK_DISCARD (0x2000) with D3DLOCK_NOSYSLOCK (0x800), once for the vertices
        // and once for the indices.
        EXPECT_EQ(Count("0x2800)"), 2u) << frame;  // discarding dynamic locks
        EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 1u);
    }
    EXPECT_FALSE(IGrIdIsDdiObjectMarked(DDI_ID_VERTEX_BUFFER, 106));
}

TEST_F(Dx9GeometryTest, AReleasedGeosetOutputsItsIndicesAgain) {
    Geoset(7, 0);
    Draw(7);
    // Releases geoset id 7 only. Vertex buffer 107 keeps its mark, so the next draw locks just the
    // index buffer.
    const DdiCmdReleaseObject release{{sizeof(DdiCmdReleaseObject), DDI_CMD_RELEASE_OBJECT}, DDI_ID_GEOSET, 7};
    DdiExecute(sizeof(release), &release);
    Mark("released");
    Draw(7);
    EXPECT_EQ(Calls(D3D9_NULL_Lock), 1u);
    EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 1u);
}

TEST_F(Dx9GeometryTest, RefusedVerticesAreLoggedOnceAndNotDrawn) {
    Geoset(8, 0);
    // Convert now returns false for this source. The buffer stays unmarked and nothing is drawn.
    s_geosets[8].refuse = true;
    CLogCapture log;
    Draw(8);
    Draw(8);
    EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 0u);
    EXPECT_FALSE(IGrIdIsDdiObjectMarked(DDI_ID_VERTEX_BUFFER, 108));
    unsigned lines = 0;
    for (const std::string& line : log.Take())
        lines += line.find("Exception while outputting static geoset vertices") != std::string::npos;
    EXPECT_LE(lines, 1u);
}

TEST_F(Dx9GeometryTest, DynasetsAreWrittenEveryDrawAndEmptyOnesSkipped) {
    s_dynasets[3] = {3, 0, 3, MemCategoryGetDynamicGeo()};
    // A dynaset without vertices is still locked, to learn its counts, and must be unlocked on
    // that path too.
    s_dynasets[4] = {0, 0, 3, MemCategoryGetDynamicGeo()};
    for (int frame = 0; frame < 2; ++frame) {
        Draw(3, 0, DDI_CMD_DRAW_DYNASET);
        Draw(4, 0, DDI_CMD_DRAW_DYNASET);
    }
    EXPECT_EQ(s_dynasetWrites, 2u);
    EXPECT_EQ(s_dynasetLocks, 0u);  // every lock left again
    EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 2u);
    // Two draws of the filled dynaset with two buffers each; the empty one locks no buffer.
    EXPECT_EQ(Count("0x2800)"), 4u);  // each frame discards its dynamic buffers
}

TEST(Dx9GeometryFormatTest, DrawsWidenTheGeosetFormatAsTheirSubmodelsAsk) {
    struct Case {
        uint32_t format, submodel, render, wanted;
    };
    // 0x200 asks for a colour, 0x800 for a normal and 0x1000 for a packed frame. A frame satisfies
    // a wish for a normal and replaces separate vectors, but one already present leaves the format
    // unchanged. Render flag 0x40000000 suppresses the frame.
    const Case cases[] = {
        {0x0, 0x200, 0, GR_FVF_DIFFUSE},
        {GR_FVF_DIFFUSE, 0x200, 0, GR_FVF_DIFFUSE},
        {0x0, 0x800, 0, GR_FVF_NORMAL},
        {GR_FVF_TANGENT_FRAME, 0x800, 0, GR_FVF_TANGENT_FRAME},
        {GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT, 0x1000, 0, GR_FVF_TANGENT_FRAME},
        {GR_FVF_NORMAL, 0x1000, 0x40000000, GR_FVF_NORMAL},
        {GR_FVF_TANGENT_FRAME | GR_FVF_NORMAL, 0x1000, 0, GR_FVF_TANGENT_FRAME | GR_FVF_NORMAL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dx9GrFvfForDraw(c.format, c.submodel, c.render), c.wanted) << c.format << " " << c.submodel;
}

// The geometry module's own geosets, formats and declarations.
class Dx9GeometryJoinTest : public Dx9GeometryTest {
protected:
    void SetUp() override {
        Dx9GeometryTest::SetUp();
        // Undoes the test access that the base SetUp installed, so geosets made by GrGeoCreate are
        // found.
        Dx9GeometryStartup();
        Dx9DrawSetDeclarationProc(&Dx9FvfSetDeclaration);
    }
};

TEST_F(Dx9GeometryJoinTest, AGeosetOfTheGeometryModuleIsOutputOnceUnlessItsDrawsSortItsTriangles) {
    const float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint16_t indices[3] = {0, 1, 2};
    GrGeoSet* geoset = GrGeoCreate(3, GR_FVF_POSITION, vertices, 3, indices, MemCategoryGetDynamicGeo(), 1);
    ASSERT_TRUE(geoset);
    uint32_t ids[2] = {};
    // The first id names the geoset and the second its vertex buffer; the draw below needs both.
    GrGeoGetIds(geoset, ids);
    // Static data is written once; triangles sorted per draw are written
    // again at every draw into dynamic memory, the vertices kept.
    for (const uint32_t renderFlags : {0u, GR_GEO_SORT_DEPTH_SUM}) {
        for (int frame = 0; frame < 2; ++frame) {
            Mark("frame");
            struct {
                DdiCmdBatch header;
                DdiCmdSetMaterial material;
                DdiCmdDraw draw;
            } batch{};
            batch.header = {{sizeof(DdiCmdBatch), DDI_CMD_BATCH}, sizeof(batch)};
            batch.material = {{sizeof(DdiCmdSetMaterial), DDI_CMD_SET_MATERIAL}, 1, 0};
            batch.draw.header = {sizeof(DdiCmdDraw), DDI_CMD_DRAW_GEOSET};
            batch.draw.modelId = 1;
            batch.draw.geometryId = ids[0];
            batch.draw.vertexBufferId = ids[1];
            batch.draw.matrixId = 1;
            batch.draw.renderFlags = renderFlags;
            batch.draw.technique[0] = static_cast<uint32_t>(DX9_EFFECT_DEFAULT);
            batch.draw.passEnd = 0xFFFFFFFFu;
            EXPECT_EQ(Dx9DrawBatch(Context(), &batch.header), 0u);
            Dx9BuffersEndFrame(Context());
            EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 1u);
            // Static data takes two locks in the first frame and none in the second. Sorted
            // triangles take one lock per draw, for the indices.
            const unsigned locks = renderFlags ? 1u : (frame == 0 ? 2u : 0u);
            EXPECT_EQ(Calls(D3D9_NULL_Lock), locks) << renderFlags << " " << frame;
            // Only the very first draw makes a declaration; the later ones find it by its code, as
            // the vertex format does not change.
            EXPECT_EQ(Calls(D3D9_NULL_CreateVertexDeclaration), !renderFlags && frame == 0 ? 1u : 0u);
        }
    }
    GrGeoRelease(geoset);
}

// A dynaset of one triangle that counts its outputs.
class CTriangleDynaset final : public GrDynaset {
public:
    static CTriangleDynaset* Make() {
        CTriangleDynaset* dynaset = MemNew<CTriangleDynaset>(MemCategoryGetDynamicGeo());
        // This reference belongs to the test, which gives it back with Release at its end.
        dynaset->AddRef();
        return dynaset;
    }
    uint32_t GetFvf() override { return GR_FVF_POSITION; }
    bool LosesInformation(uint32_t) override { return false; }
    uint32_t Output(const GrDynasetOutputArgs& args) override {
        ++m_outputs;
        // Three positions of 12 bytes, matching the vertex count and format reported by this
        // class.
        std::memset(args.vertices, 0, 36);
        for (uint16_t i = 0; i < 3; ++i)
            args.indices[i] = i;
        return 0;
    }
    uint32_t GetIndexCount() override { return 3; }
    uint32_t GetVertexCount() override { return 3; }
    unsigned m_outputs = 0;

private:
    // Constructor and destructor are private, so objects come from MemNew and end through their
    // reference count, never on the stack.
    friend struct ::MemAccess;
    CTriangleDynaset() : GrDynaset(0, 0) {}
    ~CTriangleDynaset() override = default;
};

TEST_F(Dx9GeometryJoinTest, ADynasetOfTheGeometryModuleWritesItselfAtEveryDraw) {
    CTriangleDynaset* dynaset = CTriangleDynaset::Make();
    for (int frame = 0; frame < 2; ++frame)
        Draw(dynaset->GetId(), 0, DDI_CMD_DRAW_DYNASET);
    // Read before the release below, which may destroy the object.
    EXPECT_EQ(dynaset->m_outputs, 2u);
    EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 2u);
    dynaset->Release();
}

}  // namespace
