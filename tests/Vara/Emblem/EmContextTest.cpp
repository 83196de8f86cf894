// Guild emblems on the null device: the cache shares like emblems and
// purges unused ones on the clock, builds run over frames and mirror their
// layers as the flags say, and models get the emblem, or the default, at
// once or through a loader once their geometry is in.

#include <gtest/gtest.h>

#include <map>

#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Model/ModelFile.h"
#include "Vara/Composite/Data/CpsTex.h"
#include "Vara/Composite/Data/CpsWrite.h"
#include "Vara/Emblem/EmContext.h"
#include "Vara/Emblem/EmLoader.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Engine/ModelFileFormat/ModelTestFiles.h"
#include "tests/Support/TestImage.h"
#include "tests/Support/TestPlatform.h"

namespace {

class Notify final : public IEmblemNotify {
public:
    void OnEmblemTexture(GrTexture* texture) override { textures.push_back(texture); }
    void OnNoEmblem() override { ++none; }
    std::vector<GrTexture*> textures;
    unsigned none = 0;
};

class GuildSource final : public IEmblemGuildSource {
public:
    bool FindGuildEmblem(const Guid& guild, EmblemRecord* out) override {
        const auto found = emblems.find(guild.data1);
        if (found == emblems.end())
            return false;
        *out = found->second;
        return true;
    }
    std::map<uint32_t, EmblemRecord> emblems;
};

class EmblemTextures : public GrTexTest {
protected:
    void SetUp() override {
        GrTexTest::SetUp();
        CTexAssets::s_chunk = 1u << 20;
        // Files 2000 + t: the background (t 0), the foreground's image,
        // colour masks and cut (t 1 to 4).
        const unsigned types[5] = {COMPOSITE_TEX_BASE, COMPOSITE_TEX_BASE, COMPOSITE_TEX_DYE1, COMPOSITE_TEX_DYE1,
                                   COMPOSITE_TEX_CUT};
        for (unsigned t = 0; t < 5; ++t) {
            TArray<uint8_t> dds;
            ASSERT_TRUE(CompositeMakeSourceTexture(types[t], {EMBLEM_SIZE, EMBLEM_SIZE}, 7 * t + 1, &dds));
            m_paths[t] = GrTestIdPath(2000 + t);
            CTexAssets::s_files[m_paths[t]] = std::vector<uint8_t>(dds.begin(), dds.end());
        }
        m_background.id = 3;
        m_background.textureCount = 1;
        m_background.textures[0] = m_paths[0].c_str();
        m_foreground.id = 9;
        m_foreground.textureCount = 4;
        for (unsigned t = 0; t < 4; ++t)
            m_foreground.textures[t] = m_paths[1 + t].c_str();
    }
    void TearDown() override {
        EmblemShutdown();
        GrTex2dAdvance();
        GrTexTest::TearDown();
    }

    // Frames until no build is pending; false when one never finishes.
    static bool Finish() {
        return TestWaitUntil([] {
            CTexAssets::DeliverAll();
            GrTex2dAdvance();
            EmblemContextGet()->Advance(16);
            return EmblemContextGet()->PendingCount() == 0;
        });
    }

    // The top level of a finished emblem (on the device) decoded to ARGB words.
    static std::vector<uint32_t> Pixels(GrTexture* texture) {
        const Coord2u dims = Dims(texture);
        if (!Data(texture)->m_deviceTexture || dims.x != EMBLEM_SIZE)
            return {};
        std::vector<uint8_t> blocks(ImgCalcFormatLevelSize(GR_FORMAT_DXT5, dims, 0));
        void* dest[1] = {blocks.data()};
        if (!DdiTextureReadLevels(Data(texture)->m_deviceTexture, 1, dest))
            return {};
        std::vector<uint32_t> out(static_cast<size_t>(dims.x) * dims.y);
        ImgBits argb = ImgMemAllocEx(GR_FORMAT_ARGB_8888, dims, 1, MemCategoryGetGrImg(), 1, true);
        uint8_t* source[1] = {blocks.data()};
        ImgBltImage(argb, GR_FORMAT_ARGB_8888, nullptr, source, GR_FORMAT_DXT5, nullptr, dims, 1, 0, nullptr);
        std::memcpy(out.data(), argb[0], out.size() * 4);
        ImgMemFree(argb);
        return out;
    }
    static std::vector<uint32_t> Mirrored(const std::vector<uint32_t>& pixels) {
        std::vector<uint32_t> out(pixels.size());
        for (uint32_t y = 0; y < EMBLEM_SIZE; ++y)
            for (uint32_t x = 0; x < EMBLEM_SIZE; ++x)
                out[y * EMBLEM_SIZE + x] = pixels[y * EMBLEM_SIZE + (EMBLEM_SIZE - 1 - x)];
        return out;
    }

