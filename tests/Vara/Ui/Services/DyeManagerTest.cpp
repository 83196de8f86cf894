// The dye manager over the controlled player's dye collection and a small
// content of dyes: the current dye at entry, the modes, the marks of new
// dyes, the favourites kept in the UI context and the session's composite;
// the dye helpers' slot tables and swatches.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Services/AchievementManager/AchManager.h"
#include "Vara/Ui/Services/DyeManager/DmInt.h"
#include "Vara/Ui/Services/DyeManager/DmManager.h"
#include "Vara/Ui/Services/DyeManager/DyeManager.h"
#include "Vara/Ui/Services/UiServices.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Item/ItCliMsg.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/Char/Cli/CharCliInvFixture.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"
#include "tests/Vara/Ui/Services/DyeSessionFake.h"
#include "tests/Vara/World/Item/ItCliTestItems.h"

namespace {

class CDyeLines final : public Ui::IDyeManagerNotify, public Ui::IDyeFavoritesNotify, public CTestLines {
public:
    void OnActivated() override { lines.push_back("activated"); }
    void OnDeactivated() override { lines.push_back("deactivated"); }
    void OnDyeUnlockChanged(uint32_t id) override { lines.push_back("unlock changed " + std::to_string(id)); }
    void OnDyeUnlocked(const void* dye) override { lines.push_back("unlocked " + Id(dye)); }
    void OnEraseModeSet() override { lines.push_back("erase set"); }
    void OnEraseModeCleared() override { lines.push_back("erase cleared"); }
    void OnCurrentDyeChanged(const void* dye, const void* old) override {
        lines.push_back("current " + Id(dye) + " " + Id(old));
    }
    void OnViewFlagBChanged(bool on) override { lines.push_back(on ? "b on" : "b off"); }
    void OnDyeListModeChanged(uint32_t mode) override { lines.push_back("list mode " + std::to_string(mode)); }
    // Panels leave with the manager.
    void OnDyeManagerShutdown() override {
        lines.push_back("shutdown");
        Ui::DyeManagerGet()->RemoveNotify(this);
    }
    void OnFavoriteAdded(const void* dye) override { lines.push_back("favorite " + Id(dye)); }
    void OnFavoriteRemoved(const void* dye) override { lines.push_back("unfavorite " + Id(dye)); }
    void OnFavoritesShutdown() override {
        lines.push_back("favorites shutdown");
        Ui::DyeManagerGet()->GetFavorites().RemoveNotify(this);
    }

private:
    static std::string Id(const void* dye) { return std::to_string(Ui::DyeGetId(dye)); }
};


class DyeManager : public CharCliContentTest {
protected:
    void SetUp() override {
        static const bool configured = (CfgTableStartup(), true);
        (void)configured;
        CharCliContentTest::SetUp();
        UiReset();
        Ui::UiHooks hooks = {};
        hooks.setDirty = [](EPrefLocation, unsigned) {};
        Ui::UiSetHooks(hooks);
        DyeTestWriteDyes(m_content, WithPalette());
        Prepare();
        ASSERT_TRUE(LoadContent());
        JoinLocalPlayer(1, 40);
        dyes = &Context()->GetControlledPlayer()->GetDyeMgr();
        manager = Ui::DyeManagerGet();
    }
    void TearDown() override {
        if (manager->IsInitialized())
            manager->Shutdown();
        manager->SetPreviewComposite(nullptr);
        manager->ClearAllNew();
        CharCliContentTest::TearDown();
    }
    virtual bool WithPalette() const { return true; }
    // More content and messages, before the content loads and the player joins.
    virtual void Prepare() {}
    void Start() {
        manager->Initialize();
        manager->AddNotify(&m_lines);
        manager->GetFavorites().AddNotify(&m_lines);
    }
    static const void* Dye(uint32_t id) { return Ui::DyeFind(id); }

    CharClient::CDyeMgr* dyes = nullptr;
    Ui::CDyeManager* manager = nullptr;
    CDyeLines m_lines;
};

class DyeManagerNoPalette : public DyeManager {
protected:
    bool WithPalette() const override { return false; }
};

// The session over the game's own source: the controlled player's wardrobe
// with the dye tests' records, its outfit and glider skin as the server's
// messages set them.
class DyeManagerWardrobe : public DyeManager {
protected:
    void SetUp() override {
        CharClient::CharSetWardrobeContent(&m_wardrobe);
        DyeManager::SetUp();
    }
    void TearDown() override {
        DyeManager::TearDown();
        CharClient::CharSetWardrobeContent(nullptr);
    }
    void Open() {
        Start();
        manager->SetPreviewComposite(&m_composite);
        manager->Activate();
        ASSERT_TRUE(manager->IsActive());
        manager->GetLayout().AddNotify(&m_layoutLines);
    }
    void Close() {
        manager->GetLayout().RemoveNotify(&m_layoutLines);
        manager->SetPreviewComposite(nullptr);
    }
    std::vector<uint32_t> Working(uint32_t slot) {
        std::vector<uint32_t> out;
        for (uint32_t color = 0; color < 4; ++color)
            out.push_back(manager->GetLayout().GetDye(slot, color));
        return out;
    }
    std::vector<uint32_t> Applied(uint32_t slot) {
        std::vector<uint32_t> out;
        for (uint32_t color = 0; color < 4; ++color)
            out.push_back(manager->GetLayout().GetAppliedDye(slot, color));
        return out;
    }
    // The server's wardrobe messages for the character.
    bool Dyes(uint16_t msgId, uint32_t agentId, std::array<uint16_t, 4> ids) {
        MsgPeerWriter msg(msgId);
        msg.Packed(agentId);
        for (uint16_t id : ids)
            msg.Word(id);
        return Feed(msg);
    }
    bool Equip(uint16_t msgId, uint32_t agentId, uint16_t id) { return Feed(MsgPeerWriter(msgId).Packed(agentId).Word(id)); }

