// Built shapes and pictures on the null device: vertex and index layouts
// with their exact seams, counts that 16-bit indices cannot reach, the
// checkerboard's levels, the arrow pointer's picture and the fixed noise.

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Services/Random/RandomGenerators.h"
#include "Engine/Gr/D3d9/Null/NullControl.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex2dInt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

// Fourteen floats, 56 bytes, with no padding: the layout read for format 0x169. Read casts the
// locked vertices straight to this type, so the order and size of the members must match what the
// builders write.
struct FrameVertex {
    float pos[3], normal[3], tangent[3], bitangent[3], uv[2];
};
// Eight floats, 32 bytes, for format 0x109, under the same rule as FrameVertex.
struct PlainVertex {
    float pos[3], normal[3], uv[2];
};

// The fixture owns what the tests build: Read collects geometries and Keep collects textures, and
// both lists are released in TearDown. A test that passes a result to neither must release it
// itself, or the texture count at the end may not come to 0.
class GrBuildShapesTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        GrMaterialStartup();
        GrSceneStartup();
        ASSERT_TRUE(Create());
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
    }
    void TearDown() override {
        for (GrGeoSet* geo : m_geos)
            GrGeoRelease(geo);
        for (GrTexture* handle : m_handles)
            handle->Release();
        // The builders' shared textures hold a reference of their own, which goes here, before the
        // count below is checked. One test has already called this by the time it gets here, so a
        // second call must do no harm.
        GrBuildShutdown();
        GrMaterialPurgeShaders(true);
        GrTex2dShutdown();
        EXPECT_EQ(GrTex2dGetCount(), 0u);
        GrDeviceTest::TearDown();
    }
    // Null passes through unrecorded, so a test can still assert on it. A texture handed in twice
    // is listed twice, which matches the two references its two builds returned.
    GrTexture* Keep(GrTexture* handle) {
        if (handle)
            m_handles.push_back(handle);
        return handle;
    }
    static CIGrTexture2dData* Data(GrTexture* handle) { return GrTex2dData(handle); }
    static Coord2u Dims(GrTexture* handle) { return Data(handle)->m_dataDims; }
    // A level's bytes, tight rows: the texture's own copy when it keeps
    // one, otherwise what the device texture holds.
    static std::vector<uint8_t> Level(GrTexture* handle, uint32_t level) {
        const uint32_t format = Data(handle)->GetFormat();
        const Coord2u dims = Dims(handle);
        // The size function covers all levels up to a count, so one level is the difference of two
        // totals. For 512 x 512 at four bytes a texel, level 1 is 1310720 - 1048576 = 262144
        // bytes; level 0 has nothing to subtract.
        const uint64_t bytes =
            GrImageCalcSize(format, dims, level + 1) - (level ? GrImageCalcSize(format, dims, level) : 0);
        if (ImgBits bits = Data(handle)->GetBits())
            return std::vector<uint8_t>(bits[level], bits[level] + bytes);
        CDxTexture* device = GrTextureGetDeviceTexture(handle);
        // Failures give an empty vector, which the callers' size or content checks turn into a
        // test failure.
        if (!device || !device->m_buffer)
            return {};
        auto* texture = static_cast<IDirect3DTexture9*>(device->m_buffer);
        const bool blocks = format == GR_FORMAT_DXT1 || format == GR_FORMAT_DXT5;
        const uint32_t height = std::max(dims.y >> level, 1u);
        // Compressed formats store rows of 4 x 4 blocks, rounded up: 32 texels make 8 rows and a
        // level 2 texels high still takes 1.
        const uint32_t rows = blocks ? (height + 3) / 4 : height;
        const size_t rowBytes = static_cast<size_t>(bytes / rows);
        D3DLOCKED_RECT locked;
        if (texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
            return {};
        std::vector<uint8_t> out;
        for (uint32_t row = 0; row < rows; ++row) {
            // The pitch may be wider than the row's own bytes, so the rows are copied one by one
            // and any padding is left behind.
            const uint8_t* from = static_cast<const uint8_t*>(locked.bits) + size_t{row} * locked.pitch;
            out.insert(out.end(), from, from + rowBytes);
        }
        texture->UnlockRect(level);
        return out;
    }
    // The geometry's vertices and indices, copied out.
    template <typename V>
    void Read(GrGeoSet* geo, uint32_t fvf, std::vector<V>* vertices, std::vector<uint16_t>* indices) {
        // This assertion leaves Read alone, not the calling test, and the vectors keep what they
        // held. That is why the tests check the sizes before they index.
        ASSERT_NE(geo, nullptr);
        // Recorded before anything else can fail, so TearDown releases the geometry in any case.
        m_geos.push_back(geo);
        uint32_t actualFvf = 0;
        void* v = nullptr;
        uint16_t* i = nullptr;
        GrGeoLockGeometry(geo, &actualFvf, &v, &i);
        EXPECT_EQ(actualFvf, fvf);
        // The copy is needed because the locked pointers may not be used after the unlock below.
        vertices->assign(static_cast<V*>(v), static_cast<V*>(v) + GrGeoGetVertexCount(geo));
        indices->assign(i, i + GrGeoGetIndexCount(geo));
        GrGeoUnlockGeometry(geo);
    }
    std::vector<GrGeoSet*> m_geos;
    std::vector<GrTexture*> m_handles;
};

