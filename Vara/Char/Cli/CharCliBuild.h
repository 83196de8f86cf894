#pragma once
// A player's build as the server reports it: the trait manager (active,
// equipped and unlocked traits, the points and chosen traits of each trait
// line, the unspent points of the character's level) and the
// specialization manager (the specialization of each of three slots, the
// major trait of each of its three trait slots, the tiers its reward track
// unlocked). Both answer what the hero panel asks with the rules the
// server applies, and send a request only when that answer allows it;
// their state changes only with the server's messages.
//
//   CSpecializationMgr& specializations = player->GetSpecializationMgr();
//   if (specializations.CanChooseSpecialization(specialization, 1)) specializations.RequestSpecialization(specialization, 1);
//
// The update operations the messages call check what the message names
// first and answer the check that failed (null when applied).

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/BitArray.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/ContentSchema.h"

// Trait (type 60) and specialization (type 307) records, and the build
// fields of a profession definition (type 255). A trait's fields follow
// the ones the trait rules read, a profession's those the skill manager
// reads.
namespace CharBuildSchema {
constexpr uint32_t CONTENT_TYPE_TRAIT = 60;
constexpr uint32_t CONTENT_TYPE_SPECIALIZATION = 307;
constexpr uint32_t CONTENT_TYPE_PROFESSION = 255;
constexpr uint32_t TRAIT_BIT_INDEX = ContentSchema::TRAIT_RECORD_BYTES;  // u32: its bit in the unlocked set
constexpr uint32_t TRAIT_TIER = TRAIT_BIT_INDEX + 4;                      // u32: 1-3
constexpr uint32_t TRAIT_BYTES = TRAIT_TIER + 4;
static_assert(TRAIT_BYTES == ContentSchema::TRAIT_NAME_TEXT, "the display fields follow the build's");
constexpr uint32_t SPECIALIZATION_FLAGS = ContentSchema::RECORD_HEADER_BYTES;  // u32; bit 0: elite
constexpr uint32_t SPECIALIZATION_MIN_LEVEL = SPECIALIZATION_FLAGS + 4;                  // u32
constexpr uint32_t SPECIALIZATION_TRACK = SPECIALIZATION_MIN_LEVEL + 4;                  // slot: reward track
constexpr uint32_t SPECIALIZATION_TRAITS = SPECIALIZATION_TRACK + 4;                     // slot: trait record slots
constexpr uint32_t SPECIALIZATION_TRAIT_COUNT = SPECIALIZATION_TRAITS + 4;               // u32
constexpr uint32_t SPECIALIZATION_PREREQS = SPECIALIZATION_TRAIT_COUNT + 4;              // slot: progress record slots, each complete
constexpr uint32_t SPECIALIZATION_PREREQ_COUNT = SPECIALIZATION_PREREQS + 4;             // u32
constexpr uint32_t SPECIALIZATION_ICONS = SPECIALIZATION_PREREQ_COUNT + 4;             // 2 u32 file ids: set 0, other sets (0: none)
constexpr uint32_t SPECIALIZATION_BYTES = SPECIALIZATION_ICONS + 8;
constexpr uint32_t SPECIALIZATION_FLAG_ELITE = 0x1;
constexpr uint32_t PROF_SPECIALIZATIONS = CharSkillMgrSchema::PROFESSION_RECORD_BYTES;  // slot: specialization record slots
constexpr uint32_t PROF_SPECIALIZATION_COUNT = PROF_SPECIALIZATIONS + 4;                 // u32
constexpr uint32_t PROF_LINES = PROF_SPECIALIZATION_COUNT + 4;                 // slot: u32 trait-line ids
constexpr uint32_t PROF_LINE_COUNT = PROF_LINES + 4;                 // u32
constexpr uint32_t PROF_SLOT_LEVELS = PROF_LINE_COUNT + 4;           // 3 u32: the level each slot opens at
constexpr uint32_t PROF_ELITE_LEVEL = PROF_SLOT_LEVELS + 12;         // u32
constexpr uint32_t PROF_TRACKS = PROF_ELITE_LEVEL + 4;               // slot: training reward-track record slots
constexpr uint32_t PROF_TRACK_COUNT = PROF_TRACKS + 4;               // u32
constexpr uint32_t PROF_BYTES = PROF_TRACK_COUNT + 4;
}  // namespace CharBuildSchema