    struct CLayoutLines final : Ui::IDyeLayoutNotify {
        unsigned changed = 0;
        void OnLayoutChanged() override { ++changed; }
    } m_layoutLines;
    CDyeWardrobe m_wardrobe;
    int m_composite = 0;
};

// Armour items of the item context (made by the server's messages) worn by
// the controlled character, their skins as the wardrobe's records tell them.
class DyeManagerWorldItems : public DyeManagerWardrobe {
protected:
    void SetUp() override {
        static const bool started = (ItemCliContextStartup(), true);  // before the property context
        (void)started;
        DyeManagerWardrobe::SetUp();
        ItemCliInstallForInventory();
        ASSERT_TRUE(Feed(One(208, 40)));  // the controlled character's inventory
    }
    void Prepare() override {
        ItCliTestItems::Add(m_content.pack, 0);
        // The item messages join the character client's on the channel.
        m_conn.reset();
        MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
        CharCliMsgStartup();
        ItemCliMsgStartup();
        m_conn = std::make_unique<CMsgLocalConn>(MSG_PROTOCOL_GAME);
        ASSERT_TRUE(m_conn->Setup().IsSuccess());
    }
    // The server's armour item with the armour skin and its four dyes, worn
    // in the dyeable slot.
    void Wear(uint32_t itemId, uint32_t dyeableSlot, std::array<uint16_t, 4> itemDyes) {
        MsgPeerWriter armour(713);
        armour.Packed(itemId).Packed(ItCliTestItems::Def(0)).Byte(0).Packed(ItCliTestItems::SKIN_ARMOR);
        for (uint16_t dye : itemDyes)
            armour.Word(dye);
        armour.Packed(ItCliTestItems::STATS_A).Packed(0).Packed(0).Byte(0).Byte(0);  // no infusions, no Guid
        ASSERT_TRUE(Feed(armour));
        CharClient::CInvItem* item = CharClient::CharCliGetItemContext()->FindItem(itemId);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(Context()->GetControlledCharacter()->GetInventory()->AddToEquipment(
            item, Ui::DyeDyeableSlotToEquipSlot(dyeableSlot)));
    }
};

}  // namespace

TEST_F(DyeManager, TheCurrentDyeStartsAsTheFirstUnlockedOneOrTheDefault) {
    Start();
    ASSERT_NE(Dye(DYE_TEST_DEFAULT), nullptr);
    EXPECT_EQ(manager->GetCurrentDye(), Dye(DYE_TEST_DEFAULT));  // nothing unlocked
    manager->Shutdown();

    // The default dye is never listed as unlocked.
    ASSERT_TRUE(dyes->UnlockDye(DYE_TEST_DEFAULT));
    ASSERT_TRUE(dyes->UnlockDye(5));
    ASSERT_TRUE(dyes->UnlockDye(3));
    Start();
    EXPECT_EQ(manager->GetCurrentDye(), Dye(3));
    const void* out[8];
    ASSERT_EQ(manager->GetUnlockedDyes(out, 8), 2u);
    EXPECT_EQ(out[0], Dye(3));
    EXPECT_EQ(out[1], Dye(5));
    EXPECT_EQ(manager->GetUnlockedDyes(out, 1), 1u);
    EXPECT_TRUE(manager->IsDyeUnlocked(Dye(5)));
    EXPECT_FALSE(manager->IsDyeUnlocked(Dye(4)));
}

TEST_F(DyeManager, TheModesExcludeEachOtherAndSettingTheDyeAlwaysTells) {
    Start();
    manager->SetEraseMode();
    manager->SetEraseMode();
    EXPECT_EQ(m_lines.Take(), std::vector<std::string>{"erase set"});
    // Flag B drops the erase mode without telling of it.
    manager->SetViewFlagB(true);
    EXPECT_FALSE(manager->IsEraseMode());
    EXPECT_EQ(m_lines.Take(), std::vector<std::string>{"b on"});
    manager->SetEraseMode();
    EXPECT_FALSE(manager->IsViewFlagB());
    m_lines.Take();
    // The same dye again still clears the modes and tells.
    manager->SetCurrentDye(Dye(DYE_TEST_DEFAULT));
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"erase cleared", "current 1 1"}));
    manager->SetViewFlagB(true);
    manager->SetCurrentDye(Dye(4));
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"b on", "b off", "current 4 1"}));
    manager->SetDyeListMode(2);  // the mode it starts in
    manager->SetDyeListMode(1);
    EXPECT_EQ(m_lines.Take(), std::vector<std::string>{"list mode 1"});
}

