// The skill bar's data: slot skills rebuilt from the palettes, the order and
// pending bits, the server's values and timer, the recharge state, the
// owner query, and the character's creation and destruction of its bar.

#include "Vara/Char/Cli/CharCliSkillBar.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliChatter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Char/Cli/CharCliRules.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"

namespace CharClient {

namespace {

// Process-wide and null until CharCliSetSkillChatSink is called. There is one sink, so a later
// call replaces the earlier one.
SkillChatSink s_skillChatSink = nullptr;

// The equipment slots whose items give weapon and tool skills.
bool SkillbarWatchesEquipSlot(uint32_t slot) { return (slot >= 24 && slot <= 36) || (slot >= 48 && slot <= 53); }

// Reads a little-endian 32-bit field at a byte offset inside a content record. The record's
// pointer is turned back into an arena offset first, so the four bytes go through
// ContentArenaRange before they are read. A null record or a refused range gives 0, so callers
// can't tell a missing field from a stored zero.
uint32_t SkillField32(const void* record, uint32_t offset) {
    if (!record)
        return 0;
    const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4);
    return field ? BytesLoadLe32(field) : 0;
}

// The skill record holds the arena offset of its ability block, not a pointer. The whole
// ABILITY_BYTES range is asked for at once, which is why callers read fixed offsets inside the
// block without checking again.
const uint8_t* SkillAbility(const void* skill) {
    return skill ? ContentArenaRange(SkillField32(skill, ContentSchema::SKILL_ABILITY), ContentSchema::ABILITY_BYTES)
                 : nullptr;
}

// Gives 0 for a skill without an ability block, so flags read as unset, costs as free and charges
// as none.
uint32_t AbilityField32(const void* skill, uint32_t offset) {
    const uint8_t* ability = SkillAbility(skill);
    return ability ? BytesLoadLe32(ability + offset) : 0;
}

}  // namespace

// ---- Skill records ----

uint32_t SkillGetId(const void* skill) { return SkillField32(skill, ContentSchema::RECORD_DATA_ID); }
uint32_t SkillGetFlags(const void* skill) { return SkillField32(skill, ContentSchema::SKILL_FLAGS); }
uint32_t SkillGetAbilityFlags(const void* skill) { return AbilityField32(skill, ContentSchema::ABILITY_FLAGS); }
uint32_t SkillGetEnduranceCost(const void* skill) {
    return AbilityField32(skill, ContentSchema::ABILITY_ENDURANCE_COST);
}
uint32_t SkillGetResourceCost(const void* skill) {
    return AbilityField32(skill, ContentSchema::ABILITY_RESOURCE_COST);
}
float SkillGetUpkeep(const void* skill) {
    const float upkeep = std::bit_cast<float>(AbilityField32(skill, ContentSchema::ABILITY_UPKEEP));
    return upkeep == upkeep ? upkeep : 0.0f;  // a NaN from content pays nothing
}
// Zero means that the skill has no charges; IsSkillReady then skips its charge test.
uint32_t SkillGetMaxCharges(const void* skill) { return AbilityField32(skill, ContentSchema::ABILITY_MAX_CHARGES); }
uint64_t SkillGetRechargeMs(const void* skill) {
    const uint8_t* ability = SkillAbility(skill);
    return ability ? BytesLoadLe64(ability + ContentSchema::ABILITY_RECHARGE) : 0;
}
bool SkillHasAbility(const void* skill) { return SkillAbility(skill) != nullptr; }
// True when the first eight bytes of the alternate sequence are not zero, the same test by which
// SkillGetSequenceKey decides whether the alternate can be used.
bool SkillHasAltSequence(const void* skill) {
    const uint8_t* ability = SkillAbility(skill);
    return ability && BytesLoadLe64(ability + ContentSchema::ABILITY_ALT_SEQUENCE) != 0;
}
// Fills the key from the normal or the alternate sequence. Without an ability block the key is
// left untouched; with one it is filled even when the result is false, which then means that the
// chosen sequence is 0.
bool SkillGetSequenceKey(const void* skill, bool alternate, SkillSequenceKey* key) {
    namespace CS = ContentSchema;
    const uint8_t* ability = SkillAbility(skill);
    if (!ability)
        return false;
    // Asking for the alternate is only a wish: a skill that has none falls back to its normal
    // sequence and repeat limits, so the sequence and its limits come from the same set.
    const bool alt = alternate && BytesLoadLe64(ability + CS::ABILITY_ALT_SEQUENCE) != 0;
    const uint32_t at = alt ? CS::ABILITY_ALT_SEQUENCE : CS::ABILITY_SEQUENCE;
    key->sequence = BytesLoadLe64(ability + at);
    // The animation key follows directly after the eight bytes of the sequence key, in both the
    // normal and the alternate pair.
    key->animation = BytesLoadLe64(ability + at + 8);
    key->repeatMin = static_cast<int32_t>(BytesLoadLe32(ability + (alt ? CS::ABILITY_ALT_REPEAT_MIN : CS::ABILITY_REPEAT_MIN)));
    key->repeatMax = static_cast<int32_t>(BytesLoadLe32(ability + (alt ? CS::ABILITY_ALT_REPEAT_MAX : CS::ABILITY_REPEAT_MAX)));
    return key->sequence != 0;
}

// Zero stands for no range: ShouldDefer never defers such a skill and GetMaxRange gains nothing
// from it. Negative, infinite and NaN values all end up as zero here.
float SkillGetRange(const void* skill) {
    const uint32_t bits = AbilityField32(skill, ContentSchema::ABILITY_RANGE);
    float range;
    std::memcpy(&range, &bits, sizeof range);
    // A damaged record's range counts as none.
    return std::isfinite(range) && range > 0.0f ? range : 0.0f;
}