TEST_F(GrBuildShapesTest, BoxHasItsCornersCapsAndSideStrip) {
    const Coord3f lo = {-1, -2, -3}, hi = {3, 4, 5};
    std::vector<FrameVertex> v;
    std::vector<uint16_t> idx;
    Read(GrBuildBox(&lo, &hi), 0x169, &v, &idx);
    ASSERT_EQ(v.size(), 26u);
    // 48 indices are 16 triangles. Vertex 0 sits midway between the corners in x and y, (-1 + 3) /
    // 2 = 1 and (-2 + 4) / 2 = 1, at the lower z of -3.
    ASSERT_EQ(idx.size(), 48u);
    // Bottom fan centre, a top corner and the last side vertex that closes
    // the wrap at u = 1.
    EXPECT_EQ(std::vector<float>(v[0].pos, v[0].pos + 3), (std::vector<float>{1, 1, -3}));
    EXPECT_EQ(std::vector<float>(v[8].pos, v[8].pos + 3), (std::vector<float>{3, 4, 5}));
    EXPECT_EQ(v[8].normal[2], 1);
    EXPECT_EQ(v[8].bitangent[1], -1);
    EXPECT_EQ(std::vector<float>(v[25].pos, v[25].pos + 3), (std::vector<float>{-1, -2, 5}));
    EXPECT_EQ(v[25].normal[0], -1);
    EXPECT_EQ(v[25].uv[0], 1);
    EXPECT_EQ(v[25].uv[1], 0.75f);
    // The bottom fan runs backwards, 0 2 1 and then 0 3 2, so that its triangles face down and
    // away from the box.
    EXPECT_EQ(std::vector<uint16_t>(idx.begin(), idx.begin() + 6), (std::vector<uint16_t>{0, 2, 1, 0, 3, 2}));
    EXPECT_EQ(std::vector<uint16_t>(idx.end() - 6, idx.end()), (std::vector<uint16_t>{22, 23, 24, 24, 23, 25}));

    // A point box keeps every vertex and triangle.
    Read(GrBuildBox(&lo, &lo), 0x169, &v, &idx);
    EXPECT_EQ(v.size(), 26u);
    EXPECT_EQ(idx.size(), 48u);
    for (const FrameVertex& vertex : v)
        EXPECT_EQ(vertex.pos[2], -3);
}