TEST_F(DyeManager, UnlocksMarkNewDyesOnlyForDyesTheContentHas) {
    Start();
    ASSERT_TRUE(dyes->UnlockDye(4));
    EXPECT_TRUE(manager->IsDyeNew(Dye(4)));
    EXPECT_FALSE(manager->IsDyeNew(Dye(5)));
    // An id the collection takes but the content has no dye for marks
    // nothing (the marks would grow to whatever id the server sends).
    const unsigned checks = DataCheckGetFailures();
    ASSERT_TRUE(dyes->UnlockDye(DYE_TEST_MISSING));
    EXPECT_EQ(DataCheckGetFailures(), checks + 1);
    dyes->RemoveDye(4);
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"unlocked 4", "unlock changed 4"}));
    manager->ClearDyeNew(Dye(4));
    EXPECT_FALSE(manager->IsDyeNew(Dye(4)));
    ASSERT_TRUE(dyes->UnlockDye(6));
    manager->ClearAllNew();
    EXPECT_FALSE(manager->IsDyeNew(Dye(6)));
    // The marks and the erase mode are the play's: the next one starts without.
    ASSERT_TRUE(dyes->UnlockDye(8));
    manager->SetEraseMode();
    ASSERT_TRUE(manager->IsDyeNew(Dye(8)));
    manager->Shutdown();
    Start();
    EXPECT_FALSE(manager->IsDyeNew(Dye(8)));
    EXPECT_FALSE(manager->IsEraseMode());
}

TEST_F(DyeManager, ANinthFavouriteDropsTheOldestAndTheListFollowsTheCharacter) {
    Ui::CDyeFavorites& favorites = manager->GetFavorites();
    Start();
    EXPECT_TRUE(favorites.HasNoFavorites());
    for (uint32_t id = 2; id <= 6; ++id)
        favorites.AddFavorite(Dye(id));
    for (uint32_t id = 8; id <= 10; ++id)
        favorites.AddFavorite(Dye(id));
    m_lines.Take();
    favorites.AddFavorite(Dye(11));
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"unfavorite 2", "favorite 11"}));
    EXPECT_EQ(UiContextGet()->GetDyeFavorite(0), 11u);
    EXPECT_EQ(UiContextGet()->GetDyeFavorite(7), 3u);

    // Removing one that is no favourite tells nothing, nor does adding one
    // again; toggling goes both ways.
    favorites.RemoveFavorite(Dye(2));
    favorites.AddFavorite(Dye(4));
    EXPECT_TRUE(m_lines.Take().empty());
    EXPECT_EQ(UiContextGet()->GetDyeFavorite(7), 3u);
    EXPECT_FALSE(favorites.ToggleFavorite(Dye(5)));
    EXPECT_TRUE(favorites.ToggleFavorite(Dye(5)));
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"unfavorite 5", "favorite 5"}));
    // An id without a dye record is skipped when read.
    UiContextGet()->SetDyeFavorite(1, DYE_TEST_MISSING);
    const void* out[8];
    const unsigned count = favorites.GetFavoriteDyes(out, 8);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(out[0], Dye(5));
    EXPECT_EQ(out[1], Dye(10));
    EXPECT_FALSE(favorites.IsFavorite(Dye(DYE_TEST_MISSING)));
}

TEST_F(DyeManager, TheSessionNeedsAPreviewCompositeAndEndsWhenItIsDetached) {
    Start();
    int composite = 0, other = 0;
    manager->Activate();
    EXPECT_FALSE(manager->IsActive());
    manager->SetPreviewComposite(&composite);
    manager->Activate();
    manager->Activate();
    manager->SetEraseMode();
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"activated", "erase set"}));
    // Another composite keeps the session; detaching ends it, modes first.
    manager->SetPreviewComposite(&other);
    EXPECT_TRUE(manager->IsActive());
    manager->SetPreviewComposite(nullptr);
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"erase cleared", "deactivated"}));
    EXPECT_FALSE(manager->IsActive());

    // Leaving the game ends the session and the favourites' listeners go.
    manager->SetPreviewComposite(&composite);
    manager->Activate();
    manager->Shutdown();
    EXPECT_EQ(m_lines.Take(),
              (std::vector<std::string>{"activated", "deactivated", "favorites shutdown", "shutdown"}));
    // Unlocks after leaving reach nobody.
    ASSERT_TRUE(dyes->UnlockDye(4));
    EXPECT_FALSE(manager->IsDyeNew(Dye(4)));
}