// Null for a null skill, so GetBuildPalette can pass on an empty standard slot without a test of
// its own.
const void* SkillGetPalette(const void* skill) {
    return skill ? ContentArenaRange(SkillField32(skill, ContentSchema::SKILL_PALETTE),
                                     ContentSchema::PALETTE_RECORD_BYTES)
                 : nullptr;
}

namespace {

// Infinities and NaN become 0; a finite value, negative ones included, passes unchanged.
float GroundFloat(const uint8_t* block, uint32_t offset) {
    const float value = std::bit_cast<float>(BytesLoadLe32(block + offset));
    return std::isfinite(value) ? value : 0.0f;
}

}  // namespace

// Gathers the ground-targeting data of a skill. False without a report means that the skill isn't
// ground-targeted; a ground-targeted skill with bad data is reported by the checks below.
bool SkillGetGround(const void* skill, SkillGround* out) {
    if (!skill || !(SkillGetFlags(skill) & SkillFlag::GROUND_TARGETED))
        return false;
    // Only a ground-targeted skill's ability block names a ground block.
    const uint8_t* ability =
        ContentArenaRange(SkillField32(skill, ContentSchema::SKILL_ABILITY), ContentSchema::ABILITY_GROUND_BYTES);
    // An offset of 0 means that no ground block is named, and it must not be looked up as an arena
    // position. Both a missing ability block and a zero offset end in the check for a null block.
    const uint32_t slot = ability ? BytesLoadLe32(ability + ContentSchema::ABILITY_GROUND) : 0;
    const uint8_t* block = slot ? ContentArenaRange(slot, ContentSchema::GROUND_BYTES) : nullptr;
    DATA_CHECK(block, false, "skill %u: ground-targeted without a ground block", SkillGetId(skill));
    // The values are collected in a local and copied to the caller's struct at the very end, so a
    // failed check leaves that struct as it was.
    SkillGround ground;
    ground.radius = GroundFloat(block, ContentSchema::GROUND_RADIUS);
    ground.minRange = GroundFloat(block, ContentSchema::GROUND_MIN_RANGE);
    ground.maxRange = GroundFloat(block, ContentSchema::GROUND_MAX_RANGE);
    ground.flags = BytesLoadLe32(block + ContentSchema::GROUND_FLAGS);
    ground.orientation = BytesLoadLe32(block + ContentSchema::GROUND_ORIENTATION);
    ground.highlightKind = BytesLoadLe32(block + ContentSchema::GROUND_HIGHLIGHT);
    // Orientation and highlight kind must lie below their counts; a larger value rejects the whole
    // ground block and isn't clamped.
    DATA_CHECK(ground.orientation < SKILL_GROUND_ORIENTATIONS, false, "skill %u: ground orientation %u",
               SkillGetId(skill), ground.orientation);
    DATA_CHECK(ground.highlightKind < SKILL_GROUND_HIGHLIGHT_KINDS, false, "skill %u: ground highlight kind %u",
               SkillGetId(skill), ground.highlightKind);
    for (uint32_t i = 0; i < 2; ++i)
        ground.decalTextures[i] = ContentArenaText(BytesLoadLe32(block + ContentSchema::GROUND_DECAL_TEXTURES + 4 * i));
    ground.previewModel = ContentArenaText(BytesLoadLe32(block + ContentSchema::GROUND_PREVIEW_MODEL));
    *out = ground;
    return true;
}

// Null as long as there is no content context.
const void* SkillFind(uint32_t skillId) {
    const Content::CContext* content = ContentContext();
    return content ? content->GetSkillDef(skillId) : nullptr;
}

void CharCliSetSkillChatSink(SkillChatSink sink) { s_skillChatSink = sink; }

// Without a sink the line is dropped silently, so the checks of a press can report a refusal
// whether or not a chat is attached.
void CharCliPostSkillChatLine(uint32_t channel, uint32_t kind, uint32_t textId) {
    if (s_skillChatSink)
        s_skillChatSink(channel, kind, textId);
}

// ---- The character's skill bar and profession ----

bool CCharacter::CreateSkillbar() {
    // A second bar would leak the first, whose registrations with the owner would stay in place,
    // so creating one over an existing bar is refused.
    DATA_CHECK(!m_skillbar, false, "character %u: !m_skillbar", m_agentId);
    // The constructor already registers with the character and builds the slots, but m_skillbar is
    // assigned only when it returns. Code reached from the constructor can't find the bar through
    // the character yet.
    m_skillbar = MemNew<CSkillbar>(MemCategoryGetCharClient(), this);
    return true;
}

bool CCharacter::DestroySkillbar() {
    DATA_CHECK(m_skillbar, false, "character %u: m_skillbar", m_agentId);
    // Listeners still find the bar through the character while it goes.
    MemDelete(m_skillbar);
    // Cleared after the deletion because the destructor sends OnSkillbarDestroyed, during which
    // listeners may still ask the character for its bar.
    m_skillbar = nullptr;
    return true;
}

// Takes ownership of the profession in every case. When the character already has one, the new
// object is deleted and the result is false, so the caller must not touch its pointer after the
// call.
bool CCharacter::SetProfession(CProfession* profession) {
    ASSERT(profession);
    if (m_profession) {
        MemDelete(profession);
        DATA_CHECK(false, false, "character %u: !m_profession", m_agentId);
    }
    m_profession = profession;
    profession->SetOwnerCharacter(this);
    return true;
}

