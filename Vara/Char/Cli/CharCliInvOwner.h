#pragma once
// What the per-character components (inventory, core stats, endurance,
// health) need of the character that owns them. The character object
// implements it; tests use a small fake. The components never own their
// owner and pass GetOwnerCharacter() as the first argument of every
// notification.

#include <cstdint>

namespace CharClient {

class CCharacter;
class CInventory;
class CInvItem;
struct CInvItemDef;

// Values of the game configuration that the components read.
struct CComponentConfig {
    // Number of quick slots (configuration entry 463, value 43).
    uint32_t quickslotCount = 10;
    // Endurance points per segment (configuration value 166).
    int32_t enduranceSegment = 50;
    // Seconds before the decaying meter starts to decay (value 274) and the
    // base of the decay rate (value 275).
    float decayDelaySeconds = 5.0f;
    float decayBase = 10.0f;
    // Largest bonus experience (the configuration's number record).
    float maxBonusExperience = 100000.0f;
    // The server-set named value "SpendFromStorageEnabled".
    bool spendFromStorageEnabled = false;
};

// The server-set named value that lets the inventory spend from storage.
constexpr const char* SPEND_FROM_STORAGE_VALUE = "SpendFromStorageEnabled";

// The values as the configuration table, the content's largest bonus
// experience record and the server's named values give them now; a value
// that is absent (or, for the bonus record, damaged: logged) keeps its
// default. Components read it when they are created.
CComponentConfig CharCliReadComponentConfig();

// The most quick slots a configuration may give.
constexpr uint32_t CHAR_QUICKSLOTS_MAX = 64;
// Reads the quick-slot count of the configuration's quick-slot table (true
// when it holds one); the configuration module installs it. Without it, or
// with a count above CHAR_QUICKSLOTS_MAX (logged), the default of 10 stays.
using QuickslotCountQuery = bool (*)(uint32_t* count);
void CharCliSetQuickslotCountQuery(QuickslotCountQuery query);

// A character's transformation state (the progression's): which
// transformation is on and whether a transformation changes attributes. It
// tells its listeners when the transformation changes and when it goes away.
class ITransformationMgr;

class ITransformationMgrNotify {
public:
    virtual void OnTransformationChanged(ITransformationMgr* manager, const void* oldTransformationDef) = 0;
    // Listeners unregister here.
    virtual void OnTransformationMgrDestroyed(ITransformationMgr* manager) = 0;

protected:
    ~ITransformationMgrNotify() = default;
};

class ITransformationMgr {
public:
    // The transformation definition now on, or null.
    virtual const void* GetTransformationDef() const = 0;
    // The definition's attribute change (0: it changes no attribute).
    virtual uint32_t GetAttributeChange(const void* transformationDef) const = 0;
    virtual void RegisterNotify(ITransformationMgrNotify* notify) = 0;
    virtual void UnregisterNotify(ITransformationMgrNotify* notify) = 0;

protected:
    ~ITransformationMgr() = default;
};

// Opens the container window the server asks for: the container, its
// guaranteed items and the window's slot count (the interface's dialog
// manager installs it; none: nothing opens).
using ContainerDialogOpener = void (*)(const CInvItemDef* container, const CInvItemDef* const* itemDefs,
                                       uint32_t count, uint32_t totalSlots);
void CharCliSetContainerDialogOpener(ContainerDialogOpener open);
void CharCliOpenContainerDialog(const CInvItemDef* container, const CInvItemDef* const* itemDefs, uint32_t count,
                                uint32_t totalSlots);

class IComponentOwner {
public:
    // The character passed to listeners; may be null in tests.
    virtual CCharacter* GetOwnerCharacter() = 0;
    virtual bool IsPlayer() const = 0;
    virtual bool IsMonster() const = 0;
    virtual bool IsFinalized() const = 0;
    // The character's state flags (0x20, 0x80 are read by the inventory).
    virtual uint32_t GetStateFlags() const { return 0; }
    // The player's level override (the level counts as the highest), and
    // whether the current map plays in another than its default mode.
    virtual bool IsLevelOverrideActive() const { return false; }
    virtual bool IsMapNonDefaultMode() const { return false; }
    // What the equip rules read of a player character: level, profession,
    // the two use-restriction values, the weapon-type masks of the two hands
    // (the trait manager's), the armour waiver, whether the map locks the
    // equipment, whether a weapon set is available, whether the map refuses
    // an item.
    virtual uint32_t GetLevel() const { return 1; }
    virtual uint32_t GetProfession() const { return 0; }
    virtual void GetUseRestrictions(uint32_t* value1, uint32_t* value2) const { *value1 = *value2 = 0; }
    virtual void GetWeaponMasks(uint32_t* mainHand, uint32_t* offHand) const { *mainHand = *offHand = ~0u; }
    virtual bool IsArmorWaived() const { return false; }
    virtual bool IsEquipmentLocked() const { return false; }
    virtual bool IsWeaponSetAvailable(uint32_t weaponSet) const {
        (void)weaponSet;
        return true;
    }
    virtual bool MapRefusesItem(const CInvItemDef* itemDef) const {
        (void)itemDef;
        return false;
    }
    // A coded chat line without parameters.
    virtual void PostChatLine(uint32_t channel, uint32_t textId, uint32_t style) {
        (void)channel, (void)textId, (void)style;
    }
    // The character is below the level at which off-hand weapons count.
    virtual bool IsBelowOffHandLevel() const { return false; }
    // The character locale: 0 on land, 1 aquatic, 2 the other water.
    virtual uint32_t GetCharLocale() const { return 0; }
    virtual const CComponentConfig& GetConfig() const = 0;

