// The composited character: construction from an appearance and from a
// variant, the scheduling of changes, the update states from regrouping to
// the finished textures, shared variant pairs and keeping a released
// composite alive until its update is done.

#include <gtest/gtest.h>

#include "Engine/Model/ModelFile.h"
#include "Engine/Model/ModelInt.h"
#include "Vara/Composite/CpsComposite.h"
#include "Vara/Composite/Data/CpsWrite.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Vara/Composite/CpsTestSettle.h"
#include "tests/Engine/ModelFileFormat/ModelTestFiles.h"
#include "tests/Support/TestPacked.h"
#include "tests/Support/TestPlatform.h"

namespace composite_character_test {

const Token64 RACE("vesskm");
const Token64 BARE("bare");         // no skeleton for any role
const Token64 FACELESS("noface");  // no faces
const Token64 ROLE;                 // the race's own skeleton
const Token64 CHEST("chesta");
const Token64 HELM("helma");       // type 11
const Token64 MASK("maska");       // type 13
const Token64 GUARD("guard");
const Token64 CAPE("capea");       // type 10, moves with its own role
const Token64 CAPE_ROLE("cloth");
constexpr uint32_t CAPE_SKELETON = 79;

// The paint order's region of a type: cell t of a 4 x 4 grid.
CompositeBlitRectSetImage GridAtlas() {
    CompositeBlitRectSetImage set;
    set.name = TString<char16_t>(u"Body");
    set.width = set.height = 1024;
    for (uint8_t r = 0; r < 17; ++r) {
        set.rectIndex.Add(r);
        set.rects.Add(r < 16 ? PackCompositeRectV18{(r % 4u) * 256, (r / 4u) * 256, (r % 4u + 1) * 256,
                                                    (r / 4u + 1) * 256}
                             : PackCompositeRectV18{0, 0, 16, 16});
    }
    set.rectIndex.Add(17);
    return set;
}

class CountingListener final : public ICompositeNotify {
public:
    void OnTexturesPainted() override { ++painted; }
    unsigned painted = 0;
};

class CompositeCharacter : public GrTexTest {
protected:
    void SetUp() override {
        GrTexTest::SetUp();
        CTexAssets::s_chunk = 1u << 20;
        Load();
    }
    void TearDown() override {
        for (auto& set : m_sets)
            CompositeScratchRelease(&set[0], &set[1]);
        CompositeShutdown();
        GrTexTest::TearDown();
    }

    // Every component has a colour source and a mesh; file 1000 + 10 n.
    PackCompositeFileDataV18& Add(CCompositeDataBuilder& builder, CompositeRaceImage& race, Token64 token,
                                  uint8_t type) {
        PackCompositeFileDataV18& data = builder.AddComponent(race, token, type);
        const uint32_t id = 1000 + 10 * m_components++;
        TArray<uint8_t> dds;
        EXPECT_TRUE(CompositeMakeSourceTexture(COMPOSITE_TEX_BASE, {1024, 1024}, id, &dds));
        CTexAssets::s_files[GrTestIdPath(id)] = std::vector<uint8_t>(dds.begin(), dds.end());
        data.textureBase = id;
        data.meshBase = id + 1;
        m_meshes.push_back(id + 1);
        return data;
    }

