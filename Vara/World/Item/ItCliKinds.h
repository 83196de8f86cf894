#pragma once
// The item kinds, one per item type of the definition:
//   0 armour (upgrades, four dye ids, transmuted skin), 1 back item
//   (upgrades, transmuted skin), 2 bag, 3 consumable (stack), 4 container
//   (stack when its kind flags say so), 5, 8, 16, 17 plain stacks,
//   6 gathering tool (uses unless unlimited, upgrades, animation index),
//   7 gizmo (stack when its kind flags say so), 11 mini pet (stack),
//   12 and 14 plain items, 13 tool (uses), 15 trinket (upgrades),
//   18 weapon (upgrades, animation index, team, transmuted skin).
// Types 9, 10 and above 18 have no kind: ItemCliMakeKind refuses them.

#include "Vara/World/Item/ItCliItem.h"

namespace ItemClient {

// The item of a definition's type, or null (logged) for a type without a
// kind.
CItem* ItemCliMakeKind(uint32_t itemId, const CharClient::CInvItemDef* invDef, const ItemConstDef& def);

class CItemStackable : public CItem {
public:
    CItemStackable(uint32_t id, const CharClient::CInvItemDef* invDef) : CItem(id, invDef), m_stackable(this) {}
    CStackable* GetStackable() override { return &m_stackable; }
    void OnQuantityMsg(const ItMsgSrv710& msg) override;
    void OnStackableMsg(const ItMsgSrv721& msg) override;

protected:
    CStackable m_stackable;
};

// What using an item asks of the controlled player: whether it is a
// player's character, its restriction state and whether it already owns
// what an unlock consumable unlocks. The account, crafting, wardrobe and
// collection contexts answer through it; until one is installed
// (ItemCliSetUseHost) the character is a player's, unrestricted, owning
// nothing.
class IItemUseHost {
public:
    virtual bool IsPlayerCharacter() { return true; }
    virtual bool IsRestricted() { return false; }
    // The restriction's chat line (kind 24, flags 8).
    virtual void ShowChatLine(TextCoded text) { (void)text; }
    // Whether the unlock is owned already, by unlock type: 0 the
    // character's own query, 1 and 9 the account's ownership queries, 2 a
    // recipe known as many times as it counts, 3 unlocked content, 4 a dye,
    // 5 the collection, 6 an outfit (or one its flags make unavailable), 7 a
    // skin in the wardrobe, 8 a PvP hero. The record is the one unlocked.
    virtual bool IsUnlockOwned(uint32_t unlockType, const void* unlocked) {
        (void)unlockType, (void)unlocked;
        return false;
    }

protected:
    ~IItemUseHost() = default;
};
void ItemCliSetUseHost(IItemUseHost* host);
IItemUseHost* ItemCliGetUseHost();

class CItemConsumable final : public CItemStackable {
public:
    using CItemStackable::CItemStackable;
    // False when the definition asks a higher level than the controlled
    // character's (ItemCliSetCharacterLevelProc), or the player is
    // restricted and the consumable's flags lack bit 1 (the chat line says
    // so). An unlock consumable is usable while what it unlocks is not
    // owned; unlock types 1, 2 and 5 to 9 need a player's character.
    bool CanUse() const override;
};

// Containers and gizmos stack only when their kind flags' bit 0 says so.
class CItemContainer final : public CItemStackable {
public:
    using CItemStackable::CItemStackable;
    bool IsStackable() const { return (GetDef().kindFlags & 1) != 0; }
    bool CanUse() const override { return true; }
    CItemContainer* GetItemContainer() override { return this; }
    CStackable* GetStackable() override { return IsStackable() ? &m_stackable : nullptr; }
};

class CItemGizmo final : public CItemStackable {
public:
    using CItemStackable::CItemStackable;
    bool IsStackable() const { return (GetDef().kindFlags & 1) != 0; }
    // Released from its timer, the level reached, and for a restricted
    // player kind flags bit 1 (else the chat line).
    bool CanUse() const override;
    CItemGizmo* GetItemGizmo() override { return this; }
    CStackable* GetStackable() override { return IsStackable() ? &m_stackable : nullptr; }
};

class CItemMiniPet final : public CItemStackable {
public:
    using CItemStackable::CItemStackable;
    bool CanUse() const override { return true; }
};

class CItemBag final : public CItem {
public:
    using CItem::CItem;
    CItemBag* GetItemBag() override { return this; }
    void OnBagMsg(const ItMsgSrv715& msg) override;
};

class CItemTool final : public CItem {
public:
    CItemTool(uint32_t id, const CharClient::CInvItemDef* invDef) : CItem(id, invDef), m_uses(this) {}
    bool CanUse() const override;
    CUses* GetUses() override { return &m_uses; }
    void OnToolMsg(const ItMsgSrv723& msg) override;
    void OnUsesMsg(const ItMsgSrv729& msg) override;

private:
    CUses m_uses;
};

// Items with stats and upgrades.
class CItemUpgradeable : public CItem {
public:
    CItemUpgradeable(uint32_t id, const CharClient::CInvItemDef* invDef, const void* defaultStats)
        : CItem(id, invDef), m_upgradeable(this, defaultStats) {}
    CUpgradeable* GetUpgradeable() override { return &m_upgradeable; }
    void OnUpgradesMsg(const ItMsgSrv727& msg) override;

protected:
    CUpgradeable m_upgradeable;
};

class CItemTrinket final : public CItemUpgradeable {
public:
    using CItemUpgradeable::CItemUpgradeable;
    void OnTrinketMsg(const ItMsgSrv722& msg) override;
};

// Armour, back items and weapons carry a transmuted skin.
class CItemSkinned : public CItemUpgradeable {
public:
    using CItemUpgradeable::CItemUpgradeable;
    const void* GetDefaultSkinDef() const override;
    const void* GetTransmutedSkinDef() const override { return m_skinDef; }
    // The override skin, else the transmuted one, else the default.
    const void* GetSkinDef() const override;
    void OnTransmuteMsg(const ItMsgSrv726& msg) override;

protected:
    // Armour takes armour skins only; false (dropped) for another.
    virtual bool TakesSkin(uint32_t msgId, const void* skin) const { return (void)msgId, (void)skin, true; }
    bool SetTransmuted(uint32_t msgId, uint32_t skinId);
    // The full state of a skinned kind: the shared step, the upgrades and the
    // transmuted skin; false (dropped, nothing stored) when a check fails.
    bool ApplySkinnedState(const ItMsgFullState& state, uint32_t skinId, const ItMsgUpgrades& upgrades);
    const void* m_skinDef = nullptr;
};

class CItemArmor final : public CItemSkinned {
public:
    using CItemSkinned::CItemSkinned;
    CItemArmor* GetItemArmor() override { return this; }
    // Armour shows its transmuted skin, else its default; no override.
    const void* GetSkinDef() const override;
    // The four dye ids (dye colour records; 0 none).
    uint16_t GetDye(uint32_t colorSlot) const { return colorSlot < ITEM_CLI_DYES ? m_dyes[colorSlot] : 0; }
    void OnColorsMsg(const ItMsgSrv707& msg) override;
    void OnArmorMsg(const ItMsgSrv713& msg) override;

protected:
    bool TakesSkin(uint32_t msgId, const void* skin) const override;

private:
    uint16_t m_dyes[ITEM_CLI_DYES] = {};
};

class CItemBack final : public CItemSkinned {
public:
    using CItemSkinned::CItemSkinned;
    bool GetSkinFileA(char16_t* fileName) const override { return ItemCliSkinFile(GetSkinDef(), false, fileName); }
    bool GetSkinFileB(char16_t* fileName) const override { return ItemCliSkinFile(GetSkinDef(), true, fileName); }
    void OnBackMsg(const ItMsgSrv714& msg) override;
};

class CItemWeapon final : public CItemSkinned {
public:
    using CItemSkinned::CItemSkinned;
    CItemWeapon* GetItemWeapon() override { return this; }
    bool GetSkinFileA(char16_t* fileName) const override { return ItemCliSkinFile(GetSkinDef(), false, fileName); }
    bool GetSkinFileB(char16_t* fileName) const override { return ItemCliSkinFile(GetSkinDef(), true, fileName); }
    uint32_t GetAnimationIndex() const { return m_animationIndex; }
    void SetAnimationIndex(uint32_t index) { m_animationIndex = index; }
    uint32_t GetTeam() const { return m_team; }
    void OnAnimationIndexMsg(const ItMsgSrv706& msg) override;
    void OnWeaponMsg(const ItMsgSrv724& msg) override;
    void OnTeamMsg(const ItMsgSrv725& msg) override { m_team = msg.team; }

private:
    uint32_t m_animationIndex = 0;
    uint32_t m_team = 0;
};

class CItemGathering final : public CItemUpgradeable {
public:
    CItemGathering(uint32_t id, const CharClient::CInvItemDef* invDef, const void* defaultStats)
        : CItemUpgradeable(id, invDef, defaultStats), m_uses(this) {}
    CItemGathering* GetItemGathering() override { return this; }
    bool HasUnlimitedUses() const { return (GetDef().kindFlags & 1) != 0; }
    // Null with unlimited uses; the uses byte is stored all the same.
    CUses* GetUses() override { return HasUnlimitedUses() ? nullptr : &m_uses; }
    uint32_t GetStoredUses() const { return m_uses.GetUsesLeft(); }
    uint32_t GetAnimationIndex() const { return m_animationIndex; }
    void SetAnimationIndex(uint32_t index) { m_animationIndex = index; }
    // The appearance record of the kind data, and its model files.
    const void* GetDefaultSkinDef() const override;
    bool GetSkinFileA(char16_t* fileName) const override {
        return ItemCliSkinFile(GetDefaultSkinDef(), false, fileName);
    }
    bool GetSkinFileB(char16_t* fileName) const override {
        return ItemCliSkinFile(GetDefaultSkinDef(), true, fileName);
    }
    void OnAnimationIndexMsg(const ItMsgSrv706& msg) override;
    void OnGatheringMsg(const ItMsgSrv716& msg) override;
    void OnUsesMsg(const ItMsgSrv729& msg) override;
    // Gathering tools take no upgrades message of their own.
    void OnUpgradesMsg(const ItMsgSrv727& msg) override { CItem::OnUpgradesMsg(msg); }

private:
    CUses m_uses;
    uint32_t m_animationIndex = 0;
};

// The controlled character's level the kinds' CanUse compare with (0: no
// character; none installed: 0).
using ItemCliCharacterLevelProc = uint32_t (*)();
void ItemCliSetCharacterLevelProc(ItemCliCharacterLevelProc proc);
uint32_t ItemCliGetCharacterLevel();

}  // namespace ItemClient