TEST_F(DyeManager, SlotTablesAndSwatches) {
    const struct {
        uint32_t dyeable, equip;
    } slots[] = {{0, 5}, {1, 7}, {2, 2}, {5, 3}, {6, 17}, {9, 18}, {11, 45}, {16, 43}, {17, 60}, {18, 60}, {19, 60}};
    for (const auto& s : slots) {
        EXPECT_EQ(Ui::DyeDyeableSlotToEquipSlot(s.dyeable), s.equip) << s.dyeable;
        if (s.equip != Ui::CHAR_EQUIP_SLOTS) {
            EXPECT_EQ(Ui::DyeEquipSlotToDyeableSlot(s.equip), s.dyeable);
            EXPECT_TRUE(Ui::DyeIsEquipSlotDyeable(s.equip));
        }
    }
    for (uint32_t equip : {0u, 1u, 8u, 19u, 59u})
        EXPECT_FALSE(Ui::DyeIsEquipSlotDyeable(equip)) << equip;
    const unsigned checks = DataCheckGetFailures();
    EXPECT_EQ(Ui::DyeMaterialFromChannelMode(0), 1u);
    EXPECT_EQ(Ui::DyeMaterialFromChannelMode(2), 3u);
    EXPECT_EQ(Ui::DyeMaterialFromChannelMode(3), 3u);
    EXPECT_EQ(Ui::DyeColorSlotToChannel(3), 3u);
    EXPECT_EQ(Ui::DyeColorSlotToChannel(4), 0u);
    EXPECT_EQ(DataCheckGetFailures(), checks + 2);
    EXPECT_EQ(Ui::DyeGetFlagImage(0x4), Ui::DYE_FLAG_IMAGE_SET);
    EXPECT_EQ(Ui::DyeGetFlagImage(0x3), Ui::DYE_FLAG_IMAGE_CLEAR);
    EXPECT_EQ(Ui::DyeGetFlagGroup(0x6), 3u);

    // A dye without a shift of its own shows the palette's base colour.
    EXPECT_EQ(Ui::DyeGetSwatchColor(Dye(2)), 0xFFC86432u);
    EXPECT_EQ(Ui::DyeGetSwatchColor(nullptr), Ui::DYE_SWATCH_GREY);
}

TEST_F(DyeManagerNoPalette, AMissingPaletteGivesAGreySwatch) {
    const unsigned checks = DataCheckGetFailures();
    EXPECT_EQ(Ui::DyeGetSwatchColor(Dye(2)), Ui::DYE_SWATCH_GREY);
    EXPECT_EQ(DataCheckGetFailures(), checks + 1);
}

namespace {


class DyeLayout : public DyeManager {
protected:
    void SetUp() override {
        DyeManager::SetUp();
        for (uint32_t id : {2u, 3u, 4u})
            ASSERT_TRUE(dyes->UnlockDye(id));
        manager->SetLayoutSource(&source);
        Start();
        manager->SetPreviewComposite(&composite);
    }
    void TearDown() override {
        manager->SetPreviewComposite(nullptr);
        manager->SetLayoutSource(nullptr);
        DyeManager::TearDown();
    }
    Ui::CDyeLayout& Layout() { return manager->GetLayout(); }
    std::vector<uint32_t> Dyes(uint32_t slot) {
        std::vector<uint32_t> out;
        for (uint32_t color = 0; color < 4; ++color)
            out.push_back(Layout().GetDye(slot, color));
        return out;
    }

    CLayoutSource source;
    int composite = 0;
};

}  // namespace

