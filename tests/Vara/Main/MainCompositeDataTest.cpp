// The composite data the generated build carries (vl2-datagen's, served by
// the run's content server): every model can be composited, the models but
// the first find the chest piece and the variant's parts through their
// reference race, and every component paints from a blit rect set the data
// has and from textures vl2-datagen writes. Painted from those textures,
// the hero shows skin in the appearance's skin colour, a shirt, trousers and
// boots in their own colours, and hair and beard in its hair colour.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "Engine/Gr/Img/ImgComposite.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Model/ModelInt.h"
#include "Vara/Char/CharAppearance.h"
#include "Vara/Composite/CpsComposite.h"
#include "Vara/Composite/CpsInt.h"
#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Composite/Data/CpsTex.h"
#include "Vara/Emblem/EmContext.h"
#include "Vara/Main/MainCharArt.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectModel.h"
#include "Vara/World/Item/ItemConst.h"
#include "tests/Support/LogCapture.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Vara/Composite/CpsTestSettle.h"
#include "tests/Support/TestImage.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestPacked.h"
#include "tests/Support/TestTempFolder.h"
#include "tools/ContentServer/ContentSet.h"
#include "tools/DataGen/DataGenComposite.h"
#include "tools/DataGen/DataGenStarter.h"
#include "tools/MapGen/MapGenCharArt.h"

namespace {

class MainCompositeData : public TestPlatformFixture {
protected:
    void TearDown() override {
        CompositeDataUnload();
        TestPlatformFixture::TearDown();
    }
};

TEST_F(MainCompositeData, TheBuildsModelsFindTheirComponentsSetsAndTextures) {
    std::vector<ContentSetFile> served;
    ASSERT_TRUE(ContentSetGameFiles(&served));
    const ContentSetFile* data = nullptr;
    for (const ContentSetFile& file : served) {
        if (file.baseId == COMPOSITE_DATA_FILE_ID)
            data = &file;
    }
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(CompositeDataLoadImage(data->bytes.data(), static_cast<uint32_t>(data->bytes.size())));
    ASSERT_EQ(CompositeGetRaceCount(), 10u);
    ASSERT_NE(CompositeGetBlitRectSet(0), nullptr);

    // vl2-datagen's textures: the same data file first, then every texture.
    TArray<DataGenFile> files;
    ASSERT_TRUE(DataGenCompositeFiles(true, &files));
    ASSERT_EQ(files[0].bytes.Count(), data->bytes.size());
    std::set<uint32_t> written;
    for (const DataGenFile& file : files)
        written.insert(file.id);

    for (uint32_t race = 0; race < 5; ++race) {
        for (uint32_t sex = 0; sex < 2; ++sex) {
            const Token64 model = ConstCharModelToken(race, sex);
            EXPECT_TRUE(CompositeRaceCanComposite(model));
            // The armour is found under every race (the first's), and
            // each one's type is the one whose dyes colour its equipment slot:
            // a dye picked for the chest shows on the chest.
            const struct {
                const char* token;
                uint32_t slot;
            } ARMOUR[] = {{"chesta", 2}, {"starterchest", DATAGEN_STARTER_CHEST_SLOT}, {"starterlegs", 6},
                          {"starterfeet", 3}};
            for (const auto& armour : ARMOUR) {
                const PackCompositeFileDataV18* found = CompositeFindComponent(true, model, Token64(armour.token));
                ASSERT_NE(found, nullptr) << armour.token << " of model " << race << "/" << sex;
                uint32_t slot = 99;
                EXPECT_TRUE(CharAppearanceDyeEquipSlot(TestValue(found->type), &slot)) << armour.token;
                EXPECT_EQ(slot, armour.slot) << armour.token;
                EXPECT_TRUE(written.count(TestValue(found->textureBase))) << armour.token;
            }
            const PackCompositeVariantV18* guard = CompositeFindVariant(model, Token64("guard"));
            ASSERT_NE(guard, nullptr);
            TArray<CompositeBoneScaleRegion> regions;
            TArray<CompositeMorphWeight> weights;
            EXPECT_TRUE(CompositeEvalBoneScale(TestValue(guard->boneScaleIndex), &regions, &weights));
            const PackCompositeRaceDataV18* entry = CompositeFindRaceData(model);
            for (uint32_t c = 0; c < TestValue(guard->componentCount); ++c)
                EXPECT_NE(CompositeFindComponent(true, model, Token64(TestValue(guard->components[c].nameToken))),
                          nullptr);
            for (uint32_t c = 0; c < TestValue(entry->fileDataCount); ++c) {
                const PackCompositeFileDataV18 component = entry->fileData[c];
                EXPECT_NE(CompositeGetBlitRectSet(component.blitRectIndex), nullptr);
                for (uint32_t id : {component.textureBase, component.maskCut, component.maskDye[0],
                                    component.maskDye[1], component.textureNormal}) {
                    if (id) {
                        EXPECT_TRUE(written.count(id)) << id;
                    }
                }
                // Each paints into its base regions of the atlas.
                CompositeRegionList list;
                CompositeBuildRegionList(*CompositeGetBlitRectSet(0), component.type, 0, 0, true, false, &list);
                EXPECT_GT(list.Count(), 0u);
            }
        }
    }
}

class MainCompositeLook : public GrTexTest {
protected:
    void SetUp() override {
        GrTexTest::SetUp();
        CTexAssets::s_chunk = 1u << 20;  // source files arrive whole
        TArray<DataGenFile> files;
        ASSERT_TRUE(DataGenCompositeFiles(true, &files));
        for (const DataGenFile& file : files) {
            if (file.id == COMPOSITE_DATA_FILE_ID)
                ASSERT_TRUE(CompositeDataLoadImage(file.bytes.Data(), file.bytes.Count()));
            else
                CTexAssets::s_files[GrTestIdPath(file.id)] = std::vector<uint8_t>(file.bytes.begin(), file.bytes.end());
        }
    }
    void TearDown() override {
        CompositePoolShutdown();
        CompositeDataUnload();
        GrTexTest::TearDown();
    }

