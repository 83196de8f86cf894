// The engine's drawing on the OpenGL back end, each read back through
// GrDeviceReadPixels and compared with a small PNG golden at 2/255 a
// channel (VL_UPDATE_GOLDENS=1 writes them again):
// - generated vertex shaders through the draw path: a material whose pass
//   asks for a generated shader, a batch of draw records and the draw
//   path's own constants (camera, world, bone palette, instance stream,
//   haze). Each scene's vertices are also run through the CPU shader
//   interpreter with the very stream and constants the device drew with,
//   and the screen box of those positions must be the box of the pixels
//   drawn: a swapped weight, a wrong instance row or a billboard turned the
//   wrong way moves the pixels away from it;
// - the built-in materials on quads, queued as render items and drawn
//   through the material's passes;
// - a draw's own pixel constant on both sides of the depth copy;
// - the 2D renderer's quads and text, through the dynaset output and the
//   draw path; the quads must cover exactly their rectangles.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Gr/D3d9/D3d9Programs.h"
#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Fvf.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/Dx9/Dx9ShaderInt.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrFontModel.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrRender2d.h"
#include "Engine/Gr/GrTrans.h"
#include "tests/Engine/Gr/GrTestMaterial.h"
#include "tests/Engine/Gr/GrTestRenderItems.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Gr/Gl/GlTestContext.h"
#include "tests/Support/TestImage.h"
#include "tests/Support/TestShaderInterp.h"

namespace {

constexpr uint32_t SIZE = 64;
constexpr int TOLERANCE = 2;
// How far (in pixels) the drawn pixels' box may sit from the box of the
// interpreter's screen positions: pixel centres fall up to half a pixel
// inside an edge, and a corner's own pixel may stay empty.
constexpr float BOX_SLACK = 1.5f;

std::string Golden(const char* name) { return std::string(VL_SOURCE_DIR) + "/tests/Engine/Gr/Golden/" + name; }

TestImage ReadFrame() {
    std::vector<uint32_t> argb(SIZE * SIZE);
    const uint32_t size[2] = {SIZE, SIZE};
    GrDeviceReadPixels(GR_FORMAT_ARGB_8888, size, argb.data());
    TestImage image;
    image.width = image.height = static_cast<int>(SIZE);
    for (uint32_t pixel : argb) {
        image.rgb.push_back(static_cast<uint8_t>(pixel >> 16));
        image.rgb.push_back(static_cast<uint8_t>(pixel >> 8));
        image.rgb.push_back(static_cast<uint8_t>(pixel));
    }
    return image;
}

uint32_t Word(uint32_t source, uint32_t space, uint32_t bits = 0) { return source | space << 5 | bits; }

// D3DCOLOR as a shader reads it: (r, g, b, a) from 0xAARRGGBB.
void ColorToFloats(uint32_t c, float out[4]) {
    out[0] = static_cast<float>(c >> 16 & 0xFF) / 255.0f;
    out[1] = static_cast<float>(c >> 8 & 0xFF) / 255.0f;
    out[2] = static_cast<float>(c & 0xFF) / 255.0f;
    out[3] = static_cast<float>(c >> 24) / 255.0f;
}

// One vertex of a scene, written into the buffer in the layout of the
// format code's declaration and given to the interpreter in the generator's
// input registers.
struct Vertex {
    float pos[3];
    uint32_t color = 0xFFFFFFFF;
    uint32_t weights = 0;     // D3DCOLOR
    uint8_t indices[4] = {};  // UBYTE4
    float set[2][2] = {};
};

struct Mesh {
    uint32_t fvf;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
};

uint32_t Stride(uint32_t fvf) {
    return 12 + ((fvf & D3DFVF_BLENDWEIGHT_COLOR) ? 4 : 0) + ((fvf & 0x400E) == D3DFVF_XYZB1 ? 4 : 0) +
           ((fvf & D3DFVF_DIFFUSE) ? 4 : 0) + 8 * (fvf >> 8 & 0xF);
}

std::vector<uint8_t> VertexBytes(const Mesh& mesh) {
    std::vector<uint8_t> bytes;
    const auto put = [&bytes](const void* data, size_t size) {
        const uint8_t* at = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), at, at + size);
    };
    for (const Vertex& v : mesh.vertices) {
        put(v.pos, 12);
        if (mesh.fvf & D3DFVF_BLENDWEIGHT_COLOR)
            put(&v.weights, 4);
        if ((mesh.fvf & 0x400E) == D3DFVF_XYZB1)
            put(v.indices, 4);
        if (mesh.fvf & D3DFVF_DIFFUSE)
            put(&v.color, 4);
        for (uint32_t s = 0; s < (mesh.fvf >> 8 & 0xF); ++s)
            put(v.set[s], 8);
    }
    return bytes;
}

// The generator's input registers: v0 position, v1 bone indices, v2
// weights, v6 colour, v7 on the texture sets, then the instance rows and
// the instance colour.
void VertexInputs(const Mesh& mesh, const Vertex& v, const float* instanceRows, uint32_t instanceColor,
                  TestShaderRegs* regs) {
    std::memset(regs->v, 0, sizeof(regs->v));
    std::memcpy(regs->v[0], v.pos, 12);
    regs->v[0][3] = 1.0f;
    for (int i = 0; i < 4; ++i)
        regs->v[1][i] = v.indices[i];
    ColorToFloats(v.weights, regs->v[2]);
    ColorToFloats(v.color, regs->v[6]);
    const uint32_t sets = mesh.fvf >> 8 & 0xF;
    for (uint32_t s = 0; s < sets; ++s) {
        regs->v[7 + s][0] = v.set[s][0];
        regs->v[7 + s][1] = v.set[s][1];
        regs->v[7 + s][3] = 1.0f;
    }
    if (instanceRows) {
        for (uint32_t row = 0; row < 3; ++row)
            std::memcpy(regs->v[7 + sets + row], instanceRows + 4 * row, 16);
        ColorToFloats(instanceColor, regs->v[7 + sets + 3]);
    }
}