bool CCharacter::HasEffect(uint32_t effect) const { return CharWorld().CharacterHasEffect(m_agentId, effect); }

bool CCharacter::DestroyProfession() {
    DATA_CHECK(m_profession, false, "character %u: m_profession", m_agentId);
    // The member is cleared before the object is deleted, so unlike the skill bar the profession
    // is no longer found through the character while it goes.
    MemDelete(std::exchange(m_profession, nullptr));
    return true;
}

void CCharacter::DestroySkillComponents() {
    // The chatter and the bar are still found through the character while
    // they go.
    MemDelete(m_chatter);
    m_chatter = nullptr;
    MemDelete(m_skillbar);
    m_skillbar = nullptr;
    // The profession goes after the bar because the bar's query reads the owner's profession
    // through a plain pointer, and listeners told of the bar's end may still use that query.
    MemDelete(std::exchange(m_profession, nullptr));
}

// ---- Life cycle ----

CCharacterOrders& CSkillbar::GetOrderMgr() { return m_owner->GetOrderMgr(); }

CSkillbar::CSkillbar(CCharacter* owner) : m_owner(owner) {
    // The bar keeps a plain pointer to its owner and uses it up to the end of its destructor, so
    // the owner must outlive the bar.
    ASSERT(owner);
    for (float& coordinate : m_deferredPoint)
        coordinate = HUGE_VALF;
    // A pet's recharges are its master's kennel's: the pet panels and the
    // master's bar read the same timers.
    const CCharacter* master = owner->GetMaster();
    CKennel* kennel = master ? master->GetKennel() : nullptr;
    // Both branches leave this bar with one reference, either added to the kennel's holder or made
    // by Create; the destructor's single Release balances either.
    m_rechargeHolder = kennel ? kennel->GetRangerPetRechargeShared()->AddRef() : CSharedRecharge::Create();
    m_recharge = &m_rechargeHolder->Get();
    m_owner->AddNotify(static_cast<ICharacterNotify*>(this));
    // Attaches to the sources the owner already has. Core stats and inventory that appear later
    // are picked up through OnCoreStatsReady and OnInventoryReady.
    RegisterWithOwner();
}

CSkillbar::~CSkillbar() {
    // Listeners must remove themselves during this call, since the next line asserts that none is
    // left.
    Notify(&ISkillbarNotify::OnSkillbarDestroyed);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
    m_deferTimer.Stop();
    // A deferral may still be listening to its target. Without this the target would keep a
    // pointer to the deleted bar among its listeners.
    if (m_deferredSlot != CHAR_SKILLBAR_SLOTS)
        RegisterTarget(m_deferredTargetId, false);
    UnregisterSources();
    m_owner->RemoveNotify(static_cast<ICharacterNotify*>(this));
    // m_recharge points into the holder, which the next line may delete, so it is cleared first.
    m_recharge = nullptr;
    std::exchange(m_rechargeHolder, nullptr)->Release();
}

CSharedRecharge* CSharedRecharge::Create() { return MemNew<CSharedRecharge>(MemCategoryGetCharClient()); }

// The object deletes itself when the last reference goes; a caller must not use its pointer after
// this.
void CSharedRecharge::Release() {
    if (m_refs.Release())
        MemDelete(this);
}

// May be called repeatedly. Each source is registered with once, guarded by its remembered
// pointer, so the call made when the inventory becomes ready doesn't register with the core stats
// again. The rebuild runs each time because a new source can change what the slots hold.
void CSkillbar::RegisterWithOwner() {
    if (CCoreStats* stats = m_owner->GetCoreStats(); stats && !m_registeredCoreStats) {
        stats->RegisterNotify(this);
        m_registeredCoreStats = stats;
    }
    if (CInventory* inventory = m_owner->GetInventory(); inventory && !m_registeredInventory) {
        inventory->RegisterNotify(this, u"Skill Bar");
        m_registeredInventory = inventory;
    }
    if (CPlayer* player = m_owner->IsPlayer() ? m_owner->GetPlayer() : nullptr; player && !m_registeredTransformationMgr) {
        m_registeredTransformationMgr = &player->GetTransformationMgr();
        m_registeredTransformationMgr->RegisterNotify(this);
    }
    RebuildSlotSkills();
}

void CSkillbar::OnTransformationMgrDestroyed(CTransformationMgr* transformationMgr) {
    ASSERTMSG(m_registeredTransformationMgr == transformationMgr, "m_registeredTransformationMgr == transformationMgr");
    // The pointer is cleared before unregistering, so from here on ActiveTransformation answers
    // null and the slots are resolved as for an untransformed owner.
    if (m_registeredTransformationMgr == transformationMgr)
        std::exchange(m_registeredTransformationMgr, nullptr)->UnregisterNotify(this);
}

const TransformationDef* CSkillbar::ActiveTransformation() const {
    return m_registeredTransformationMgr ? m_registeredTransformationMgr->GetActiveDef() : nullptr;
}

// Works from the remembered pointers and not from the owner's current ones, so exactly the
// registrations that were made are undone. Sources that were never attached or are already gone
// are skipped.
void CSkillbar::UnregisterSources() {
    if (CCoreStats* stats = std::exchange(m_registeredCoreStats, nullptr))
        stats->UnregisterNotify(this);
    if (CInventory* inventory = std::exchange(m_registeredInventory, nullptr))
        inventory->UnregisterNotify(this, u"Skill Bar");
    if (CTransformationMgr* transformations = std::exchange(m_registeredTransformationMgr, nullptr))
        transformations->UnregisterNotify(this);
}