    // The hero's race painted in the composite's order, body skin 9, face a,
    // hair b and the first beard or none; the colour texture decoded.
    TestImage Paint(const CompositeColor& skin, const CompositeColor& hair, bool beard) {
        const Token64 race = ConstCharModelToken(2, 0);
        GrTexture* color = Keep(CompositePoolTexture(false, COMPOSITE_TEX_BASE));
        GrTexture* normal = Keep(CompositePoolTexture(false, COMPOSITE_TEX_NORMAL));
        const struct {
            Token64 token;
            unsigned type;
        } parts[] = {{Token64("skinbc").WithNumber(9), 0}, {Token64("skinbf").WithNumber(9), 1},
                     {Token64("skinbh").WithNumber(9), 2}, {Token64("skinbl").WithNumber(9), 3},
                     {Token64("facea"), 5},                {Token64("hairb"), 6},
                     {Token64("earsround"), 7},            {Token64("bearda"), 4}};
        for (const auto& part : parts) {
            if (part.type == 4 && !beard)
                continue;
            CompositeTextureSet set;
            set.data = CompositeFindComponent(true, race, part.token);
            EXPECT_NE(set.data, nullptr) << part.type;
            CompositePaintArgs args = {};
            args.type = part.type;
            args.race = race;
            args.skinColor = skin;
            if (part.type == 4 || part.type == 6) {
                args.colors[0] = args.colors[1] = hair;
                args.colors[2] = args.colors[3] = COMPOSITE_COLOR_NEUTRAL;
            } else {
                args.colors[0] = skin;
                args.colors[1] = COMPOSITE_COLOR_NEUTRAL;
                args.colors[2] = hair;
                args.colors[3] = COMPOSITE_COLOR_NEUTRAL;
            }
            args.showOverlap = true;
            EXPECT_TRUE(set.data && CompositePaintComponent(&set, args, color, normal)) << part.type;
        }
        Settle();
        const Coord2u dims = Dims(color);
        TestImage image;
        image.width = static_cast<int>(dims.x);
        image.height = static_cast<int>(dims.y);
        image.rgb.assign(size_t{dims.x} * dims.y * 3, 0);
        if (!Data(color)->GetBits())
            return image;
        ImgBits argb = ImgMemAllocEx(GR_FORMAT_ARGB_8888, dims, 1, MemCategoryGetGrImg(), 1, true);
        uint8_t* source[1] = {Data(color)->GetBits()[0]};
        ImgBltImage(argb, GR_FORMAT_ARGB_8888, nullptr, source, Data(color)->m_format, nullptr, dims, 1, 0, nullptr);
        const uint32_t* texels = reinterpret_cast<const uint32_t*>(argb[0]);
        for (size_t i = 0; i < size_t{dims.x} * dims.y; ++i) {
            image.rgb[i * 3] = static_cast<uint8_t>(texels[i] >> 16);
            image.rgb[i * 3 + 1] = static_cast<uint8_t>(texels[i] >> 8);
            image.rgb[i * 3 + 2] = static_cast<uint8_t>(texels[i]);
        }
        ImgMemFree(argb);
        return image;
    }
};

struct Rgb {
    int r, g, b;
};
// The mean colour of rows top to bottom (fractions of the side) of an atlas cell, its edges left out.
Rgb Mean(const TestImage& image, unsigned cell, float top = 0.0f, float bottom = 1.0f) {
    const int side = image.width / 4;
    const int x0 = static_cast<int>(cell % 4) * side, y0 = static_cast<int>(cell / 4) * side;
    long sum[3] = {}, n = 0;
    for (int y = y0 + static_cast<int>(top * side) + 8; y < y0 + static_cast<int>(bottom * side) - 8; y += 2)
        for (int x = x0 + 8; x < x0 + side - 8; x += 2, ++n)
            for (int c = 0; c < 3; ++c)
                sum[c] += image.At(x, y)[c];
    return n ? Rgb{static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)} : Rgb{};
}
int Distance(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
::testing::AssertionResult SkinLike(const Rgb& c) {
    if (c.r > c.g && c.g > c.b && c.r > 120)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c.r << ", " << c.g << ", " << c.b;
}

TEST_F(MainCompositeLook, TheHeroPaintsSkinClothesAndHairInItsAppearancesColours) {
    const CompositeColor fair = COMPOSITE_COLOR_NEUTRAL, dark = {-0.25f, 1.0f, 0.0f, 1.1f, 1.0f};
    const CompositeColor brown = COMPOSITE_COLOR_NEUTRAL, green = {0.0f, 1.0f, 2.0f, 1.0f, 1.0f};
    const TestImage look = Paint(fair, brown, true);
    const Rgb shirt = Mean(look, 12), boots = Mean(look, 13), hands = Mean(look, 14), trousers = Mean(look, 15);
    const Rgb face = Mean(look, 9, 0.0f, MAIN_CHAR_BEARD_CELL_SPLIT), beard = Mean(look, 9, MAIN_CHAR_BEARD_CELL_SPLIT);
    const Rgb hair = Mean(look, 10);
    EXPECT_GT(shirt.b, shirt.r + 40) << "a blue shirt";
    EXPECT_LT(boots.r + boots.g + boots.b, 200) << "dark boots";
    EXPECT_TRUE(trousers.r > trousers.b + 20 && trousers.r < 140) << "brown trousers";
    EXPECT_TRUE(SkinLike(hands));
    EXPECT_TRUE(SkinLike(face));
    EXPECT_LT(Distance(face, hands), 12) << "one skin";
    EXPECT_TRUE(hair.r > hair.b && hair.r + hair.g + hair.b < hands.r + hands.g + hands.b - 120) << "darker hair";
    EXPECT_LT(Distance(beard, hair), 12) << "the beard in the hair's colour";

    // Without a beard its rows keep the skin; a darker skin and another hair
    // colour change skin, hair and beard, and leave the clothes.
    const TestImage shaven = Paint(fair, brown, false);
    EXPECT_LT(Distance(Mean(shaven, 9, MAIN_CHAR_BEARD_CELL_SPLIT), face), 12);
    const TestImage other = Paint(dark, green, true);
    EXPECT_GT(Distance(Mean(other, 14), hands), 60) << "the skin colour";
    EXPECT_GT(Distance(Mean(other, 9, 0.0f, MAIN_CHAR_BEARD_CELL_SPLIT), face), 60) << "the face's skin";
    EXPECT_GT(Distance(Mean(other, 10), hair), 40) << "the hair colour";
    EXPECT_LT(Distance(Mean(other, 9, MAIN_CHAR_BEARD_CELL_SPLIT), Mean(other, 10)), 12) << "the beard follows";
    for (unsigned cell : {12u, 13u, 15u})
        EXPECT_LT(Distance(Mean(other, cell), Mean(look, cell)), 6) << "clothes in cell " << cell;
}

// The select screens dress a summary's outfit and put the default
// underlayers where it leaves the body bare, over the build's composite
// data: on a female character without a chest piece the upper one, on any
// character without leg armour the lower one; a covering piece keeps its
// place. An outfit of nothing (equipment hidden) is both underlayers on a
// female character and the lower one on a male.
class CStarterSkins final : public ICharSelectDressSource {
public:
    bool FindSkin(uint32_t skinId, CharSelectSkin* out) override {
        if (skinId != CHEST && skinId != LEGS)
            return false;
        *out = CharSelectSkin{};
        out->hasArmor = true;
        out->piece = Token64(skinId == CHEST ? "starterchest" : "starterlegs");
        return true;
    }
    bool FindDye(uint16_t, uint32_t, CompositeColor*) override { return false; }
    unsigned ChannelMode(unsigned, Token64, Token64) override { return 0; }
    static constexpr uint32_t CHEST = 1, LEGS = 2;
};

TEST_F(MainCompositeLook, TheUnderlayersCoverWhatTheOutfitLeavesBare) {
    const Token64 upper(ConstItem::UNDERLAYER_UPPER_PIECE), lower(ConstItem::UNDERLAYER_LOWER_PIECE);
    const Token64 chest("starterchest"), legs("starterlegs"), none;
    constexpr uint32_t CHEST = CStarterSkins::CHEST, LEGS = CStarterSkins::LEGS, BARE = 0xFFFFFFFF;
    struct Case {
        uint32_t sex, skins[2];
        Token64 slot9, slot12;
    };
    const Case cases[] = {
        {0, {CHEST, LEGS}, chest, legs}, {1, {CHEST, LEGS}, chest, legs}, {0, {CHEST, BARE}, chest, lower},
        {1, {CHEST, BARE}, chest, lower}, {0, {BARE, LEGS}, none, legs},  {1, {BARE, LEGS}, upper, legs},
        {0, {BARE, BARE}, none, lower},   {1, {BARE, BARE}, upper, lower},
    };
    CStarterSkins source;
    // The colour records are the content's, which this test does not load.
    CLogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sex " << c.sex << ", skins " << c.skins[0] << " " << c.skins[1]);
        CharSummaryFields fields{};
        fields.level = 1;
        fields.profession = 1;
        fields.appearance[CHAR_APPEARANCE_RACE] = 2;
        fields.appearance[CHAR_APPEARANCE_SEX] = static_cast<uint8_t>(c.sex);
        for (uint32_t e = 0; e < CHAR_SUMMARY_EQUIPMENT; ++e)
            fields.skinIds[e] = e < 2 ? c.skins[e] : BARE;
        CharSelectSummary summary;
        CharSummaryWrite(fields, &summary);
        CompositeAppearance appearance;
        appearance.race = ConstCharModelToken(2, c.sex);
        CompositePlayer* composite = CompositeCreate(appearance, 0, Token64());
        ASSERT_NE(composite, nullptr);
        CharSelectApplyEquipment(composite, summary, &source);
        Token64 slots[COMPOSITE_COMPONENT_TYPES];
        composite->GetComponentTokens(slots);
        EXPECT_EQ(slots[ConstItem::UNDERLAYER_UPPER_TYPE], c.slot9);
        EXPECT_EQ(slots[ConstItem::UNDERLAYER_LOWER_TYPE], c.slot12);
        composite->Release();
    }
    // Outside the race and sex tables nothing is put on.
    CompositeAppearance appearance;
    appearance.race = ConstCharModelToken(2, 0);
    CompositePlayer* composite = CompositeCreate(appearance, 0, Token64());
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(CharAppearanceWearUnderlayers(composite, 7, 0, false, false, nullptr), 0u);
    composite->Release();
}

