// The content database's answers to the creation preview, over the starter
// set and skin tones vl2-datagen writes, plus starter records that name
// what the preview cannot wear.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/World/CharCreate/CcContext.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tools/DataGen/DataGen.h"

namespace CharCreate {
namespace cc_database_content_test {
namespace {

using namespace ContentSchema;

constexpr uint32_t PELLIK = 0, VESSK = 3, THORNEL = 4;
constexpr uint32_t GUARDIAN = 1, WARRIOR = 2;

std::string PartName(uint64_t token) {
    char text[32];
    Token64::ToString(text, sizeof text, Token64(token));
    return text;
}

class CcDatabaseContentTest : public ContentArchiveTest {
protected:
    // The generated records, then for the Pellik Guardian a trophy (not
    // armour) in the hands and a helm whose skin asks for no preview.
    void Build() {
        m_pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        DataGenFillSkinTones(&m_pack);
        DataGenFillStarterSet(&m_pack);
        StarterRecord(u"Hands", Item(16, 0, 0));
        const uint32_t skin = m_pack.AddBytes(SKIN_RECORD_BYTES);
        const uint32_t skinData = m_pack.AddBytes(ARMOR_DATA_PREVIEW + 4);
        m_pack.SetU32(skinData + ARMOR_DATA_TYPE, 3);
        m_pack.SetLocalSlot(skin + SKIN_TYPE_DATA, skinData);
        StarterRecord(u"Head", Item(0, 3, skin));
        WritePacks({&m_pack});
        ASSERT_TRUE(Load());
    }
    uint32_t Item(uint32_t type, uint32_t armorType, uint32_t skin) {
        const uint32_t item = m_pack.RecordOffset(m_pack.AddStandardRecord(Content::CONTENT_TYPE_ITEM, 0, nullptr, 0,
                                                                          0, nullptr, nullptr, ITEM_RECORD_BYTES));
        const uint32_t data = m_pack.AddBytes(ARMOR_DATA_PREVIEW + 4);
        m_pack.SetU32(data + ARMOR_DATA_TYPE, armorType);
        if (skin)
            m_pack.SetLocalSlot(data + ITEM_DATA_SKIN, skin);
        m_pack.SetU32(item + ITEM_TYPE, type);
        m_pack.SetLocalSlot(item + ITEM_TYPE_DATA, data);
        return item;
    }
    void StarterRecord(const char16_t* slot, uint32_t item) {
        const std::u16string name = u"Vl2.Common.Configuration.Level 0 Pellik Guardian Starter " + std::u16string(slot);
        const uint32_t config = m_pack.RecordOffset(m_pack.AddStandardRecord(
            Content::CONTENT_TYPE_CONFIGURATION, 0, nullptr, 0, 0, name.c_str(), nullptr, CONFIG_RECORD_BYTES));
        m_pack.SetU32(config + CONFIG_RECORD_VALUE, Content::CONTENT_TYPE_ITEM);
        m_pack.SetLocalSlot(config + CONFIG_RECORD_VALUE + VALUE_CELL_PAYLOAD, item);
    }
    // The set as "slot:type:part" in slot order.
    static std::vector<std::string> Starter(uint32_t race, uint32_t profession, uint32_t level) {
        const CcStarterItem* items = nullptr;
        const unsigned count =
            CharCreateDefaultContent().GetStarterSet(race, profession, 1, level, false, false, false, &items);
        std::vector<std::string> out;
        for (unsigned i = 0; i < count; ++i) {
            const CcItem& item = *items[i].item;
            out.push_back(std::to_string(items[i].equipSlot) + ":" + std::to_string(item.armorType) + ":" +
                          (item.hasSkin ? PartName(item.skinToken) : "-"));
        }
        return out;
    }