    void Load() {
        CCompositeDataBuilder builder;
        builder.BlitRectSets().Add(GridAtlas());
        CompositeRaceImage& race = builder.AddRace(u"Vessk Male", RACE);
        race.skeletonFile = 77;
        race.faces.Add(Token64("facea").Bits());
        race.faces.Add(Token64("faceb").Bits());
        race.hairStyles.Add(Token64("hairshort").Bits());
        race.beard.Add(Token64("bearda").Bits());
        Add(builder, race, Token64("skinbc"), 0);
        Add(builder, race, Token64("skinbl"), 3);
        Add(builder, race, Token64("facea"), 5);
        Add(builder, race, Token64("faceb"), 5);
        Add(builder, race, Token64("hairshort"), 6);
        Add(builder, race, Token64("bearda"), 4);
        PackCompositeFileDataV18& chest = Add(builder, race, CHEST, 8);
        chest.maskDye[0] = chest.maskDye[1] = 1999;  // dyed in channels 0 and 1
        chest.skinFlags = 1u << 11;                   // the chest skin shows through it
        Add(builder, race, HELM, 11);
        Add(builder, race, MASK, 13);
        Add(builder, race, CAPE, 10).animRoleOverride = CAPE_ROLE.Bits();
        race.animOverrides.Add(PackCompositeAnimOverrideV18{CAPE_ROLE.Bits(), CAPE_SKELETON});
        CompositeVariantImage variant;
        variant.record.token = GUARD.Bits();
        variant.record.boneScaleIndex = COMPOSITE_NO_BONE_SCALE;
        for (Token64 piece : {CHEST, HELM, MASK}) {
            PackCompositeVariantComponentV18 component = {};
            component.nameToken = piece.Bits();
            variant.components.Add(component);
        }
        race.variants.Add(variant);

        CompositeRaceImage& bare = builder.AddRace(u"Bare", BARE);
        bare.faces.Add(Token64("facea").Bits());
        bare.hairStyles.Add(Token64("hairshort").Bits());
        CompositeRaceImage& faceless = builder.AddRace(u"No Face", FACELESS);
        faceless.skeletonFile = 78;
        faceless.hairStyles.Add(Token64("hairshort").Bits());
        TArray<uint8_t> bytes;
        ASSERT_TRUE(builder.Write(&bytes));
        ASSERT_TRUE(CompositeDataLoadImage(bytes.Data(), bytes.Count()));
    }

    static CompositeAppearance Appearance() {
        CompositeAppearance a;
        a.race = RACE;
        a.faceIndex = 3;  // wraps to faceb
        a.beardIndex = 1;
        a.skinColor = CompositeColor{0.1f, 1.0f, 0.0f, 1.0f, 1.0f};
        return a;
    }
    static CompositeChannelColors Dyes(float hue0, float hue2) {
        CompositeChannelColors colors;
        colors.channel[0].hue = hue0;
        colors.channel[2].hue = hue2;
        return colors;
    }
    // Takes every scratch set there is.
    void TakeAllScratchSets() {
        for (auto& set : m_sets)
            ASSERT_EQ(CompositeScratchAcquire(false, &set[0], &set[1]), COMPOSITE_UPDATE_DONE);
    }
    void GiveBackScratchSets() {
        for (auto& set : m_sets)
            CompositeScratchRelease(&set[0], &set[1]);
    }
    // Frames (the texture layer's step, then the composites') until
    // nothing is scheduled, bounded.
    static void Frames() {
        for (int i = 0; i < 40 && CompositeScheduledCount(); ++i) {
            CTexAssets::DeliverAll();
            GrTex2dAdvance();
            CompositeAdvance();
        }
    }
    static void Frame() {
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
        CompositeAdvance();
    }