// A look that names variants of its face and hair the data does not have
// (the server's record may) wears the parts' first variants and says so:
// the head is never left bare. A variant the data has is worn as named.
TEST_F(MainCompositeLook, AHeadPartsVariantTheDataLacksShowsThePartsFirst) {
    CompositeAppearance appearance;
    appearance.race = ConstCharModelToken(3, 0);
    appearance.faceIndex = 1, appearance.faceNumber = 3;
    appearance.hairIndex = 2, appearance.hairNumber = 3;
    appearance.bodySkinNumber = 3;
    CLogCapture log;
    CompositePlayer* composite = CompositeCreate(appearance, 0, Token64());
    ASSERT_NE(composite, nullptr);
    Token64 slots[COMPOSITE_COMPONENT_TYPES];
    composite->GetComponentTokens(slots);
    EXPECT_EQ(slots[5], Token64("faceb"));
    EXPECT_EQ(slots[6], Token64("hairc"));
    EXPECT_EQ(slots[0], Token64("skinbc").WithNumber(3)) << "the body skins have every number";
    EXPECT_FALSE(CLogCapture::Take().empty());
    composite->Release();
}

// The hero assembled on the model runtime from what the build serves: the
// content server's composite data, source textures and pieces, and
// vl2-mapgen's skeletons. The round ears come with the travelling pack,
// which moves with a role of its own: the composite carries that piece on a
// model of the pack's skeleton, linked to the hero's model, and merges the
// rest onto the humanoid. The pointed ears have nothing to carry.
class MainCompositeHero : public GrTexTest {
protected:
    void SetUp() override {
        GrTexTest::SetUp();
        CTexAssets::s_chunk = 1u << 20;
        ModelStartup();
        std::vector<ContentSetFile> served;
        ASSERT_TRUE(ContentSetGameFiles(&served));
        for (const ContentSetFile& file : served) {
            if (file.baseId == COMPOSITE_DATA_FILE_ID)
                ASSERT_TRUE(CompositeDataLoadImage(file.bytes.data(), static_cast<uint32_t>(file.bytes.size())));
            else
                CTexAssets::s_files[GrTestIdPath(file.baseId)] = std::vector<uint8_t>(file.bytes.begin(), file.bytes.end());
        }
        CTestTempFolder art;
        ASSERT_TRUE(MapGenWriteCharArt(art.Path()));
        for (const auto& entry : std::filesystem::directory_iterator(art.Path() + "/content")) {
            std::ifstream in(entry.path(), std::ios::binary);
            CTexAssets::s_files[GrTestIdPath(static_cast<uint32_t>(std::stoul(entry.path().filename().string())))] =
                std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
        }
    }
    void TearDown() override {
        ModelShutdown();
        CompositeShutdown();
        GrTexTest::TearDown();
    }
    static uint32_t Vertices(IModel* model) {
        const CModel* loaded = static_cast<CModel*>(model);
        const CModelFilePackData* pack = loaded->m_geomFile ? loaded->m_geomFile->GetPackData() : nullptr;
        uint32_t count = 0;
        for (uint32_t i = 0; pack && pack->m_chunkGeom && i < TestValue(pack->m_chunkGeom->meshesCount); ++i)
            count += TestValue(pack->m_chunkGeom->meshes[i]->geometry->verts.vertexCount);
        return count;
    }
    static uint32_t Vertices(const MapGenCharMesh& mesh) {
        uint32_t count = static_cast<uint32_t>(mesh.emblem.size());  // the emblem's plates
        for (const auto& list : mesh.vertices)
            count += static_cast<uint32_t>(list.size());
        return count;
    }
};

