#pragma once
// The dye layout: the dyes of everything the player can dye at once (the
// 17 dyeable equipment pieces, the outfit, the wardrobe skin), in two
// copies: what the game server has (applied) and what the dye panel is
// editing (working). It previews the brush on one colour slot before it is
// painted, sends the changed dyes on apply (the armour requests of slots 0-5
// in slot order, a dye equal to the skin's own going as the default dye),
// drops dyes the player does not own back to the applied ones before
// sending, reverts on cancel, and follows the equipment while the session
// lasts: the inventory, the player's wardrobe (its outfit and the wardrobe
// skin beside it) and each armour item sent, which waits as pending, heard
// through its own listener, until the server reports its new dyes. Dye
// ids; 0 is no dye known. Client context thread only.

#include <cstdint>
#include <vector>

#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/Ui/Services/DyeManager/DyeManager.h"

namespace Ui {

class IDyeLayoutNotify {
public:
    virtual void OnLayoutReverted() {}
    virtual void OnLayoutApplied() {}
    virtual void OnLayoutChanged() {}
    virtual void OnLayoutLocked() {}
    virtual void OnLayoutUnlocked() {}
    virtual void OnLayoutShutdown() {}

protected:
    ~IDyeLayoutNotify() = default;
};

// What the layout reads of the character whose dyes it edits, and where
// its requests go.
class IDyeLayoutSource {
public:
    virtual CharClient::CInventory* GetInventory() = 0;
    // The four dye ids of an armour item (false: not armour).
    virtual bool GetItemDyes(CharClient::CInvItem* item, uint32_t (&dyes)[DYE_COLOR_SLOTS]) = 0;
    // The item's skin's own dye of a colour slot; 0: the default dye.
    virtual uint32_t GetSkinDye(CharClient::CInvItem* item, uint32_t colorSlot) = 0;
    // The item itself, whose listeners hear its new dyes; null when there
    // is none to listen to.
    virtual ItemClient::CItem* GetWorldItem(CharClient::CInvItem* item) = 0;
    // The player's wardrobe, which the session follows: its outfit and its
    // wardrobe skin. Null for a character that is not a player.
    virtual CharClient::CWardrobeMgr* GetWardrobeMgr() { return nullptr; }
    // Without a wardrobe the source tells the outfit's dyes itself (false:
    // no outfit) and takes their request.
    virtual bool GetOutfitDyes(uint32_t (&dyes)[DYE_COLOR_SLOTS]) { return (void)dyes, false; }
    virtual bool RequestOutfitDyes(const uint32_t (&dyes)[DYE_COLOR_SLOTS]) { return (void)dyes, false; }

protected:
    ~IDyeLayoutSource() = default;
};

class CDyeLayout final : private CharClient::IInventoryNotify,
                         private ItemClient::IItemNotify,
                         private CharClient::IWardrobeMgrNotify {
public:
    static constexpr uint32_t NO_SLOT = CHAR_DYEABLE_SLOTS;
    static constexpr uint32_t NO_COLOR = DYE_COLOR_SLOTS;

    bool HasArmorChanges() const;
    bool IsOutfitChanged() const;
    // False while the wardrobe reports no wardrobe skin.
    bool IsWardrobeSkinChanged() const;
    bool IsSlotChanged(uint32_t dyeableSlot) const;
    bool HasAnyChanges() const { return HasArmorChanges() || IsOutfitChanged() || IsWardrobeSkinChanged(); }
    uint32_t GetDye(uint32_t dyeableSlot, uint32_t colorSlot) const;
    uint32_t GetAppliedDye(uint32_t dyeableSlot, uint32_t colorSlot) const;
    // The dye the previewed position held before the preview; 0 elsewhere.
    uint32_t GetPreviewDye(uint32_t dyeableSlot, uint32_t colorSlot) const;
    bool IsPreviewing() const { return m_previewSlot != NO_SLOT; }
    // The armour items whose dyes were sent and whose new dyes the server
    // has not reported yet.
    uint32_t GetPendingCount() const { return static_cast<uint32_t>(m_pending.size()); }
    bool IsPending(uint32_t itemId) const;

    void ApplyArmor();
    void ApplyOutfit();
    // The wardrobe skin's colour slots 0 and 1, through the wardrobe.
    void ApplyWardrobeSkin();
    void Revert();
    void EndPreview(uint32_t dyeableSlot, uint32_t colorSlot);
    void PreviewPaint(uint32_t dyeableSlot, uint32_t colorSlot);
    void SetLocked(bool on);
    void Paint(uint32_t dyeableSlot, uint32_t colorSlot);
    // 0 armour, 1 outfit, 2 wardrobe skin: the slots painting reaches.
    void SetMode(uint32_t mode) { m_mode = mode; }
    void AddNotify(IDyeLayoutNotify* notify);
    void RemoveNotify(IDyeLayoutNotify* notify);

    // The dye manager's steps.
    void Reset();
    void StartSession(IDyeLayoutSource* source);
    void EndSession();
    void Shutdown();

private:
    // CharClient::IInventoryNotify
    void OnItemEquipped(CharClient::CCharacter*, uint32_t equipSlot) override;
    void OnItemUnequipped(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t equipSlot) override;
    void OnInventoryDestroyed(CharClient::CCharacter*) override;
    void OnItemRemoved(CharClient::CCharacter*, CharClient::CInvItem* item, uint32_t locationType, uint32_t slot) override;
    // ItemClient::IItemNotify, of the pending items (the inventory's word
    // of new colours is left as it is)
    using CharClient::IInventoryNotify::OnItemColorsChanged;
    void OnItemColorsChanged(ItemClient::CItem* item) override;
    void OnItemDestroyed(ItemClient::CItem* item) override;
    // CharClient::IWardrobeMgrNotify
    void OnWardrobeMgrDestroyed(CharClient::CWardrobeMgr* wardrobe) override;
    void OnOutfitEquipped(CharClient::CWardrobeMgr* wardrobe, uint32_t outfitId) override;
    void OnOutfitUnequipped(CharClient::CWardrobeMgr* wardrobe, uint32_t previousOutfitId, bool replaced) override;
    void OnOutfitDyesChanged(CharClient::CWardrobeMgr* wardrobe) override;
    void OnGliderSkinEquipped(CharClient::CWardrobeMgr* wardrobe, uint32_t gliderSkinId) override;
    void OnGliderDyesChanged(CharClient::CWardrobeMgr* wardrobe) override;

    CharClient::CInvItem* SlotItem(uint32_t dyeableSlot) const;
    uint32_t SkinDye(uint32_t dyeableSlot, uint32_t colorSlot) const;
    uint32_t Brush(uint32_t dyeableSlot, uint32_t colorSlot) const;
    bool SlotDiffers(uint32_t dyeableSlot) const;
    bool OutfitDyes(uint32_t (&dyes)[DYE_COLOR_SLOTS]) const;
    bool WardrobeSkinDyes(uint32_t (&dyes)[DYE_COLOR_SLOTS]) const;
    // The server's dyes of the slot; the working copy follows unless the
    // panel changed it, or always when the slot holds another thing now.
    void ReadSlot(uint32_t dyeableSlot, bool replaced = false);
    // A wardrobe notification of the session's own wardrobe.
    bool IsOwnWardrobe(const CharClient::CWardrobeMgr* wardrobe) const;
    void ReadWardrobeSlot(const CharClient::CWardrobeMgr* wardrobe, uint32_t dyeableSlot, bool replaced);
    void ForgetWardrobe();
    void ClearSlot(uint32_t dyeableSlot);
    void RefreshWorking();
    // False when the item was not waiting; it stops being listened to.
    bool DropPending(uint32_t itemId);
    void DropAllPending();
    static uint32_t SlotKind(uint32_t dyeableSlot);

    TTagList<IDyeLayoutNotify> m_notify;
    uint32_t m_working[CHAR_DYEABLE_SLOTS][DYE_COLOR_SLOTS] = {};
    uint32_t m_applied[CHAR_DYEABLE_SLOTS][DYE_COLOR_SLOTS] = {};
    bool m_locked = false;
    uint32_t m_previewDye = 0;
    uint32_t m_previewSlot = NO_SLOT;
    uint32_t m_previewColor = NO_COLOR;
    uint32_t m_mode = 0;
    IDyeLayoutSource* m_source = nullptr;
    CharClient::CInventory* m_inventory = nullptr;
    CharClient::CWardrobeMgr* m_wardrobeMgr = nullptr;  // registered while set
    std::vector<ItemClient::CItem*> m_pending;  // each once, each with this layout listening
};

}  // namespace Ui