TEST_F(DyeLayout, ApplyingSendsTheArmourPiecesOnlyWithOwnedDyesAndTheSkinsOwnAsDefault) {
    CharClient::CInvItem* boots = source.Equip(0x20, 5, {2, 2, 2, 2});  // dyeable slot 0
    source.Equip(0x21, 3, {2, 2, 2, 2});  // slot 5
    source.Equip(0x22, 17, {4, 4, 4, 4}); // slot 6: no request of its own
    source.skinDyes[0x20] = {3, 0, 0, 0};
    manager->Activate();
    EXPECT_EQ(Dyes(0), (std::vector<uint32_t>{2, 2, 2, 2}));
    EXPECT_EQ(Dyes(1), (std::vector<uint32_t>{0, 0, 0, 0}));  // nothing equipped

    manager->SetCurrentDye(Dye(3));
    Layout().Paint(0, 0);  // the skin's own dye: sent as the default dye
    Layout().Paint(0, 1);
    Layout().Paint(6, 0);
    Layout().Paint(1, 0);  // no piece there
    manager->SetCurrentDye(Dye(9));  // not unlocked: falls back at apply
    Layout().Paint(5, 2);
    EXPECT_EQ(Dyes(5), (std::vector<uint32_t>{2, 2, 9, 2}));
    EXPECT_TRUE(Layout().HasArmorChanges());
    manager->ApplyArmorIfChanged();

    // Four dye ids, then the item, each one byte on the wire.
    EXPECT_EQ(source.sender.sent, (std::vector<std::vector<uint8_t>>{{55, 0, DYE_TEST_DEFAULT, 3, 2, 2, 0x20}}));
    EXPECT_EQ(Dyes(5), (std::vector<uint32_t>{2, 2, 2, 2}));
    EXPECT_EQ(Dyes(6), (std::vector<uint32_t>{3, 4, 4, 4}));
    EXPECT_FALSE(Layout().HasArmorChanges());
    for (uint32_t slot = 0; slot < Ui::CHAR_DYEABLE_SLOT_OUTFIT; ++slot)
        for (uint32_t color = 0; color < 4; ++color)
            EXPECT_EQ(Layout().GetDye(slot, color), Layout().GetAppliedDye(slot, color)) << slot << " " << color;
    // Nothing changed: nothing sent.
    manager->ApplyArmorIfChanged();
    EXPECT_EQ(source.sender.sent.size(), 1u);

    // The item sent waits until the server reports its new dyes; another
    // item's colours leave it waiting.
    EXPECT_EQ(Layout().GetPendingCount(), 1u);
    EXPECT_TRUE(Layout().IsPending(0x20));
    source.ColorsChanged(0x21);
    EXPECT_EQ(Layout().GetPendingCount(), 1u);
    // The item tells its own listeners; the inventory's word is not needed.
    source.ColorsChanged(0x20);
    EXPECT_EQ(Layout().GetPendingCount(), 0u);
    EXPECT_FALSE(Layout().IsPending(0x20));
    // Taken off before the server answers, the item waits for nothing more.
    manager->SetCurrentDye(Dye(4));
    Layout().Paint(0, 1);
    manager->ApplyArmorIfChanged();
    EXPECT_TRUE(Layout().IsPending(0x20));
    ASSERT_TRUE(source.inventory.RemoveFromEquipment(boots));
    EXPECT_EQ(Layout().GetPendingCount(), 0u);
}

// Dyes that did not go out stay a change: a piece with no dyes to send, and
// an outfit whose request is refused until it is accepted.
TEST_F(DyeLayout, ApplyingKeepsTheEditsItCouldNotSendAsChanges) {
    source.Equip(0x20, 5, {2, 2, 2, 2});  // dyeable slot 0
    source.Equip(0x21, 3, {2, 2, 2, 2});  // slot 5
    source.outfit = {{2, 2, 2, 2}};
    source.outfitRefused = true;
    manager->Activate();
    source.dyes.erase(0x21);  // the piece in slot 5 has nothing to dye now
    manager->SetCurrentDye(Dye(3));
    Layout().Paint(0, 1);
    Layout().Paint(5, 1);
    manager->ApplyArmorIfChanged();
    EXPECT_EQ(source.sender.sent, (std::vector<std::vector<uint8_t>>{{55, 0, 2, 3, 2, 2, 0x20}}));
    EXPECT_EQ(Layout().GetAppliedDye(0, 1), 3u);
    EXPECT_EQ(Layout().GetAppliedDye(5, 1), 2u);
    EXPECT_TRUE(Layout().IsSlotChanged(5));
    EXPECT_TRUE(Layout().HasArmorChanges());

    Layout().SetMode(1);
    Layout().Paint(Ui::CHAR_DYEABLE_SLOT_OUTFIT, 2);
    ASSERT_TRUE(Layout().IsOutfitChanged());
    manager->ApplyOutfitIfChanged();
    EXPECT_TRUE(Layout().IsOutfitChanged());
    EXPECT_EQ(Layout().GetAppliedDye(Ui::CHAR_DYEABLE_SLOT_OUTFIT, 2), 2u);
    source.outfitRefused = false;
    manager->ApplyOutfitIfChanged();
    EXPECT_FALSE(Layout().IsOutfitChanged());
    EXPECT_EQ(source.outfitSent, (std::vector<std::array<uint32_t, 4>>{{2, 2, 3, 2}}));
    Layout().SetMode(0);
}