class CarriedListener final : public ICompositeNotify {
public:
    void OnLinkedModelAdded(IModel* model) override { added.push_back(model); }
    void OnLinkedModelRemoved(IModel* model) override { removed.push_back(model); }
    std::vector<IModel*> added, removed;
};

TEST_F(MainCompositeHero, TheRoundEarsPackIsCarriedOnAModelOfThePacksSkeletonLinkedToTheHero) {
    // The hero's pieces without ears: body skin 9, face a, hair a, no beard.
    uint32_t body = 0;
    for (MainCharPart part : {MAIN_CHAR_PART_CHEST_SKIN, MAIN_CHAR_PART_FEET_SKIN, MAIN_CHAR_PART_HANDS_SKIN,
                              MAIN_CHAR_PART_LEGS_SKIN, MAIN_CHAR_PART_FACE, MAIN_CHAR_PART_HAIR})
        body += Vertices(MapGenHumanPartMesh(part));
    const struct {
        uint16_t ears;
        bool carried;
        uint32_t merged;
    } cases[] = {{0, true, body}, {1, false, body + Vertices(MapGenHumanPartMesh(MAIN_CHAR_PART_EARS))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ears);
        CompositeAppearance look;
        look.race = ConstCharModelToken(2, 0);
        look.earsIndex = c.ears;
        look.bodySkinNumber = 9;
        CompositePlayer* composite = CompositeCreate(look, COMPOSITE_CREATE_ONE_PER_UPDATE, Token64());
        ASSERT_NE(composite, nullptr);
        CarriedListener listener;
        composite->AddListener(&listener);
        ASSERT_TRUE(CompositeTestSettle(composite));
        IModel* hero = composite->GetModel();
        ASSERT_NE(hero, nullptr);
        ASSERT_EQ(listener.added.size(), c.carried ? 1u : 0u);
        if (c.carried) {
            IModel* pack = listener.added[0];
            ASSERT_TRUE(TestWaitUntil([&] {
                CTexAssets::DeliverAll();
                ModelUpdate(8, 0.0f, 0.0f);
                CompositeAdvance();
                return pack->IsLoaded() && pack->IsLinked() && Vertices(pack) == Vertices(MapGenPackMesh());
            }));
            EXPECT_EQ(static_cast<CModel*>(pack)->m_parent, static_cast<CModel*>(hero));
            EXPECT_TRUE(pack->HasBoneName("Pack:Root"));
            EXPECT_FALSE(pack->HasBoneName(MAIN_CHAR_ROOT_BONE));
        }
        // The rest is merged onto the humanoid.
        EXPECT_TRUE(hero->HasBoneName(MAIN_CHAR_ROOT_BONE));
        EXPECT_EQ(Vertices(hero), c.merged);
        hero->Release();
        composite->RemoveListener(&listener);
        composite->Release();
        for (IModel* model : listener.added) {
            EXPECT_FALSE(model->IsLinked());
            EXPECT_EQ(model->GetRefCount(), 1u);  // only the listener's is left
            model->Release();
        }
    }
}

