#pragma once
// The kennel: the per-character component that holds a ranger's pets. Four
// pet slots (companion, sector, name, and the pet's character while it is
// out), the active slot, the pet mode, a swap countdown, the set of unlocked
// companions and one turret agent. Message 239 creates it through the
// character; the kennel messages change it; pet panels read it and listen
// through IKennelNotify. Requests of the player (swap, command, rename,
// mode) leave as character requests; the kennel changes only when the
// server answers.
//
// Values from the server that fail a check are refused (logged, false) and
// change nothing. The active pet's character is kept by agent id and looked
// up on use, so a pet agent that leaves the world never leaves a dangling
// pointer behind.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/TagList/TagList.h"
#include "Vara/Content/ContentSchema.h"

class CAgent;
class CSkillbarRecharge;

namespace CharClient {

class CCharacter;
class CKennel;
class CSharedRecharge;

constexpr uint32_t CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS = 4;
constexpr uint32_t CHAR_KENNEL_RANGER_PET_MODES = 2;
constexpr uint32_t CHAR_KENNEL_RANGER_PET_COMMANDS = 6;
// Pet names of the messages and requests: 32 units with the terminator.
constexpr unsigned CHAR_KENNEL_PET_NAME_CHARS = 32;
// Companion records of this kind count as unlocked on maps of a
// non-default game mode.
constexpr uint32_t CHAR_KENNEL_COMPANION_KIND_MODE = 13;
// Content types of the kennel's records.
constexpr uint32_t CHAR_KENNEL_COMPANION_CONTENT_TYPE = 9;
// Unlock bits are kept for companion ids below this (ids of message 249 are 16-bit).
constexpr uint32_t CHAR_KENNEL_COMPANION_IDS = 0x10000;

// A companion record (content type CHAR_KENNEL_COMPANION_CONTENT_TYPE): the
// common header, its skill palette, its species, its two portraits (the
// second for the slot that is out) and its description; a species record
// (CHAR_KENNEL_SPECIES_CONTENT_TYPE) may name the weapon item whose palette
// gives the pet's weapon skills, and carries its name and its flags.
namespace CharKennelSchema {
constexpr uint32_t COMPANION_PALETTE = ContentSchema::RECORD_HEADER_BYTES;  // slot: skill palette
constexpr uint32_t COMPANION_SPECIES = COMPANION_PALETTE + 4;              // slot: species record
constexpr uint32_t COMPANION_PORTRAIT = COMPANION_SPECIES + 4;             // 2 u32: file ids (0: none)
constexpr uint32_t COMPANION_DESCRIPTION = COMPANION_PORTRAIT + 8;         // u32: text id (0: none)
constexpr uint32_t COMPANION_BYTES = COMPANION_DESCRIPTION + 4;
constexpr uint32_t SPECIES_WEAPON = ContentSchema::RECORD_HEADER_BYTES;    // slot: item record
constexpr uint32_t SPECIES_NAME = SPECIES_WEAPON + 4;                     // u32: text id
constexpr uint32_t SPECIES_FLAGS = SPECIES_NAME + 4;                      // u32
constexpr uint32_t SPECIES_BYTES = SPECIES_FLAGS + 4;
}  // namespace CharKennelSchema
constexpr uint32_t CHAR_KENNEL_SPECIES_CONTENT_TYPE = 50;
// Species flags: a pet that swims (water slots 2 and 3) and one that walks
// (land slots 0 and 1); an amphibious species has both.
constexpr uint32_t CHAR_KENNEL_SPECIES_WATER = 0x1;
constexpr uint32_t CHAR_KENNEL_SPECIES_LAND = 0x800000;

// What the kennel's panels show of a companion.
struct KennelCompanionLook {
    uint32_t portraits[2] = {};  // file ids; 0: none
    uint32_t descriptionText = 0;
    bool hasSpecies = false;
    uint32_t speciesNameText = 0;
    uint32_t speciesFlags = 0;
};
// The look of a companion record (false without a record; hasSpecies false
// when it names no species).
bool CharCliReadCompanionLook(const void* companionRecord, KennelCompanionLook* out);

// The pet skills are the companion palette's slot 11 and the species
// weapon palette's slots 5-7.
constexpr uint32_t CHAR_KENNEL_PET_SKILL_SLOT = 11;
// One recharge object per pet slot and one for no active pet.
constexpr uint32_t CHAR_KENNEL_RECHARGES = 5;

// A companion or sector record as the kennel sees it; id 0 is none.
struct KennelRecord {
    uint32_t id = 0;
    uint32_t kind = 0;  // companions: the record's kind
    explicit operator bool() const { return id != 0; }
    bool operator==(const KennelRecord&) const = default;
};

// Where the kennel finds its records and the map's game mode. The default
// reads the content database; tools and tests install their own.
class IKennelContent {
public:
    // False when the content has no such record.
    virtual bool FindCompanion(uint32_t companionId, KennelRecord* out) = 0;
    virtual bool FindSector(uint32_t sectorId, KennelRecord* out) = 0;
    virtual bool IsMapNonDefaultMode() = 0;
    // The companion's content record, for its palettes; null without one.
    virtual const void* GetCompanionRecord(uint32_t companionId) {
        (void)companionId;
        return nullptr;
    }
    // The companion's look; the default reads GetCompanionRecord.
    virtual bool GetCompanionLook(uint32_t companionId, KennelCompanionLook* out) {
        return CharCliReadCompanionLook(GetCompanionRecord(companionId), out);
    }
    // Every companion there is, in the content's order; the default walks
    // the content database's companion records.
    virtual void ListCompanions(TArray<KennelRecord>* out);

protected:
    ~IKennelContent() = default;
};
// null restores the content database's answers.
void CharCliSetKennelContent(IKennelContent* content);
IKennelContent& CharCliGetKennelContent();

// What the kennel asks of the PvP game context and the gadget context.
// Until they install their answers the kennel is registered nowhere, the
// PvP query answers "no", and turrets and gadgets are not told or asked.
class IKennelContexts {
public:
    // The PvP context keeps the kennels listening to it; it calls
    // CKennel::OnPvpContextChanged.
    virtual void AddPvpKennel(CKennel* kennel) = 0;
    virtual void RemovePvpKennel(CKennel* kennel) = 0;
    // The PvP context's query 38.
    virtual bool PvpQuery38() const = 0;
    // Tells the turret of the gadget of an agent whether it is the owner's
    // kennel turret; false when the agent has no gadget or the gadget no turret.
    virtual bool TellGadgetTurret(uint32_t gadgetAgentId, bool isKennelTurret) = 0;
    // The ownership answer of the gadget of an agent; false without a gadget.
    virtual bool GetGadgetOwnership(uint32_t gadgetAgentId, bool* owned) const = 0;

protected:
    ~IKennelContexts() = default;
};
// Null: none (kennels made before keep the contexts they registered with).
void CharCliSetKennelContexts(IKennelContexts* contexts);

// The listeners of a kennel, in slot order; each receives the kennel first.
class IKennelNotify {
public:
    virtual void OnKennelPvpChanged(CKennel*) {}
    virtual void OnCompanionUnlocked(CKennel*, const KennelRecord& companion) { (void)companion; }
    virtual void OnControlledKennel(CKennel*) {}
    virtual void OnKennelValueAChanged(CKennel*) {}
    virtual void OnPetActivated(CKennel*, uint32_t equipSlot) { (void)equipSlot; }
    virtual void OnPetSlotChanged(CKennel*, uint32_t equipSlot) { (void)equipSlot; }
    virtual void OnPetDeactivated(CKennel*, uint32_t previousSlot) { (void)previousSlot; }
    virtual void OnKennelSlot7(CKennel*) {}
    virtual void OnPetModeChanged(CKennel*) {}
    // The kennel goes away: every listener unregisters here.
    virtual void OnKennelDestroyed(CKennel*) {}

protected:
    ~IKennelNotify() = default;
};

class CKennel {
public:
    CKennel(CCharacter* owner, uint32_t valueA, uint32_t petMode, const uint32_t* unlockWords, uint32_t wordCount);
    ~CKennel();
    CKennel(const CKennel&) = delete;
    CKennel& operator=(const CKennel&) = delete;