    std::u16string m_paths[5];
    EmblemPart m_background, m_foreground;
    // Colours without dye records paint unchanged: their ids tell them apart.
    EmblemColor m_colorA{1, nullptr}, m_colorB{2, nullptr}, m_colorC{4, nullptr};
    const EmblemColor* m_colors[EMBLEM_COLOR_SLOTS] = {&m_colorA, &m_colorB, &m_colorC};
};

TEST_F(EmblemTextures, LikeEmblemsShareOneTextureAndALaterAskerHearsOfItAtOnce) {
    CEmblemContext* context = EmblemContextGet();
    Notify first, second;
    GrTexture* a = context->GetEmblemTexture(&m_background, &m_foreground, m_colors, 0, &first);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(context->CachedCount(), 1u);
    EXPECT_EQ(context->PendingCount(), 1u);
    EXPECT_TRUE(first.textures.empty());  // told once it is built
    ASSERT_TRUE(Finish());
    ASSERT_EQ(first.textures.size(), 1u);
    EXPECT_EQ(first.textures[0], a);
    EXPECT_TRUE(GrTextureIsReady(a));

    GrTexture* b = context->GetEmblemTexture(&m_background, &m_foreground, m_colors, 0, &second);
    EXPECT_EQ(b, a);
    ASSERT_EQ(second.textures.size(), 1u);
    EXPECT_EQ(second.textures[0], a);
    EXPECT_EQ(context->PendingCount(), 0u);
    // Another colour, another foreground or other flags: another texture,
    // kept in key order.
    const EmblemColor* other[EMBLEM_COLOR_SLOTS] = {&m_colorA, &m_colorC, &m_colorC};
    GrTexture* c = context->GetEmblemTexture(&m_background, &m_foreground, other, 0, nullptr);
    GrTexture* d = context->GetEmblemTexture(&m_background, nullptr, m_colors, 0, nullptr);
    GrTexture* e = context->GetEmblemTexture(&m_background, &m_foreground, m_colors, 4, nullptr);
    EXPECT_NE(c, a);
    EXPECT_NE(d, a);
    EXPECT_NE(e, a);
    EXPECT_EQ(context->CachedCount(), 4u);
    ASSERT_TRUE(Finish());
    EXPECT_NE(Pixels(a), Pixels(d));  // the foreground painted over the background
    for (GrTexture* t : {a, b, c, d, e})
        t->Release();
}

TEST_F(EmblemTextures, AnUnusedEmblemIsPurgedOnTheClockAndAHeldOneSurvives) {
    CEmblemContext* context = EmblemContextGet();
    GrTexture* held = context->GetEmblemTexture(&m_background, &m_foreground, m_colors, 0, nullptr);
    GrTexture* dropped = context->GetEmblemTexture(&m_background, nullptr, m_colors, 0, nullptr);
    ASSERT_TRUE(Finish());
    dropped->Release();
    const uint32_t left = context->PurgeCountdown();
    context->Advance(left - 1);
    EXPECT_EQ(context->CachedCount(), 2u);
    context->Advance(1);  // the countdown runs out: the unused one goes
    EXPECT_EQ(context->CachedCount(), 1u);
    EXPECT_EQ(context->PurgeCountdown(), EMBLEM_PURGE_MS);
    context->Advance(EMBLEM_PURGE_MS);
    EXPECT_EQ(context->CachedCount(), 1u);  // still held
    held->Release();
    context->Advance(EMBLEM_PURGE_MS - 1);
    EXPECT_EQ(context->CachedCount(), 1u);
    context->Advance(1);
    EXPECT_EQ(context->CachedCount(), 0u);
}

TEST_F(EmblemTextures, TheFlagsMirrorTheBackgroundAndTheForegroundEachByTheirOwnBits) {
    CEmblemContext* context = EmblemContextGet();
    std::map<uint32_t, std::vector<uint32_t>> pixels;
    for (uint32_t flags : {0u, 1u, 4u, 5u}) {
        GrTexture* texture = context->GetEmblemTexture(&m_background, &m_foreground, m_colors, flags, nullptr);
        ASSERT_TRUE(Finish());
        pixels[flags] = Pixels(texture);
        ASSERT_EQ(pixels[flags].size(), EMBLEM_SIZE * EMBLEM_SIZE);
        texture->Release();
    }
    // Both layers mirrored on the first axis: the whole emblem mirrored.
    EXPECT_EQ(pixels[5], Mirrored(pixels[0]));
    // One layer mirrored: neither the plain emblem nor its mirror.
    for (uint32_t flags : {1u, 4u}) {
        EXPECT_NE(pixels[flags], pixels[0]) << flags;
        EXPECT_NE(pixels[flags], Mirrored(pixels[0])) << flags;
    }
    EXPECT_NE(pixels[1], pixels[4]);
}

// The whole emblem, exact (the block composite runs on the CPU): the
// checkered background mirrored on the second axis, the foreground's image
// through its two colour masks and its cut, mirrored on the first.
TEST_F(EmblemTextures, AnEmblemOfBothLayersPaintsItsGolden) {
    GrTexture* texture = EmblemContextGet()->GetEmblemTexture(&m_background, &m_foreground, m_colors, 0b0110, nullptr);
    ASSERT_TRUE(Finish());
    const std::vector<uint32_t> pixels = Pixels(texture);
    texture->Release();
    ASSERT_EQ(pixels.size(), EMBLEM_SIZE * EMBLEM_SIZE);
    TestImage image;
    image.width = image.height = static_cast<int>(EMBLEM_SIZE);
    for (uint32_t p : pixels) {
        image.rgb.push_back(static_cast<uint8_t>(p >> 16));
        image.rgb.push_back(static_cast<uint8_t>(p >> 8));
        image.rgb.push_back(static_cast<uint8_t>(p));
    }
    EXPECT_TRUE(TestMatchesGolden(image, std::string(VL_SOURCE_DIR) + "/tests/Vara/Emblem/Golden/emblem.png", 0, 0.0,
                                  testing::TempDir() + "emblem-seen.png"));
}

TEST_F(EmblemTextures, AForegroundAloneAndABrightenedBackgroundAreBuiltUncached) {
    CEmblemContext* context = EmblemContextGet();
    GrTexture* plain = context->BuildEmblemTexture(&m_background, m_colors, 0, false);
    GrTexture* bright = context->BuildEmblemTexture(&m_background, m_colors, 0, true);
    GrTexture* alone = context->BuildForegroundTexture(&m_foreground, m_colors, 0);
    EXPECT_EQ(context->CachedCount(), 0u);
    ASSERT_TRUE(Finish());
    const std::vector<uint32_t> p = Pixels(plain), b = Pixels(bright);
    ASSERT_EQ(p.size(), b.size());
    uint64_t sumPlain = 0, sumBright = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        sumPlain += (p[i] >> 16 & 255) + (p[i] >> 8 & 255) + (p[i] & 255);
        sumBright += (b[i] >> 16 & 255) + (b[i] >> 8 & 255) + (b[i] & 255);
    }
    EXPECT_GT(sumBright, sumPlain);
    EXPECT_EQ(Pixels(alone).size(), EMBLEM_SIZE * EMBLEM_SIZE);
    for (GrTexture* t : {plain, bright, alone})
        t->Release();
}