// ---- What the scene side hands the draw path ----

std::map<uint32_t, Mesh> s_meshes;  // by geometry id

void OutputMesh(DxContext* context, const DdiCmdDraw& draw, uint32_t, Dx9DrawOutput* out) {
    const auto found = s_meshes.find(draw.geometryId);
    if (found == s_meshes.end())
        return;
    const Mesh& mesh = found->second;
    const std::vector<uint8_t> bytes = VertexBytes(mesh);
    const uint32_t count = static_cast<uint32_t>(mesh.vertices.size());
    CDxBufferAllocator* pool = Dx9BuffersGetAllocator(context);
    uint32_t fvf = 0;
    out->vertexAlloc = pool->AllocVertex(context, mesh.fvf, Stride(mesh.fvf), count, &fvf, true,
                                         MemCategoryGetDynamicGeo());
    out->indexAlloc = pool->Alloc(context, false, 2, static_cast<uint32_t>(mesh.indices.size()), true,
                                  MemCategoryGetDynamicGeo());
    if (!out->vertexAlloc || !out->indexAlloc)
        return;
    out->fvf = fvf;
    out->vertexCountUsed = count;
    std::memcpy(pool->Lock(context, out->vertexAlloc), bytes.data(), bytes.size());
    pool->Unlock(out->vertexAlloc);
    std::memcpy(pool->Lock(context, out->indexAlloc), mesh.indices.data(), 2 * mesh.indices.size());
    pool->Unlock(out->indexAlloc);
}

// Two cameras looking down +z through an orthographic projection that
// maps one unit to one pixel about the frame's centre, depth 0.25 + z / 20:
// the rolled matrix turned by 30 degrees about the view axis, any other
// unturned. (Far from the id objects' numbers, which the material test's
// items use.)
constexpr float ROLL = 0.5235988f;
constexpr uint32_t ROLLED_MATRIX = 0x7100;

void RollView(float view[16]) {
    const float c = std::cos(ROLL), s = std::sin(ROLL);
    const float m[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(view, m, sizeof(m));
}

bool Camera(uint32_t matrixId, float view[16], float projection[16], float eye[4], float values[2]) {
    constexpr float k = 2.0f / SIZE;
    const float p[16] = {k, 0, 0, 0, 0, k, 0, 0, 0, 0, 0.05f, 0, 0, 0, 0.25f, 1};
    std::memcpy(projection, p, sizeof(p));
    for (int i = 0; i < 16; ++i)
        view[i] = i % 5 == 0 ? 1.0f : 0.0f;
    if (matrixId == ROLLED_MATRIX)
        RollView(view);
    const float at[4] = {0, 0, -20, 1};
    std::memcpy(eye, at, sizeof(at));
    values[0] = values[1] = 0.0f;
    return true;
}

// Model 1 carries the skinning palette; every other model the identity
// world. Model 2 has three coloured instances.
// (Far from the id objects' numbers, which the material test's items use.)
constexpr uint32_t SKINNED_MODEL = 0x7001, INSTANCED_MODEL = 0x7002, PLAIN_MODEL = 0x7003;
constexpr float IDENTITY_ROWS[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
// Bone 0 is the world; bones 1-3 move the mesh into the top left quarter.
constexpr float PALETTE[4][12] = {
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0},
    {1, 0, 0, -22, 0, 1, 0, 20, 0, 0, 1, 2},
    {1, 0, 0, -12, 0, 1, 0, 14, 0, 0, 1, 4},
    {0, -1, 0, -16, 1, 0, 0, 22, 0, 0, 1, 6},  // turned a quarter
};
constexpr float INSTANCES[3][12] = {
    {1, 0, 0, 9, 0, 1, 0, 24, 0, 0, 1, 0},
    {1, 0, 0, 24, 0, 1, 0, 22, 0, 0, 1, 1},
    {0, 1, 0, 16, -1, 0, 0, 8, 0, 0, 1, 2},  // turned a quarter
};
constexpr uint32_t INSTANCE_COLORS[3] = {0xFFE03030, 0xFF30E030, 0xFF3060F0};
constexpr uint32_t INSTANCE_VISIBLE[1] = {0x7};

uint32_t BonePalette(uint32_t modelId, uint32_t, const float** palette) {
    if (modelId == SKINNED_MODEL) {
        *palette = PALETTE[0];
        return 4;
    }
    *palette = IDENTITY_ROWS;
    return 1;
}

void Instances(uint32_t modelId, uint32_t, uint32_t* count, const float** transforms, const uint32_t** colors,
               uint32_t* visible, const uint32_t** visibility) {
    if (modelId != INSTANCED_MODEL)
        return;
    *count = 3;
    *transforms = INSTANCES[0];
    *colors = INSTANCE_COLORS;
    *visible = 3;
    *visibility = INSTANCE_VISIBLE;
}

// A batch written record by record.
class CBatchBytes {
public:
    CBatchBytes() { Put(DdiCmdBatch{{sizeof(DdiCmdBatch), DDI_CMD_BATCH}, 0}); }

    void Material(uint32_t shaderId) {
        Put(DdiCmdSetMaterial{{sizeof(DdiCmdSetMaterial), DDI_CMD_SET_MATERIAL}, shaderId, 0});
    }

    // constants: the draw's own token constants (tokens ascending), which
    // must stay until the batch is drawn.
    void Draw(uint32_t geometry, uint32_t modelId, uint32_t matrixId, uint32_t renderFlags, uint32_t constants = 0,
              const uint32_t* tokens = nullptr, const float (*values)[4] = nullptr) {
        DdiCmdDraw draw{};
        draw.header = {sizeof(DdiCmdDraw), DDI_CMD_DRAW_GEOSET};
        draw.modelId = modelId;
        draw.geometryId = geometry;
        draw.matrixId = matrixId;
        draw.renderFlags = renderFlags;
        draw.technique[0] = static_cast<uint32_t>(DX9_EFFECT_DEFAULT);
        draw.passEnd = 0xFFFFFFFFu;
        draw.extraCount = constants;
        draw.extraTokens = tokens;
        draw.extraValues = values;
        Put(draw);
    }

    const DdiCmdBatch* Done() {
        reinterpret_cast<DdiCmdBatch*>(m_bytes.data())->total = static_cast<uint32_t>(m_bytes.size());
        return reinterpret_cast<const DdiCmdBatch*>(m_bytes.data());
    }

private:
    template <class T>
    void Put(const T& record) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof(T));
    }
    std::vector<uint8_t> m_bytes;
};

