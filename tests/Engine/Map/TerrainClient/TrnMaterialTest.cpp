/*
 * Checks how the terrain material manager turns a map file's material chunk into shared constants,
 * textures and render materials. The tests load a fixture chunk, request textures for single
 * terrain chunks, make the materials and then read what the render recorder noted: handles, flags,
 * layer requests and shader constants. Loading has to come first, since later calls look up what
 * it built. References are counted by hand: what a test receives from Make it returns through
 * Drop, and TearDown then expects no texture or image to be alive.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Engine/Map/TerrainClient/TrnMaterial.h"
#include "tests/Engine/Map/TerrainClient/TrnTestMaterials.h"
#include "tests/Engine/Map/TerrainClient/TrnTestRender.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestDataHome.h"

namespace {

using trntest::Handle;
using trntest::Kind;

// Four chunks (2 x 2) of the fixture's materials, drawn into the recording render code.
class TrnMaterialTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        m_mgr.emplace();
        // 64 x 64 cells make the 2 x 2 chunks, which must agree with the four materials in
        // m_fixture: a differing count makes every chunk fall back.
        m_mgr->Create({64, 64});
    }
    void TearDown() override {
        // The manager has to go before the counts are read, because what it still holds would show
        // up as live textures and images.
        m_mgr.reset();
        EXPECT_EQ(m_render.Live(Kind::Texture), 0u);
        EXPECT_EQ(m_render.Live(Kind::Image), 0u);
        EXPECT_FALSE(m_render.Overreleased());
        TestDataHome::TearDown();
    }
    // Creates the chunk's materials; the test owns the references.
    std::pair<Handle*, Handle*> Make(Coord2u coord, bool high, bool variant) {
        void* material = nullptr;
        void* fader = nullptr;
        m_mgr->CreateMaterials(coord, high, variant, &material, &fader);
        return {static_cast<Handle*>(material), static_cast<Handle*>(fader)};
    }
    static void Drop(std::pair<Handle*, Handle*> made) {
        // Either pointer may be null; a terrain without materials, for instance, yields no fader.
        if (made.first) --made.first->refs;
        if (made.second) --made.second->refs;
    }

    trntest::CRender m_render;
    trntest::MaterialFixture m_fixture{4};
    std::optional<CTrnMaterialMgr> m_mgr;
};

TEST_F(TrnMaterialTest, EntriesShareConstantsAndTexturesByKey) {
    const PackMapTerrainMaterialsV14 chunk = m_fixture.Chunk();
    ASSERT_TRUE(m_mgr->Load(&chunk));
    // Equal token and value share one constant; one file under two tokens is two textures.
    EXPECT_EQ(m_mgr->ConstantCount(), 2u);
    EXPECT_EQ(m_mgr->TextureCount(), 3u);
    const TrnMaterial& m = m_mgr->Mtl({1, 0});
    EXPECT_EQ(m.coord.x, 1u);
    EXPECT_EQ(m.sub[TRN_MTL_HIGH].constants.Count(), 2u);
    // The file gives the low material constant 2 and the high one constant 0. Both carry the same
    // token and values, so the two materials end up on one entry.
    EXPECT_EQ(m.sub[TRN_MTL_LOW].constants[0], m.sub[TRN_MTL_HIGH].constants[0]);
    EXPECT_NE(m.sub[TRN_MTL_LOW].textures[0], m.sub[TRN_MTL_HIGH].textures[0]);
    // A paged layer of 512 x 1024 is requested at a quarter of that.
    const TrnMtlTexture* layer = m_mgr->FindTexture(m.sub[TRN_MTL_HIGH].textures[1]);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->kind, TRN_TEXTURE_KIND_PAGED);
    EXPECT_EQ(layer->size[0], 128u);
    EXPECT_EQ(layer->size[1], 256u);
    // Tiling, animation data (chunk 0 only) and the format words.
    EXPECT_EQ(m_mgr->GetTiling({1, 0}, 1), 5u);
    EXPECT_EQ(m_mgr->GetUv({0, 0}).xScaleRange[1], 2.0f);
    // Only chunk 0 has UV data; a chunk whose pointer is null reads a default scale of 1.
    EXPECT_EQ(m_mgr->GetUv({1, 0}).xScaleRange[1], 1.0f);
    EXPECT_EQ(m_mgr->GetFlags({1, 0}, true), trntest::FVF_TWO_SETS);
    EXPECT_EQ(m_mgr->GetFlags({1, 0}, false), trntest::FVF_ONE_SET);
    // The paged image opens with its option; the fade values become the global constant.
    ASSERT_EQ(m_render.Made(Kind::Image), 1u);
    // The image is the first handle made during the load, so it sits at index 0; the later tests
    // rely on that position.
    EXPECT_EQ(m_render.handles[0].fileName, u"terrain\\paged.pimg");
    EXPECT_EQ(m_render.handles[0].flags, TRN_PAGED_IMAGE_OPTION);
    ASSERT_EQ(m_render.shaderConstants.size(), 1u);
    EXPECT_EQ(m_render.shaderConstants[0].first, TRN_FADE_CONSTANT_TOKEN);
    // The chunk's two fade pairs, {0.25, 0.5} and {0.75, 1.0}, are laid end to end as one constant
    // of four values.
    EXPECT_EQ(m_render.shaderConstants[0].second, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
}

TEST_F(TrnMaterialTest, RequestedTexturesMakeTheMaterialsOfEachDetail) {
    const PackMapTerrainMaterialsV14 chunk = m_fixture.Chunk();
    ASSERT_TRUE(m_mgr->Load(&chunk));
    Handle* image = &m_render.handles[0];
    m_mgr->Request({1, 1});
    m_mgr->Request({0, 1});
    // The file loads once; the layer is asked for at its requested size, waiting.
    EXPECT_EQ(m_render.Made(Kind::Texture), 1u);
    // Two runs of four numbers, one per requested chunk: layer 1, 128 by 256, and a final 1 for
    // waiting. Unlike the file, the layer is asked for again by the second chunk.
    EXPECT_EQ(image->layerRequests, (std::vector<unsigned>{1, 128, 256, 1, 1, 128, 256, 1}));

    const auto high = Make({1, 1}, true, true);
    ASSERT_NE(high.first, nullptr);
    EXPECT_EQ(high.first->fileName, u"terrain\\high.tmat");
    EXPECT_EQ(high.first->flags, TRN_MATERIAL_FLAGS | TRN_MATERIAL_FLAG_VARIANT);
    ASSERT_EQ(high.first->textures.size(), 2u);
    EXPECT_EQ(high.first->textures[0]->fileName, u"terrain\\ground.ttex");
    EXPECT_EQ(high.first->textures[1]->flags, 1u);  // the layer texture of layer 1
    ASSERT_NE(high.second, nullptr);
    EXPECT_EQ(high.second->fileName, u"terrain\\fade.tmat");
    EXPECT_EQ(high.second->flags, TRN_MATERIAL_FLAGS);

    // The variant bit goes with high detail only; the low material's file was
    // never requested, so the stand-in texture takes its place.
    const auto low = Make({1, 1}, false, true);
    EXPECT_EQ(low.first->fileName, u"terrain\\low.tmat");
    EXPECT_EQ(low.first->flags, TRN_MATERIAL_FLAGS);
    ASSERT_EQ(low.first->textures.size(), 1u);
    EXPECT_EQ(low.first->textures[0]->colour, TRN_TEXTURE_FALLBACK_COLOUR);
    Drop(high);
    Drop(low);
}

TEST_F(TrnMaterialTest, LayersRequestedBeforeTheImageIsReadyArePending) {
    const PackMapTerrainMaterialsV14 chunk = m_fixture.Chunk();
    ASSERT_TRUE(m_mgr->Load(&chunk));
    m_render.imageReady = false;
    EXPECT_FALSE(m_mgr->ImageReady());
    m_mgr->Request({0, 0});
    const TrnMtlTexture* layer = m_mgr->FindTexture(m_mgr->Mtl({0, 0}).sub[TRN_MTL_HIGH].textures[1]);
    // Bit 0 marks the layer as pending: the request is remembered in the texture while nothing
    // reaches the image.
    EXPECT_EQ(layer->flags & 1, 1u);
    EXPECT_TRUE(m_render.handles[0].layerRequests.empty());
    m_render.imageReady = true;
    // Making the materials is enough to settle the pending layer once the image is ready; no
    // second Request is needed. The references go straight back because only the flag matters
    // here.
    Drop(Make({0, 0}, true, false));
    EXPECT_EQ(layer->flags & 1, 0u);
}

TEST_F(TrnMaterialTest, FaultsOfTheFileGiveTheFallbackMaterial) {
    // The fixture has three constants and three textures, so 3 is the first index out of range and
    // 7 is well past it. The leading 0 is valid, which puts the fault in the second entry.
    uint32_t badConst[2] = {0, 3};
    uint32_t badTex[2] = {0, 7};
    struct Case {
        const char* what;
        // The index arrays come in as arguments because a lambda can only convert to a plain
        // function pointer when it captures nothing.
        void (*damage)(trntest::MaterialFixture& f, uint32_t* badConst, uint32_t* badTex);
        // Damage to the high material of chunk 2 costs that chunk alone; a bad layer in the
        // texture all chunks share, or a material count of 3 for 4 chunks, costs all four.
        unsigned chunksFallingBack;
    };
    const Case cases[] = {
        {"constant index", [](auto& f, uint32_t* c, uint32_t*) { f.materials[2].hiResMaterial.constIndexArray = c; }, 1},
        {"texture index", [](auto& f, uint32_t*, uint32_t* t) { f.materials[2].hiResMaterial.texIndexArray = t; }, 1},
        {"four texture sets", [](auto& f, uint32_t*, uint32_t*) { f.materials[2].hiResMaterial.fvf = 0xF09; }, 1},
        {"a diffuse colour", [](auto& f, uint32_t*, uint32_t*) { f.materials[2].hiResMaterial.fvf = 0x319; }, 1},
        {"no position", [](auto& f, uint32_t*, uint32_t*) { f.materials[2].hiResMaterial.fvf = 0x308; }, 1},
        {"layer -1", [](auto& f, uint32_t*, uint32_t*) { f.textures[2].layer = 0xFFFFFFFFu; }, 4},
        {"material count", [](auto& f, uint32_t*, uint32_t*) { f.materials.pop_back(); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Each case gets a new fixture and manager, so damage does not carry over. The inner
            // scope destroys the manager before the live textures are counted below.
            trntest::MaterialFixture fixture(4);
            c.damage(fixture, badConst, badTex);
            CTrnMaterialMgr mgr;
            mgr.Create({64, 64});
            const PackMapTerrainMaterialsV14 chunk = fixture.Chunk();
            CLogCapture log;
            // A faulty file still loads successfully; the fault shows only in the log and in the
            // fallback materials.
            EXPECT_TRUE(mgr.Load(&chunk));
            EXPECT_FALSE(CLogCapture::Take().empty());
            unsigned fallbacks = 0;
            for (unsigned i = 0; i < 4; ++i) {
                void* material = nullptr;
                void* fader = nullptr;
                // Index i runs along the rows, so the damaged material 2 belongs to chunk {0, 1}.
                mgr.CreateMaterials({i % 2, i / 2}, true, false, &material, &fader);
                auto* m = static_cast<Handle*>(material);
                ASSERT_NE(m, nullptr);
                fallbacks += m->colour == TRN_MATERIAL_FALLBACK_COLOUR;
                // The format word of a refused material is one the geometry can write.
                if (m->colour) {
                    EXPECT_EQ(mgr.GetFlags({i % 2, i / 2}, true), TRN_DEFAULT_FVF);
                }
                Drop({m, static_cast<Handle*>(fader)});
            }
            EXPECT_EQ(fallbacks, c.chunksFallingBack);
        }
        EXPECT_EQ(m_render.Live(Kind::Texture), 0u);
    }
    // A terrain without materials draws every chunk with the fallback.
    CLogCapture log;
    // A null chunk also counts as a successful load, and the fallback it leads to comes without a
    // fader.
    EXPECT_TRUE(m_mgr->Load(nullptr));
    const auto made = Make({1, 1}, true, false);
    EXPECT_EQ(made.first->colour, TRN_MATERIAL_FALLBACK_COLOUR);
    EXPECT_EQ(made.second, nullptr);
    Drop(made);
}

}  // namespace