// The guild emblem's star as vl2-datagen draws it, painted as the emblem
// context paints a foreground over its image: the face mask in the guild's
// first colour, the rim mask in its second (both merging alpha), then the
// cut in the image's own colours. The two colours turn the face and the
// rim; only the jewel at the star's heart keeps the image's gold, and the
// points outside the star stay clear.
TEST(MainEmblemArt, TheGuildsColoursTurnTheStarsFaceAndRimAndTheCutKeepsOnlyTheJewel) {
    TArray<DataGenFile> files;
    ASSERT_TRUE(DataGenCompositeFiles(true, &files));
    const Coord2u dims = {EMBLEM_SIZE, EMBLEM_SIZE};
    // Level 0 of texture t of the star (the image, face, rim, cut), after
    // the 128-byte header of the one-level files.
    std::vector<uint8_t> levels[4];
    const unsigned types[4] = {COMPOSITE_TEX_BASE, COMPOSITE_TEX_DYE1, COMPOSITE_TEX_DYE1, COMPOSITE_TEX_CUT};
    for (unsigned t = 0; t < 4; ++t) {
        const DataGenFile* file = nullptr;
        for (const DataGenFile& f : files)
            file = f.id == DATAGEN_EMBLEM_TEXTURE_FIRST_ID + 1 + t ? &f : file;
        ASSERT_NE(file, nullptr) << t;
        const uint32_t size = ImgCalcFormatLevelSize(CompositeTexFormat(types[t]), dims, 0);
        ASSERT_EQ(file->bytes.Count(), 128u + size) << t;
        levels[t].assign(file->bytes.begin() + 128, file->bytes.end());
    }
    std::vector<uint8_t> dest = levels[0];
    ImgCompositeArgs args = {};
    args.destBits = dest.data();
    args.destWidth = args.destHeight = args.sourceWidth = args.sourceHeight = EMBLEM_SIZE;
    args.sourceBits = levels[0].data();
    args.sourceRect = ImgRect{0, 0, EMBLEM_SIZE, EMBLEM_SIZE};
    args.passCount = 3;
    constexpr float TURN = 2.0943951f;  // a third of the way round the colour wheel
    const ImgCompositeParams first = {0, 1, TURN, 1, 1}, second = {0, 1, -TURN, 1, 1}, own = {0, 1, 0, 1, 1};
    const ImgCompositeParams params[3] = {first, second, own};
    const uint32_t ops[3] = {IMG_COMPOSITE_OP_MERGE_ALPHA, IMG_COMPOSITE_OP_MERGE_ALPHA, 4};
    for (unsigned p = 0; p < 3; ++p) {
        args.masks[p] = levels[1 + p].data();
        args.params[p] = params[p];
        args.ops[p] = ops[p];
    }
    ImgCompositeBlocks(args);

    ImgBits argb = ImgMemAllocEx(GR_FORMAT_ARGB_8888, dims, 1, MemCategoryGetGrImg(), 1, true);
    uint8_t* source[1] = {dest.data()};
    ImgBltImage(argb, GR_FORMAT_ARGB_8888, nullptr, source, GR_FORMAT_DXT5, nullptr, dims, 1, 0, nullptr);
    const auto at = [&](uint32_t x, uint32_t y) {
        const uint32_t p = reinterpret_cast<const uint32_t*>(argb[0])[y * EMBLEM_SIZE + x];
        return std::array<int, 4>{int(p >> 16 & 0xff), int(p >> 8 & 0xff), int(p & 0xff), int(p >> 24)};
    };
    const auto text = [](const std::array<int, 4>& c) {
        return std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + " / " +
               std::to_string(c[3]);
    };
    // The face between the jewel and the inner corners: the image's red
    // turned a third of the way, to green.
    const std::array<int, 4> face = at(128, 112), rim = at(128, 56), jewel = at(128, 132), outside = at(8, 8);
    EXPECT_TRUE(face[1] > face[0] + 60 && face[1] > face[2] + 60 && face[3] > 200) << "green face: " << text(face);
    // The rim, turned the other way: blue.
    EXPECT_TRUE(rim[2] > rim[0] + 60 && rim[2] > rim[1] + 60 && rim[3] > 200) << "blue rim: " << text(rim);
    // The jewel in the image's own gold.
    EXPECT_TRUE(jewel[0] > 200 && jewel[1] > 160 && jewel[2] < 140 && jewel[3] > 200) << "gold jewel: " << text(jewel);
    EXPECT_LT(outside[3], 16) << "clear outside the star: " << text(outside);
    ImgMemFree(argb);
}

}  // namespace