bool CSkillbar::AddNotify(ISkillbarNotify* handler) {
    // A null or already registered handler is turned away, so no listener is told of the same
    // change twice.
    if (!handler || m_notifier.IsRegistered(handler))
        return false;
    m_notifier.Add(handler);
    return true;
}

bool CSkillbar::RemoveNotify(ISkillbarNotify* handler) { return m_notifier.Remove(handler); }

// ---- Queries ----

bool CSkillbar::IsOwnerControllable() const {
    // GetPlayer is asked only after IsPlayer has confirmed that the character is a player's; the
    // same guard recurs throughout the bar and its query.
    const CPlayer* player = m_owner->IsPlayer() ? m_owner->GetPlayer() : nullptr;
    return player && m_owner->IsControlled() && !player->HasLocation();
}

bool CSkillbar::CanUseOnAgent(const CAgent* agent) const {
    if (!agent || !IsOwnerControllable())
        return false;
    const uint32_t attitude = CharClientContext()->GetAttitudeToward(agent);
    // These are the same two attitudes that HostileAttitude accepts in the activation code; the
    // two tests must stay in step.
    return attitude == 1 || attitude == 2;
}

float CSkillbar::GetMaxRange() const {
    // Takes the longest range on the bar: slots with 130, 0 and 900 give 900. An empty bar, or one
    // whose skills all lack a range, gives the default and not 0.
    float range = 0.0f;
    for (const void* skill : m_slotSkillDefs)
        if (skill)
            range = std::fmax(range, SkillGetRange(skill));
    return range > 0.0f ? range : SKILLBAR_DEFAULT_MAX_RANGE;
}

const void* CSkillbar::GetSlotSkillDef(uint32_t slot) const {
    // Slot numbers past the end answer null, the same as an empty slot.
    return slot < CHAR_SKILLBAR_SLOTS ? m_slotSkillDefs[slot] : nullptr;
}

const void* CSkillbar::GetSlotSkillOrDefault(uint32_t slot) const {
    return CharSkillbar::GetSlotSkillOrDefault(slot, m_query);
}

const void* CSkillbar::GetPaletteSkill(const void* palette, uint32_t locale) const {
    return palette ? CharSkillbar::GetPaletteSkill(palette, m_query, locale) : nullptr;
}

bool CSkillbar::IsAnyPaletteSkillSet(const void* palette) const {
    // The palette counts as set if it gives a skill in at least one of the locales 0, 1 and 2.
    for (uint32_t locale = 0; locale < 3; ++locale)
        if (GetPaletteSkill(palette, locale))
            return true;
    return false;
}

// A null skill counts as ready. Otherwise a running recharge of kind 0 blocks the skill, and a
// skill with charges must also have one left.
bool CSkillbar::IsSkillReady(const void* skill) const {
    if (!skill)
        return true;
    SkillbarRechargeInfo info;
    if (m_recharge->GetRecharge(skill, 0, &info))
        return false;
    // Kind 1 is the charge recharge and its value is the number of charges left. With a maximum of
    // 3, a running entry with value 2 leaves the skill ready and one with value 0 does not; no
    // running entry at all also means ready.
    return !SkillGetMaxCharges(skill) || !m_recharge->GetRecharge(skill, 1, &info) || info.value != 0;
}

bool CSkillbar::IsSlotRecharging(uint32_t slot) const {
    SkillbarRechargeInfo info;
    return GetSlotRecharge(slot, 0, &info);
}

bool CSkillbar::GetSlotRecharge(uint32_t slot, uint32_t kind, SkillbarRechargeInfo* out) const {
    const void* skill = GetSlotSkillDef(slot);
    // The caller's struct is reset for an empty slot, so it never keeps the figures of an earlier
    // query.
    if (!skill) {
        *out = {};
        return false;
    }
    return m_recharge->GetRecharge(skill, kind, out);
}

// The finished part of the server's timer, from 0 to 1: 1000 ms into a 4000 ms timer gives 0.25. A
// timer that isn't running counts as finished, which also avoids dividing by zero.
float CSkillbar::GetServerTimerProgress() {
    if (!m_serverTimerDuration)
        return 1.0f;
    // Unsigned subtraction stays right when the clock wraps: a start of 0xFFFFFFF0 and a time of
    // 0x10 give 32 ms.
    const uint32_t elapsed = AgentWorldGetTime() - m_serverTimerStart;
    if (elapsed >= m_serverTimerDuration) {
        // The finished timer is switched off for good; otherwise a later wrap of the clock could
        // make the elapsed time look small again. This is why the method isn't const.
        m_serverTimerDuration = 0;
        return 1.0f;
    }
    return static_cast<float>(elapsed) / static_cast<float>(m_serverTimerDuration);
}

uint32_t CSkillbar::GetServerTimerRemaining() const {
    const uint32_t elapsed = AgentWorldGetTime() - m_serverTimerStart;
    // Comparing before subtracting keeps an overrun timer at 0: 5000 ms into a 4000 ms timer would
    // otherwise wrap to a huge remainder.
    return m_serverTimerDuration > elapsed ? m_serverTimerDuration - elapsed : 0;
}

// ---- Slot skills ----