// A small part is copied within its own edges: the rest of the emblem stays clear.
TEST_F(EmblemTextures, APartSmallerThanTheEmblemPaintsOnlyItsOwnArea) {
    TArray<uint8_t> dds;
    ASSERT_TRUE(CompositeMakeSourceTexture(COMPOSITE_TEX_BASE, {64, 64}, 5, &dds));
    const std::u16string small = GrTestIdPath(2100);
    CTexAssets::s_files[small] = std::vector<uint8_t>(dds.begin(), dds.end());
    EmblemPart part;
    part.id = 12;
    part.textureCount = 1;
    part.textures[0] = small.c_str();
    GrTexture* texture = EmblemContextGet()->GetEmblemTexture(&part, nullptr, m_colors, 0, nullptr);
    ASSERT_TRUE(Finish());
    const std::vector<uint32_t> pixels = Pixels(texture);
    ASSERT_EQ(pixels.size(), EMBLEM_SIZE * EMBLEM_SIZE);
    EXPECT_NE(pixels[0], 0u);
    EXPECT_EQ(pixels[EMBLEM_SIZE * EMBLEM_SIZE - 1], 0u);
    EXPECT_EQ(pixels[100 * EMBLEM_SIZE + 100], 0u);
    texture->Release();
}

class EmblemModels : public EmblemTextures {
protected:
    void SetUp() override {
        EmblemTextures::SetUp();
        ModelStartup();
        CTexAssets::s_files[GrTestIdPath(77)] = ModelTestImage();
        CModelFileBuilder builder(PACK_BITNESS_32);
        ModelFileContent content;
        ASSERT_TRUE(ModelSampleBuildPart(&builder, &content, "arms"));
        TArray<uint8_t> bytes;
        ModelFileWrite(content, PACK_BITNESS_32, &bytes);
        m_modelPath = GrTestIdPath(2200);
        CTexAssets::s_files[m_modelPath] = std::vector<uint8_t>(bytes.begin(), bytes.end());
        EmblemSetGuildSource(&m_guilds);
    }
    void TearDown() override {
        EmblemSetGuildSource(nullptr);
        EmblemShutdown();
        ModelShutdown();
        GrBuildReleaseCache();  // the default emblem's colour texture
        EmblemTextures::TearDown();
    }
    IModel* Model() { return ModelCreateFromFile(ModelCreateDesc{m_modelPath.c_str(), 0}); }
    // Without a render port (none here) the model holds no reference to
    // its blit textures, nor gives one with them.
    static GrTexture* Slot(IModel* model) {
        return reinterpret_cast<GrTexture*>(model->GetBlitTexture(EMBLEM_SLOT.Bits()));
    }