namespace CharClient {

class CInvItem;
class CPlayer;
class CTraitMgr;

constexpr uint32_t CHAR_SPECIALIZATION_SLOTS = 3;
constexpr uint32_t CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS = 3;
constexpr uint32_t CHAR_SPECIALIZATION_ELITE_SLOT = 2;
// Bounds of the server's trait lists (message 496) and unlocked words (503).
constexpr uint32_t CHAR_TRAIT_ACTIVE_MAX = 256;
constexpr uint32_t CHAR_TRAIT_EQUIPPED_MAX = 100;
constexpr uint32_t CHAR_TRAIT_LINES_MAX = 5;
// The configuration entry naming the trait the manager watches for.
constexpr uint32_t CHAR_TRAIT_CONFIG_WATCHED = 603;
constexpr uint32_t CHAR_ITEM_TYPE_TRAIT_GUIDE = 14;
// The account configuration flag under which a guide to a learned trait
// is kept rather than used.
constexpr uint32_t CHAR_ACCOUNT_FLAG_KEEP_LEARNED_GUIDES = 47;

uint32_t TraitDefGetBitIndex(const void* trait);
uint32_t TraitDefGetTier(const void* trait);
// The profession definition of the player's owned character; null without one.
const void* CharBuildProfessionOf(const CPlayer* player);
// Whether the player's reward-track manager reports any training track of
// its profession available; false without a profession or a manager.
bool CharBuildTrainingAvailable(const CPlayer* player);

class ITraitMgrNotify {
public:
    virtual void OnLineTraitChanged(CTraitMgr*, uint32_t lineId, uint32_t position) { (void)lineId, (void)position; }
    virtual void OnLinePointsChanged(CTraitMgr*, uint32_t lineId) { (void)lineId; }
    virtual void OnTraitActivated(CTraitMgr*, const void* trait) { (void)trait; }
    virtual void OnTraitDeactivated(CTraitMgr*, const void* trait) { (void)trait; }
    virtual void OnTraitEquipped(CTraitMgr*, const void* trait) { (void)trait; }
    virtual void OnTraitUnequipped(CTraitMgr*, const void* trait) { (void)trait; }
    // Null: the whole set was replaced.
    virtual void OnUnlockedTraitsChanged(CTraitMgr*, const void* trait) { (void)trait; }
    // Every listener unregisters here.
    virtual void OnTraitMgrCleared(CTraitMgr*) {}
    virtual void OnUnspentPointsChanged(CTraitMgr*, uint32_t previous) { (void)previous; }

protected:
    ~ITraitMgrNotify() = default;
};

class CTraitMgr final : private ICoreStatsNotify {
public:
    explicit CTraitMgr(CPlayer* player) : m_player(player) {}
    ~CTraitMgr();
    CTraitMgr(const CTraitMgr&) = delete;
    CTraitMgr& operator=(const CTraitMgr&) = delete;