const void* CSkillbar::RebuiltSlotSkill(uint32_t slot, const void* downedPalette) const {
    // The first source that applies decides, so the order below is the priority: downed skills,
    // the pet's skill, profession skills, the transformation's palette, the slot 10 skill, then
    // the default. A downed player gets nothing from the later sources, even where the downed
    // palette names no skill.
    const TransformationDef* transformation = ActiveTransformation();
    if (m_owner->IsPlayer() && m_owner->IsDowned()) {
        // Slots 5-8 (transformation values 21-24) of a transformed player
        // take the transformation's downed skills when it has them.
        if (transformation && transformation->downedPalette && slot >= 5 && slot <= 8)
            return CharSkillbar::FindPaletteSkill(transformation->downedPalette, slot, m_query);
        return downedPalette ? CharSkillbar::FindPaletteSkill(downedPalette, slot, m_query) : nullptr;
    }
    // Slot 11 holds the skill of the owner's own active pet.
    if (slot == 11) {
        // A slot 11 without an active pet of this owner isn't left empty at once; it falls through
        // to the sources below.
        const CKennel* kennel = m_owner->GetKennel();
        const CCharacter* pet = kennel ? kennel->GetActiveRangerPetCharacter() : nullptr;
        if (pet && pet->GetMaster() == m_owner)
            return kennel->GetActivePetSkill();
    }
    if (const void* skill = ProfessionSlotSkill(slot))
        return skill;
    // A transformation with a palette gives slots 0-4 (values 16-20).
    if (slot <= 4 && transformation && transformation->palette)
        return CharSkillbar::FindPaletteSkill(transformation->palette, slot, m_query);
    // Reached only when the profession gave nothing. For a profession whose palette fills every
    // slot, a palette skill in slot 10 therefore hides the one set by SetSlot10Skill.
    if (slot == 10)
        return m_slot10Skill;
    return CharSkillbar::GetDefaultSlotSkill(slot, m_query);
}

const void* CSkillbar::ProfessionSlotSkill(uint32_t slot) const {
    // The mechanic's resource definition is its palette: it fills the
    // profession slots (every slot for profession 5), unless a
    // transformation in force keeps profession skills off the bar; the
    // companion skills fill the profession slots it leaves empty.
    const uint32_t profession = m_query.GetCoreStatsProfession();
    // Slots 12 to 16 are the profession slots. For other slots the method gives up at once unless
    // the profession is the one that fills the whole bar, which lets RebuiltSlotSkill call it for
    // every slot.
    const bool professionSlot = slot >= 12 && slot <= 16;
    if (!professionSlot && profession != SKILLBAR_PROFESSION_PALETTE_EVERY_SLOT)
        return nullptr;
    // This return also skips the companion skills further down, so such a transformation blocks
    // both sources.
    if (CPlayer* player = m_owner->IsPlayer() ? m_owner->GetPlayer() : nullptr)
        if (player->GetTransformationMgr().GetActiveFlags() & SKILLBAR_TRANSFORMATION_BLOCKS_PROFESSION)
            return nullptr;
    const CProfession* mechanic = m_owner->GetProfession();
    const void* palette = mechanic ? mechanic->GetResourceDef() : nullptr;
    if (const void* skill = palette ? CharSkillbar::FindPaletteSkill(palette, slot, m_query) : nullptr)
        return skill;
    // Where the palette names nothing, a profession slot of the profession
    // with companion skills takes the one of its standard slot.
    if (professionSlot && profession == SKILLBAR_PROFESSION_COMPANION_SKILLS)
        return CharSkillbar::GetCompanionSkill(slot, m_query);
    return nullptr;
}

void CSkillbar::GetSlotPaletteSkills(uint32_t slot, TArray<const void*>* skills) const {
    if (slot >= CHAR_SKILLBAR_SLOTS)
        return;
    // Stays null for slots 10 and up unless the owner is a downed player; the query at the end
    // then runs with a null palette.
    const void* palette = nullptr;
    const TransformationDef* transformation = ActiveTransformation();
    if (m_owner->IsPlayer() && m_owner->IsDowned()) {
        // A transformed player's downed palette, else the common one.
        const void* palettes[SKILLBAR_COMMON_PALETTES] = {};
        palette = transformation && transformation->downedPalette ? transformation->downedPalette
                  : ContentContext()                               ? CharSkillbar::GetCommonSkillPalette(palettes, 0)
                                                                   : nullptr;
    } else if (slot <= 4 && transformation && transformation->palette) {
        palette = transformation->palette;
    } else if (slot <= 9) {
        palette = CharSkillbar::GetDefaultSlotPalette(slot, m_query);
    }
    CharSkillbar::GetPaletteSlotSkills(palette, slot, m_query, skills);
}

void CSkillbar::RebuildForControlledPlayer() {
    ASSERTMSG(m_owner->IsPlayer(), "m_ownerCharacter->IsPlayer()");
    ASSERTMSG(m_owner->GetPlayer() == CharClientContext()->GetControlledPlayer(),
              "m_ownerCharacter->GetPlayer() == CharClientContext()->GetControlledPlayer()");
    RebuildSlotSkills();
}

void CSkillbar::RebuildSlotSkills() {
    // The common downed palette is looked up once here and handed to every slot, and only for a
    // downed player. It stays null otherwise or without content.
    const void* palettes[SKILLBAR_COMMON_PALETTES] = {};
    const void* downed = nullptr;
    if (m_owner->IsPlayer() && m_owner->IsDowned() && ContentContext())
        downed = CharSkillbar::GetCommonSkillPalette(palettes, 0);
    // Slot 18 is the server's alone.
    for (uint32_t slot = 0; slot < CHAR_SKILLBAR_SLOTS - 1; ++slot)
        ReplaceSlotSkill(slot, RebuiltSlotSkill(slot, downed));
}