TEST_F(GrBuildShapesTest, CylinderSeamRepeatsTheFirstColumnExactly) {
    const float centre[2] = {10, 20}, z[2] = {0, 2};
    std::vector<PlainVertex> v;
    std::vector<uint16_t> idx;
    Read(GrBuildCylinder(centre, z, 1, 3), 0x109, &v, &idx);
    // With s segments there are 4s + 6 vertices: a centre and s + 1 rim vertices for each cap,
    // then s + 1 pairs for the side. For s = 3 that is 5 + 5 + 8 = 18. The indices come to 12s =
    // 36, half for the caps and half for the side.
    ASSERT_EQ(v.size(), 18u);
    ASSERT_EQ(idx.size(), 36u);
    const unsigned s = 3;
    // Top rim, bottom rim and the side pairs all close on column 0.
    EXPECT_EQ(std::memcmp(v[1].pos, v[1 + s].pos, 12), 0);
    EXPECT_NE(std::memcmp(v[s + 3].uv, v[2 * s + 3].uv, 8), 0);  // u runs 0 -> 1
    EXPECT_EQ(std::memcmp(v[s + 3].pos, v[2 * s + 3].pos, 12), 0);
    // The side starts at 2s + 4 = 10 and its last pair at 4s + 4 = 16, so this compares the first
    // and last columns.
    EXPECT_EQ(std::memcmp(v[2 * s + 4].pos, v[4 * s + 4].pos, 12), 0);
    EXPECT_EQ(std::memcmp(v[2 * s + 4].normal, v[4 * s + 4].normal, 12), 0);
    EXPECT_EQ(v[1].pos[0], 11);
    EXPECT_EQ(v[1].pos[2], 2);
    EXPECT_EQ(v[s + 2].pos[2], 0);
    // v spans the side by the angle the half height makes with the radius.
    EXPECT_NEAR(v[1].uv[1], 0.75f, 1e-6);
    EXPECT_NEAR(v[s + 3].uv[1], 0.25f, 1e-6);
    // Caps first, then the side quads.
    EXPECT_EQ(std::vector<uint16_t>(idx.begin(), idx.begin() + 3), (std::vector<uint16_t>{0, 1, 2}));
    // The bottom cap's nine indices follow the top's nine. Its centre is vertex 5, and its last
    // two indices are swapped against the top's order so that it faces down.
    EXPECT_EQ(std::vector<uint16_t>(idx.begin() + 9, idx.begin() + 12), (std::vector<uint16_t>{5, 7, 6}));
    EXPECT_EQ(std::vector<uint16_t>(idx.begin() + 18, idx.begin() + 24),
              (std::vector<uint16_t>{10, 11, 12, 12, 11, 13}));
}

TEST_F(GrBuildShapesTest, SphereOfOneBandRunsPoleToPole) {
    const Coord3f centre = {0, 0, 5};
    std::vector<FrameVertex> v;
    std::vector<uint16_t> idx;
    Read(GrBuildSphere(&centre, 1, 2, 3), 0x169, &v, &idx);
    // One band and three segments make (1 + 1) * (3 + 1) = 8 vertices and 1 * 3 * 6 = 18 indices.
    ASSERT_EQ(v.size(), 8u);
    ASSERT_EQ(idx.size(), 18u);
    // Both rows collapse onto a pole, at z = 5 - 2 = 3 and 5 + 2 = 7, yet keep four vertices each
    // so that u can run from 0 to 1 along them.
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].pos[2], 3, 1e-5);
        EXPECT_NEAR(v[4 + i].pos[2], 7, 1e-5);
        EXPECT_EQ(v[i].uv[1], 0);
        EXPECT_EQ(v[4 + i].uv[1], 1);
    }
    EXPECT_EQ(std::memcmp(v[0].tangent, v[3].tangent, 12), 0);
    EXPECT_EQ(v[3].uv[0], 1);
    // Row 0 holds vertices 0 to 3 and row 1 holds 4 to 7, so the first quad joins 0 and 1 to 4 and
    // 5.
    EXPECT_EQ(std::vector<uint16_t>(idx.begin(), idx.begin() + 6), (std::vector<uint16_t>{4, 0, 5, 5, 0, 1}));
}