// A screen box: left, top, right, bottom in pixels.
struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    void Add(float x, float y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

// The box of the pixels in a quarter of the frame that differ from black.
Box DrawnBox(const TestImage& image, int left, int top) {
    Box box;
    for (int y = top; y < top + static_cast<int>(SIZE) / 2; ++y) {
        for (int x = left; x < left + static_cast<int>(SIZE) / 2; ++x) {
            const uint8_t* p = image.At(x, y);
            if (p[0] > 8 || p[1] > 8 || p[2] > 8) {
                box.Add(static_cast<float>(x), static_cast<float>(y));
                box.Add(static_cast<float>(x + 1), static_cast<float>(y + 1));
            }
        }
    }
    return box;
}

struct Scene {
    const char* name;
    uint32_t geometry;
    uint32_t modelId;
    uint32_t matrixId;
    uint32_t renderFlags;
    uint32_t hazeMode;
    std::vector<uint32_t> texGen;
    int left, top;  // the quarter it draws in
};

class GlDrawGolden : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        const char* reason = "";
        if (!GlTestSharedContext(&reason))
            GTEST_SKIP() << reason;
        Dx9ShaderStartup();
        Dx9BufferStartup();
        Dx9DrawStartup();
        GlTestBackEndStartup();
        D3d9SelectBackEnd("gl");
        Dx9DrawSetGeometryOutput(&OutputMesh, &OutputMesh);
        Dx9DrawSetDeclarationProc(&Dx9FvfSetDeclaration);
        Dx9SceneAccess access{};
        access.getCamera = &Camera;
        access.getBonePalette = &BonePalette;
        access.getInstances = &Instances;
        Dx9DrawSetSceneAccess(access);
        ASSERT_TRUE(Start());
        ASSERT_TRUE(Context()->desc.devCaps & 0x1000);
        ASSERT_GE(Dx9ShaderBoneCount(Context()), 4u);
        TArray<uint32_t> words;
        D3d9TokError error;
        // The pixel shader shows the first generated output as the colour.
        ASSERT_TRUE(D3d9TokAssemble("ps_2_0\ndcl t0\nmov oC0, t0\n", &words, &error)) << error.text;
        m_pixelShader.words.assign(words.begin(), words.end());
        m_pixelShader.instructionCount = 1;
    }

    // Opens the device as a start of the client does.
    bool Start() {
        if (!Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, SIZE, SIZE))
            return false;
        DdiExecute(0, nullptr);
        Context()->inScene = false;
        // Automatic instancing is on, as on a device that has it.
        Context()->switchA = 1;
        return true;
    }

    void TearDown() override {
        Dx9DrawSetGeometryOutput(nullptr, nullptr);
        Dx9DrawSetDeclarationProc(&Dx9FvfSetDeclaration);
        Dx9DrawSetSceneAccess(Dx9SceneAccess{});
        DdiSetCommandHandler(DDI_CMD_BATCH, nullptr);
        s_meshes.clear();
        GrDeviceTest::TearDown();
    }

    // Draws the scene's batch, then runs its vertices through the
    // interpreter with the shader and the constants the device drew with;
    // the box of their screen positions.
    // fromCache: the shader was made before the draw (from a loaded cache),
    // so the draw generates none.
    // The frame of the two-start tests: three generated shaders' scenes.
    TestImage ThreeScenesFrame(bool fromCache);

    Box Draw(const Scene& scene, uint32_t shaderId, bool fromCache = false) {
        SCOPED_TRACE(scene.name);
        Box box;
        GrTestMaterial material;
        material.shaders = {m_pixelShader};
        GrTestTechnique technique;
        GrTestEffect effect;
        effect.texGen = scene.texGen;
        effect.renderStates = {1u << D3DRS_CULLMODE, 0, 1};  // no culling
        technique.passes = {{effect}};
        material.techniques = {technique};
        EXPECT_TRUE(m_materials.Set(shaderId, material));
        DxContext* context = Context();
        context->hazeMode = scene.hazeMode;
        CBatchBytes batch;
        batch.Material(shaderId);
        batch.Draw(scene.geometry, scene.modelId, scene.matrixId, scene.renderFlags);
        CDx9VertexShaderCache* cache = context->shaders->vertexShaders;
        const uint32_t generated = Dx9VertexShaderCacheGenerations(cache);
        EXPECT_EQ(Dx9DrawBatch(context, batch.Done()), 0u);
        const uint32_t made = fromCache ? 0 : 1;
        EXPECT_EQ(Dx9VertexShaderCacheGenerations(cache), generated + made) << "the pass drew no generated shader";

        // The draw's key again: found in the cache, not generated anew.
        const Mesh& mesh = s_meshes[scene.geometry];
        const bool instanced = scene.modelId == INSTANCED_MODEL;
        Dx9VertexBind bind{};
        bind.vertexFormat = mesh.fvf | (instanced ? DX_FVF_INSTANCE_COLOR : 0);
        const uint32_t key = Dx9ShaderDrawKeyWord(context, 0, scene.renderFlags, bind, 0x200);
        const TArray<uint32_t>* map = nullptr;
        IDirect3DVertexShader9* shader =
            Dx9VertexShaderCacheFind(cache, context->device, &map, key, bind.vertexFormat,
                                     static_cast<uint32_t>(scene.texGen.size()), scene.texGen.data(),
                                     Dx9ShaderBoneCount(context), 0, 0x200);
        EXPECT_EQ(Dx9VertexShaderCacheGenerations(cache), generated + made) << "the draw used another key";
        if (!shader) {
            ADD_FAILURE() << "no shader for the key";
            return box;
        }
        uint32_t bytes = 0;
        EXPECT_EQ(shader->GetFunction(nullptr, &bytes), D3D_OK);
        std::vector<uint32_t> words(bytes / 4);
        EXPECT_EQ(shader->GetFunction(words.data(), &bytes), D3D_OK);
        TestShaderRegs regs;
        EXPECT_EQ(context->device->GetVertexShaderConstantF(0, regs.c[0], 256), D3D_OK);
        const uint32_t instances = instanced ? 3 : 1;
        for (uint32_t i = 0; i < instances; ++i) {
            for (const Vertex& v : mesh.vertices) {
                VertexInputs(mesh, v, instanced ? INSTANCES[i] : nullptr, INSTANCE_COLORS[i], &regs);
                std::string error;
                if (!TestShaderRunWords(words.data(), static_cast<uint32_t>(words.size()), &regs, &error)) {
                    ADD_FAILURE() << error;
                    return box;
                }
                const float w = regs.oPos[3];
                box.Add((regs.oPos[0] / w + 1.0f) * 0.5f * SIZE, (1.0f - regs.oPos[1] / w) * 0.5f * SIZE);
            }
        }
        return box;
    }

    CGrTestMaterials m_materials;
    GrTestShader m_pixelShader;
};

