#pragma once
// The dye tests' world: a content of dyes and the equipment a dye session
// edits, for the dye manager's tests and the dye session fuzz target.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Core/Basics/StrGuid.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Services/DyeManager/DmInt.h"
#include "Vara/Ui/Services/DyeManager/DmLayout.h"
#include "Vara/Ui/Services/DyeManager/DyeManager.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Item/ItCliItem.h"
#include "tests/Vara/Char/Cli/CharCliInvFixture.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

// Dye 1 is the default dye (configuration entry 146); dyes 2-12 besides; no 7.
inline constexpr uint32_t DYE_TEST_DEFAULT = 1, DYE_TEST_LAST = 12, DYE_TEST_MISSING = 7;
inline const uint8_t DYE_TEST_PALETTE_RGB[3] = {200, 100, 50};

// The dyes 1 to DYE_TEST_LAST but DYE_TEST_MISSING, with the palette
// record when asked.
inline void DyeTestWriteDyes(CTestContent& content, bool withPalette) {
    content.pack.SetStandardTypeInfo(Ui::DYE_CONTENT_TYPE);
    content.pack.SetStandardTypeInfo(Content::CONTENT_TYPE_DYE_COLOR);
    for (uint32_t id = 1; id <= DYE_TEST_LAST; ++id) {
        if (id == DYE_TEST_MISSING)
            continue;
        const Guid guid = CfgTableRowGuid(Ui::DM_CONFIG_DEFAULT_DYE);
        content.Record(Ui::DYE_CONTENT_TYPE, id, ContentSchema::DYE_RECORD_BYTES,
                       id == DYE_TEST_DEFAULT ? &guid : nullptr);
    }
    if (withPalette) {
        Guid guid;
        ASSERT_TRUE(GuidFromStr("DC5AE3F8-0D44-4202-9751-2C55D97F9FEF", &guid));
        const uint32_t palette =
            content.Record(Content::CONTENT_TYPE_DYE_COLOR, 900, ContentSchema::DYE_RECORD_BYTES, &guid);
        content.pack.SetU32(palette + ContentSchema::DYE_BASE_RGB,
                            DYE_TEST_PALETTE_RGB[0] | DYE_TEST_PALETTE_RGB[1] << 8 | DYE_TEST_PALETTE_RGB[2] << 16);
    }
}

// A character's equipment in a real inventory whose requests are packed to
// their wire bytes; the items' dyes and their skins' own dyes as the item
// context and the wardrobe would report them, and each item's counterpart
// of the item context, whose listeners hear its new dyes.
class CLayoutSource final : public Ui::IDyeLayoutSource {
public:
    CLayoutSource() : inventory(&owner, &store, &sender) { owner.inventory = &inventory; }
    CharClient::CInventory* GetInventory() override { return &inventory; }
    bool GetItemDyes(CharClient::CInvItem* item, uint32_t (&out)[Ui::DYE_COLOR_SLOTS]) override {
        auto found = dyes.find(item->GetId());
        if (found == dyes.end())
            return false;
        std::copy(found->second.begin(), found->second.end(), out);
        return true;
    }
    ItemClient::CItem* GetWorldItem(CharClient::CInvItem* item) override { return World(item->GetId()); }
    ItemClient::CItem* World(uint32_t itemId) {
        std::unique_ptr<ItemClient::CItem>& world = worldItems[itemId];
        if (!world)
            world = std::make_unique<ItemClient::CItem>(itemId, nullptr);
        return world.get();
    }
    // The server's new dyes of an item, as the item tells its listeners.
    void ColorsChanged(uint32_t itemId) { World(itemId)->Notify(&ItemClient::IItemNotify::OnItemColorsChanged); }
    uint32_t GetSkinDye(CharClient::CInvItem* item, uint32_t colorSlot) override {
        auto found = skinDyes.find(item->GetId());
        return found == skinDyes.end() ? 0 : found->second[colorSlot];
    }
    bool GetOutfitDyes(uint32_t (&out)[Ui::DYE_COLOR_SLOTS]) override {
        if (!outfit)
            return false;
        std::copy(outfit->begin(), outfit->end(), out);
        return true;
    }
    bool RequestOutfitDyes(const uint32_t (&requested)[Ui::DYE_COLOR_SLOTS]) override {
        if (outfitRefused)
            return false;
        outfitSent.push_back({requested[0], requested[1], requested[2], requested[3]});
        return true;
    }
    // An armour item with its dyes in an equipment slot.
    CharClient::CInvItem* Equip(uint32_t itemId, uint32_t equipSlot, std::array<uint32_t, 4> itemDyes) {
        if (!store.FindItemDef(ARMOR_DEF))
            store.AddDef(ARMOR_DEF, CharClient::ItemType::ARMOR);
        CharClient::CInvItem* item = store.CreateItem(itemId, ARMOR_DEF, 1);
        dyes[itemId] = itemDyes;
        EXPECT_TRUE(inventory.AddToEquipment(item, equipSlot));
        return item;
    }
    static constexpr uint32_t ARMOR_DEF = 41;
    CharClient::CFakeOwner owner;
    CharClient::CInvItemStore store;
    CharClient::CPackingSender sender;
    CharClient::CInventory inventory;
    std::map<uint32_t, std::array<uint32_t, 4>> dyes, skinDyes;
    std::optional<std::array<uint32_t, 4>> outfit;  // the current outfit's dyes
    bool outfitRefused = false;
    std::vector<std::array<uint32_t, 4>> outfitSent;
    // Made when first asked for; they outlive the session's listening.
    std::map<uint32_t, std::unique_ptr<ItemClient::CItem>> worldItems;
};