void CSkillbar::ReplaceSlotSkill(uint32_t slot, const void* skill) {
    const void* old = m_slotSkillDefs[slot];
    // Unchanged slots end here, so a full rebuild notifies only about the slots that really
    // changed and keeps a press or deferral on the others.
    if (old == skill)
        return;
    // The deferral belongs to the old skill. If it stayed and the slot became empty, OnDeferTimer
    // would fail its assertion that the deferred slot has a skill.
    if (m_deferredSlot == slot)
        ClearOutOfRangeActivation();
    // The press is cancelled while the slot still holds the old skill, so listeners of the cancel
    // can look up what was being pressed.
    if (m_pressedSlot == slot)
        CancelActivationInput();
    m_slotSkillDefs[slot] = skill;
    // Both notifications follow the store: a listener reading the slot during either one gets the
    // new skill, and finds the old one only in the argument.
    Notify(&ISkillbarNotify::OnSlotSkillChanging, slot, old);
    Notify(&ISkillbarNotify::OnSlotSkillChanged, slot, old);
}

// ---- Server values ----

void CSkillbar::SetServerValue(int32_t value) {
    // Nothing is sent for an unchanged value, so setting it repeatedly costs no requests.
    if (value == m_serverValue)
        return;
    const int32_t old = std::exchange(m_serverValue, value);
    // The request is what sets this apart from ApplyServerValue, which makes the same change
    // without sending anything.
    CharRequestSend(CharMsgCli145{145, static_cast<uint32_t>(value)});
    Notify(&ISkillbarNotify::OnServerValueChanged, old, value);
}

void CSkillbar::ApplyServerValue(int32_t value) {
    if (value == m_serverValue)
        return;
    const int32_t old = std::exchange(m_serverValue, value);
    Notify(&ISkillbarNotify::OnServerValueChanged, old, value);
}

void CSkillbar::ClearServerValue() {
    // -1 stands for no value. Clearing goes through ApplyServerValue, so listeners hear of it but
    // no request is sent.
    if (m_serverValue != -1)
        ApplyServerValue(-1);
}

void CSkillbar::SetServerWord(uint32_t value) {
    if (value == m_serverWord)
        return;
    m_serverWord = value;
    Notify(&ISkillbarNotify::OnServerWordChanged);
}

// The id is 0 when there is no target. EngageTarget compares with it to avoid asking for the
// target the server already has, and UseOnTarget holds back some engagements while it is 0.
void CSkillbar::SetServerTarget(uint32_t agentId) { m_serverTargetId = agentId; }

void CSkillbar::SetSlot10Skill(const void* skill, uint32_t agentId) {
    m_slot10Skill = skill;
    m_slot10AgentId = agentId;
    // The skill reaches the slot only through the rebuild, so it obeys the same priorities as
    // every other slot.
    RebuildSlotSkills();
}

void CSkillbar::SetInspectedSkill(const void* skill) {
    if (skill == m_inspectedSkill)
        return;
    const void* old = m_inspectedSkill;
    m_inspectedSkill = skill;
    Notify(&ISkillbarNotify::OnInspectedSkillChanged, skill, old);
}

void CSkillbar::SetRechargeRateScale(float scale) {
    // The scale must be finite and above zero; this also keeps out NaN, which would never equal
    // the stored scale in the comparison below.
    ASSERTMSG(std::isfinite(scale) && scale > 0.0f, "rechargeRateScale > 0.0f");
    if (scale == m_recharge->GetRechargeRateScale())
        return;
    // The scale is kept in the recharge object, which a pet's bar shares with its master's kennel,
    // so a change made through one holder applies to all of them.
    m_recharge->SetRechargeRateScale(scale);
    Notify(&ISkillbarNotify::OnRechargeRateScaleChanged, scale);
}

void CSkillbar::SetContentWords(uint32_t a, uint32_t b) {
    if (a == m_contentWord1 && b == m_contentWord2)
        return;
    m_contentWord1 = a;
    m_contentWord2 = b;
    RebuildSlotSkills();
}

void CSkillbar::StartRecharge(const void* skill, uint32_t kind, uint32_t remainingMs, uint32_t totalMs,
                              uint32_t value) {
    // Kind 0 blocks the skill while it runs. For kind 1 IsSkillReady reads the value as the
    // charges left, so a skill with charges stays usable until that is 0.
    m_recharge->StartRecharge(skill, kind, remainingMs, totalMs, value);
}

void CSkillbar::SetSlotOrderRunning(uint32_t slot, bool on) {
    ASSERTMSG(slot < CHAR_SKILLBAR_SLOTS, "skillbarSlot < CHAR_SKILLBAR_SLOTS");
    // Each slot owns one bit, so slot 3 is 0x8. The same numbering is used in the pending mask.
    const uint32_t bit = 1u << slot;
    if (((m_slotOrderMask & bit) != 0) != on) {
        // Flipping is enough, since the bit is known to differ from the wanted state.
        m_slotOrderMask ^= bit;
        // The deferred use has gone through, so the waiting ends. This must happen before the
        // pending bit is cleared below: SetSlotPending would otherwise take the slot for a refused
        // deferral and start the retry timer.
        if (on && slot == m_deferredSlot)
            ClearOutOfRangeActivation();
        Notify(&ISkillbarNotify::OnSlotOrderChanged, slot, on);
    }
    // Done even when the running bit was already set, because a start of the order answers the
    // pending use either way.
    if (on)
        SetSlotPending(slot, false);
}