Mesh SkinnedMesh() {
    // Two triangles over bones 1-3: the first with one bone a corner, the
    // second with four weights a corner, whose weight x goes with the index
    // in byte z (the colour's swizzle).
    Mesh mesh{D3DFVF_XYZB1 | D3DFVF_LASTBETA_D3DCOLOR | D3DFVF_BLENDWEIGHT_COLOR | D3DFVF_DIFFUSE, {}, {}};
    auto vertex = [&mesh](float x, float y, uint32_t color, uint32_t weights, std::array<uint8_t, 4> indices) {
        Vertex v{{x, y, 0}};
        v.color = color;
        v.weights = weights;
        std::memcpy(v.indices, indices.data(), 4);
        mesh.vertices.push_back(v);
    };
    vertex(-6, -6, 0xFFFF4040, 0x00FF0000, {0, 0, 1, 0});
    vertex(6, -6, 0xFF40FF40, 0x00FF0000, {0, 0, 2, 0});
    vertex(0, 4, 0xFF4040FF, 0x00FF0000, {0, 0, 3, 0});
    vertex(-4, 2, 0xFFFFFF40, 0x00800080, {2, 0, 1, 0});  // half bone 1, half bone 2
    vertex(4, 2, 0xFF40FFFF, 0x00404080, {1, 2, 3, 1});
    vertex(0, 8, 0xFFFF40FF, 0x000000FF, {3, 0, 0, 0});
    mesh.indices = {0, 1, 2, 3, 4, 5};
    return mesh;
}

Mesh InstanceMesh() {
    Mesh mesh{D3DFVF_XYZ, {}, {}};
    for (const auto& p : {std::array<float, 2>{-5, -4}, {5, -4}, {-1, 5}})
        mesh.vertices.push_back(Vertex{{p[0], p[1], 0}});
    mesh.indices = {0, 1, 2};
    return mesh;
}

// A camera-facing quad about its centre (sets 0 and 1 hold x, y and z of
// it); its corners stand out along x and z, which face the camera once
// turned.
Mesh BillboardMesh() {
    Mesh mesh{D3DFVF_XYZ | D3DFVF_DIFFUSE | 0x200, {}, {}};
    // The centre sits at (-16, -16) on the rolled camera's screen.
    const float c = std::cos(ROLL), s = std::sin(ROLL);
    const float cx = -16 * c + -16 * s, cy = -16 * -s + -16 * c, cz = 3;
    const struct {
        float dx, dz;
        uint32_t color;
    } corners[4] = {{-7, -7, 0xFFFF8000}, {7, -7, 0xFF00FF80}, {-7, 7, 0xFF8000FF}, {7, 7, 0xFFFFFFFF}};
    for (const auto& corner : corners) {
        Vertex v{{cx + corner.dx, cy, cz + corner.dz}};
        v.color = corner.color;
        v.set[0][0] = cx;
        v.set[0][1] = cy;
        v.set[1][0] = cz;
        mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 1, 2, 2, 1, 3};
    return mesh;
}

// A strip whose depth grows from left to right: its haze goes with it.
Mesh HazeMesh(float top, float bottom) {
    Mesh mesh{D3DFVF_XYZ, {}, {}};
    for (const auto& p : std::vector<std::array<float, 3>>{{2, top, 0}, {30, top, 12}, {2, bottom, 0}, {30, bottom, 12}})
        mesh.vertices.push_back(Vertex{{p[0], p[1], p[2]}});
    mesh.indices = {0, 1, 2, 2, 1, 3};
    return mesh;
}