TEST_F(DyeLayout, APreviewChangesNothingUntilPaintedAndEndsWithItsPiece) {
    source.Equip(0x20, 5, {2, 2, 2, 2});
    CharClient::CInvItem* boots = source.Equip(0x23, 7, {4, 4, 4, 4});  // dyeable slot 1
    manager->Activate();
    manager->SetCurrentDye(Dye(3));
    Layout().PreviewPaint(0, 1);
    EXPECT_EQ(Layout().GetDye(0, 1), 3u);
    EXPECT_EQ(Layout().GetPreviewDye(0, 1), 2u);
    EXPECT_FALSE(Layout().HasArmorChanges());  // compared with the dye it held
    Layout().EndPreview(0, 1);
    EXPECT_EQ(Dyes(0), (std::vector<uint32_t>{2, 2, 2, 2}));
    EXPECT_FALSE(Layout().IsPreviewing());
    // Ending a preview when none is, at the position a missing preview has,
    // writes nothing: the boots' applied dyes stay.
    Layout().EndPreview(Ui::CDyeLayout::NO_SLOT, Ui::CDyeLayout::NO_COLOR);
    EXPECT_EQ(Layout().GetAppliedDye(1, 0), 4u);
    EXPECT_EQ(Dyes(1), (std::vector<uint32_t>{4, 4, 4, 4}));

    // The outfit is not reached while the armour is dyed.
    Layout().PreviewPaint(Ui::CHAR_DYEABLE_SLOT_OUTFIT, 0);
    EXPECT_FALSE(Layout().IsPreviewing());

    // Taking off the previewed piece ends the preview and its dyes.
    std::vector<uint32_t> cleared;
    struct CSlots final : Ui::IDyeManagerNotify {
        std::vector<uint32_t>* out;
        void OnEquipSlotCleared(uint32_t slot) override { out->push_back(slot); }
    } slots;
    slots.out = &cleared;
    manager->AddNotify(&slots);
    Layout().PreviewPaint(1, 3);
    ASSERT_TRUE(Layout().IsPreviewing());
    ASSERT_TRUE(source.inventory.RemoveFromEquipment(boots));
    EXPECT_FALSE(Layout().IsPreviewing());
    EXPECT_EQ(Dyes(1), (std::vector<uint32_t>{0, 0, 0, 0}));
    EXPECT_EQ(cleared, std::vector<uint32_t>{7});
    manager->RemoveNotify(&slots);
}

TEST_F(DyeLayout, RevertAndTheCompositeEndTheEdits) {
    source.Equip(0x20, 5, {2, 2, 2, 2});
    manager->Activate();
    manager->SetCurrentDye(Dye(4));
    // A slot past the dyeable ones is refused, not written past the tables.
    Layout().Paint(Ui::CHAR_DYEABLE_SLOTS, 0);
    EXPECT_FALSE(Layout().HasAnyChanges());
    EXPECT_EQ(Layout().GetAppliedDye(0, 0), 2u);
    Layout().Paint(0, 2);
    // Another composite reverts the edits and keeps the session.
    int other = 0;
    manager->SetPreviewComposite(&other);
    EXPECT_TRUE(manager->IsActive());
    EXPECT_EQ(Dyes(0), (std::vector<uint32_t>{2, 2, 2, 2}));
    Layout().Paint(0, 2);
    manager->RevertIfChanged();
    EXPECT_FALSE(Layout().HasAnyChanges());
    // Without a session painting does nothing.
    manager->SetPreviewComposite(nullptr);
    Layout().Paint(0, 2);
    EXPECT_EQ(Dyes(0), (std::vector<uint32_t>{2, 2, 2, 2}));
    EXPECT_TRUE(source.sender.sent.empty());
}

TEST_F(DyeManager, ThePlayStepsStartAndStopTheAchievementAndDyeManagers) {
    Ui::CAchievementUiManager* achievements = Ui::AchievementUiManager();
    Ui::UiServicesPlay(Ui::UI_SERVICE_ACHIEVEMENTS, true);
    Ui::UiServicesPlay(Ui::UI_SERVICE_DYE_MANAGER, true);
    EXPECT_TRUE(achievements->IsInVara());
    EXPECT_TRUE(manager->IsInitialized());
    ASSERT_TRUE(dyes->UnlockDye(4));
    EXPECT_TRUE(manager->IsDyeNew(Dye(4)));
    Ui::UiServicesPlay(Ui::UI_SERVICE_DYE_MANAGER, false);
    Ui::UiServicesPlay(Ui::UI_SERVICE_ACHIEVEMENTS, false);
    EXPECT_FALSE(achievements->IsInVara());
    EXPECT_FALSE(manager->IsInitialized());
    achievements->ForgetSearchIndex();
}

// Erasing paints a worn item's colour slot with its skin's own dye. Only an
// armour skin has dyes of its own: a skin the wardrobe knows as another kind
// gives the default dye, as a slot whose skin has no dye there does.
TEST_F(DyeManagerWorldItems, ErasingGivesTheArmourSkinsOwnDyesAndTheDefaultForASkinThatIsNotArmour) {
    Wear(5, 0, {2, 3, 4, 5});
    int composite = 0;
    for (const bool armour : {true, false}) {
        SCOPED_TRACE(armour ? "armour skin" : "not an armour skin");
        m_wardrobe.skins[ItCliTestItems::SKIN_ARMOR] = {ItCliTestItems::SKIN_ARMOR, armour, 0, 0, 0, {11, 12, 0, 0}};
        Start();
        manager->SetPreviewComposite(&composite);
        manager->Activate();
        ASSERT_TRUE(manager->IsActive());
        Ui::CDyeLayout& layout = manager->GetLayout();
        EXPECT_EQ(layout.GetAppliedDye(0, 0), 2u);  // the world item's own dyes
        EXPECT_EQ(layout.GetAppliedDye(0, 3), 5u);
        manager->SetEraseMode();
        for (uint32_t color = 0; color < 3; ++color)
            layout.Paint(0, color);
        EXPECT_EQ(layout.GetDye(0, 0), armour ? 11u : DYE_TEST_DEFAULT);
        EXPECT_EQ(layout.GetDye(0, 1), armour ? 12u : DYE_TEST_DEFAULT);
        EXPECT_EQ(layout.GetDye(0, 2), DYE_TEST_DEFAULT);
        EXPECT_EQ(layout.GetDye(0, 3), 5u);
        layout.Revert();
        manager->SetPreviewComposite(nullptr);
        manager->Shutdown();
    }
}

