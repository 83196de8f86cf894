// Dressing the character-select screens' character from a summary's outfit
// entries, over a skin and dye source the test owns: what each entry wears,
// and the entries the content cannot dress with left off and logged.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Vara/Content/ContentSchema.h"
#include "Vara/Char/CharCreation.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectModel.h"
#include "Vara/World/Item/ItemConst.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tools/DataGen/DataGen.h"
#include "tools/DataGen/DataGenStarter.h"

namespace {

const Token64 RACE("race0");
const Token64 CHEST("chest");
const Token64 LEGS("legs");

class CTestSource final : public ICharSelectDressSource {
public:
    std::map<uint32_t, CharSelectSkin> skins;
    std::map<uint16_t, float> dyes;  // the hue of material 1; material m adds m - 1
    unsigned modes[4] = {0, 1, 2, 0};

    bool FindSkin(uint32_t skinId, CharSelectSkin* out) override {
        const auto found = skins.find(skinId);
        if (found == skins.end())
            return false;
        *out = found->second;
        return true;
    }
    bool FindDye(uint16_t dyeId, uint32_t material, CompositeColor* out) override {
        const auto found = dyes.find(dyeId);
        if (found == dyes.end())
            return false;
        *out = COMPOSITE_COLOR_NEUTRAL;
        out->hue = found->second + static_cast<float>(material - 1);
        return true;
    }
    unsigned ChannelMode(unsigned channel, Token64, Token64) override { return modes[channel]; }
};

CharSelectSkin Armour(Token64 piece) {
    CharSelectSkin skin;
    skin.hasArmor = true;
    skin.piece = piece;
    return skin;
}

CharSelectSummary Outfit(const std::vector<uint32_t>& skins, uint16_t dyes[4] = nullptr) {
    CharSummaryFields fields{};
    fields.level = 1;
    fields.profession = 1;
    for (uint32_t e = 0; e < CHAR_SUMMARY_EQUIPMENT; ++e) {
        fields.skinIds[e] = e < skins.size() ? skins[e] : 0xFFFFFFFF;
        for (uint32_t c = 0; c < CHAR_SUMMARY_DYE_CHANNELS; ++c)
            fields.dyeIds[e][c] = dyes ? dyes[c] : 0;
    }
    CharSelectSummary summary;
    CharSummaryWrite(fields, &summary);
    return summary;
}

// The dye of each channel in its material (mode 0, 1, 2 are materials 1, 2,
// 3); an id the source does not know keeps the channel undyed; an entry
// without a skin, an unknown or a hidden skin adds nothing.
TEST(CharSelectModelTest, OutfitEntriesWearTheirPiecesInTheirChannelsMaterials) {
    CTestSource source;
    source.skins[10] = Armour(CHEST);
    source.skins[11] = Armour(LEGS);
    source.skins[12] = Armour(Token64("hidden"));
    source.skins[12].hidden = true;
    source.dyes[31] = 10.0f;
    source.dyes[32] = 20.0f;
    source.dyes[33] = 30.0f;
    uint16_t dyes[4] = {31, 32, 33, 99};
    const CharSelectSummary summary = Outfit({10, 0xFFFFFFFF, 12, 77, 11}, dyes);

    CharSelectDressPiece pieces[CHAR_SUMMARY_EQUIPMENT];
    ASSERT_EQ(CharSelectPlanEquipment(summary, RACE, &source, pieces), 2u);
    EXPECT_EQ(pieces[0].entry, 0u);
    EXPECT_EQ(pieces[0].piece, CHEST);
    EXPECT_EQ(pieces[1].entry, 4u);
    EXPECT_EQ(pieces[1].piece, LEGS);
    EXPECT_FLOAT_EQ(pieces[0].colors.channel[0].hue, 10.0f);  // mode 0: material 1
    EXPECT_FLOAT_EQ(pieces[0].colors.channel[1].hue, 21.0f);  // mode 1: material 2
    EXPECT_FLOAT_EQ(pieces[0].colors.channel[2].hue, 32.0f);  // mode 2: material 3
    EXPECT_EQ(std::memcmp(&pieces[0].colors.channel[3], &COMPOSITE_COLOR_NEUTRAL, sizeof(CompositeColor)), 0);
}

// A skin without its armour part, a missing effect model and a channel mode
// above 2 leave their own entry off and say so; the next entry is still worn.
TEST(CharSelectModelTest, AnEntryTheContentCannotDressIsLeftOffAndLogged) {
    struct Case {
        const char* name;
        CharSelectSkin skin;
        unsigned mode3;
        const char* logged;
    };
    CharSelectSkin noArmour = Armour(CHEST);
    noArmour.hasArmor = false;
    CharSelectSkin noEffect = Armour(CHEST);
    noEffect.effectKind = CHAR_SELECT_EFFECT_KIND_MODEL;
    const Case cases[] = {
        {"no armour part", noArmour, 0, "has no armour part"},
        {"missing effect model", noEffect, 0, "missing effect model"},
        {"channel mode 3", Armour(CHEST), 3, "in mode 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSource source;
        source.skins[10] = c.skin;
        source.skins[11] = Armour(LEGS);
        source.modes[3] = c.mode3;
        source.dyes[31] = 1.0f;
        uint16_t dyes[4] = {31, 31, 31, 31};
        CLogCapture log;
        CharSelectDressPiece pieces[CHAR_SUMMARY_EQUIPMENT];
        const unsigned count = CharSelectPlanEquipment(Outfit({10, 11}, dyes), RACE, &source, pieces);
        // Mode 3 on LEGS' channel 3 too: only the case's own entry can fail.
        if (c.mode3 > 2) {
            EXPECT_EQ(count, 0u);
        } else {
            ASSERT_EQ(count, 1u);
            EXPECT_EQ(pieces[0].piece, LEGS);
        }
        const std::vector<std::string> lines = CLogCapture::Take();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("skin 10"), std::string::npos) << lines[0];
    }
}

// A skin whose armour part names no composite piece takes no dye and is
// worn only for its effect model.
TEST(CharSelectModelTest, ASkinWithoutAPieceCarriesOnlyItsEffectModel) {
    CTestSource source;
    CharSelectSkin glow = Armour(Token64());
    glow.effectKind = CHAR_SELECT_EFFECT_KIND_MODEL;
    glow.effectModelFile = u"effect.mdl";
    source.skins[10] = glow;
    source.modes[0] = 7;  // never asked: there is no piece to dye
    source.dyes[31] = 1.0f;
    uint16_t dyes[4] = {31, 0, 0, 0};
    CharSelectDressPiece pieces[CHAR_SUMMARY_EQUIPMENT];
    ASSERT_EQ(CharSelectPlanEquipment(Outfit({10}, dyes), RACE, &source, pieces), 1u);
    EXPECT_FALSE(pieces[0].piece.IsValid());
    EXPECT_STREQ(reinterpret_cast<const char*>(pieces[0].effectModelFile), reinterpret_cast<const char*>(u"effect.mdl"));
}

// The content's own source, over the starter set vl2-datagen writes and two
// skins of the test's: a skin is found by its id, with the composite piece
// its armour names; hidden flags hide it; a weapon's skin has no armour part;
// an item's id finds no skin. Dyes are found by their data ids.
class CharSelectContentSourceTest : public ContentArchiveTest {};

TEST_F(CharSelectContentSourceTest, SkinsAndDyesAreFoundByTheirIds) {
    using namespace ContentSchema;
    CContentPackBuilder pack{0};
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    DataGenFillStarterSet(&pack);
    const auto skin = [&](uint32_t id, uint32_t type, uint32_t flags) {
        const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(49, 0, nullptr, 0, id, nullptr, nullptr,
                                                                     SKIN_PREVIEW_RECORD_BYTES));
        const uint32_t data = pack.AddBytes(ARMOR_DATA_PREVIEW + 4);
        pack.SetU32(data + ARMOR_DATA_PREVIEW, 1);
        pack.SetU32(at + SKIN_TYPE, type);
        pack.SetLocalSlot(at + SKIN_TYPE_DATA, data);
        pack.SetU32(at + ITEM_FLAGS, flags);
        pack.SetU64(at + SKIN_COMPOSITE_TOKEN, Token64("hood").Bits());
    };
    skin(70, 0, 0x40);
    skin(71, 18, 0);
    WritePacks({&pack});
    ASSERT_TRUE(Load());