TEST_F(GlDrawGolden, GeneratedVertexShadersThroughTheDrawPath) {
    s_meshes = {{0, SkinnedMesh()},       {1, InstanceMesh()},      {2, BillboardMesh()},
                {3, HazeMesh(-2, -14)},   {4, HazeMesh(-18, -30)}};
    // The haze vectors: colour, second colour, height colour, height scale,
    // distance and height ramps, sun term.
    const float haze[6][4] = {{1.0f, 0.6f, 0.2f, 1.0f}, {0.1f, 0.1f, 0.3f, 0.8f}, {0.2f, 0.8f, 0.4f, 1.0f},
                              {0.05f, 0, 0, 0},         {0.06f, 0.2f, 0.1f, 0.0f}, {1, 0, 0, 0}};
    std::memcpy(Context()->haze, haze, sizeof(haze));
    const uint32_t color = Word(25, 0, VS_TEXGEN_FOUR);
    const uint32_t NO_HAZE = 0x8000, CAMERA_FACING = 0x20;
    const Scene scenes[] = {
        {"skinning", 0, SKINNED_MODEL, 1, NO_HAZE, 0, {color}, 0, 0},
        {"instances", 1, INSTANCED_MODEL, 1, NO_HAZE, 0, {Word(16, 0, VS_TEXGEN_FOUR)}, 32, 0},
        {"billboard", 2, PLAIN_MODEL, ROLLED_MATRIX, NO_HAZE | CAMERA_FACING, 0, {color}, 0, 32},
        {"haze 2", 3, PLAIN_MODEL, 1, 0, 2, {Word(26, 0, VS_TEXGEN_FOUR)}, 32, 32},
        {"haze 1", 4, PLAIN_MODEL, 1, 0, 1, {Word(26, 0, VS_TEXGEN_FOUR)}, 32, 32},
    };
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t black = 0xFF000000;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
    std::vector<Box> expected;
    uint32_t shaderId = 1;
    for (const Scene& scene : scenes)
        expected.push_back(Draw(scene, shaderId++));
    DxEndScene(Context());
    const TestImage frame = ReadFrame();
    EXPECT_TRUE(TestMatchesGolden(frame, Golden("gl-generated.png"), TOLERANCE, 0.0, "/tmp/vl-gl-generated-seen.png"));
    // The two haze strips share a quarter: their boxes join.
    Box hazeBox = expected[3];
    hazeBox.Add(expected[4].x0, expected[4].y0);
    hazeBox.Add(expected[4].x1, expected[4].y1);
    expected[3] = hazeBox;
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(scenes[i].name);
        const Box drawn = DrawnBox(frame, scenes[i].left, scenes[i].top);
        EXPECT_NEAR(drawn.x0, expected[i].x0, BOX_SLACK);
        EXPECT_NEAR(drawn.y0, expected[i].y0, BOX_SLACK);
        EXPECT_NEAR(drawn.x1, expected[i].x1, BOX_SLACK);
        EXPECT_NEAR(drawn.y1, expected[i].y1, BOX_SLACK);
    }
}

TestImage GlDrawGolden::ThreeScenesFrame(bool fromCache) {
    s_meshes = {{0, SkinnedMesh()}, {1, InstanceMesh()}, {3, HazeMesh(-2, -14)}};
    const float haze[6][4] = {{1.0f, 0.6f, 0.2f, 1.0f}, {0.1f, 0.1f, 0.3f, 0.8f}, {0.2f, 0.8f, 0.4f, 1.0f},
                              {0.05f, 0, 0, 0},         {0.06f, 0.2f, 0.1f, 0.0f}, {1, 0, 0, 0}};
    const uint32_t NO_HAZE = 0x8000;
    const Scene scenes[] = {
        {"skinning", 0, SKINNED_MODEL, 1, NO_HAZE, 0, {Word(25, 0, VS_TEXGEN_FOUR)}, 0, 0},
        {"instances", 1, INSTANCED_MODEL, 1, NO_HAZE, 0, {Word(16, 0, VS_TEXGEN_FOUR)}, 32, 0},
        {"haze", 3, PLAIN_MODEL, 1, 0, 2, {Word(26, 0, VS_TEXGEN_FOUR)}, 32, 32},
    };
    std::memcpy(Context()->haze, haze, sizeof(haze));
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t black = 0xFF000000;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
    uint32_t shaderId = 1;
    for (const Scene& scene : scenes)
        Draw(scene, shaderId++, fromCache);
    DxEndScene(Context());
    const TestImage frame = ReadFrame();
    // Something was drawn in each scene's quarter.
    for (const Scene& scene : scenes)
        EXPECT_GT(DrawnBox(frame, scene.left, scene.top).x1, 0.0f) << scene.name;
    return frame;
}

// Two starts of the client on one machine: the first draws a frame whose
// shaders the generator makes and OpenGL compiles and links, and saves the
// device's cache at its shutdown; the second loads that cache before its
// first frame, and the frame then makes no vertex shader (the generator
// does not run, the device creates none), links no program from its
// shaders (each comes from the binary the first start's driver gave) and
// shows the first start's pixels.
TEST_F(GlDrawGolden, TheSecondStartDrawsWithoutMakingAShader) {
    Mark("first start");
    const GlProgramStats before = GlRasterGetProgramStats();
    const TestImage first = ThreeScenesFrame(false);
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexShader), 3u);
    const GlProgramStats firstStart = GlRasterGetProgramStats();
    EXPECT_EQ(firstStart.linked - before.linked, 3u);
    TArray<uint8_t> image(256);
    GrDeviceShaderCacheSave(&image);

    Destroy();
    ASSERT_TRUE(Start());
    Mark("second start");
    EXPECT_EQ(GrDeviceShaderCacheLoad(image.Data(), image.Count()), 3u);
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexShader), 3u);
    CDx9VertexShaderCache* cache = Context()->shaders->vertexShaders;
    const uint32_t loaded = Dx9VertexShaderCacheGenerations(cache);
    Mark("the second start's first frame");
    const TestImage second = ThreeScenesFrame(true);
    EXPECT_EQ(Dx9VertexShaderCacheGenerations(cache), loaded);
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexShader), 0u);
    const GlProgramStats secondStart = GlRasterGetProgramStats();
    EXPECT_EQ(secondStart.linked, firstStart.linked) << "a program was compiled and linked again";
    EXPECT_EQ(secondStart.fromBinaries - firstStart.fromBinaries, 3u);
    EXPECT_EQ(secondStart.refusedBinaries, firstStart.refusedBinaries);
    EXPECT_EQ(TestImageDifference(first, second, 0), 0.0) << "the cached shaders draw another picture";
}