    unsigned m_components = 0;
    std::vector<uint32_t> m_meshes;  // every component's mesh file
    GrTexture* m_sets[COMPOSITE_SCRATCH_SET_LIMIT][2] = {};
};

TEST_F(CompositeCharacter, AnAppearanceBuildsItsSlotsAndPaintsThroughTheStates) {
    CompositePlayer* composite = CompositeCreate(Appearance(), 0, ROLE);
    ASSERT_NE(composite, nullptr);
    CountingListener listener;
    composite->AddListener(&listener);
    EXPECT_EQ(composite->GetRefCount(), 1u);

    Token64 tokens[COMPOSITE_COMPONENT_TYPES];
    composite->GetComponentTokens(tokens);
    EXPECT_EQ(tokens[5], Token64("faceb"));  // index mod count
    EXPECT_EQ(tokens[6], Token64("hairshort"));
    EXPECT_EQ(tokens[4], Token64("bearda"));  // beard index 1 is the first beard
    EXPECT_EQ(tokens[0], Token64("skinbc"));
    EXPECT_EQ(tokens[1], Token64());  // feet skin unknown for the race: empty slot
    EXPECT_EQ(tokens[7], Token64());  // the race has no ears
    EXPECT_EQ(composite->GetComponentType(CHEST), 8u);
    EXPECT_EQ(composite->GetComponentType(Token64("nothing")), 0xFFFFFFFFu);

    // Scheduled with its geometry to regroup and everything to paint.
    EXPECT_EQ(composite->GetUpdateState(), COMPOSITE_STATE_GEOMETRY);
    EXPECT_EQ(composite->GetTexInvalid(), COMPOSITE_ALL_TYPES);
    EXPECT_TRUE(composite->IsScheduled());
    EXPECT_FALSE(composite->IsReady());

    composite->SetComponent(CHEST, Dyes(1.0f, 0.0f));
    Frames();
    EXPECT_TRUE(composite->IsReady());
    EXPECT_EQ(composite->GetUpdateState(), COMPOSITE_STATE_DONE);
    EXPECT_FALSE(composite->IsScheduled());
    EXPECT_EQ(CompositeScratchSetCount(), 0u);  // the scratch set went back
    EXPECT_EQ(listener.painted, 1u);
    EXPECT_NE(composite->GetPaintCount(), 0u);
    EXPECT_EQ(composite->GetSkinTypes(), 1u);  // the chest skin under the chest piece

    composite->RemoveListener(&listener);
    composite->Release();
    EXPECT_EQ(CompositeScheduledCount(), 0u);
}

// At low resolution the sources load in the background, as at full: the
// frames go on while their files come (none is read on the frame), and the
// character is painted at half size once they are in.
TEST_F(CompositeCharacter, LowResolutionSourcesLoadInTheBackgroundAndPaintAtHalfSize) {
    CompositePlayer* composite = CompositeCreate(Appearance(), COMPOSITE_CREATE_LOW_RESOLUTION, ROLE);
    ASSERT_NE(composite, nullptr);
    CTexAssets::s_hold = true;  // files come when delivered; a load that must not wait is read at once
    for (int i = 0; i < 5; ++i) {
        GrTex2dAdvance();
        CompositeAdvance();
    }
    EXPECT_FALSE(composite->IsReady()) << "painted before its files came";
    EXPECT_GT(GrTex2dGetPendingLoadCount(), 0u) << "the sources wait for their files";
    EXPECT_EQ(composite->GetPaintCount(), 0u);
    Frames();
    EXPECT_TRUE(composite->IsReady());
    EXPECT_NE(composite->GetPaintCount(), 0u);
    uint32_t dims[2] = {};
    ASSERT_TRUE(composite->GetColorTexture() && GrTextureGetDims(composite->GetColorTexture(), dims));
    EXPECT_EQ(dims[0], 512u);
    EXPECT_EQ(dims[1], 512u);
    composite->Release();
}

TEST_F(CompositeCharacter, ChangesScheduleByState) {
    CompositePlayer* composite = CompositeCreate(Appearance(), 0, ROLE);
    ASSERT_NE(composite, nullptr);
    composite->SetComponent(CHEST, Dyes(1.0f, 0.0f));
    Frames();
    ASSERT_EQ(composite->GetUpdateState(), COMPOSITE_STATE_DONE);

    // Colours differing only in a channel the piece does not dye change nothing.
    composite->SetComponent(CHEST, Dyes(1.0f, 2.0f));
    EXPECT_EQ(composite->GetTexInvalid(), 0u);
    EXPECT_FALSE(composite->IsScheduled());

    // A dye change: done -> needs a scratch set, only the piece to paint.
    composite->SetComponentColors(CHEST, Dyes(2.0f, 0.0f));
    EXPECT_EQ(composite->GetUpdateState(), COMPOSITE_STATE_SCRATCH);
    EXPECT_EQ(composite->GetTexInvalid(), 1u << 8);
    EXPECT_TRUE(composite->IsScheduled());
    // Geometry changes while waiting for the set: back to regrouping.
    composite->SetComponent(HELM, CompositeChannelColors{});
    EXPECT_EQ(composite->GetUpdateState(), COMPOSITE_STATE_GEOMETRY);
    EXPECT_EQ(composite->GetTexInvalid() & COMPOSITE_HEAD_GROUP, COMPOSITE_HEAD_GROUP);  // a helm repaints the head

    // No scratch set: the regrouping runs, the update stops in state 4.
    TakeAllScratchSets();
    Frame();
    EXPECT_EQ(composite->GetUpdateState(), COMPOSITE_STATE_SCRATCH);
    EXPECT_TRUE(composite->IsScheduled());
    GiveBackScratchSets();

    // A change while painting one component per update: painting finishes,
    // then the composite goes round again.
    CompositePlayer* slow = CompositeCreate(Appearance(), COMPOSITE_CREATE_ONE_PER_UPDATE, ROLE);
    ASSERT_NE(slow, nullptr);
    composite->Release();
    Frame();
    ASSERT_EQ(slow->GetUpdateState(), COMPOSITE_STATE_PAINTING);
    slow->SetVisibility(0, 1u << 6);  // hide the hair
    EXPECT_EQ(slow->GetUpdateState(), COMPOSITE_STATE_REPAINT);
    for (int i = 0; i < 20 && slow->GetUpdateState() == COMPOSITE_STATE_REPAINT; ++i)
        Frame();
    EXPECT_EQ(slow->GetUpdateState(), COMPOSITE_STATE_GEOMETRY);  // scheduled again for the hidden hair
    EXPECT_EQ(CompositeScratchSetCount(), 0u);
    Frames();
    EXPECT_EQ(slow->GetUpdateState(), COMPOSITE_STATE_DONE);
    slow->Release();
}

TEST_F(CompositeCharacter, VariantsShareOnePairAndFlag40DropsHeadPieces) {
    CompositePlayer* painter = CompositeCreateVariant(0, RACE, GUARD, ROLE);
    ASSERT_NE(painter, nullptr);
    Token64 tokens[COMPOSITE_COMPONENT_TYPES];
    painter->GetComponentTokens(tokens);
    EXPECT_EQ(tokens[8], CHEST);
    EXPECT_EQ(tokens[11], HELM);
    EXPECT_EQ(tokens[13], MASK);
    EXPECT_EQ(tokens[5], Token64("facea"));  // head parts it does not name: the first of the lists
    EXPECT_TRUE(painter->HasVariant());
    EXPECT_EQ(painter->GetUpdateState(), COMPOSITE_STATE_GEOMETRY);

    CompositePlayer* user = CompositeCreateVariant(0, RACE, GUARD, ROLE);
    ASSERT_NE(user, nullptr);
    // Nothing to paint: only its own model's meshes are still to group.
    EXPECT_EQ(user->GetTexInvalid(), 0u);
    EXPECT_EQ(user->GetUpdateState(), COMPOSITE_STATE_GEOMETRY);
    EXPECT_EQ(user->GetColorTexture(), painter->GetColorTexture());
    EXPECT_EQ(painter->GetRefCount(), 2u);  // kept alive for the user

    CompositePlayer* bare = CompositeCreateVariant(COMPOSITE_CREATE_NO_HEAD_PIECES, RACE, GUARD, ROLE);
    ASSERT_NE(bare, nullptr);
    bare->GetComponentTokens(tokens);
    EXPECT_EQ(tokens[8], CHEST);
    EXPECT_EQ(tokens[11], Token64());
    EXPECT_EQ(tokens[13], Token64());
    EXPECT_NE(bare->GetColorTexture(), painter->GetColorTexture());  // another key

    Frames();
    EXPECT_EQ(painter->GetUpdateState(), COMPOSITE_STATE_DONE);
    EXPECT_EQ(user->GetUpdateState(), COMPOSITE_STATE_DONE);
    EXPECT_NE(painter->GetPaintCount(), 0u);
    EXPECT_EQ(user->GetPaintCount(), 0u) << "the pair is painted once";
    EXPECT_EQ(painter->GetRefCount(), 1u);
    painter->Release();
    EXPECT_EQ(CompositeVariantUsers(CompositeVariantKeyMake(RACE, GUARD, false, false)), 1u);
    user->Release();
    bare->Release();
    EXPECT_EQ(CompositeVariantCount(), 0u);
}

TEST_F(CompositeCharacter, UpdateNowKeepsAReleasedCompositeAliveUntilDone) {
    CompositePlayer* composite = CompositeCreate(Appearance(), 0, ROLE);
    ASSERT_NE(composite, nullptr);
    CountingListener listener;
    composite->AddListener(&listener);
    TakeAllScratchSets();
    EXPECT_EQ(composite->UpdateNow(true), COMPOSITE_UPDATE_STOPPED);
    EXPECT_TRUE(composite->GetFlags() & COMPOSITE_PLAYER_MODEL_FREE_AFTER_COMPOSITING);
    composite->Release();  // the caller is gone; the composite lives on
    EXPECT_EQ(CompositeScheduledCount(), 1u);
    GiveBackScratchSets();
    Frames();
    EXPECT_EQ(listener.painted, 1u);  // finished, then destroyed
    EXPECT_EQ(CompositeScheduledCount(), 0u);

    // Without keep alive, a released composite goes at once.
    CompositePlayer* other = CompositeCreate(Appearance(), 0, ROLE);
    ASSERT_NE(other, nullptr);
    TakeAllScratchSets();
    EXPECT_EQ(other->UpdateNow(false), COMPOSITE_UPDATE_STOPPED);
    other->Release();
    EXPECT_EQ(CompositeScheduledCount(), 0u);
}

TEST_F(CompositeCharacter, RacesThatCannotBeAssembledKeepTheirBaseModel) {
    CompositeAppearance a = Appearance();
    for (Token64 race : {BARE, FACELESS, Token64("unknown")}) {
        a.race = race;
        EXPECT_EQ(CompositeCreate(a, 0, ROLE), nullptr);
    }
    EXPECT_EQ(CompositeCreateVariant(0, BARE, GUARD, ROLE), nullptr);
    EXPECT_EQ(CompositeScheduledCount(), 0u);
}

// With the model runtime up: the skeleton file 77 is the sample box, every
// component's mesh the sample's arms part (two boxes, 16 vertices).
constexpr uint32_t PART_VERTICES = 16;
class CompositeModel : public CompositeCharacter {
protected:
    void SetUp() override {
        CompositeCharacter::SetUp();
        ModelStartup();
        CTexAssets::s_files[GrTestIdPath(77)] = ModelTestImage();
        CTexAssets::s_files[GrTestIdPath(CAPE_SKELETON)] = ModelTestImage();
        std::vector<uint8_t> box;
        {
            CModelFileBuilder builder(PACK_BITNESS_32);
            ModelFileContent content;
            ASSERT_TRUE(ModelSampleBuildPart(&builder, &content, "arms"));
            TArray<uint8_t> bytes;
            ModelFileWrite(content, PACK_BITNESS_32, &bytes);
            box.assign(bytes.begin(), bytes.end());
        }
        for (uint32_t id : m_meshes)
            CTexAssets::s_files[GrTestIdPath(id)] = box;
    }
    void TearDown() override {
        ModelShutdown();
        CompositeCharacter::TearDown();
    }
    // The vertices of the model's merged meshes.
    static uint32_t Vertices(CompositePlayer* composite) {
        IModel* model = composite->GetModel();
        const uint32_t count = Vertices(model);
        model->Release();
        return count;
    }
    static uint32_t Vertices(IModel* model) {
        const CModel* loaded = static_cast<CModel*>(model);
        const CModelFilePackData* pack = loaded->m_geomFile ? loaded->m_geomFile->GetPackData() : nullptr;
        uint32_t count = 0;
        for (uint32_t i = 0; pack && pack->m_chunkGeom && i < TestValue(pack->m_chunkGeom->meshesCount); ++i)
            count += TestValue(pack->m_chunkGeom->meshes[i]->geometry->verts.vertexCount);
        return count;
    }
};

class ModelListener final : public ICompositeNotify {
public:
    void OnModelCreated(IModel* model) override { created.push_back(model); }
    void OnTexturesPainted() override { ++painted; }
    std::vector<IModel*> created;
    unsigned painted = 0;
};

TEST_F(CompositeModel, TheSkeletonWearsThePaintedTexturesAndTheShownMeshesMerge) {
    CompositePlayer* composite = CompositeCreate(Appearance(), 0, ROLE);
    ASSERT_NE(composite, nullptr);
    ModelListener listener;
    composite->AddListener(&listener);
    IModel* model = composite->GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetRefCount(), 2u);  // the composite's and ours
    // The model's two texture slots are the composite's final textures
    // (without a render port the model adds no references to them).
    EXPECT_EQ(reinterpret_cast<GrTexture*>(model->GetBlitTexture(COMPOSITE_BLIT_COLOR.Bits())),
              composite->GetColorTexture());
    EXPECT_EQ(reinterpret_cast<GrTexture*>(model->GetBlitTexture(COMPOSITE_BLIT_NORMAL.Bits())),
              composite->GetNormalTexture());
    model->Release();