    struct Case {
        uint32_t id;
        bool found, hidden, armour;
        const char* piece;
    };
    const Case cases[] = {
        {DATAGEN_STARTER_CHEST_SKIN, true, false, true, "starterchest"},
        {DATAGEN_STARTER_LEGS_SKIN, true, false, true, "starterlegs"},
        {DATAGEN_STARTER_FEET_SKIN, true, false, true, "starterfeet"},
        {70, true, true, true, "hood"},
        {71, true, false, false, nullptr},
        {DATAGEN_STARTER_CHEST_ITEM, false, false, false, nullptr},
        {0, false, false, false, nullptr},
    };
    ICharSelectDressSource* source = CharSelectContentDressSource();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CharSelectSkin found;
        ASSERT_EQ(source->FindSkin(c.id, &found), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(found.hidden, c.hidden);
        EXPECT_EQ(found.hasArmor, c.armour);
        EXPECT_EQ(found.piece, c.piece ? Token64(c.piece) : Token64());
        EXPECT_EQ(found.effectKind, 0u);
    }
    CompositeColor colour = COMPOSITE_COLOR_NEUTRAL;
    ASSERT_TRUE(source->FindDye(DATAGEN_DYE_COBALT, 1, &colour));
    EXPECT_NE(colour.hue, COMPOSITE_COLOR_NEUTRAL.hue);
    EXPECT_FALSE(source->FindDye(99, 1, &colour));
}