    CPlayer* GetPlayer() const { return m_player; }
    unsigned GetActiveCount() const { return m_active.Count(); }
    const void* GetActive(unsigned index) const { return index < m_active.Count() ? m_active[index] : nullptr; }
    unsigned GetEquippedCount() const { return m_equipped.Count(); }
    const void* GetEquipped(unsigned index) const { return index < m_equipped.Count() ? m_equipped[index] : nullptr; }
    bool IsTraitActive(const void* trait) const { return Find(m_active, trait) >= 0; }
    bool IsTraitEquipped(const void* trait) const { return Find(m_equipped, trait) >= 0; }
    bool IsTraitUnlocked(const void* trait) const { return trait && m_unlocked.Test(TraitDefGetBitIndex(trait)); }
    // Null when the line or the position is missing.
    const void* GetLineTrait(uint32_t lineId, uint32_t position) const;
    uint32_t GetLinePoints(uint32_t lineId) const;
    uint32_t GetUnspentPoints() const { return GetUnspentPointsAt(GetLevel()); }
    uint32_t GetUnspentPointsAt(uint32_t level) const;
    // The character's level reaches the trait's unlock level and the
    // trait is learned (or the player has everything unlocked).
    bool CanUseTrait(const void* trait) const;
    // The weapon proficiencies the active traits give: main hand and off
    // hand, a bit per weapon type.
    uint32_t GetProficiencyMaskMainhand() const { return m_maskMainhand; }
    uint32_t GetProficiencyMaskOffhand() const { return m_maskOffhand; }
    // Whether the configured watched trait was made active by the full
    // report or equipped.
    bool HasWatchedTrait() const { return m_flags & FLAG_WATCHED_TRAIT; }
    // The character's level is at least this one; outside the default game
    // mode every level counts as reached, and none before the character's
    // core stats are known.
    bool IsLevelReached(uint32_t level) const;

    // Appended unless present.
    void RegisterNotify(ITraitMgrNotify* notify);
    void UnregisterNotify(ITraitMgrNotify* notify) { m_notifier.Remove(notify); }
    // The owned character's core stats: level changes tell the listeners of
    // the unspent points. Null ends the registration.
    void RegisterCoreStats(CCoreStats* stats);

    // Requests: a line's trait position (major trait index to 255) and
    // points; the panel's choice of a trait.
    bool RequestLineTrait(uint32_t majorTraitIndex, const void* trait);
    bool RequestLinePoints(uint32_t lineId, uint32_t points);
    bool RequestTraitCommand162();
    // Learns the trait of a guide (item type 14) in the owned character's
    // inventory: the item is used and message 163 names it. A guide to a
    // learned trait is kept when the account asks so (false, nothing sent).
    bool UseTraitGuide(CInvItem* guide);

    // ---- The server's messages ----
    const char* AddActive(const void* trait);     // 495
    const char* SetAll(const void* const* active, unsigned activeCount, const void* const* equipped,
                       unsigned equippedCount, const uint8_t* linePoints, unsigned lineCount);  // 496
    const char* RemoveActive(const void* trait);  // 497
    void Clear();                                 // 498
    const char* AddEquipped(const void* trait);   // 499
    void SetLineTraits(uint32_t lineId, const void* const* traits, unsigned count);  // 500
    const char* RemoveEquipped(const void* trait);  // 501
    void Unlock(const void* trait);               // 502
    void SetUnlocked(const uint32_t* words, unsigned count);  // 503

private:
    struct Line {
        uint32_t id;
        uint32_t points;
        TArray<const void*> traits;
    };

    template <class M, class... A>
    void Notify(M method, A... args) {
        m_notifier.Notify(method, this, args...);
    }
    static int Find(const TArray<const void*>& list, const void* trait);
    Line& LineFor(uint32_t lineId);
    uint32_t GetLevel() const;
    void OnLevelChanged(CCharacter*, uint32_t previous) override;
    void OnCoreStatsUnreport(CCharacter*) override { RegisterCoreStats(nullptr); }
    void RefreshSkillbar() const;
    void NoteWatchedTrait(const void* trait);