    composite->SetComponent(CHEST, Dyes(1.0f, 0.0f));
    ASSERT_TRUE(CompositeTestSettle(composite));
    EXPECT_EQ(listener.painted, 1u);
    // Chest skin, legs skin, face, hair, beard and the chest piece: six parts.
    EXPECT_EQ(Vertices(composite), 6 * PART_VERTICES);

    // A hidden beard leaves the merge; the others stay.
    composite->SetVisibility(0, 1u << 4);
    EXPECT_EQ(composite->GetUpdateState(), COMPOSITE_STATE_GEOMETRY);
    ASSERT_TRUE(CompositeTestSettle(composite));
    EXPECT_EQ(Vertices(composite), 5 * PART_VERTICES);

    // Components built again: a new model, told to the listener, and
    // everything painted again.
    composite->ResetComponents();
    EXPECT_EQ(composite->GetTexInvalid(), COMPOSITE_ALL_TYPES);
    ASSERT_EQ(listener.created.size(), 1u);
    model = composite->GetModel();
    EXPECT_EQ(listener.created[0], model);
    model->Release();
    ASSERT_TRUE(CompositeTestSettle(composite));
    EXPECT_EQ(listener.painted, 3u);  // the first paint, the hidden beard, the reset
    EXPECT_EQ(Vertices(composite), 5 * PART_VERTICES);