    // The owning player's account, for player characters.
    virtual uint32_t GetStorageTabCount() const { return 1; }
    virtual uint32_t GetUnlockedVipRows() const { return 0; }
    virtual uint32_t GetUnlockedVipBagSlots() const { return 0; }
    virtual bool IsVipActive() const { return false; }
    virtual uint32_t GetAccountSharedSlotCount() const { return 0; }
    virtual bool CanAccessAccountStorage() const { return IsPlayer(); }
    // The currency the player's wallet holds for a salvage tool's need.
    virtual uint32_t GetSalvageCurrency() const { return 0; }

    // The interface's per-character bag state word and UI flags.
    virtual uint16_t GetBagState() const { return 0; }
    virtual void SetBagState(uint16_t state) { (void)state; }
    virtual bool GetUiFlag(uint32_t flag) const {
        (void)flag;
        return false;
    }

    // Reactions of the character to its components.
    virtual void OnLevelChanged(uint32_t level) { (void)level; }
    virtual void OnInventoryTimer(bool running, float periodSeconds) { (void)running, (void)periodSeconds; }
    // A coded chat line: text id, a number and an item definition id.
    virtual void PostChatText(uint32_t channel, uint32_t textId, uint32_t number, uint32_t itemDefId) {
        (void)channel, (void)textId, (void)number, (void)itemDefId;
    }
    virtual void DepositCollectible(CInvItem* item) { (void)item; }
    // The collection manager's answer for the item (0 without a collection
    // of its definition).
    virtual uint32_t QueryCollectionSlot(const CInvItem* item) const {
        (void)item;
        return 0;
    }
    // The loot context's update, and an effect (by its content GUID, four
    // words) played on the character's own agent.
    virtual void UpdateLoot() {}
    virtual void PlayOwnEffect(const uint32_t (&effectGuid)[4]) { (void)effectGuid; }
    // The combat log's experience line (only gains of the controlled character).
    virtual void OnExperienceChanged(uint32_t previous, uint32_t experience, uint32_t bonusPart) {
        (void)previous, (void)experience, (void)bonusPart;
    }
    // The dialogs the inventory opens for the server: a container's contents
    // and a store item (the dialog manager's).
    virtual void OpenContainerDialog(const CInvItemDef* container, const CInvItemDef* const* itemDefs,
                                     uint32_t count, uint32_t value) {
        CharCliOpenContainerDialog(container, itemDefs, count, value);
    }
    virtual void OpenStoreItemDialog(const CInvItemDef* itemDef) { (void)itemDef; }
    // The inventory the core stats listen to, or null.
    virtual CInventory* GetInventory() { return nullptr; }
    // The character's transformation state, or null (the progression that
    // keeps it is not built).
    virtual ITransformationMgr* GetTransformation() { return nullptr; }
    // What a bundle pick-up asks: the mission's player flag 4, the
    // character's world value (message 484), and whether the skill bar can
    // use a kit item of the definition (none without a skill bar).
    virtual bool GetMissionPlayerFlag4() const { return false; }
    virtual uint32_t GetWorldValue() const { return 0; }
    virtual bool IsKitItemUsable(const CInvItemDef* itemDef) const {
        (void)itemDef;
        return false;
    }

    // Clocks: the millisecond clock and the agent world's clock.
    virtual uint32_t GetTimeMs() const = 0;
    virtual uint32_t GetAgentWorldTimeMs() const = 0;

protected:
    ~IComponentOwner() = default;
};

// Where the inventory's client messages go: one packed request record (its
// first word is the message id), as the character module's senders take it.
class IRequestSender {
public:
    virtual void SendRecord(const void* record, uint32_t bytes) = 0;

protected:
    ~IRequestSender() = default;
};

}  // namespace CharClient