void CSkillbar::SetSlotPending(uint32_t slot, bool on) {
    ASSERTMSG(slot < CHAR_SKILLBAR_SLOTS, "skillbarSlot < CHAR_SKILLBAR_SLOTS");
    const uint32_t bit = 1u << slot;
    // The early return matters beyond the notification: clearing a bit that isn't set must not
    // restart the timer of a deferral that is still waiting for its range.
    if (((m_slotPendingMask & bit) != 0) == on)
        return;
    m_slotPendingMask ^= bit;
    // The server turned the deferred use down: try again a little later.
    if (!on && slot == m_deferredSlot)
        m_deferTimer.Start(SKILLBAR_DEFER_RETRY_MS);
    Notify(&ISkillbarNotify::OnSlotPendingChanged, slot, on);
}

// Slot 18 is skipped by RebuildSlotSkills, so this is where its skill changes, with notifications
// of its own in place of the usual slot ones.
void CSkillbar::SetSlot18Skill(const void* skill) {
    const void* old = m_slotSkillDefs[18];
    if (old == skill)
        return;
    if (m_pressedSlot == 18)
        CancelActivationInput();
    m_slotSkillDefs[18] = skill;
    // Going from one skill to another sends cleared, set and changed, in that order. Emptying the
    // slot leaves out the second, and filling an empty slot leaves out the first.
    if (old)
        Notify(&ISkillbarNotify::OnSlot18SkillCleared, old);
    if (skill)
        Notify(&ISkillbarNotify::OnSlot18SkillSet, skill);
    Notify(&ISkillbarNotify::OnSlot18SkillChanged, skill, old);
}

void CSkillbar::StartServerTimer(uint32_t durationMs) {
    // A new start replaces a running timer. A duration of 0 stops it without a notification, after
    // which the progress reads 1 and the remainder 0.
    m_serverTimerStart = AgentWorldGetTime();
    m_serverTimerDuration = durationMs;
    if (durationMs)
        Notify(&ISkillbarNotify::OnServerTimerStarted);
}

void CSkillbar::OnOwnerDowned() {
    // Starts the grace period in which PressActivationInput ignores presses, so that a key hit
    // just before going down doesn't fire a downed skill. The flag tells a real time of downing
    // from one that was never set.
    m_downedTime = AgentWorldGetTime();
    m_wasDowned = true;
    // The rebuild asks the owner whether it is downed, so the owner's life state must already have
    // changed when this runs.
    RebuildSlotSkills();
}

// ---- Sources ----

void CSkillbar::OnDowned(CCharacter* character, uint32_t) {
    // The bar listens to its deferred target through the same interface, so the target going down
    // must not be taken for the owner. The ready handlers below compare the character for the same
    // reason.
    if (character == m_owner)
        OnOwnerDowned();
}

void CSkillbar::OnCharacterDestroyed(CCharacter* character) {
    // Only the deferred target is listened to besides the owner, and the
    // owner destroys its skill bar before it announces its own end.
    if (character == m_owner || !m_targetListened || character->GetAgentId() != m_deferredTargetId)
        return;
    character->RemoveNotify(static_cast<ICharacterNotify*>(this));
    // Cleared before the deferral is dropped, because RegisterTarget would otherwise look up the
    // dying character and try to remove the listener a second time.
    m_targetListened = false;
    ClearOutOfRangeActivation();
}

void CSkillbar::OnCoreStatsReady(CCharacter* character) {
    if (character == m_owner)
        RegisterWithOwner();
}

void CSkillbar::OnInventoryReady(CCharacter* character) {
    if (character == m_owner)
        RegisterWithOwner();
}

void CSkillbar::OnCoreStatsUnreport(CCharacter*) {
    ASSERTMSG(m_registeredCoreStats, "m_registeredCoreStats");
    // Forgetting the pointer lets RegisterWithOwner attach again when new core stats are reported.
    // The slots are left as they are until the next rebuild.
    std::exchange(m_registeredCoreStats, nullptr)->UnregisterNotify(this);
}

void CSkillbar::OnItemEquipped(CCharacter*, uint32_t equipSlot) {
    // Only slots 24 to 36 and 48 to 53 matter to the bar: an item put into slot 30 causes a
    // rebuild, one put into slot 40 does not.
    if (SkillbarWatchesEquipSlot(equipSlot))
        RebuildSlotSkills();
}

void CSkillbar::OnItemRemoved(CCharacter*, CInvItem*, uint32_t locationType, uint32_t slot) {
    // The location is tested too, because slot numbers are counted per location: slot 30 of
    // another location says nothing about the equipment.
    if (locationType == ConstItem::LOCATION_EQUIPMENT && SkillbarWatchesEquipSlot(slot))
        RebuildSlotSkills();
}

void CSkillbar::OnInventoryDestroyed(CCharacter*) {
    ASSERTMSG(m_registeredInventory, "m_registeredInventory");
    std::exchange(m_registeredInventory, nullptr)->UnregisterNotify(this, u"Skill Bar");
}

// ---- The owner query ----

bool CSkillbar::CQuery::HasEnduranceForSkill(const void* skill) const {
    ASSERTMSG(skill, "skillDef");
    const CEndurance* endurance = m_bar->m_owner->GetEndurance();
    // The cost is a percentage of the full bar: a cost of 50 needs a fraction of at least 0.5. A
    // character without endurance passes, and so does any skill without an ability block, whose
    // cost reads as 0.
    return !endurance || endurance->GetFraction() >= static_cast<float>(SkillGetEnduranceCost(skill)) / 100.0f;
}

bool CSkillbar::CQuery::HasHealthForSkill(const void* skill) const {
    ASSERTMSG(skill, "skillDef");
    // Skill records carry no health-cost fact here, so a skill costs no
    // health: the owner needs some left.
    const CHealth* health = m_bar->m_owner->GetHealth();
    return !health || health->GetHealth() > 0.0f;
}