    composite->RemoveListener(&listener);
    composite->Release();
}

TEST_F(CompositeModel, AppearanceChangesRepaintOnlyWhatTheyTouch) {
    CompositePlayer* composite = CompositeCreate(Appearance(), 0, ROLE);
    ASSERT_NE(composite, nullptr);
    composite->SetComponent(CHEST, Dyes(1.0f, 0.0f));
    ASSERT_TRUE(CompositeTestSettle(composite));

    struct Case {
        const char* what;
        std::function<void(CompositeAppearance&)> change;
        uint32_t invalid;
        bool geometry;
    };
    const Case cases[] = {
        {"eye colour: the model's constants only", [](CompositeAppearance& a) { a.eyeColor.hue = 2.0f; }, 0, false},
        {"hair colour: the head group", [](CompositeAppearance& a) { a.hairColor1.hue = 1.0f; }, COMPOSITE_HEAD_GROUP,
         false},
        {"another face: the head group, regrouped", [](CompositeAppearance& a) { a.faceIndex = 0; },
         COMPOSITE_HEAD_GROUP, true},
        {"no beard: the head group, regrouped", [](CompositeAppearance& a) { a.beardIndex = 0; }, COMPOSITE_HEAD_GROUP,
         true},
        {"skin colour: everything", [](CompositeAppearance& a) { a.skinColor.hue = 3.0f; }, COMPOSITE_ALL_TYPES,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompositeAppearance a = Appearance();
        c.change(a);
        composite->SetAppearance(a);
        EXPECT_EQ(composite->GetTexInvalid(), c.invalid);
        EXPECT_EQ((composite->GetFlags() & COMPOSITE_PLAYER_COMPONENT_GEO_INVALID) != 0, c.geometry);
        EXPECT_EQ(composite->IsScheduled(), c.invalid || c.geometry);
        ASSERT_TRUE(CompositeTestSettle(composite));
        composite->SetAppearance(Appearance());  // and back
        ASSERT_TRUE(CompositeTestSettle(composite));
    }
    Token64 tokens[COMPOSITE_COMPONENT_TYPES];
    CompositeAppearance beardless = Appearance();
    beardless.beardIndex = 0;
    composite->SetAppearance(beardless);
    composite->GetComponentTokens(tokens);
    EXPECT_EQ(tokens[4], Token64());
    ASSERT_TRUE(CompositeTestSettle(composite));
    EXPECT_EQ(Vertices(composite), 5 * PART_VERTICES);
    composite->Release();
}

// Delivers every held load but the file's.
void DeliverAllBut(const std::u16string& path) {
    std::vector<CTexAssets::Held> kept;
    for (auto it = CTexAssets::s_held.begin(); it != CTexAssets::s_held.end();) {
        if (it->path == path) {
            kept.push_back(*it);
            it = CTexAssets::s_held.erase(it);
        } else {
            ++it;
        }
    }
    CTexAssets::DeliverAll();
    CTexAssets::s_held.insert(CTexAssets::s_held.end(), kept.begin(), kept.end());
}

// The second character of a variant wears the variant's meshes on its own
// model with the pair the first painted, without painting.
TEST_F(CompositeModel, ASecondVariantCharacterWearsTheVariantsMeshesWithThePairTheFirstPainted) {
    CompositePlayer* painter = CompositeCreateVariant(0, RACE, GUARD, ROLE);
    ASSERT_NE(painter, nullptr);
    CompositePlayer* user = CompositeCreateVariant(0, RACE, GUARD, ROLE);
    ASSERT_NE(user, nullptr);
    ModelListener listener;
    user->AddListener(&listener);
    // A variant is done once its pair is painted; its model may load after.
    EXPECT_TRUE(TestWaitUntil([&] {
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
        ModelUpdate(8, 0.0f, 0.0f);
        CompositeAdvance();
        return painter->IsReady() && user->IsReady();
    }));
    EXPECT_GT(Vertices(painter), 0u);
    EXPECT_EQ(Vertices(user), Vertices(painter));
    EXPECT_EQ(user->GetColorTexture(), painter->GetColorTexture());
    IModel* model = user->GetModel();
    EXPECT_EQ(reinterpret_cast<GrTexture*>(model->GetBlitTexture(COMPOSITE_BLIT_COLOR.Bits())),
              painter->GetColorTexture());
    model->Release();
    EXPECT_EQ(user->GetPaintCount(), 0u);
    EXPECT_EQ(listener.painted, 0u);
    user->RemoveListener(&listener);
    user->Release();
    painter->Release();
    EXPECT_EQ(CompositeVariantCount(), 0u);
}

// The painter of a shared pair goes while another still wears the pair and
// its own model is still loading: the manager keeps the model until it has
// loaded.
TEST_F(CompositeModel, APainterGoneFirstLeavesItsLoadingModelToTheManagerUntilLoaded) {
    CTexAssets::s_hold = true;
    const std::u16string skeleton = GrTestIdPath(77);
    CompositePlayer* painter = CompositeCreateVariant(0, RACE, GUARD, ROLE);
    ASSERT_NE(painter, nullptr);
    CompositePlayer* user = CompositeCreateVariant(0, RACE, GUARD, ROLE);
    ASSERT_NE(user, nullptr);
    // The pair is painted from its sources while the skeleton waits.
    ASSERT_TRUE(TestWaitUntil([&] {
        DeliverAllBut(skeleton);
        GrTex2dAdvance();
        ModelUpdate(8, 0.0f, 0.0f);
        CompositeAdvance();
        return painter->GetUpdateState() == COMPOSITE_STATE_DONE;
    }));
    IModel* model = painter->GetModel();
    ASSERT_NE(model, nullptr);
    ASSERT_FALSE(model->IsLoaded());
    const unsigned refs = model->GetRefCount();
    painter->Release();
    EXPECT_EQ(CompositePendingVariantModelCount(), 1u);
    EXPECT_EQ(model->GetRefCount(), refs);  // the painter's share went to the manager
    model->Release();
    CTexAssets::s_hold = false;
    ASSERT_TRUE(TestWaitUntil([&] {
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
        ModelUpdate(8, 0.0f, 0.0f);
        CompositeAdvance();
        return CompositePendingVariantModelCount() == 0;
    }));
    user->Release();
}

// The extra texture goes on the model under its slot, and leaves it when
// the appearance drops it; a permutation set takes effect with the next model.
TEST_F(CompositeModel, TheExtraTextureAndThePermutationGoOnTheModel) {
    const Token64 slot("tattoo");
    TArray<uint8_t> dds;
    ASSERT_TRUE(CompositeMakeSourceTexture(COMPOSITE_TEX_BASE, {64, 64}, 3, &dds));
    const std::u16string file = GrTestIdPath(2300);
    CTexAssets::s_files[file] = std::vector<uint8_t>(dds.begin(), dds.end());
    CompositeAppearance a = Appearance();
    a.extraTextureSlot = slot;
    a.extraTextureFile = TString<char16_t>(file.c_str());
    CompositePlayer* composite = CompositeCreate(a, 0, ROLE);
    ASSERT_NE(composite, nullptr);
    IModel* model = composite->GetModel();
    ASSERT_NE(model, nullptr);
    // (Without a render port the model counts no references of its blits.)
    ModelTexture* extra = model->GetBlitTexture(slot.Bits());
    EXPECT_NE(extra, nullptr);
    a.extraTextureSlot = Token64();
    composite->SetAppearance(a);
    EXPECT_NE(model->GetBlitTexture(slot.Bits()), extra);  // back to the model's fallback
    model->Release();

    composite->SetPermutation(COMPOSITE_HAIR_PERMUTATION);
    composite->ResetComponents();
    IModel* remade = composite->GetModel();
    ASSERT_NE(remade, nullptr);
    uint64_t permutation = 0;
    remade->GetPermutation(&permutation);
    EXPECT_EQ(permutation, COMPOSITE_HAIR_PERMUTATION.Bits());
    remade->Release();
    composite->Release();
}

// A piece that moves with another animation role is carried on the main
// model by a model of that role's skeleton: shown once the composite
// finishes, replaced when the pieces regroup, and let go with the composite.
class LinkListener final : public ICompositeNotify {
public:
    void OnLinkedModelAdded(IModel* model) override { added.push_back(model); }
    void OnLinkedModelRemoved(IModel* model) override { removed.push_back(model); }
    std::vector<IModel*> added, removed;
};

TEST_F(CompositeModel, APieceOfAnotherRoleIsCarriedOnTheMainModelByItsOwnModel) {
    CompositePlayer* composite = CompositeCreate(Appearance(), 0, ROLE);
    ASSERT_NE(composite, nullptr);
    LinkListener listener;
    composite->AddListener(&listener);
    composite->SetComponent(CAPE, CompositeChannelColors());
    ASSERT_TRUE(CompositeTestSettle(composite));
    // The cape is not merged into the main model: five parts, not six.
    EXPECT_EQ(Vertices(composite), 5 * PART_VERTICES);
    ASSERT_EQ(listener.added.size(), 1u);
    EXPECT_TRUE(listener.removed.empty());
    IModel* cape = listener.added[0];  // the listener's reference
    TArray<IModel*> linked;
    composite->GetLinkedModels(&linked);
    ASSERT_EQ(linked.Count(), 1u);
    EXPECT_EQ(linked[0], cape);
    EXPECT_TRUE(cape->IsLinked());
    // Its meshes come in on the loader's jobs after the model reads as
    // loaded: a slow machine sees part of them first.
    TestWaitUntil([&] {
        CTexAssets::DeliverAll();
        ModelUpdate(8, 0.0f, 0.0f);
        CompositeAdvance();
        return cape->IsLoaded() && Vertices(cape) == PART_VERTICES;
    });
    ASSERT_TRUE(cape->IsLoaded());
    EXPECT_EQ(Vertices(cape), PART_VERTICES);
    uint64_t permutation = 1;
    cape->GetPermutation(&permutation);
    EXPECT_EQ(permutation, 0u);

    // Asking again releases what the array held.
    const unsigned refs = cape->GetRefCount();
    composite->GetLinkedModels(&linked);
    EXPECT_EQ(cape->GetRefCount(), refs);

    // A regroup that still shows the cape makes a new carried model and
    // lets the old one go once the composite finishes.
    composite->SetVisibility(0, 1u << 4);
    ASSERT_TRUE(CompositeTestSettle(composite));
    ASSERT_EQ(listener.added.size(), 2u);
    ASSERT_EQ(listener.removed.size(), 1u);
    EXPECT_EQ(listener.removed[0], cape);
    EXPECT_NE(listener.added[1], cape);
    EXPECT_FALSE(cape->IsLinked());
    IModel* second = listener.added[1];

    // Hiding the cape removes its role's model.
    composite->SetVisibility(0, 1u << 10);
    ASSERT_TRUE(CompositeTestSettle(composite));
    ASSERT_EQ(listener.removed.size(), 2u);
    EXPECT_EQ(listener.removed[1], second);
    composite->GetLinkedModels(&linked);
    EXPECT_EQ(linked.Count(), 0u);

    // Shown again, then the composite goes: its carried model goes with it.
    composite->SetVisibility(1u << 10, 1u << 10);
    ASSERT_TRUE(CompositeTestSettle(composite));
    ASSERT_EQ(listener.added.size(), 3u);
    IModel* third = listener.added[2];
    composite->RemoveListener(&listener);
    composite->Release();
    EXPECT_FALSE(third->IsLinked());
    for (IModel* model : listener.added) {
        EXPECT_EQ(model->GetRefCount(), 1u);  // only the listener's is left
        model->Release();
    }
}

}  // namespace composite_character_test