// The outfit and the wardrobe skin (the glider skin) change under an open
// session: the server's new dyes of the same outfit leave the panel's edit
// in the working copy, another outfit or none replaces both copies.
TEST_F(DyeManagerWardrobe, TheSessionFollowsTheWardrobesOutfitAndWardrobeSkin) {
    constexpr uint32_t OUTFIT = Ui::CHAR_DYEABLE_SLOT_OUTFIT, SKIN = Ui::CHAR_DYEABLE_SLOT_WARDROBE_SKIN;
    ASSERT_TRUE(Equip(296, 40, 20));
    ASSERT_TRUE(Dyes(294, 40, {0, 12, 0, 0}));
    Open();
    EXPECT_EQ(Applied(OUTFIT), (std::vector<uint32_t>{1, 12, 1, 1}));  // an empty slot shows the default dye
    EXPECT_EQ(Applied(SKIN), (std::vector<uint32_t>{0, 0, 0, 0}));     // no glider skin

    Ui::CDyeLayout& layout = manager->GetLayout();
    layout.SetMode(1);
    manager->SetCurrentDye(Dye(3));
    layout.Paint(OUTFIT, 0);
    ASSERT_TRUE(Dyes(294, 40, {5, 12, 0, 0}));
    EXPECT_EQ(Applied(OUTFIT), (std::vector<uint32_t>{5, 12, 1, 1}));
    EXPECT_EQ(Working(OUTFIT), (std::vector<uint32_t>{3, 12, 1, 1}));
    EXPECT_TRUE(layout.IsOutfitChanged());
    // Another outfit: its dyes in both copies, the edit gone; a preview on
    // the outfit slot ends with it.
    layout.PreviewPaint(OUTFIT, 1);
    ASSERT_TRUE(layout.IsPreviewing());
    ASSERT_TRUE(Equip(296, 40, 21));
    EXPECT_EQ(Working(OUTFIT), (std::vector<uint32_t>{5, 12, 1, 1}));
    EXPECT_FALSE(layout.IsOutfitChanged());
    EXPECT_FALSE(layout.IsPreviewing());
    // Taken off: nothing to dye.
    ASSERT_TRUE(Feed(One(297, 40)));
    EXPECT_EQ(Applied(OUTFIT), (std::vector<uint32_t>{0, 0, 0, 0}));
    EXPECT_EQ(Working(OUTFIT), (std::vector<uint32_t>{0, 0, 0, 0}));

    // The glider skin equipped, then dyed by the server.
    ASSERT_TRUE(Equip(179, 40, CDyeWardrobe::GLIDER_SKIN));
    EXPECT_EQ(Applied(SKIN), (std::vector<uint32_t>{1, 1, 1, 1}));
    ASSERT_TRUE(Dyes(180, 40, {4, 6, 0, 0}));
    EXPECT_EQ(Applied(SKIN), (std::vector<uint32_t>{4, 6, 1, 1}));
    EXPECT_EQ(Working(SKIN), (std::vector<uint32_t>{4, 6, 1, 1}));
    EXPECT_EQ(m_layoutLines.changed, 7u);  // once per word of the wardrobe, the paint and the preview's end
    layout.SetMode(0);

    // Once the session ends the wardrobe's words reach the layout no more.
    Close();
    ASSERT_TRUE(Dyes(180, 40, {8, 8, 0, 0}));
    EXPECT_EQ(Applied(SKIN), (std::vector<uint32_t>{4, 6, 1, 1}));
}