// The wardrobe's records for the dye tests: skins 300 and 301 (armour, 300
// with its own dye 11 in colour slot 0) and 302 (not armour), which a test
// may replace; outfits 20 (skins 300 and 301), 21 (300), 22 (unavailable)
// and 23 (no skins, refused); glider skin 50; the dyes of the dye content.
class CDyeWardrobe final : public CharClient::IWardrobeContent {
public:
    CDyeWardrobe() {
        skins[300] = {300, true, 2, 0, 0, {11, 0, 0, 0}};
        skins[301] = {301, true, 4, 0, 0, {}};
        skins[302] = {302, false, 2, 0, 0, {}};
        for (uint32_t id = 0; id <= DYE_TEST_LAST; ++id)
            m_dyes[id].id = id;
    }
    bool FindSkin(uint32_t id, CharClient::WardrobeSkinDef* out) override {
        auto found = skins.find(id);
        if (found == skins.end())
            return false;
        *out = found->second;
        return true;
    }
    const CharClient::WardrobeOutfitDef* FindOutfit(uint32_t id) override {
        for (const CharClient::WardrobeOutfitDef& outfit : m_outfits)
            if (outfit.id == id)
                return &outfit;
        return nullptr;
    }
    static constexpr uint32_t GLIDER_SKIN = 50;
    bool HasGliderSkin(uint32_t id) override { return id == GLIDER_SKIN; }
    bool HasMailCarrier(uint32_t) override { return false; }
    uint32_t NextMailCarrier(uint32_t) override { return 0; }
    const CharClient::WardrobeDyeDef* FindDye(uint32_t id) override {
        return id && id <= DYE_TEST_LAST && id != DYE_TEST_MISSING ? &m_dyes[id] : nullptr;
    }
    uint32_t GetDefaultDye() override { return DYE_TEST_DEFAULT; }
    uint32_t GetDefaultGliderSkin() override { return 0; }
    uint32_t GetDefaultMailCarrier() override { return 0; }
    bool IsMailCarrierUnlocked(uint32_t) override { return false; }
    uint32_t GetChannelMode(uint32_t, uint32_t, uint32_t, uint32_t) override { return 0; }
    uint32_t GetTeamColorDye(const CharClient::CCharacter*, uint32_t) override { return 0; }
    uint32_t GetTeamColorOption() override { return CharClient::WARDROBE_TEAM_COLORS_OFF; }
    CharClient::EWardrobeMapKind GetMapKind() override { return CharClient::WARDROBE_MAP_OTHER; }
    bool HasControlledCharacter() override { return true; }
    bool IsWvwTeamMatch(const CharClient::CCharacter*) override { return false; }
    uint32_t GetAttitudeToward(const CharClient::CCharacter*) override { return 0; }

    std::map<uint32_t, CharClient::WardrobeSkinDef> skins;

private:
    CharClient::WardrobeDyeDef m_dyes[DYE_TEST_LAST + 1] = {};
    const uint32_t m_skins20[2] = {300, 301};
    const uint32_t m_skins21[1] = {300};
    const CharClient::WardrobeOutfitDef m_outfits[4] = {{20, 0, m_skins20, 2},
                                                        {21, 0, m_skins21, 1},
                                                        {22, CharClient::OUTFIT_FLAG_UNAVAILABLE, m_skins21, 1},
                                                        {23, 0, nullptr, 0}};
};