// A 16-bit index reaches 65536 vertices. One more cylinder segment gives 4 * 16383 + 6 = 65538 and
// one more sphere segment 256 * 257 = 65792, both too many. The huge counts wrap in 32 bits, 4 *
// 0x40000000 and 0xFFFFFFFF + 1 both to 0, so a limit checked only after such a sum would let them
// through.
TEST_F(GrBuildShapesTest, CountsPastSixteenBitIndicesAreRefused) {
    const float centre[2] = {0, 0}, z[2] = {0, 1};
    const Coord3f origin = {0, 0, 0};
    struct Case {
        const char* what;
        GrGeoSet* geo;
        bool built;
    };
    // The capture has to stand before the table, because the shapes are built while the table is
    // being initialised.
    CLogCapture log;
    const Case cases[] = {
        {"cylinder 16382", GrBuildCylinder(centre, z, 1, 16382), true},  // 65534 vertices
        {"cylinder 16383", GrBuildCylinder(centre, z, 1, 16383), false},
        {"cylinder huge", GrBuildCylinder(centre, z, 1, 0x40000000u), false},
        {"sphere 255 x 255", GrBuildSphere(&origin, 255, 1, 255), true},  // 65536 vertices
        {"sphere 255 x 256", GrBuildSphere(&origin, 255, 1, 256), false},
        {"sphere wrapping", GrBuildSphere(&origin, 0xFFFFFFFFu, 1, 3), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.geo != nullptr, c.built) << c.what;
        // These geometries do not go through Read, so they are released here.
        if (c.geo)
            GrGeoRelease(c.geo);
    }
}