// A character without a mechanic has no resource to run short of.
bool CSkillbar::CQuery::HasResourceForSkill(const void* skill) const {
    ASSERTMSG(skill, "skillDef");
    const CProfession* profession = m_bar->m_owner->GetProfession();
    return !profession || profession->HasResource(SkillGetResourceCost(skill), SkillGetUpkeep(skill));
}

uint32_t CSkillbar::CQuery::GetEffectiveLevel() const {
    const CCoreStats* stats = m_bar->m_owner->GetCoreStats();
    // This is the level adjusted to the map, while GetLevel below reads the sidekick level; both
    // are 0 without core stats.
    return stats ? stats->GetLevelForMap() : 0;
}

bool CSkillbar::CQuery::QueryOwner3(uint32_t action, uint32_t a, uint32_t b) const {
    return CharIsActionAllowed(*m_bar->m_owner, action, a, b);
}

uint32_t CSkillbar::CQuery::GetLevel() const {
    const CCoreStats* stats = m_bar->m_owner->GetCoreStats();
    return stats ? stats->GetSidekickLevel() : 0;
}

uint32_t CSkillbar::CQuery::IsMapNonDefaultMode() const { return CharWorld().IsCurrentMapNonDefaultMode() ? 1 : 0; }

uint32_t CSkillbar::CQuery::GetCoreStatsProfession() const {
    const CCoreStats* stats = m_bar->m_owner->GetCoreStats();
    // Reads as 0 until the core stats exist, so CheckPress tests the profession before choosing
    // its notice text.
    return stats ? stats->GetProfession() : 0;
}

const void* CSkillbar::CQuery::ItemPalette(CInvItem* item) const {
    // An item may be null, but an existing one must have a definition, since that is read without
    // a test. A definition without a content record gives no palette.
    const void* record = item ? item->GetDef()->record : nullptr;
    return record ? CharSkillbar::GetItemSkillPalette(record) : nullptr;
}

uint32_t CSkillbar::CQuery::ItemWeaponType(CInvItem* item) const {
    const void* record = item ? item->GetDef()->record : nullptr;
    // A missing item or record answers SKILLBAR_WEAPON_TYPE_NONE and not 0, so callers must
    // compare with that constant.
    return record ? CharSkillbar::GetItemWeaponType(record) : SKILLBAR_WEAPON_TYPE_NONE;
}

// The numbers in these getters name a place in the equipment: 1 is the gathering tool, 2 the
// active main hand and 3 the active off hand. Weapon types exist for 2 and 3 only.
const void* CSkillbar::CQuery::GetItemPalette1() const {
    const CInventory* inventory = m_bar->m_owner->GetInventory();
    return inventory ? ItemPalette(inventory->GetGatheringTool()) : nullptr;
}

const void* CSkillbar::CQuery::GetItemPalette2() const {
    const CInventory* inventory = m_bar->m_owner->GetInventory();
    return inventory ? ItemPalette(inventory->GetActiveMainHandItem()) : nullptr;
}

uint32_t CSkillbar::CQuery::GetItemWeaponType2() const {
    const CInventory* inventory = m_bar->m_owner->GetInventory();
    return inventory ? ItemWeaponType(inventory->GetActiveMainHandItem()) : SKILLBAR_WEAPON_TYPE_NONE;
}

const void* CSkillbar::CQuery::GetItemPalette3() const {
    const CInventory* inventory = m_bar->m_owner->GetInventory();
    return inventory ? ItemPalette(inventory->GetActiveOffHandItem()) : nullptr;
}

uint32_t CSkillbar::CQuery::GetItemWeaponType3() const {
    const CInventory* inventory = m_bar->m_owner->GetInventory();
    return inventory ? ItemWeaponType(inventory->GetActiveOffHandItem()) : SKILLBAR_WEAPON_TYPE_NONE;
}

uint32_t CSkillbar::CQuery::GetLocale() const { return m_bar->m_owner->GetLocale(); }

const void* CSkillbar::CQuery::GetBuildPalette(uint32_t slot, uint32_t locale) const {
    const CPlayer* player = m_bar->m_owner->IsPlayer() ? m_bar->m_owner->GetPlayer() : nullptr;
    // Only the standard slots come from the player's build; later slots and characters that aren't
    // players have no build palette.
    if (!player || slot > CHAR_SKILLBAR_SLOT_STANDARD_LAST)
        return nullptr;
    return SkillGetPalette(player->GetSkillMgr().GetStandardSlotSkillDef(slot, locale));
}

bool CSkillbar::CQuery::PlayerHasActiveTrait(const void* trait) const {
    CPlayer* player = m_bar->m_owner->IsPlayer() ? m_bar->m_owner->GetPlayer() : nullptr;
    // A null trait is never active, and neither is any trait of a character without a player.
    // PlayerHasSpecialization follows the same rule.
    return player && trait && player->GetTraitMgr().IsTraitActive(trait);
}

bool CSkillbar::CQuery::PlayerHasSpecialization(const void* specialization) const {
    CPlayer* player = m_bar->m_owner->IsPlayer() ? m_bar->m_owner->GetPlayer() : nullptr;
    return player && specialization && player->GetSpecializationMgr().IsChosen(specialization);
}

bool CSkillbar::CQuery::PlayerHasSkill(const void* skill) const {
    const CPlayer* player = m_bar->m_owner->IsPlayer() ? m_bar->m_owner->GetPlayer() : nullptr;
    // Here a character without a player answers yes, the opposite of the trait and specialization
    // queries: the list of provided skills limits players only, so it must not empty the bars of
    // other characters.
    return !player || player->GetSkillMgr().IsSkillProvided(skill);
}

}  // namespace CharClient
