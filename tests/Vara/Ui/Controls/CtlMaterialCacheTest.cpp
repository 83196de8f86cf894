// The interface's material cache on the null device with the texture files
// served by the test's asset stand-in: one material per distinct set of
// names (ASCII case ignored) and shader, one texture per file shared by
// every material that names it, one error line for art that cannot be
// found, and every reference let go at the shutdown; the generated
// interface art loads through it at the sizes it was written in.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Services/DyeManager/DyeManager.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tools/MapGen/MapGenUiArt.h"

namespace {

class CtlMaterialCacheTest : public GrTexTest {
protected:
    void SetUp() override {
        // The texture fixture's start, with the modules a material needs up
        // before the device.
        TestPlatformStartup();
        PlatformInit();
        GrDeviceTest::SetUp();
        JobManagerStartup();
        Dx9ShaderStartup();
        GrMaterialStartup();
        GrSceneStartup();
        ASSERT_TRUE(Create());
        CTexAssets::Install();
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        MaterialCacheGet()->Initialize();
    }
    void TearDown() override {
        if (MaterialCacheGet()->IsInitialized())
            MaterialCacheGet()->Shutdown();
        Settle();
        GrTexTest::TearDown();
    }
    static GrMaterial* Files(std::initializer_list<const char16_t*> names, uint32_t shader) {
        return MaterialCacheGet()->GetFileMaterial(names.begin(), static_cast<uint32_t>(names.size()), shader);
    }
};

TEST_F(CtlMaterialCacheTest, EqualRequestsShareAMaterialAndEveryMaterialOfAFileSharesItsTexture) {
    CTexAssets::s_files[u"ui/plate.dds"] = GrTestDds({32, 32}, 1);
    CTexAssets::s_files[u"ui/mask.dds"] = GrTestDds({32, 32}, 1);
    CMaterialCache* cache = MaterialCacheGet();
    GrMaterial* plate = Files({u"ui/plate.dds"}, 2);
    ASSERT_TRUE(plate);
    // Each request that is new to the cache makes an entry of its own.
    const struct {
        const char* what;
        std::initializer_list<const char16_t*> names;
        uint32_t shader;
        uint32_t entries;
    } cases[] = {
        {"the same name and shader", {u"ui/plate.dds"}, 2, 1},
        {"the name in other letter cases", {u"UI/Plate.DDS"}, 2, 1},
        {"another shader of one texture", {u"ui/plate.dds"}, 3, 2},
        {"two files", {u"ui/plate.dds", u"ui/mask.dds"}, 10, 3},
    };
    for (const auto& c : cases) {
        GrMaterial* material = Files(c.names, c.shader);
        ASSERT_TRUE(material) << c.what;
        if (c.entries == 1) {
            EXPECT_EQ(material, plate) << c.what;
        }
        EXPECT_EQ(cache->MaterialCount(), c.entries) << c.what;
        material->Release();
    }
    EXPECT_EQ(cache->TextureCount(), 2u);  // plate and mask, once each
    GrMaterial* grey = cache->GetSolidMaterial(0xFF808080, 2);
    GrMaterial* greyTinted = cache->GetSolidMaterial(0xFF808080, 3);
    EXPECT_EQ(cache->MaterialCount(), 5u);
    EXPECT_EQ(cache->GetSolidMaterial(0xFF808080, 2), grey);
    grey->Release();
    EXPECT_EQ(cache->TextureCount(), 3u);  // one solid texture for both shaders
    // A material a caller still holds outlives the cache.
    cache->Shutdown();
    EXPECT_EQ(cache->MaterialCount(), 0u);
    EXPECT_TRUE(GrMaterialIsValid(plate));
    plate->Release();
    grey->Release();
    greyTinted->Release();
}

TEST_F(CtlMaterialCacheTest, ArtThatCannotBeFoundIsMagentaAndSaidOnce) {
    CLogCapture log;
    GrMaterial* a = Files({u"ui/missing.dds"}, 2);
    GrMaterial* b = Files({u"ui/missing.dds", u"ui/missing.dds"}, 10);
    ASSERT_TRUE(a && b);
    a->Release();
    b->Release();
    unsigned lines = 0;
    for (const std::string& line : CLogCapture::Take())
        lines += line.find("Failed to find local UI artwork: ui/missing.dds") != std::string::npos;
    EXPECT_EQ(lines, 1u);
    GrTexture* texture = MaterialCacheGet()->GetFileTexture(u"ui/missing.dds");
    ASSERT_TRUE(texture);
    texture->Release();
    EXPECT_EQ(MaterialCacheGet()->TextureCount(), 1u);
}

// The controls name art by file id or by the name's two characters packed
// in one number; both reach the same archive file.
TEST_F(CtlMaterialCacheTest, TheControlsArtNamesAndTheGeneratedArtLoadAtTheirSizes) {
    const struct {
        uint32_t given;
        uint32_t fileId;
    } names[] = {{0x01030659, 197210}, {197210, 197210}, {0x010309F4, 198133}, {0x0109467B, 605308}, {0, 0}};
    for (const auto& n : names) {
        const CtlArtName name = CtlArtFileName(n.given);
        EXPECT_EQ(CtlArtFileId(name.chars), n.fileId) << std::hex << n.given;
    }
    std::vector<MapGenUiPiece> pieces = MapGenUiPieces();
    ASSERT_GE(pieces.size(), 100u);
    pieces.resize(12);  // buttons, edges, bars, the spinner, the load frame
    std::vector<GrTexture*> textures;
    for (const MapGenUiPiece& piece : pieces) {
        CTexAssets::s_files[GrTestIdPath(piece.fileId)] = MapGenUiTexture(piece, 7);
        textures.push_back(MaterialCacheGet()->GetFileTexture(GrTestIdPath(piece.fileId).c_str()));
    }
    Settle();
    for (size_t i = 0; i < pieces.size(); ++i) {
        ASSERT_TRUE(textures[i]) << pieces[i].fileId;
        EXPECT_FALSE(GrTex2dHasFailed(textures[i])) << pieces[i].fileId;
        EXPECT_EQ(Dims(textures[i]).x, pieces[i].width) << pieces[i].fileId;
        EXPECT_EQ(Dims(textures[i]).y, pieces[i].height) << pieces[i].fileId;
        textures[i]->Release();
    }
}

// Each archive file of the generated interface art is one picture (the map
// generator refuses a second, other one under a written id; the same piece
// named twice is the same bytes), and the dye swatch the dye cards and the
// wardrobe name by their packed name is among them, white for the dye's tint.
TEST(CtlGeneratedArt, EachFileIsOnePictureAndTheDyeSwatchesAreWhite) {
    std::map<uint32_t, MapGenUiPiece> written;
    for (const MapGenUiPiece& piece : MapGenUiPieces()) {
        const auto [at, added] = written.emplace(piece.fileId, piece);
        if (!added) {
            EXPECT_TRUE(at->second.width == piece.width && at->second.height == piece.height &&
                        at->second.look == piece.look)
                << "file " << piece.fileId << " is two different pictures";
        }
    }
    const std::vector<MapGenUiPiece> pieces = MapGenUiPieces();
    for (uint32_t packed : {Ui::DYE_FLAG_IMAGE_SET, Ui::DYE_FLAG_IMAGE_CLEAR}) {
        const uint32_t fileId = CtlArtFileId(CtlArtFileName(packed).chars);
        const auto piece = std::find_if(pieces.begin(), pieces.end(),
                                        [&](const MapGenUiPiece& p) { return p.fileId == fileId; });
        ASSERT_NE(piece, pieces.end()) << "no swatch file " << fileId;
        EXPECT_EQ(piece->look, MapGenUiLook::WHITE) << fileId;
        EXPECT_EQ(piece->width, 32u) << fileId;
    }
}

TEST(CtlMaterialParams, TheBuildersMakeTheShadersParameters) {
    using C = CMaterialCache;
    const struct {
        const char* what;
        MaterialParams got, want;
    } cases[] = {
        {"tint at rest", C::MakeTintParams(0, 0, 0, 1), {1.0f, 0, 0, 0}},
        {"tint disabled", C::MakeTintParams(0, 0, 1, 1), {0.75f, 0.15f, 0.8f, 0}},
        {"tint hovered", C::MakeTintParams(1.5f, 0, 0, 1), {1.225f, 0.225f, 0, 0}},
        {"tint without base", C::MakeTintParams(0, 0, 0, 0), {0.6f, 0, 0, 0}},
        {"tint pressed", C::MakeTintParams(0, 1, 0, 1), {0.85f, 0, 0, 0}},
        {"state is tint", C::MakeStateParams(1.5f, 0.5f, 0, 1), C::MakeTintParams(1.5f, 0.5f, 0, 1)},
        {"pair clamps", C::MakePairParamsB(-0.5f, 2.0f), {0, 1, 0, 0}},
        {"pair A clamps", C::MakePairParamsA(2.0f, 0.25f), {1, 0.25f, 0, 0}},
        {"triple clamps", C::MakeTripleParams(-1, 0.5f, 3), {0, 0.5f, 1, 0}},
        {"unit clamps", C::MakeUnitParams(1.5f), {1, 0, 0, 0}},
        {"fill keeps its value", C::MakeFillParams(-0.5f, 2.0f, 7), {0, 1, 7, 0}},
        {"fill and clamp", C::MakeFillClampParams(0.5f, 3, -2), {0.5f, 1, 0, 0}},
        {"span from its origin", C::MakeSpanParams(5, 2, 9, 0.5f), {3, 7, 0.5f, 0}},
        {"fill span", C::MakeFillSpanParams(2, -1, 5, 2, 9), {1, 0, 3, 7}},
        {"clamp span", C::MakeClampSpanParams(-3, 5, 2, 9), {0, 3, 7, 0}},
        {"ratio", C::MakeRatioParams(Coord2f{32, 16}, Coord2f{128, 64}), {0.25f, 0.25f, 0, 0}},
        {"value unclamped", C::MakeValueParamsB(1.5f), {1.5f, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.got.x, c.want.x, 1e-5f) << c.what;
        EXPECT_NEAR(c.got.y, c.want.y, 1e-5f) << c.what;
        EXPECT_NEAR(c.got.z, c.want.z, 1e-5f) << c.what;
        EXPECT_NEAR(c.got.w, c.want.w, 1e-5f) << c.what;
    }
}

TEST_F(CtlMaterialCacheTest, EachShaderMakesAValidMaterialOfItsTextureCount) {
    const char16_t* names[MATERIAL_TEXTURE_COUNT_MAX] = {u"ui/t0.dds", u"ui/t1.dds", u"ui/t2.dds", u"ui/t3.dds"};
    for (const char16_t* name : names)
        CTexAssets::s_files[name] = GrTestDds({32, 32}, 1);
    for (uint32_t shader = 0; shader < MATERIAL_SHADERS; ++shader) {
        const void* data = nullptr;
        uint32_t bytes = 0, textures = 0;
        ASSERT_TRUE(MaterialCacheGet()->GetShaderData(shader, &data, &bytes, &textures)) << shader;
        EXPECT_EQ(textures, MaterialShaderTextureCount(shader)) << shader;
        EXPECT_TRUE(data && bytes) << shader;
        GrMaterial* material = MaterialCacheGet()->GetFileMaterial(names, textures, shader);
        ASSERT_TRUE(material) << shader;
        EXPECT_TRUE(GrMaterialIsValid(material)) << shader;
        material->Release();
    }
}

// Confidence colours by level; a level the table lacks (server data) is
// the grey of the lowest ones, not a fault.
TEST(CtlConfidenceColor, LevelsTakeTheirColoursAndUnknownLevelsAreGrey) {
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0xFF909090}, {2, 0xFF909090},  {3, 0xFF50E050},
                                                   {6, 0xFFF0F0F0}, {11, 0xFFE94040}, {12, 0xFFD900D9},
                                                   {13, 0xFF909090}, {0xFFFFFFFF, 0xFF909090}};
    for (auto [level, color] : cases)
        EXPECT_EQ(ConfidenceGetColor(level), color) << level;
}

}  // namespace