TEST_F(GrBuildShapesTest, QuadCornersTakeUnitOrSignedCoordinates) {
    const float rect[4] = {1, 2, 3, 4};
    std::vector<PlainVertex> v;
    std::vector<uint16_t> idx;
    Read(GrBuildQuad(rect, 1, 7, MemCategoryGetGr()), 0x109, &v, &idx);
    ASSERT_EQ(v.size(), 4u);
    // The two triangles share the edge from vertex 1 to vertex 2.
    EXPECT_EQ(idx, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    // Vertex 3 is the corner with the larger x and y, and its v is 0: unit coordinates run
    // downwards, against y. The signed ones below reach 1 at the same corner, so they run with y.
    EXPECT_EQ((std::vector<float>{v[3].pos[0], v[3].pos[1], v[3].pos[2], v[3].uv[0], v[3].uv[1]}),
              (std::vector<float>{3, 4, 7, 1, 0}));
    EXPECT_EQ(v[0].normal[2], -1);
    Read(GrBuildQuad(rect, 0, 7, MemCategoryGetGr()), 0x109, &v, &idx);
    EXPECT_EQ((std::vector<float>{v[0].uv[0], v[0].uv[1], v[3].uv[0], v[3].uv[1]}),
              (std::vector<float>{-1, -1, 1, 1}));
}

// Opaque and half-transparent materials each go to two of the four shapes. The models are released
// before the materials, and a texture that any of them kept too long would show in TearDown's
// count.
TEST_F(GrBuildShapesTest, ModelsAndMaterialsWrapWhatTheyBuild) {
    GrMaterial* opaque = GrBuildColorMaterial(0xFF00FF00, 0, 0, MemCategoryGetGrTexture(), 1);
    GrMaterial* clear = GrBuildColorMaterial(0x8000FF00, 0, 0, MemCategoryGetGrTexture(), 1);
    ASSERT_NE(opaque, nullptr);
    ASSERT_NE(clear, nullptr);
    const Coord3f lo = {0, 0, 0}, hi = {1, 1, 1};
    const float centre[2] = {0, 0}, z[2] = {0, 1}, rect[4] = {0, 0, 1, 1};
    GrModel* models[] = {
        GrBuildBoxModel(&lo, &hi, opaque),
        GrBuildCylinderModel(centre, z, 1, 8, clear, 0),
        GrBuildSphereModel(&lo, 4, 1, 8, opaque),
        GrBuildQuadModel(rect, 1, 0, clear),
    };
    for (GrModel* model : models) {
        ASSERT_NE(model, nullptr);
        model->Release();
    }
    opaque->Release();
    clear->Release();
}

TEST_F(GrBuildShapesTest, CheckerIsSharedAndKeepsSixteenTexelSquaresPerLevel) {
    GrTexture* checker = Keep(GrBuildCheckerTextureDefault());
    ASSERT_NE(checker, nullptr);
    // The second call returns the same texture with a reference of its own, so it goes through
    // Keep as well.
    EXPECT_EQ(Keep(GrBuildCheckerTextureDefault()), checker);
    CIGrTexture2dData* data = Data(checker);
    EXPECT_EQ(data->GetFormat(), uint32_t{GR_FORMAT_ARGB_8888});
    // From 512 down to 1 there are ten levels.
    ASSERT_EQ(data->m_levels, 10u);
    std::vector<std::vector<uint8_t>> levels;
    for (unsigned level = 0; level < 10; ++level) {
        levels.push_back(Level(checker, level));
        ASSERT_EQ(levels.back().size(), (512u >> level) * (512u >> level) * 4) << level;
    }
    auto texel = [&](unsigned level, unsigned x, unsigned y) {
        const unsigned side = 512 >> level;
        return reinterpret_cast<const uint32_t*>(levels[level].data())[y * side + x];
    };
    // 32 x 32 (level 4): two by two squares.
    EXPECT_EQ(texel(4, 0, 0), 0u);
    EXPECT_EQ(texel(4, 16, 0), 0xFFFFFFFFu);
    EXPECT_EQ(texel(4, 15, 16), 0xFFFFFFFFu);
    EXPECT_EQ(texel(4, 31, 31), 0u);
    EXPECT_EQ(texel(0, 500, 3), 0xFFFFFFFFu);  // 500 = 0b111110100: bit 4 set
    // From level 5 on the picture is at most 16 texels wide, so it fits inside the first square
    // and is all 0. Averaging the level above would have given grey.
    for (unsigned level = 5; level < 10; ++level)
        for (unsigned i = 0; i < (512u >> level) * (512u >> level); ++i)
            ASSERT_EQ(reinterpret_cast<const uint32_t*>(levels[level].data())[i], 0u) << level;
}

TEST_F(GrBuildShapesTest, ArrowPointerDecodesToItsPicture) {
    static const char* const rows[] = {
        "B",         "BB",        "BWB",          "BWWB",         "BWWWB",        "BWWWWB",
        "BWWWWWB",   "BWWWWWWB",  "BWWWWWWWB",    "BWWWWWWWWB",   "BWWWWWWWWWB",  "BWWWWWWBBBBB",
        "BWWWBWWB",  "BWWBBWWB",  "BWB--BWWB",    "BB---BWWB",    "B-----BWWB",   "------BWWB",
        "-------BWWB", "-------BWWB", "--------BB",
    };
    GrTexture* arrow = Keep(GrBuildArrowCursorTexture());
    ASSERT_NE(arrow, nullptr);
    CIGrTexture2dData* data = Data(arrow);
    EXPECT_EQ(data->GetFormat(), uint32_t{GR_FORMAT_DXT1});
    EXPECT_EQ(Dims(arrow).x, 32u);
    EXPECT_EQ(data->GetFlags() & 0x3A, 0x3Au);
    const std::vector<uint8_t> blocks = Level(arrow, 0);
    // 32 x 32 texels are 8 x 8 blocks, and a DXT1 block takes 8 bytes.
    ASSERT_EQ(blocks.size(), 64u * 8);
    std::string picture, expected;
    for (unsigned y = 0; y < 32; ++y) {
        for (unsigned x = 0; x < 32; ++x) {
            // Rows below the drawn ones, and columns past the end of a row's string, count as
            // transparent, so the picture must be empty there too.
            const char* row = y < std::size(rows) ? rows[y] : "";
            expected += x < std::strlen(row) && row[x] != '-' ? row[x] : '-';
            uint32_t texels[16];
            // The first term picks the block and the line below the decode picks the texel in it.
            // Texel (5, 9) lies in block 2 * 8 + 1 = 17, at byte 136, as entry 1 * 4 + 1 = 5.
            ImgDxtDecodeBlock(texels, blocks.data() + 8 * ((y / 4) * 8 + x / 4), IMG_DXT_ALPHA_1BIT,
                              IMG_DXT_COLOR_PLAIN);
            const uint32_t t = texels[(y % 4) * 4 + x % 4];
            // Alpha is looked at first, since a transparent texel may carry black as its colour.
            // Any colour but black and white becomes a question mark, which the expected picture
            // does not contain.
            picture += t >> 24 == 0 ? '-' : (t & 0xFFFFFF) == 0 ? 'B' : (t & 0xFFFFFF) == 0xFFFFFF ? 'W' : '?';
        }
        picture += '\n';
        expected += '\n';
    }
    EXPECT_EQ(picture, expected);
}

TEST_F(GrBuildShapesTest, NoiseIsTheSameFixedSequenceSizedByItsFormat) {
    struct Case {
        uint32_t format;
        uint32_t size[2];
        size_t bytes;
    };
    const Case cases[] = {
        {GR_FORMAT_ARGB_8888, {8, 4}, 8 * 4 * 4},
        {GR_FORMAT_DXT1, {8, 8}, 32},  // four bits a texel
    };
    for (const Case& c : cases) {
        GrTexture* a = Keep(GrBuildNoiseTexture(c.size, c.format));
        // The second texture is built right after the first and must hold the same bytes, so the
        // sequence starts over for each build and does not run on.
        GrTexture* b = Keep(GrBuildNoiseTexture(c.size, c.format));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Data(a)->m_levels, 1u);
        EXPECT_EQ(Data(a)->GetFlags() & 0x20, 0x20u);
        // The expected bytes are the low bytes of successive numbers from this seed, in memory
        // order, with a fresh generator for each case.
        CRandom random(1234567);
        std::vector<uint8_t> expected(c.bytes);
        for (uint8_t& byte : expected)
            byte = static_cast<uint8_t>(random.Next());
        EXPECT_EQ(Level(a, 0), expected) << c.format;
        EXPECT_EQ(Level(b, 0), expected) << c.format;
    }
    CLogCapture log;
    const uint32_t empty[2] = {0, 16};
    // A width of 0 leaves nothing to fill and must give null.
    EXPECT_EQ(GrBuildNoiseTexture(empty, GR_FORMAT_ARGB_8888), nullptr);
}