// Stored program binaries a start cannot use: damaged bytes (the driver
// refuses them), another driver's, a format the driver does not offer. The
// programs are linked from their shaders and draw the same picture; the
// next save holds binaries the driver takes, so a third start links none.
TEST_F(GlDrawGolden, ADamagedOrForeignProgramBinaryIsLinkedAgainAndReplaced) {
    const TestImage first = ThreeScenesFrame(false);
    D3d9ProgramBinaries good;
    ASSERT_TRUE(D3d9DeviceGetProgramBinaries(Context()->device, &good));
    ASSERT_EQ(good.programs.Count(), 3u);
    TArray<uint8_t> keys(256);
    GrDeviceShaderCacheSave(&keys);
    const struct {
        const char* what;
        void (*spoil)(D3d9ProgramBinaries*);
        uint64_t refused;  // binaries the driver refuses
    } cases[] = {
        {"damaged bytes",
         [](D3d9ProgramBinaries* b) {
             for (D3d9ProgramBinary& p : b->programs)
                 for (unsigned i = p.bytes.Count() / 2; i < p.bytes.Count(); i += 13)
                     p.bytes[i] ^= 0xA5;
         },
         3},
        {"cut short",
         [](D3d9ProgramBinaries* b) {
             for (D3d9ProgramBinary& p : b->programs)
                 p.bytes.SetCount(p.bytes.Count() / 3);
         },
         3},
        {"another driver", [](D3d9ProgramBinaries* b) { b->version = "0.0 (another build)"; }, 0},
        {"a format the driver lacks",
         [](D3d9ProgramBinaries* b) {
             for (D3d9ProgramBinary& p : b->programs)
                 p.format ^= 0x5A5A;
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        D3d9ProgramBinaries spoiled = good;
        c.spoil(&spoiled);
        // The image the start before saved, with the spoiled binaries.
        CDx9VertexShaderCache* made = Dx9VertexShaderCacheCreate();
        ASSERT_EQ(Dx9VertexShaderCacheLoad(made, Context()->device, keys.Data(), keys.Count(),
                                           Dx9ShaderBoneCount(Context())),
                  3u);
        TArray<uint8_t> image(256);
        Dx9VertexShaderCacheSave(made, &image, nullptr, &spoiled);
        Dx9VertexShaderCacheDestroy(made);

        Destroy();
        ASSERT_TRUE(Start());
        ASSERT_EQ(GrDeviceShaderCacheLoad(image.Data(), image.Count()), 3u);
        const GlProgramStats before = GlRasterGetProgramStats();
        const TestImage second = ThreeScenesFrame(true);
        const GlProgramStats after = GlRasterGetProgramStats();
        EXPECT_EQ(after.linked - before.linked, 3u);
        EXPECT_EQ(after.fromBinaries, before.fromBinaries);
        EXPECT_EQ(after.refusedBinaries - before.refusedBinaries, c.refused);
        EXPECT_EQ(TestImageDifference(first, second, 0), 0.0);

        // What this start saves, the next one links nothing of.
        TArray<uint8_t> saved(256);
        GrDeviceShaderCacheSave(&saved);
        Destroy();
        ASSERT_TRUE(Start());
        ASSERT_EQ(GrDeviceShaderCacheLoad(saved.Data(), saved.Count()), 3u);
        const GlProgramStats third = GlRasterGetProgramStats();
        ThreeScenesFrame(true);
        EXPECT_EQ(GlRasterGetProgramStats().linked, third.linked);
        EXPECT_EQ(GlRasterGetProgramStats().fromBinaries - third.fromBinaries, 3u);
    }
}

// A quad from (x0, y0) to (x1, y1) in pixels about the centre, with a colour
// a corner and texture set 0 over it.
Mesh TexturedQuad(float x0, float y0, float x1, float y1, const uint32_t colors[4]) {
    Mesh mesh{D3DFVF_XYZ | D3DFVF_DIFFUSE | 0x100, {}, {}};
    const float corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1}, {x1, y1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        Vertex v{{corners[i][0], corners[i][1], 1}};
        v.color = colors[i];
        v.set[0][0] = corners[i][2];
        v.set[0][1] = corners[i][3];
        mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 1, 2, 2, 1, 3};
    return mesh;
}

// The built-in material and its five variants from a texture, each on a
// quad, drawn the way a render model's items are: queued in the material's
// sort group, grouped into batches by the device's front end, their passes
// chosen by the shader objects from the material files and drawn. The
// texture's four colours (one half transparent) times the corners' colours,
// over grey so that a blending variant shows; the image variant (the third
// quad) draws the texture times the model's colour, white as a render model
// starts, blended by its alpha.
TEST_F(GlDrawGolden, TheBuiltInMaterialsOnQuadsThroughTheMaterialPath) {
    GrMaterialStartup();
    GrTexture* texture = Texture(4, 4);
    std::vector<GrMaterial*> materials = {GrMaterialCreateBuiltin(texture, 0, 0)};
    for (const uint32_t variant : {0u, 1u, 2u, 4u, 6u})
        materials.push_back(GrMaterialCreateFromTexture(texture, variant, 0, 0));
    GrMaterialDdiInfo info{};
    GrMaterialGetDdiInfo(materials[0], &info);
    uint32_t count = 0;
    CDxTexture* const* textures = nullptr;
    GrMaterialDdiGetTextures(info.textureSetId, &count, &textures);
    ASSERT_EQ(count, 1u);
    int32_t pitch = 0;
    uint32_t format = 0;
    uint8_t* bits = static_cast<uint8_t*>(DdiTextureLock(textures[0], 0, &pitch, &format));
    ASSERT_TRUE(bits);
    static constexpr uint32_t TEXELS[4] = {0xFFFFFFFF, 0xFFFF8000, 0x800080FF, 0xFF80FF80};
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x)
            std::memcpy(bits + y * pitch + x * 4, &TEXELS[x / 2 + 2 * (y / 2)], 4);
    }
    DdiTextureUnlock(textures[0], 0, 0, nullptr);

    auto items = std::make_unique<CGrTestItems>();
    IGrDeviceEmptyGroups(IGrDeviceGetSortGroups());
    IGrDeviceSetPassTextures(nullptr, nullptr, nullptr);
    static constexpr uint32_t CORNERS[4] = {0xFFFFFFFF, 0xFFFF4040, 0xFF40FF40, 0xFF4040FF};
    for (size_t i = 0; i < materials.size(); ++i) {
        GrMaterialGetDdiInfo(materials[i], &info);
        const float x0 = -30.0f + 20.0f * static_cast<float>(i % 3), y0 = 28.0f - 32.0f * static_cast<float>(i / 3);
        GrRenderItem* item = items->Item(info.sortOrder, info.shaderId, info.textureSetId);
        const_cast<GrRenderSubmodel*>(item->submodel)->stateValue = 0xFFFFFFFF;
        IGrDeviceQueueItem(item);
        s_meshes[item->geometryId] = TexturedQuad(x0, y0, x0 + 18, y0 - 24, CORNERS);
    }
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t grey = 0xFF404040;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &grey);
    IGrDeviceRenderGroups(m_device, 0);
    m_device->SubmitCommands();
    DxEndScene(Context());
    EXPECT_TRUE(TestMatchesGolden(ReadFrame(), Golden("gl-materials.png"), TOLERANCE, 0.0, "/tmp/vl-gl-materials-seen.png"));
    IGrDeviceReleaseDeferred();
    items.reset();
    for (GrMaterial* material : materials)
        material->Release();
    GrMaterialPurgeShaders(true);
}