    CContentPackBuilder m_pack{0};
};

TEST_F(CcDatabaseContentTest, TheStarterSetIsTheGeneratedArmourAtEveryLevel) {
    Build();
    const std::vector<std::string> set = {"2:0:starterchest", "3:5:starterfeet", "6:1:starterlegs"};
    EXPECT_EQ(Starter(VESSK, WARRIOR, 0), set);
    EXPECT_EQ(Starter(VESSK, WARRIOR, 80), set);  // found down at level 0
    EXPECT_EQ(Starter(THORNEL, 9, 1), set);
    // No race, no profession: nothing.
    EXPECT_TRUE(Starter(5, WARRIOR, 1).empty());
    EXPECT_TRUE(Starter(VESSK, 0, 1).empty());
    EXPECT_TRUE(Starter(VESSK, 11, 1).empty());
    // The trophy is left out; the helm shows no part.
    EXPECT_EQ(Starter(PELLIK, GUARDIAN, 1),
              (std::vector<std::string>{"2:0:starterchest", "3:5:starterfeet", "5:3:", "6:1:starterlegs"}));
}

// The dye grids colour the set's armour: a slot the last set read dresses
// has a skin whose every channel takes a dye (none by default); another
// slot, or any once a set came back empty, has none to dye.
TEST_F(CcDatabaseContentTest, TheStarterSetsArmourSkinsTakeDyesInEveryChannel) {
    Build();
    ICharCreateContent& content = CharCreateDefaultContent();
    CcArmorSkin skin;
    ASSERT_EQ(Starter(VESSK, WARRIOR, 1).size(), 3u);
    for (uint32_t slot : {2u, 3u, 6u}) {
        skin = {};
        skin.defaultColors[1] = 7;
        ASSERT_TRUE(content.GetArmorSkin(slot, &skin)) << "slot " << slot;
        for (uint32_t channel = 0; channel < CHAR_COLOR_SLOTS; ++channel) {
            EXPECT_TRUE(skin.channelUsed[channel]) << slot << "/" << channel;
            EXPECT_EQ(skin.defaultColors[channel], 0u) << slot << "/" << channel;
        }
    }
    EXPECT_FALSE(content.GetArmorSkin(4, &skin)) << "the hands wear nothing";
    EXPECT_TRUE(Starter(5, WARRIOR, 1).empty());
    EXPECT_FALSE(content.GetArmorSkin(2, &skin)) << "the empty set dresses nothing";
}

TEST_F(CcDatabaseContentTest, SkinColoursComeFromTheRacesTonesAndTheBodyTakesItsOwn) {
    Build();
    ICharCreateContent& content = CharCreateDefaultContent();
    uint8_t first[3], again[3], second[3];
    ASSERT_TRUE(content.GetSkinColor(VESSK, 1, 0, first));
    EXPECT_EQ(first[0], 0xE2);  // the first tone leaves the skin as it is
    EXPECT_EQ(first[1], 0xB2);
    EXPECT_EQ(first[2], 0x92);
    ASSERT_TRUE(content.GetSkinColor(VESSK, 0, 6, again));  // six tones: 6 is the first again
    EXPECT_EQ(std::vector<uint8_t>(again, again + 3), std::vector<uint8_t>(first, first + 3));
    ASSERT_TRUE(content.GetSkinColor(PELLIK, 0, 1, second));
    EXPECT_NE(std::vector<uint8_t>(second, second + 3), std::vector<uint8_t>(first, first + 3));
    // The Thornel's own set is not in this content; a race or sex out of range has none.
    uint8_t none[3] = {1, 1, 1};
    EXPECT_FALSE(content.GetSkinColor(THORNEL, 0, 0, none));
    EXPECT_EQ(none[0] | none[1] | none[2], 0);
    EXPECT_FALSE(content.GetSkinColor(5, 0, 0, none));
    EXPECT_FALSE(content.GetSkinColor(VESSK, 2, 0, none));

    CcMaterial material;
    ASSERT_TRUE(content.GetBaseMaterial(VESSK, 1, &material));
    EXPECT_EQ(material.values[0], 0u);  // the skin's own colour
    EXPECT_EQ(material.strength, 1.0f);
    EXPECT_FALSE(content.GetBaseMaterial(THORNEL, 1, &material));
    EXPECT_EQ(content.GetAnswerItem(0, CC_PROFESSION_ITEM_SLOT), nullptr);
}

TEST_F(CcDatabaseContentTest, WithoutTheRecordsThePreviewGetsNothing) {
    m_pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    m_pack.SetStandardTypeInfo(Content::CONTENT_TYPE_ITEM);
    WritePacks({&m_pack});
    ASSERT_TRUE(Load());
    EXPECT_TRUE(Starter(VESSK, WARRIOR, 1).empty());
    uint8_t rgb[3];
    EXPECT_FALSE(CharCreateDefaultContent().GetSkinColor(VESSK, 1, 0, rgb));
}

}  // namespace
}  // namespace cc_database_content_test
}  // namespace CharCreate