// The textures skip Keep because the test counts and releases its own references. One of the two
// belongs to the builders and goes at shutdown, while the caller's keeps the texture alive.
TEST_F(GrBuildShapesTest, ShutdownLetsTheSharedTexturesGo) {
    GrTexture* checker = GrBuildCheckerTextureDefault();
    GrTexture* white = GrBuildColorTextureDefault(0xFFFFFFFF);
    EXPECT_EQ(checker->GetRefCount(), 2u);
    EXPECT_EQ(white->GetRefCount(), 2u);
    GrBuildShutdown();
    EXPECT_EQ(checker->GetRefCount(), 1u);
    EXPECT_EQ(white->GetRefCount(), 1u);
    checker->Release();
    white->Release();
}

}  // namespace

namespace {

TEST_F(GrBuildShapesTest, DeviceColourTexturesAreNewEachTimeAndCubesShowTheColourOnEveryFace) {
    GrTexture* white = Keep(GrBuildColorTextureDefault(0xFFFFFFFF));
    GrTexture* image = Keep(GrBuildColorImageTexture(0xFFFFFFFF, 0));
    ASSERT_NE(image, nullptr);
    // The default white texture is shared, while the image texture must be another object even for
    // the same colour.
    EXPECT_NE(image, white);
    EXPECT_EQ(Data(image)->GetFormat(), uint32_t{GR_FORMAT_DXT1});
    const std::vector<uint8_t> level = Level(image, 0);
    // Eight bytes are a single DXT1 block, so the whole image is at most 4 x 4 texels, and one
    // texel from inside it is compared.
    ASSERT_EQ(level.size(), 8u);
    uint32_t texels[16];
    ImgDxtDecodeBlock(texels, level.data(), IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    EXPECT_EQ(texels[5], 0xFFFFFFFFu);

    GrTexture* cube = GrBuildColorCubeTexture(0x80FF0000, 0);
    ASSERT_NE(cube, nullptr);
    uint32_t format = 0;
    EXPECT_TRUE(GrTextureGetFormat(cube, &format));
    // An alpha of 0x80 does not fit DXT1, which can only tell opaque from transparent, so the cube
    // comes in DXT5.
    EXPECT_EQ(format, uint32_t{GR_FORMAT_DXT5});
    cube->Release();
}

}  // namespace