// The wardrobe skin's edit goes through the wardrobe: nothing to change
// while no skin is worn; a dye the player does not own goes back to the
// server's before the request; an owned one that the wardrobe cannot send
// (this test has no game connection) stays an edit rather than counting as
// applied. The request itself is the wardrobe's (CharCliWardrobeRequests).
TEST_F(DyeManagerWardrobe, TheWardrobeSkinsEditIsSentThroughTheWardrobe) {
    constexpr uint32_t SKIN = Ui::CHAR_DYEABLE_SLOT_WARDROBE_SKIN;
    ASSERT_TRUE(dyes->UnlockDye(3));
    Open();
    Ui::CDyeLayout& layout = manager->GetLayout();
    layout.SetMode(2);
    manager->SetCurrentDye(Dye(3));
    layout.Paint(SKIN, 0);
    EXPECT_FALSE(layout.IsWardrobeSkinChanged());  // no wardrobe skin yet
    ASSERT_TRUE(Equip(179, 40, CDyeWardrobe::GLIDER_SKIN));
    ASSERT_EQ(Applied(SKIN), (std::vector<uint32_t>{1, 1, 1, 1}));

    manager->SetCurrentDye(Dye(5));  // not owned
    layout.Paint(SKIN, 1);
    ASSERT_TRUE(layout.IsWardrobeSkinChanged());
    EXPECT_TRUE(layout.HasAnyChanges());
    manager->ApplyWardrobeSkinIfChanged();
    EXPECT_EQ(Working(SKIN), (std::vector<uint32_t>{1, 1, 1, 1}));
    EXPECT_FALSE(layout.HasAnyChanges());

    manager->SetCurrentDye(Dye(3));
    layout.Paint(SKIN, 0);
    manager->ApplyWardrobeSkinIfChanged();
    EXPECT_EQ(Working(SKIN), (std::vector<uint32_t>{3, 1, 1, 1}));
    EXPECT_EQ(Applied(SKIN), (std::vector<uint32_t>{1, 1, 1, 1}));
    EXPECT_TRUE(layout.IsWardrobeSkinChanged());
    // The server's word of the skin's dyes makes them applied.
    ASSERT_TRUE(Dyes(180, 40, {3, 0, 0, 0}));
    EXPECT_EQ(Applied(SKIN), (std::vector<uint32_t>{3, 1, 1, 1}));
    EXPECT_FALSE(layout.IsWardrobeSkinChanged());
    layout.SetMode(0);
    Close();
}

// A character without an inventory yet (the server sends it later) whose
// agent goes mid-session: its wardrobe goes with it and the layout lets go
// of it, the outfit's dyes with it. The next character's wardrobe is the
// one the next session hears.
TEST_F(DyeManagerWardrobe, TheWardrobeGoingMidSessionLeavesTheLayoutSound) {
    ASSERT_TRUE(Equip(296, 40, 20));
    ASSERT_TRUE(Dyes(294, 40, {2, 12, 0, 0}));
    Open();
    ASSERT_EQ(Applied(Ui::CHAR_DYEABLE_SLOT_OUTFIT), (std::vector<uint32_t>{2, 12, 1, 1}));
    const unsigned changed = m_layoutLines.changed;
    ASSERT_TRUE(chartest::Remove(40));
    ASSERT_EQ(Context()->GetControlledCharacter(), nullptr);
    EXPECT_EQ(Applied(Ui::CHAR_DYEABLE_SLOT_OUTFIT), (std::vector<uint32_t>{0, 0, 0, 0}));
    EXPECT_EQ(Working(Ui::CHAR_DYEABLE_SLOT_OUTFIT), (std::vector<uint32_t>{0, 0, 0, 0}));
    EXPECT_EQ(m_layoutLines.changed, changed + 1);
    EXPECT_FALSE(manager->GetLayout().IsOutfitChanged());
    Close();

    JoinLocalPlayer(1, 41);
    Open();
    ASSERT_TRUE(Equip(296, 41, 21));
    ASSERT_TRUE(Dyes(294, 41, {4, 0, 0, 0}));
    EXPECT_EQ(Applied(Ui::CHAR_DYEABLE_SLOT_OUTFIT), (std::vector<uint32_t>{4, 1, 1, 1}));
    Close();
}

// The armour sent waits until the server's item dyes (707) reach the item,
// which tells its listeners; an item that goes while it waits leaves the
// list and keeps no listener behind.
TEST_F(DyeManagerWorldItems, APendingPieceSettlesWhenItsItemHearsTheServersDyes) {
    ASSERT_TRUE(dyes->UnlockDye(8));
    Wear(5, 0, {2, 3, 4, 5});
    Wear(6, 1, {2, 3, 4, 5});
    Open();
    Ui::CDyeLayout& layout = manager->GetLayout();
    manager->SetCurrentDye(Dye(8));
    layout.Paint(0, 0);
    layout.Paint(1, 0);
    manager->ApplyArmorIfChanged();
    ASSERT_EQ(layout.GetPendingCount(), 2u);
    ItemClient::CContext* items = ItemClient::ItemClientContext();
    EXPECT_TRUE(items->GetItem(5)->HasListeners());  // the layout hears the item itself
    const unsigned changed = m_layoutLines.changed;
    ASSERT_TRUE(Feed(MsgPeerWriter(707).Packed(5).Word(8).Word(3).Word(4).Word(5)));
    EXPECT_FALSE(layout.IsPending(5));
    EXPECT_FALSE(items->GetItem(5)->HasListeners());
    EXPECT_TRUE(layout.IsPending(6));
    EXPECT_EQ(m_layoutLines.changed, changed + 1);
    // Taken off while it waits: the item goes with its equipment slot, and
    // its destruction asserts that no listener of it stays.
    ItemClient::CItem* item = items->GetItem(6);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(Context()->GetControlledCharacter()->GetInventory()->RemoveFromEquipment(item));
    EXPECT_EQ(layout.GetPendingCount(), 0u);
    EXPECT_EQ(items->GetItem(6), nullptr);
    Close();
}