    // ---- Questions ----
    bool CanSwapPet();
    // The negation of the PvP context's query; without a PvP context, true.
    bool CheckPvpState() const;
    bool CanSwapPetNow();
    // Milliseconds on TimeGetMs; 0 once the end has passed.
    uint32_t GetSwapCountdownRemaining() const;
    // 0..1; once it reaches 1 the countdown is over for good.
    float GetSwapCountdownProgress();
    CCharacter* GetActiveRangerPetCharacter() const;
    // Records with id 0 where there are none.
    KennelRecord GetActiveCompanionDef() const;
    uint32_t GetActiveEquipSlot() const { return m_activeSlot; }
    CCharacter* GetOwner() const { return m_owner; }
    uint32_t GetValueA() const { return m_valueA; }
    // None (id 0, null) for a slot out of range.
    KennelRecord GetCompanionDef(uint32_t equipSlot) const;
    const char16_t* GetPetName(uint32_t equipSlot) const;
    KennelRecord GetSectorDef(uint32_t equipSlot) const;
    uint32_t GetPetMode() const { return m_petMode; }
    bool IsCompanionUnlocked(const KennelRecord& companion) const;
    // Whether the agent belongs to the owner: a character whose chain of
    // masters ends at the owner (a cycle of masters ends the walk: false),
    // the owner's turret, or a gadget of the controlled owner that its
    // gadget reports owned.
    bool IsOwnedAgent(const CAgent* agent) const;
    CAgent* GetTurret() const;
    // The recharge object of the active slot (the fifth with no active pet);
    // a pet's skill bar holds it with the kennel.
    CSkillbarRecharge& GetRangerPetRecharge() const;
    CSharedRecharge* GetRangerPetRechargeShared() const { return m_recharges[RechargeIndex()]; }
    // The companion's skill at palette slot 11 and its species weapon's
    // skills at slots 5-7; each non-null out is set (null where none).
    // False (outs null) without the companion's record.
    bool GetPetSkills(const KennelRecord& companion, const void** companionSkill, const void** weaponSkill5,
                      const void** weaponSkill6, const void** weaponSkill7) const;
    // Palette slot 11 of the active companion's palette; null with no
    // active pet or no palette.
    const void* GetActivePetSkill() const;