// A material whose pixel shader draws a constant of the draw's own (c0,
// by its token), as the interface's art shaders read their parameters,
// drawn on both sides of the world's depth copy, whose own shader reads c0
// too: the quad after the copy asks c0 for the value the first one had,
// and must draw it rather than the copy's (1 / width, 1 / height, near,
// far), under which the interface's state-tinted art would draw black.
TEST_F(GlDrawGolden, ADrawsConstantHoldsAfterTheDepthCopy) {
    GrTestShader pixel;
    TArray<uint32_t> words;
    D3d9TokError error;
    ASSERT_TRUE(D3d9TokAssemble("ps_2_0\nmov oC0, c0\n", &words, &error)) << error.text;
    pixel.words.assign(words.begin(), words.end());
    pixel.instructionCount = 1;
    constexpr uint32_t PARAM_TOKEN = 0x8d80fcfc;
    pixel.registers = {1u << 16 | 0};  // c0, one register
    pixel.tokens = {PARAM_TOKEN};
    GrTestMaterial material;
    material.shaders = {pixel};
    GrTestEffect effect;
    effect.texGen = {Word(16, 0, VS_TEXGEN_FOUR)};
    effect.renderStates = {1u << D3DRS_CULLMODE, 0, 1};  // no culling
    GrTestTechnique technique;
    technique.passes = {{effect}};
    material.techniques = {technique};
    constexpr uint32_t SHADER = 1;
    ASSERT_TRUE(m_materials.Set(SHADER, material));
    static constexpr uint32_t WHITE[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    s_meshes = {{0, TexturedQuad(-28, 20, -4, -20, WHITE)}, {1, TexturedQuad(4, 20, 28, -20, WHITE)}};
    const uint32_t tokens[1] = {PARAM_TOKEN};
    const float value[1][4] = {{0.2f, 0.6f, 0.8f, 1.0f}};
    const auto drawQuad = [&](uint32_t geometry) {
        CBatchBytes batch;
        batch.Material(SHADER);
        batch.Draw(geometry, PLAIN_MODEL, 1, 0x8000, 1, tokens, value);
        EXPECT_EQ(Dx9DrawBatch(Context(), batch.Done()), 0u);
    };
    GrTexture* depth = Texture(SIZE, SIZE, GR_FORMAT_D24, DDI_TEXTURE_DEPTH);
    GrTexture* linear = Texture(SIZE, SIZE, GR_FORMAT_R_32F, DDI_TEXTURE_RENDER_TARGET);
    // The copy binds the depth it read for the draws after it: cleared far.
    GrDeviceSetRenderTargetsDepth(1, &depth, depth);
    GrDeviceClear(GR_CLEAR_DEPTH, nullptr);
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t black = 0xFF000000;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
    drawQuad(0);
    DxEndScene(Context());
    const float range[2] = {1.0f, 100000.0f};
    GrDeviceCopyDepth(nullptr, depth, linear, range);
    drawQuad(1);
    DxEndScene(Context());
    const TestImage frame = ReadFrame();
    // Each quad's middle in the top-down rows: left of the centre, then right.
    for (const int x : {16, 48}) {
        SCOPED_TRACE(x);
        const uint8_t* p = frame.At(x, 32);
        EXPECT_NEAR(p[0], 51, TOLERANCE);
        EXPECT_NEAR(p[1], 153, TOLERANCE);
        EXPECT_NEAR(p[2], 204, TOLERANCE);
    }
}

// The camera of a frustum's id, as the device side reads it.
bool FrustumCamera(uint32_t matrixId, float view[16], float projection[16], float eye[4], float values[2]) {
    Coord3f at{};
    float depthRange[2] = {};
    GrFrustumGetMatricesById(matrixId, view, projection, &at, depthRange, nullptr);
    eye[0] = at.x;
    eye[1] = at.y;
    eye[2] = at.z;
    eye[3] = 1.0f;
    values[0] = depthRange[0];
    values[1] = depthRange[1];
    return true;
}

// The 2D renderer on the GL device: its batches go through the real
// geometry output (dynasets) and the draw path, under the projection a
// user interface sets: the frame's pixels, y up from the bottom row.
class GlRender2dGolden : public GlDrawGolden {
protected:
    void SetUp() override {
        GlDrawGolden::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Dx9GeometryStartup();
        Dx9SceneAccess access{};
        access.getCamera = &FrustumCamera;
        Dx9DrawSetSceneAccess(access);
        GrMaterialStartup();
        GrTransAddRef();
        m_trans = true;
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t) {
            GrTransPush(t);
            GrTransLoadIdentity(t);
        }
        const float pixels[4] = {0, 0, static_cast<float>(SIZE), static_cast<float>(SIZE)};
        GrTransOrtho(GR_TRANSFORM_PROJECTION, pixels, 0.0f, 1.0f);
    }
    void TearDown() override {
        if (m_trans) {
            for (uint32_t t = 0; t < GR_TRANSFORMS; ++t)
                GrTransPop(t, 1);
            GrTransRelease();
        }
        GrMaterialPurgeShaders(true);
        GlDrawGolden::TearDown();
    }
    bool m_trans = false;
};