// The default underlayers' colours are the content's records by their
// guids (the generated starter content holds all four); a race or sex
// outside the tables has none, and says so.
TEST_F(CharSelectContentSourceTest, TheUnderlayersColoursAreFoundByTheirGuids) {
    CContentPackBuilder pack{0};
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    DataGenFillStarterSet(&pack);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    for (uint32_t race = 0; race < 5; ++race)
        for (uint32_t sex = 0; sex < 2; ++sex) {
            ItemConstUnderlayers found;
            ASSERT_TRUE(ItemConstGetDefaultUnderlayers(race, sex, &found)) << race << "/" << sex;
            EXPECT_EQ(found.upper, Token64(ConstItem::UNDERLAYER_UPPER_PIECE));
            EXPECT_EQ(found.lower, Token64(ConstItem::UNDERLAYER_LOWER_PIECE));
            for (const void* color : found.colors)
                EXPECT_NE(color, nullptr);
            // The first channel's linen, for any material a channel names.
            EXPECT_NE(DyeColorGetMaterialShift(found.colors[0], 2).hue, 0.0f);
        }
    CLogCapture log;
    ItemConstUnderlayers none;
    EXPECT_FALSE(ItemConstGetDefaultUnderlayers(5, 0, &none));
    EXPECT_FALSE(ItemConstGetDefaultUnderlayers(0, 2, &none));
    EXPECT_FALSE(none.upper.IsValid());
    EXPECT_FALSE(CLogCapture::Take().empty());
}

// An entry whose summary does not decode builds no character.
TEST(CharSelectModelTest, NoCharacterForASummaryThatDoesNotDecode) {
    CharListEntry entry{};
    entry.dataBytes = 4;
    EXPECT_EQ(CharSelectCreateModel(nullptr, entry, true), nullptr);
    CharSelectSummary summary = Outfit({});
    summary.bytes[CHAR_SUMMARY_AT_LEVEL] = 81;
    std::memcpy(entry.data, summary.bytes, CHAR_SUMMARY_BYTES);
    entry.dataBytes = CHAR_SUMMARY_BYTES;
    EXPECT_EQ(CharSelectCreateModel(nullptr, entry, true), nullptr);
}

}  // namespace
