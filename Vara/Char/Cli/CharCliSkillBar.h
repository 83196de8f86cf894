#pragma once
// The skill bar of a character: which skill sits in each of the 19 slots,
// the presses on a slot turned into skill uses (with the client-side checks
// that print an error line instead of sending a use that would fail), the
// use on an out-of-range target deferred until the character has come into
// range, the per-slot order-running and pending bits that the server's
// answers drive, and the recharge state shared with a pet's master.
// Listeners hear all of it through ISkillbarNotify.
//
// The character creates its skill bar on message 452 and destroys it with
// itself or on message 454. Everything runs on the client context thread;
// recharge and deferral count on the agent world's clock.

#include <cstdint>

#include "Core/Platform/Common/RefCount.h"
#include "Services/TagList/TagList.h"
#include "Engine/Agent/AgTimer.h"
#include "Vara/Char/CharRecharge.h"
#include "Vara/Char/CharSkillbar.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliSkillOrder.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Char/Cli/CharCliTransform.h"

struct MemAccess;

namespace CharClient {

class CSkillbar;

constexpr uint32_t CHAR_SKILLBAR_SLOTS = SKILLBAR_SLOTS;  // also "no slot"
constexpr uint32_t SKILLBAR_SLOT_HELD_NONE = CHAR_SKILLBAR_SLOTS;
// A press this soon after the owner went downed does nothing.
constexpr uint32_t SKILLBAR_DOWNED_GRACE_MS = 1750;
// The deferral re-checks the range this often; a cleared pending bit of the
// deferred slot retries after the longer delay.
constexpr uint32_t SKILLBAR_DEFER_CHECK_MS = 40;
constexpr uint32_t SKILLBAR_DEFER_RETRY_MS = 200;
// The range reported when no slot skill has one.
constexpr float SKILLBAR_DEFAULT_MAX_RANGE = 144.0f;
// The deferral timer fires only within this much less than the use range.
constexpr float SKILLBAR_DEFER_RANGE_MARGIN = 32.0f;

// The profession whose mechanic's palette fills every slot it names (the
// others' fill the profession slots 12 to 16 only), and the flag of a
// transformation that keeps profession skills off the bar.
constexpr uint32_t SKILLBAR_PROFESSION_PALETTE_EVERY_SLOT = 5;
constexpr uint32_t SKILLBAR_TRANSFORMATION_BLOCKS_PROFESSION = 0x10;
// The profession whose profession slots 12 to 16 hold, where its palette
// names nothing, the companion skills of the standard slots 0 to 4 (its
// display shows slot 12 + i by the skill of slot i).
constexpr uint32_t SKILLBAR_PROFESSION_COMPANION_SKILLS = 3;

// Skill flag and ability flag bits that activation reads.
namespace SkillFlag {
constexpr uint32_t TURRET_RANGE = 0x80;
// Aimed at a place (ContentSchema::SKILL_FLAG_GROUND_TARGETED): a press
// holds the slot and tells the listeners (OnToggleSkillUsed) that aiming
// begins; the use waits for the point (ReleaseActivationInputAt); a second
// press of the held slot asks for the place (OnToggleSkillRepeated).
constexpr uint32_t GROUND_TARGETED = 0x1000;
constexpr uint32_t NO_PENDING = 0x80000;
constexpr uint32_t NEEDS_HOSTILE_TARGET = 0x1000000;
constexpr uint32_t ORDER_WHILE_BLOCKED = 0x2000000;
constexpr uint32_t REFUSED_WHILE_STATE_20 = 0x8000000;
}  // namespace SkillFlag
namespace AbilityFlag {
constexpr uint32_t NO_ENGAGE_WITHOUT_SERVER_TARGET = 0x4;
constexpr uint32_t NEVER_ENGAGE = 0x20;
constexpr uint32_t DROP_PRESS = 0x80;
constexpr uint32_t LINE_OF_FIRE = 0x200;
constexpr uint32_t IGNORE_INPUT = 0x2000;
constexpr uint32_t USABLE_WHILE_AGENT_BLOCKED = 0x4000;
constexpr uint32_t RANGE_TEST = 0x20000;
}  // namespace AbilityFlag

// The text ids of the refusal lines.
namespace SkillText {
constexpr uint32_t NEEDS_TARGET = 46881;
constexpr uint32_t MAP_REFUSES = 49530;
constexpr uint32_t NOT_READY = 48175;
constexpr uint32_t NO_HEALTH = 486149;
constexpr uint32_t NO_ENDURANCE = 48813;
// Too little of the profession's resource, for a profession without a line
// of its own (and an owner whose profession is not known yet).
constexpr uint32_t NO_RESOURCE = 46415;
constexpr uint32_t OUT_OF_RANGE = 305015;
constexpr uint32_t NO_LINE_OF_FIRE = 305016;
}  // namespace SkillText

// Reasons of the character's skill-failure notification.
namespace SkillFailure {
constexpr uint32_t ENDURANCE = 1;
constexpr uint32_t HEALTH = 2;
constexpr uint32_t RESOURCE = 3;
constexpr uint32_t TARGET = 4;
constexpr uint32_t NOT_READY = 5;
constexpr uint32_t MAP = 6;
}  // namespace SkillFailure

// Fields of a skill record and its ability block (0 for a missing block).
uint32_t SkillGetId(const void* skill);
uint32_t SkillGetFlags(const void* skill);
uint32_t SkillGetAbilityFlags(const void* skill);
float SkillGetRange(const void* skill);
uint32_t SkillGetEnduranceCost(const void* skill);
// What the skill takes of its user's profession resource, and the upkeep
// a second it pays while it runs (0 for none, and for a NaN from content).
uint32_t SkillGetResourceCost(const void* skill);
float SkillGetUpkeep(const void* skill);
uint32_t SkillGetMaxCharges(const void* skill);
// The recharge the content gives the skill, in milliseconds (0 none).
uint64_t SkillGetRechargeMs(const void* skill);
bool SkillHasAbility(const void* skill);
// The animation sequence a use of the skill plays, and its loop's repeat
// limits: the alternate key when asked for and the skill has one, else the
// primary. False without an ability or with no sequence token.
struct SkillSequenceKey {
    uint64_t sequence = 0, animation = 0;
    int32_t repeatMin = 0, repeatMax = 0;
};
bool SkillGetSequenceKey(const void* skill, bool alternate, SkillSequenceKey* key);
bool SkillHasAltSequence(const void* skill);
// The skill's own palette, or null.
const void* SkillGetPalette(const void* skill);
// The area of a ground-targeted skill, from its ability's ground block.
struct SkillGround {
    float radius = 0;
    float minRange = 0, maxRange = 0;
    uint32_t flags = 0;  // the ability's second flag word
    uint32_t orientation = 0;
    uint32_t highlightKind = 0;
    // File names from the content (null: none).
    const char16_t* decalTextures[2] = {};
    const char16_t* previewModel = nullptr;
};
constexpr uint32_t SKILL_GROUND_ORIENTATIONS = 9;
constexpr uint32_t SKILL_GROUND_HIGHLIGHT_KINDS = 6;
// False for a skill that is not ground-targeted, has no ground block, or
// whose block is damaged (an orientation or highlight kind out of range);
// a range or radius that is not a finite number reads as 0.
bool SkillGetGround(const void* skill, SkillGround* out);
// The skill record of a content id, or null.
const void* SkillFind(uint32_t skillId);

// A recharge object held by more than one owner: a pet's skill bar and its
// master's kennel share one, and whichever lets go last destroys it.
class CSharedRecharge {
public:
    // Held once by the caller.
    static CSharedRecharge* Create();
    CSharedRecharge* AddRef() {
        m_refs.AddRef();
        return this;
    }
    void Release();
    CSkillbarRecharge& Get() { return m_recharge; }
    uint32_t GetRefCount() const { return m_refs.Count(); }

private:
    friend struct ::MemAccess;
    CSharedRecharge() : m_recharge(&SkillGetMaxCharges) {}
    ~CSharedRecharge() = default;
    CRefCount m_refs{1};
    CSkillbarRecharge m_recharge;
};

// Where the skill bar's error lines go: the chat context (a line of the kind
// on the channel with the coded text of the text id). Null: nowhere.
using SkillChatSink = void (*)(uint32_t channel, uint32_t kind, uint32_t textId);
void CharCliSetSkillChatSink(SkillChatSink sink);
void CharCliPostSkillChatLine(uint32_t channel, uint32_t kind, uint32_t textId);

// The listeners of a skill bar; the owner character comes first and every
// operation does nothing by default.
class ISkillbarNotify {
public:
    virtual void OnActivationInputCancelled(CCharacter*, uint32_t oldSlot) { (void)oldSlot; }
    virtual void OnActivationPressed(CCharacter*, uint32_t slot, CAgent* target) { (void)slot, (void)target; }
    virtual void OnActivationInputReleased(CCharacter*, uint32_t slot) { (void)slot; }
    virtual void OnSlotSkillChanged(CCharacter*, uint32_t slot, const void* oldSkill) { (void)slot, (void)oldSkill; }
    virtual void OnServerValueChanged(CCharacter*, int32_t oldValue, int32_t newValue) {
        (void)oldValue, (void)newValue;
    }
    virtual void OnSlotSkillChanging(CCharacter*, uint32_t slot, const void* oldSkill) { (void)slot, (void)oldSkill; }
    virtual void OnSlotOrderChanged(CCharacter*, uint32_t slot, bool on) { (void)slot, (void)on; }
    virtual void OnSlotPendingChanged(CCharacter*, uint32_t slot, bool on) { (void)slot, (void)on; }
    virtual void OnToggleSkillUsed(CCharacter*, uint32_t slot, const void* skill) { (void)slot, (void)skill; }
    virtual void OnToggleSkillRepeated(CCharacter*) {}
    virtual void OnServerWordChanged(CCharacter*) {}
    virtual void OnOutOfRangeActivationChanged(CCharacter*, uint32_t oldSlot, uint32_t oldTargetAgentId,
                                               const float* oldPoint) {  // three floats
        (void)oldSlot, (void)oldTargetAgentId, (void)oldPoint;
    }
    virtual void OnRechargeRateScaleChanged(CCharacter*, float scale) { (void)scale; }
    virtual void OnSlot18SkillSet(CCharacter*, const void* skill) { (void)skill; }
    virtual void OnSlot18SkillChanged(CCharacter*, const void* skill, const void* oldSkill) {
        (void)skill, (void)oldSkill;
    }
    virtual void OnSlot18SkillCleared(CCharacter*, const void* oldSkill) { (void)oldSkill; }
    virtual void OnServerTimerStarted(CCharacter*) {}
    // The skill the player is looking at in a tooltip changed (null: none).
    virtual void OnInspectedSkillChanged(CCharacter*, const void* skill, const void* oldSkill) {
        (void)skill, (void)oldSkill;
    }
    // The skill bar goes away: listeners unregister here.
    virtual void OnSkillbarDestroyed(CCharacter*) {}

protected:
    ~ISkillbarNotify() = default;
};

class CSkillbar final : private ICharacterNotify,
                        private ICoreStatsNotify,
                        private IInventoryNotify,
                        private ITransformationSlotsNotify {
public:
    explicit CSkillbar(CCharacter* owner);
    ~CSkillbar();
    CSkillbar(const CSkillbar&) = delete;
    CSkillbar& operator=(const CSkillbar&) = delete;

    // ---- Queries ----
    CCharacter* GetOwner() const { return m_owner; }
    // The owner is the controlled player's character without a location.
    bool IsOwnerControllable() const;
    // Controllable, and the attitude toward the agent is 1 or 2.
    bool CanUseOnAgent(const CAgent* agent) const;
    int32_t GetServerValue() const { return m_serverValue; }
    bool IsServerValue(int32_t value) const { return value == m_serverValue; }
    uint32_t GetServerTargetId() const { return m_serverTargetId; }
    uint32_t GetServerWord() const { return m_serverWord; }
    uint32_t GetReportedWord() const { return m_reportedWord; }
    uint32_t GetContentWord1() const { return m_contentWord1; }
    uint32_t GetContentWord2() const { return m_contentWord2; }
    float GetMaxRange() const;
    // The slot's skill record, or null; slots of 19 and more answer null.
    const void* GetSlotSkillDef(uint32_t slot) const;
    // The slot's skill, or the skill the palettes would give it.
    const void* GetSlotSkillOrDefault(uint32_t slot) const;
    const void* GetPaletteSkill(const void* palette, uint32_t locale) const;
    // Every skill the slot can hold now (its chain and alternative skills,
    // for the skill tooltip), appended in palette order: a downed player's
    // from the downed palette, the standard slots' from their build
    // palette, the weapon slots' from the held weapons'; none for other
    // slots.
    void GetSlotPaletteSkills(uint32_t slot, TArray<const void*>* skills) const;
    bool IsAnyPaletteSkillSet(const void* palette) const;
    const void* GetSlot10Skill() const { return m_slot10Skill; }
    uint32_t GetSlot10AgentId() const { return m_slot10AgentId; }
    bool IsSlotOrderRunning(uint32_t slot) const { return slot < CHAR_SKILLBAR_SLOTS && (m_slotOrderMask >> slot & 1); }
    bool IsSlotPending(uint32_t slot) const { return slot < CHAR_SKILLBAR_SLOTS && (m_slotPendingMask >> slot & 1); }
    bool IsSlotRecharging(uint32_t slot) const;
    bool GetSlotRecharge(uint32_t slot, uint32_t kind, SkillbarRechargeInfo* out) const;
    // The recharge check of a skill: no kind-0 record, and a charge left
    // when the ability counts charges.
    bool IsSkillReady(const void* skill) const;
    float GetRechargeRateScale() const { return m_recharge->GetRechargeRateScale(); }
    CSkillbarRecharge& GetRecharge() const { return *m_recharge; }
    float GetServerTimerProgress();
    uint32_t GetServerTimerRemaining() const;
    uint32_t GetDownedTime() const { return m_downedTime; }
    const ISkillbarOwner& GetOwnerQuery() const { return m_query; }
    // The skill the controlled character's skill tooltip shows first (null:
    // none); a new value notifies the listeners.
    const void* GetInspectedSkill() const { return m_inspectedSkill; }
    void SetInspectedSkill(const void* skill);
    // The owner's orders, which the bar's uses go through.
    CCharacterOrders& GetOrderMgr();

    // ---- Activation and deferral ----
    bool IsActivationInputPressed(uint32_t slot) const { return slot == m_pressedSlot; }
    uint32_t GetPressedSlot() const { return m_pressedSlot; }
    void PressActivationInput(uint32_t slot, CAgent* target, bool force);
    void ReleaseActivationInput(uint32_t slot);
    void ReleaseActivationInputAt(float x, float y);
    void CancelActivationInput();
    // A deferral of the slot's use until the agent (or the point) is in range;
    // slot 19 clears it.
    void SetOutOfRangeActivation(uint32_t slot, CAgent* target, const float (&point)[3]);
    void ClearOutOfRangeActivation();
    uint32_t GetOutOfRangeActivationSlot() const { return m_deferredSlot; }
    uint32_t GetOutOfRangeActivationTargetId() const { return m_deferredTargetId; }
    // The deferred target's position; false when the deferral has none.
    bool GetOutOfRangeActivationTargetPosition(float* x, float* y) const;
    float GetOutOfRangeActivationTargetRadius() const { return 0.0f; }
    bool IsDeferralTimerQueued() const { return m_deferTimer.IsQueued(); }
    // Sends message 146 unless the agent is already the server target.
    void EngageTarget(const CAgent* agent);

    // ---- Changes (message handlers, the character, the orders) ----
    // Rebuilds the slot skills 0-17 from the palettes.
    void RebuildSlotSkills();
    // The same, for the bar of the controlled player's character only.
    void RebuildForControlledPlayer();
    void RegisterWithOwner();
    // Sends message 145 when the value changes; ApplyServerValue does not send.
    void SetServerValue(int32_t value);
    void ApplyServerValue(int32_t value);
    void ClearServerValue();
    void SetServerWord(uint32_t value);
    void SetServerTarget(uint32_t agentId);
    void SetSlot10Skill(const void* skill, uint32_t agentId);
    // The scale must be finite and within the recharge's bounds (checked by
    // the caller for server values).
    void SetRechargeRateScale(float scale);
    void SetContentWords(uint32_t a, uint32_t b);
    void StartRecharge(const void* skill, uint32_t kind, uint32_t remainingMs, uint32_t totalMs, uint32_t value);
    void SetSlotOrderRunning(uint32_t slot, bool on);
    void SetSlotPending(uint32_t slot, bool on);
    void SetSlot18Skill(const void* skill);
    void StartServerTimer(uint32_t durationMs);
    void OnOwnerDowned();

    // ---- Listeners ----
    // False for a null listener, a second registration or an unknown removal.
    bool AddNotify(ISkillbarNotify* handler);
    bool RemoveNotify(ISkillbarNotify* handler);

private:
    // The owner query: the character-state questions of the palette rules.
    class CQuery final : public ISkillbarOwner {
    public:
        explicit CQuery(CSkillbar* bar) : m_bar(bar) {}
        bool HasEnduranceForSkill(const void* skill) const override;
        bool HasHealthForSkill(const void* skill) const override;
        bool HasResourceForSkill(const void* skill) const override;
        bool HasSlot10Skill() const override { return m_bar->m_slot10Skill != nullptr; }
        bool IsSkillReady(const void* skill) const override { return m_bar->IsSkillReady(skill); }
        // The owner's IsActionAllowed.
        bool QueryOwner3(uint32_t action, uint32_t a, uint32_t b) const override;
        uint32_t GetLocale() const override;
        uint32_t GetStanceClass() const override { return 0; }
        uint32_t GetEffectiveLevel() const override;
        uint32_t GetLevel() const override;
        uint32_t IsMapNonDefaultMode() const override;
        const void* GetItemPalette1() const override;
        const void* GetItemPalette2() const override;
        uint32_t GetItemWeaponType2() const override;
        const void* GetItemPalette3() const override;
        uint32_t GetItemWeaponType3() const override;
        uint32_t GetCoreStatsProfession() const override;
        uint32_t GetProfession() const override { return GetCoreStatsProfession(); }
        uint32_t GetContentWord1() const override { return m_bar->m_contentWord1; }
        uint32_t GetContentWord2() const override { return m_bar->m_contentWord2; }
        const void* GetSlotSkill(uint32_t slot) const override { return m_bar->GetSlotSkillDef(slot); }
        const void* GetBuildPalette(uint32_t slot, uint32_t locale) const override;
        const void* GetBuildPaletteForSlot(uint32_t slot) const override { return GetBuildPalette(slot, GetLocale()); }
        bool HasEffect(uint32_t) const override { return false; }
        bool AllowFlaggedPalettes() const override { return false; }
        bool IsDeveloperView() const override { return false; }
        bool IsDowned() const override { return m_bar->m_owner->IsDowned(); }
        bool PlayerHasSkill(const void* skill) const override;
        bool PlayerHasRequirementA(uint32_t) const override { return false; }
        bool PlayerHasRequirementB(uint32_t) const override { return false; }
        bool PlayerHasRequirementC(uint32_t) const override { return false; }
        bool PlayerHasActiveTrait(const void* trait) const override;
        bool PlayerHasSpecialization(const void* specialization) const override;

    private:
        const void* ItemPalette(CInvItem* item) const;
        uint32_t ItemWeaponType(CInvItem* item) const;
        CSkillbar* m_bar;
    };

    class CDeferTimer final : public CAgentTimer {
    public:
        explicit CDeferTimer(CSkillbar* bar) : m_bar(bar) {}
        ~CDeferTimer() override = default;

    private:
        void Fire() override { m_bar->OnDeferTimer(); }
        CSkillbar* m_bar;
    };

    template <class M, class... A>
    void Notify(M method, A... args) {
        m_notifier.Notify(method, m_owner, args...);
    }
    const void* RebuiltSlotSkill(uint32_t slot, const void* downedPalette) const;
    // The skill the profession mechanic's palette gives the slot, or null.
    const void* ProfessionSlotSkill(uint32_t slot) const;
    void ReplaceSlotSkill(uint32_t slot, const void* skill);
    bool CheckPress(uint32_t slot, const void* skill, CAgent* target);
    void Refuse(uint32_t textId, const void* skill, uint32_t reason);
    bool ShouldDefer(uint32_t slot, const void* skill, const CAgent* target) const;
    bool OwnerWithin(const CAgent* target, float range) const;
    bool OrderCheck(uint32_t slot, const void* skill) const;
    void UseOnTarget(uint32_t slot, const void* skill, CAgent* target, bool force);
    void OnDeferTimer();
    void RegisterTarget(uint32_t agentId, bool on);
    void UnregisterSources();

    // ICharacterNotify: the owner going downed or gaining components; the
    // deferred target going away.
    void OnDowned(CCharacter* character, uint32_t previous) override;
    void OnCharacterDestroyed(CCharacter* character) override;
    void OnCoreStatsReady(CCharacter* character) override;
    void OnInventoryReady(CCharacter* character) override;
    // ICoreStatsNotify
    void OnLevelChanged(CCharacter*, uint32_t) override { RebuildSlotSkills(); }
    void OnSidekickLevelChanged(CCharacter*, uint32_t) override { RebuildSlotSkills(); }
    void OnProfessionChanged(CCharacter*, uint32_t) override { RebuildSlotSkills(); }
    void OnCoreStatsUnreport(CCharacter*) override;
    // IInventoryNotify
    void OnItemEquipped(CCharacter*, uint32_t equipSlot) override;
    void OnItemRemoved(CCharacter*, CInvItem*, uint32_t locationType, uint32_t slot) override;
    void OnActiveWeaponSetChanged(CCharacter*, uint32_t, uint32_t) override { RebuildSlotSkills(); }
    void OnGatheringSlotChanged(CCharacter*, uint32_t) override { RebuildSlotSkills(); }
    void OnInventoryDestroyed(CCharacter*) override;
    // ITransformationSlotsNotify: the player's transformation in force
    // changes the bar's skills.
    void OnTransformationChanged(CTransformationMgr*, uint32_t, uint32_t) override { RebuildSlotSkills(); }
    void OnTransformationMgrDestroyed(CTransformationMgr*) override;
    // The palettes of the owner's transformation in force (null: none).
    const TransformationDef* ActiveTransformation() const;

    CCharacter* m_owner;
    CQuery m_query{this};
    CDeferTimer m_deferTimer{this};
    uint32_t m_pressedSlot = SKILLBAR_SLOT_HELD_NONE;
    int32_t m_serverValue = -1;
    uint32_t m_serverTargetId = 0;
    uint32_t m_slotOrderMask = 0;
    uint32_t m_slotPendingMask = 0;
    uint32_t m_serverWord = 0;
    uint32_t m_downedTime = 0;
    bool m_wasDowned = false;
    uint32_t m_deferredSlot = CHAR_SKILLBAR_SLOTS;
    uint32_t m_deferredTargetId = 0;
    float m_deferredPoint[3];
    bool m_targetListened = false;
    TTagList<ISkillbarNotify> m_notifier;
    const void* m_slot10Skill = nullptr;
    uint32_t m_slot10AgentId = 0;
    const void* m_inspectedSkill = nullptr;
    // The held recharge object (shared with the master's kennel for a pet)
    // and the object itself.
    CSharedRecharge* m_rechargeHolder = nullptr;
    CSkillbarRecharge* m_recharge = nullptr;
    CCoreStats* m_registeredCoreStats = nullptr;
    CInventory* m_registeredInventory = nullptr;
    CTransformationMgr* m_registeredTransformationMgr = nullptr;
    uint32_t m_contentWord1 = 0;
    uint32_t m_contentWord2 = 0;
    const void* m_slotSkillDefs[CHAR_SKILLBAR_SLOTS] = {};
    uint32_t m_serverTimerStart = 0;
    uint32_t m_serverTimerDuration = 0;
    uint32_t m_reportedWord = 0;
};

}  // namespace CharClient