    std::u16string m_modelPath;
    GuildSource m_guilds;
};

// A zero key, an unknown guild and a guild without emblem get the default
// emblem: the 4 x 4 texture of colour 0.
TEST_F(EmblemModels, GuildsWithoutAnEmblemGiveTheDefaultOne) {
    IModel* model = Model();
    ASSERT_NE(model, nullptr);
    const Guid zero = {};
    const Guid unknown = {77, 0, 0, {}};
    for (const Guid& guild : {zero, unknown}) {
        GrTexture* out = nullptr;
        EmblemApplyToModel(guild, model, &out);
        ASSERT_NE(out, nullptr);
        uint32_t dims[2] = {};
        ASSERT_TRUE(GrTextureGetDims(out, dims));
        EXPECT_EQ(dims[0], 4u);
        EXPECT_EQ(dims[1], 4u);
        EXPECT_EQ(Slot(model), out);
        out->Release();
    }
    GrTexture* none = reinterpret_cast<GrTexture*>(1);
    EmblemGetGuildTexture(unknown, &none);
    EXPECT_EQ(none, nullptr);
    Notify notify;
    EmblemRequestGuildTexture(zero, &notify);
    EXPECT_EQ(notify.none, 1u);
    model->Release();
}

TEST_F(EmblemModels, AModelStillLoadingGetsItsEmblemOnceItsGeometryIsInAndTheLoaderGoesAFrameLater) {
    CTexAssets::s_hold = true;
    IModel* model = Model();
    ASSERT_NE(model, nullptr);
    ASSERT_FALSE(model->IsLoaded());
    const Guid zero = {};
    CEmblemLoader* loader = EmblemLoaderCreate(zero, model);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(EmblemContextGet()->LoaderCount(), 1u);
    EXPECT_EQ(Slot(model), nullptr);
    CTexAssets::s_hold = false;
    ASSERT_TRUE(TestWaitUntil([&] {
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
        ModelUpdate(8, 0.0f, 0.0f);
        return model->IsLoaded();
    }));
    EXPECT_NE(Slot(model), nullptr);
    EXPECT_EQ(EmblemContextGet()->LoaderCount(), 1u);  // finished, freed by the next frame
    EmblemContextGet()->Advance(16);
    EXPECT_EQ(EmblemContextGet()->LoaderCount(), 0u);
    // A loaded model gets it at once, without a loader.
    EXPECT_EQ(EmblemLoaderCreate(zero, model), nullptr);
    model->Release();
}