TEST_F(GlRender2dGolden, QuadsAndText) {
    // A user-interface material: texture 0 as it is, blended by its alpha.
    GrTestMaterial file;
    file.samplers = {GrTestSampler{}};
    TArray<uint32_t> words;
    D3d9TokError error;
    ASSERT_TRUE(D3d9TokAssemble("ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n", &words, &error))
        << error.text;
    file.shaders = {GrTestShader{std::vector<uint32_t>(words.begin(), words.end()), {}, {}, 2}};
    GrTestEffect effect;
    effect.texGen = {0};
    effect.samplerIndex = {0};
    // Source alpha over the inverse (19, 20), no culling (22), blending on (27).
    effect.renderStates = {1u << 19 | 1u << 20 | 1u << 22 | 1u << 27, 0, 5, 6, 1, 1};
    GrTestTechnique technique;
    technique.passes = {{effect}};
    file.techniques = {technique};
    TmatGr header{};
    header.texArrayRange = 1;
    header.texCount = 1;
    TArray<uint8_t> image;
    GrTestWriteMaterial(file, &image, &header, GrMaterialGrmtSchema(6));
    GrTexture* texture = Texture(4, 4);
    GrMaterial* material = GrMaterialCreate(image.Count(), image.Data(), 1, &texture, 0, 0);
    ASSERT_TRUE(material);
    uint32_t count = 0;
    CDxTexture* const* textures = nullptr;
    GrMaterialDdiInfo info{};
    GrMaterialGetDdiInfo(material, &info);
    GrMaterialDdiGetTextures(info.textureSetId, &count, &textures);
    ASSERT_EQ(count, 1u);
    int32_t pitch = 0;
    uint32_t format = 0;
    uint8_t* bits = static_cast<uint8_t*>(DdiTextureLock(textures[0], 0, &pitch, &format));
    ASSERT_TRUE(bits);
    static constexpr uint32_t TEXELS[4] = {0xFFFFFFFF, 0xFFFF8000, 0x800080FF, 0xFF80FF80};
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x)
            std::memcpy(bits + y * pitch + x * 4, &TEXELS[x / 2 + 2 * (y / 2)], 4);
    }
    DdiTextureUnlock(textures[0], 0, 0, nullptr);
    CGrFont* font = GrFontCreateDefault();
    const std::u16string line = u"Vl 2D";
    IGrRender2d* renderer = GrRender2dCreate();
    const uint32_t text = renderer->CreateText({font, line.c_str(), static_cast<uint32_t>(line.size()), 0,
                                                {255, 255, 255, 255}, 14.0f, {0, 0, 64, 64}});
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t grey = 0xFF404040;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &grey);
    static constexpr Matrix43 IDENTITY43 = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    renderer->Begin();
    renderer->SetMaterial(material);
    renderer->AddQuad({4, 36, 28, 60}, IDENTITY43, 0, nullptr);
    renderer->AddQuad({36, 40, 60, 56}, IDENTITY43, 0, nullptr);
    renderer->AddText(text, 4, 8);
    renderer->End();
    m_device->SubmitCommands();
    DxEndScene(Context());
    const TestImage frame = ReadFrame();
    EXPECT_TRUE(TestMatchesGolden(frame, Golden("gl-render2d.png"), TOLERANCE, 0.0, "/tmp/vl-gl-render2d-seen.png"));
    // Each quad covers exactly its rectangle: the pixels just inside its
    // corners are drawn, those just outside keep the grey.
    const auto drawn = [&frame](int x, int row) {
        const uint8_t* p = frame.At(x, row);
        return !(p[0] == 0x40 && p[1] == 0x40 && p[2] == 0x40);
    };
    for (const auto& r : {std::array<int, 4>{4, 36, 28, 60}, std::array<int, 4>{36, 40, 60, 56}}) {
        const int top = static_cast<int>(SIZE) - r[3], bottom = static_cast<int>(SIZE) - r[1] - 1;
        EXPECT_TRUE(drawn(r[0], top) && drawn(r[2] - 1, bottom)) << r[0] << ", " << r[1];
        EXPECT_FALSE(drawn(r[0] - 1, top) || drawn(r[0], top - 1) || drawn(r[2], bottom) || drawn(r[2] - 1, bottom + 1))
            << r[0] << ", " << r[1];
    }
    IGrDeviceReleaseDeferred();
    renderer->DestroyText(text);
    renderer->Release();
    GrFontFrame();
    GrFontRelease(font);
    material->Release();
}

}  // namespace