TEST_F(CtlMaterialCacheTest, AMaterialIsDescribedByItsShaderAndFilesOrColour) {
    CTexAssets::s_files[u"ui/plate.dds"] = GrTestDds({32, 32}, 1);
    CTexAssets::s_files[u"ui/mask.dds"] = GrTestDds({32, 32}, 1);
    CMaterialCache* cache = MaterialCacheGet();
    GrMaterial* pair = Files({u"ui/plate.dds", u"ui/mask.dds"}, 10);
    GrMaterial* solid = cache->GetSolidMaterial(0xFF808080, 3);
    ASSERT_TRUE(pair && solid);
    char text[64];
    EXPECT_TRUE(cache->DescribeMaterial(pair, text, sizeof text));
    EXPECT_STREQ(text, "s10 ui/plate.dds+ui/mask.dds");
    EXPECT_TRUE(cache->DescribeMaterial(solid, text, sizeof text));
    EXPECT_STREQ(text, "s3 #FF808080");
    // A short buffer is cut, not overrun; a material of its own is none of the cache's.
    char shortText[8];
    EXPECT_TRUE(cache->DescribeMaterial(pair, shortText, sizeof shortText));
    EXPECT_EQ(std::string(shortText).size(), 7u);
    const int notCached = 0;
    EXPECT_FALSE(cache->DescribeMaterial(reinterpret_cast<const GrMaterial*>(&notCached), text, sizeof text));
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(cache->DescribeMaterial(nullptr, text, sizeof text));
    pair->Release();
    solid->Release();
}
