// The wardrobe's outfit on a composite character, over the generated game
// content (the starter set with the outfit Wayfarer) read through the
// play's wardrobe records and the build's composite data: a shown outfit
// dresses the figure in its pieces and dyes instead of the armour, and the
// underlayers follow what it covers; an outfit taken off or hidden by the
// server leaves the figure to its armour and underlayers.

#include <gtest/gtest.h>

#include "Vara/Char/CharAppearance.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Composite/CpsComposite.h"
#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Composite/Data/CpsTex.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Main/MainPlayContexts.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectModel.h"
#include "Vara/World/Item/ItemConst.h"
#include "tests/Support/LogCapture.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tools/DataGen/DataGen.h"
#include "tools/DataGen/DataGenComposite.h"
#include "tools/DataGen/DataGenStarter.h"

namespace {

using CharClient::CWardrobeMgr;

// The device and textures of the composite's tests, with a content archive
// of the generated starter set.
class MainWardrobeOutfit : public GrTexTest {
protected:
    void SetUp() override {
        GrTexTest::SetUp();
        ContentTestStartup();
        FileStartup();
        TArray<DataGenFile> files;
        ASSERT_TRUE(DataGenCompositeFiles(true, &files));
        for (const DataGenFile& file : files) {
            if (file.id == COMPOSITE_DATA_FILE_ID) {
                ASSERT_TRUE(CompositeDataLoadImage(file.bytes.Data(), file.bytes.Count()));
            }
        }
        unsigned error = 0;
        const std::u16string path = TestWide(m_root + "/Content.dat");
        m_archive = FileArchiveOpen(path.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, nullptr, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        FileSetDefaultArchive(m_archive);
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
        CContentPackBuilder pack{0};
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        DataGenFillStarterSet(&pack);
        TArray<uint8_t> bytes;
        ASSERT_TRUE(pack.Write(&bytes, 0, nullptr));
        constexpr uint32_t PACK_FILE = 7000;
        m_archive->Write(PACK_FILE, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(PACK_FILE, 0, name);
        const char16_t* names[1] = {name};
        ASSERT_TRUE(ContentContext()->LoadCommonFrom(1, names, 0, nullptr));
        CharClient::CharSetWardrobeContent(&MainPlayWardrobeContent());
        CWardrobeMgr::ResetLatchesForTests();
    }
    void TearDown() override {
        CharClient::CharSetWardrobeContent(nullptr);
        CompositePoolShutdown();
        CompositeDataUnload();
        if (m_context) {
            PropContextSet(nullptr);
            PropContextDestroy(m_context);
        }
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        if (m_archive)
            m_archive->Release();
        GrTexTest::TearDown();
    }
    IFileSystem* m_archive = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(MainWardrobeOutfit, TheContentsOutfitNamesItsSkinsBySlotAndAnUnknownOneIsRefused) {
    CWardrobeMgr wardrobe(nullptr);
    EXPECT_FALSE(wardrobe.SetEquippedOutfit(99)) << "no such outfit (296)";
    EXPECT_TRUE(wardrobe.UnlockOutfit(DATAGEN_OUTFIT_WAYFARER));  // 299
    ASSERT_TRUE(wardrobe.SetEquippedOutfit(DATAGEN_OUTFIT_WAYFARER));
    EXPECT_EQ(wardrobe.GetOutfitSkin(2), DATAGEN_OUTFIT_CHEST_SKIN);
    EXPECT_EQ(wardrobe.GetOutfitSkin(3), DATAGEN_OUTFIT_FEET_SKIN);
    EXPECT_EQ(wardrobe.GetOutfitSkin(6), DATAGEN_OUTFIT_LEGS_SKIN);
    EXPECT_EQ(wardrobe.GetOutfitSkin(5), 0u) << "the outfit has no helm";
    EXPECT_TRUE(wardrobe.IsOutfitShown());

    // The chest's colour channels in the outfit's dyes (294), each in the
    // material of the channel's mode in the composite data; undyed ones
    // neutral. The chest's dyed channels are in mode 1, so a dye without a
    // shift for that material would leave the outfit undyed.
    wardrobe.SetOutfitDyesFromServer({DATAGEN_DYE_CRIMSON, DATAGEN_DYE_COBALT, 0, 0});
    const Token64 race = ConstCharModelToken(0, 0), chest("chesta");
    CharClient::WardrobeMaterial materials[CharClient::WARDROBE_COLOR_SLOTS];
    ASSERT_TRUE(wardrobe.GetSkinMaterials(static_cast<uint32_t>(race.Bits()), static_cast<uint32_t>(race.Bits() >> 32),
                                          DATAGEN_OUTFIT_CHEST_SKIN, materials, CharClient::WARDROBE_COLOR_SLOTS, 0));
    const uint16_t dyes[CharClient::WARDROBE_COLOR_SLOTS] = {DATAGEN_DYE_CRIMSON, DATAGEN_DYE_COBALT, 0, 0};
    for (unsigned channel = 0; channel < CharClient::WARDROBE_COLOR_SLOTS; ++channel) {
        CompositeColor expected = COMPOSITE_COLOR_NEUTRAL;
        if (dyes[channel]) {
            const unsigned mode = CompositeGetChannelMode(channel, race, chest);
            ASSERT_TRUE(CharSelectContentDressSource()->FindDye(dyes[channel], mode + 1, &expected));
            EXPECT_NE(expected.brightness, 0.0f) << "the dye shifts channel " << channel << "'s material";
        }
        const float* got = materials[channel].values;
        EXPECT_FLOAT_EQ(got[0], expected.brightness) << channel;
        EXPECT_FLOAT_EQ(got[2], expected.hue) << channel;
        EXPECT_FLOAT_EQ(got[3], expected.saturation) << channel;
    }
}

// Outfit shown, taken off (297) or hidden (300), with the helm shown or
// hidden, on either sex: the composite's chest (9), leg (12) and foot (8)
// pieces. The outfit covers chest and legs, so no underlayer shows under it.
// (The generated outfit has no helm: the helm flag must change nothing.)
TEST_F(MainWardrobeOutfit, AShownOutfitIsWornInItsDyesAndTheUnderlayersFollowWhatItCovers) {
    const Token64 chest("chesta"), legs("starterlegs"), feet("starterfeet"), none;
    const Token64 upper(ConstItem::UNDERLAYER_UPPER_PIECE), lower(ConstItem::UNDERLAYER_LOWER_PIECE);
    enum State { SHOWN, TAKEN_OFF, HIDDEN };
    struct Case {
        State state;
        bool helm;
        uint32_t sex;
        Token64 slot9, slot12, slot8;
    };
    const Case cases[] = {
        {SHOWN, true, 0, chest, legs, feet},       {SHOWN, false, 1, chest, legs, feet},
        {SHOWN, false, 0, chest, legs, feet},      {SHOWN, true, 1, chest, legs, feet},
        {TAKEN_OFF, true, 0, none, lower, none},   {TAKEN_OFF, false, 1, upper, lower, none},
        {HIDDEN, true, 1, upper, lower, none},     {HIDDEN, false, 0, none, lower, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << ", helm " << c.helm << ", sex " << c.sex);
        CWardrobeMgr wardrobe(nullptr);
        ASSERT_TRUE(wardrobe.UnlockOutfit(DATAGEN_OUTFIT_WAYFARER));
        wardrobe.SetOutfitDyesFromServer({DATAGEN_DYE_CRIMSON, DATAGEN_DYE_COBALT, 0, 0});  // 294
        ASSERT_TRUE(wardrobe.SetEquippedOutfit(DATAGEN_OUTFIT_WAYFARER));
        if (c.state == TAKEN_OFF)
            wardrobe.ClearEquippedOutfit();
        if (c.state == HIDDEN)
            wardrobe.SetOutfitHiddenFromServer(1);

        CompositeAppearance appearance;
        appearance.race = ConstCharModelToken(0, c.sex);
        CompositePlayer* composite = CompositeCreate(appearance, 0, Token64());
        ASSERT_NE(composite, nullptr);
        TArray<Token64> worn;
        CharAppearanceOutfitWorn outfit;
        EXPECT_EQ(CharAppearanceWearOutfit(composite, wardrobe, c.helm, &worn, &outfit), c.state == SHOWN);
        {
            CLogCapture log;  // the underlayers' colour records are by guid, which the content has
            CharAppearanceWearUnderlayers(composite, 0, c.sex, outfit.chestCovered, outfit.legsCovered, &worn);
        }
        Token64 slots[COMPOSITE_COMPONENT_TYPES];
        composite->GetComponentTokens(slots);
        EXPECT_EQ(slots[9], c.slot9);
        EXPECT_EQ(slots[12], c.slot12);
        EXPECT_EQ(slots[8], c.slot8);
        if (c.state == SHOWN) {
            EXPECT_EQ(outfit.pieces, 3u);
            EXPECT_EQ(worn.Count(), 3u) << "no underlayer under the outfit";
        }
        composite->Release();
    }
}

}  // namespace