// Two requests while the model loads: the model keeps one loader, which
// puts the newer guild's emblem on it, once.
TEST_F(EmblemModels, TheNewerGuildAskedForALoadingModelWins) {
    CTexAssets::s_hold = true;
    IModel* model = Model();
    ASSERT_NE(model, nullptr);
    const Guid older = {41, 0, 0, {}}, newer = {42, 0, 0, {}};
    CEmblemLoader* loader = EmblemLoaderCreate(older, model);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(EmblemLoaderCreate(newer, model), loader);
    EXPECT_EQ(EmblemContextGet()->LoaderCount(), 1u);
    EXPECT_EQ(loader->GetGuild().data1, newer.data1);
    const EmblemApplyCounts before = EmblemApplyCountsGet();
    CTexAssets::s_hold = false;
    ASSERT_TRUE(TestWaitUntil([&] {
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
        ModelUpdate(8, 0.0f, 0.0f);
        return model->IsLoaded();
    }));
    const EmblemApplyCounts after = EmblemApplyCountsGet();
    EXPECT_EQ(after.guild + after.fallback, before.guild + before.fallback + 1);
    EXPECT_NE(Slot(model), nullptr);
    model->Release();
}

// Leaving the game clears the context: the cache lets go of its textures
// (their other holders keep them), a build in flight is dropped untold, a
// loader leaves its model, and the purge countdown starts anew.
TEST_F(EmblemModels, ClearLetsGoOfTheCacheTheBuildsAndTheLoaders) {
    CEmblemContext* context = EmblemContextGet();
    GrTexture* held = context->GetEmblemTexture(&m_background, &m_foreground, m_colors, 0, nullptr);
    ASSERT_TRUE(Finish());
    context->Advance(1000);
    CTexAssets::s_hold = true;
    Notify notify;
    GrTexture* building = context->GetEmblemTexture(&m_background, nullptr, m_colors, 0, &notify);
    IModel* model = Model();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(EmblemLoaderCreate(Guid{}, model), nullptr);
    ASSERT_EQ(context->PendingCount(), 1u);
    const uint32_t heldRefs = held->GetRefCount();
    context->Clear();
    EXPECT_EQ(context->CachedCount(), 0u);
    EXPECT_EQ(context->PendingCount(), 0u);
    EXPECT_EQ(context->LoaderCount(), 0u);
    EXPECT_EQ(context->PurgeCountdown(), EMBLEM_PURGE_MS);
    EXPECT_EQ(held->GetRefCount(), heldRefs - 1);
    // The model loads with no loader left on it: no emblem, nobody told.
    CTexAssets::s_hold = false;
    ASSERT_TRUE(TestWaitUntil([&] {
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
        ModelUpdate(8, 0.0f, 0.0f);
        context->Advance(16);
        return model->IsLoaded();
    }));
    EXPECT_EQ(Slot(model), nullptr);
    EXPECT_TRUE(notify.textures.empty());
    held->Release();
    building->Release();
    model->Release();
}

// A loader holds no reference: a model let go before it loads goes, and
// takes its loader with it.
TEST_F(EmblemModels, AModelLetGoBeforeItLoadsEndsItsLoader) {
    CTexAssets::s_hold = true;
    IModel* model = Model();
    ASSERT_NE(model, nullptr);
    CEmblemLoader* loader = EmblemLoaderCreate(Guid{}, model);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(model->GetRefCount(), 1u);
    model->Release();
    EXPECT_EQ(loader->GetModel(), nullptr);
    EmblemContextGet()->Advance(16);
    EXPECT_EQ(EmblemContextGet()->LoaderCount(), 0u);
    CTexAssets::s_hold = false;
}

}  // namespace