    // ---- Requests (false: refused or not sent) ----
    bool RequestPetSwap();
    bool RequestPetSwapForced();
    bool TogglePetMode();
    bool RequestPetAction();
    bool SendPetCommand(uint32_t command, const CAgent* target);
    bool RequestSetCompanion(uint32_t equipSlot, const KennelRecord& companion);
    bool RequestRenamePet(uint32_t equipSlot, const char16_t* name);
    bool SetPetMode(uint32_t mode);

    // ---- Listeners ----
    // False for a second registration or an unknown listener.
    bool RegisterNotify(IKennelNotify* notify);
    bool UnregisterNotify(IKennelNotify* notify);

    // ---- Changes from the server (false: refused, logged) ----
    void SetValueA(uint32_t value);
    void SetPetModeFromServer(uint32_t mode);
    void StartSwapCountdown(uint32_t milliseconds);
    void NotifyControlledKennel();
    bool UnlockCompanion(const KennelRecord& companion);
    // name: null or empty clears the slot's name.
    bool SetPetSlot(uint32_t equipSlot, const char16_t* name, const KennelRecord& companion,
                    const KennelRecord& sector);
    // Slot 4 with agent 0 deactivates the active pet; a real slot with the
    // pet's agent id activates it. A pet whose character the client does not
    // hold is logged and leaves the kennel without an active pet.
    bool ActivatePet(uint32_t equipSlot, uint32_t petAgentId);
    // turretAgentId 0: no turret. The old turret's gadget is told it is no
    // longer the kennel's, the new one that it is.
    void SetTurret(uint32_t turretAgentId);
    // The PvP context's change (its listener operation 22).
    void OnPvpContextChanged() { Notify(&IKennelNotify::OnKennelPvpChanged); }

private:
    struct PetSlot {
        KennelRecord companion;
        KennelRecord sector;
        char16_t name[CHAR_KENNEL_PET_NAME_CHARS] = {};
        uint32_t petAgentId = 0;  // while the pet is out
    };
    template <class M, class... A>
    void Notify(M method, A... args) {
        m_notifier.Notify(method, this, args...);
    }
    uint32_t RechargeIndex() const { return m_activeSlot < CHAR_KENNEL_RECHARGES ? m_activeSlot : CHAR_KENNEL_RECHARGES - 1; }
    // The owner's bar (slot 11 follows the active pet) and, when given, the pet's.
    void RebuildSkillbars(CCharacter* pet) const;

    PetSlot m_slots[CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS];
    uint32_t m_activeSlot = CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS;
    uint32_t m_valueA;
    uint32_t m_petMode;
    uint32_t m_countdownStart = 0;
    uint32_t m_countdownEnd = 0;
    uint32_t m_turretAgentId = 0;
    IKennelContexts* m_contexts;
    CCharacter* m_owner;
    TArray<uint32_t> m_unlocked{8};
    TTagList<IKennelNotify> m_notifier;
    CSharedRecharge* m_recharges[CHAR_KENNEL_RECHARGES] = {};
};

}  // namespace CharClient