    static constexpr uint32_t FLAG_WATCHED_TRAIT = 0x1;
    CPlayer* m_player;
    uint32_t m_flags = 0;
    uint32_t m_maskMainhand = 0;
    uint32_t m_maskOffhand = 0;
    TArray<const void*> m_active;
    TArray<const void*> m_equipped;
    TTagList<ITraitMgrNotify> m_notifier;
    CCoreStats* m_coreStats = nullptr;
    TBitArray m_unlocked;
    TArray<Line> m_lines;
};

class CSpecializationMgr;

class ISpecializationMgrNotify {
public:
    virtual void OnMajorTraitChanged(CSpecializationMgr*, uint32_t slot, uint32_t traitSlot, const void* previous) {
        (void)slot, (void)traitSlot, (void)previous;
    }
    virtual void OnSpecializationChanged(CSpecializationMgr*, uint32_t slot, const void* previous) {
        (void)slot, (void)previous;
    }
    virtual void OnUnlockedTiersChanged(CSpecializationMgr*, uint32_t slot, uint32_t previous) {
        (void)slot, (void)previous;
    }

protected:
    ~ISpecializationMgrNotify() = default;
};

class CSpecializationMgr {
public:
    // The reward-track slot whose track unlocks an elite specialization.
    static constexpr uint32_t ELITE_UNLOCK_TRACK_SLOT = 2;
    explicit CSpecializationMgr(CPlayer* player) : m_player(player) {}
    CSpecializationMgr(const CSpecializationMgr&) = delete;
    CSpecializationMgr& operator=(const CSpecializationMgr&) = delete;

    const void* GetSpecialization(uint32_t slot) const { return slot < CHAR_SPECIALIZATION_SLOTS ? m_specs[slot] : nullptr; }
    const void* GetMajorTrait(uint32_t slot, uint32_t traitSlot) const;
    uint32_t GetUnlockedTiers(uint32_t slot) const { return slot < CHAR_SPECIALIZATION_SLOTS ? m_tiers[slot] : 0; }
    bool IsChosen(const void* specialization) const;
    // The elite specialization of the player's profession that the reward
    // track chosen for elite unlocking (the track manager's slot 2)
    // unlocks; the last such in the profession's list; null without one.
    const void* GetEliteSpecialization() const;
    uint32_t GetTrackPoints(const void* specialization) const;

    // Null asks to clear the slot.
    bool CanChooseMajorTrait(const void* trait, uint32_t slot, uint32_t traitSlot) const;
    bool CanChooseSpecialization(const void* specialization, uint32_t slot) const;
    bool CanUnlock(const void* specialization) const;
    // Each sends only when its test passes and answers the test.
    bool RequestMajorTrait(const void* trait, uint32_t slot, uint32_t traitSlot);
    bool RequestSpecialization(const void* specialization, uint32_t slot);
    // The empty slots first, then every slot in order.
    bool RequestAnySlot(const void* specialization);
    bool RequestUnlockIfAllowed(const void* specialization);

    void RegisterNotify(ISpecializationMgrNotify* notify);
    void UnregisterNotify(ISpecializationMgrNotify* notify) { m_notifier.Remove(notify); }
    // The reward track advanced: the slots on it count their tiers again.
    void OnTrackProgress(const void* track);
    // The reward-track manager's report: the progress record (its
    // definition) that counts a track's points changed; every slot whose
    // track it counts counts its tiers again.
    void OnTrackProgressRecord(const void* progressDef);

    // ---- The server's messages ----
    const char* SetSpecialization(uint32_t slot, const void* specialization);                      // 467
    const char* SetMajorTrait(uint32_t slot, uint32_t traitSlot, const void* trait);     // 468
    void SetAll(const void* const (&specializations)[CHAR_SPECIALIZATION_SLOTS],
                const void* const (&traits)[CHAR_SPECIALIZATION_SLOTS * CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS]);  // 469
    const char* SwapSlots(uint32_t a, uint32_t b);                                       // 470

private:
    template <class M, class... A>
    void Notify(M method, A... args) {
        m_notifier.Notify(method, this, args...);
    }
    bool IsLocked() const;
    bool PrereqsMet(const void* specialization) const;
    bool InProfession(const void* specialization) const;
    uint32_t CountTiers(uint32_t slot) const;
    void RefreshSkillbar() const;

    CPlayer* m_player;
    TTagList<ISpecializationMgrNotify> m_notifier;
    const void* m_specs[CHAR_SPECIALIZATION_SLOTS] = {};
    uint32_t m_tiers[CHAR_SPECIALIZATION_SLOTS] = {};
    const void* m_traits[CHAR_SPECIALIZATION_SLOTS][CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS] = {};
};

}  // namespace CharClient
