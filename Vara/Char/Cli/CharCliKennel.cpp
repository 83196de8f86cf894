// The kennel: pet slots, activation, the swap countdown, unlocked
// companions, the turret, the pet requests, and its creation and
// destruction by the character.

#include "Vara/Char/Cli/CharCliKennel.h"

#include <cstring>
#include <utility>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Text/TextApi.h"
#include "Services/File3/FileId.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"

namespace CharClient {

namespace {

// The content database's companions, by data id. The kind of a companion is
// not read from the content set yet (none counts as the mode kind), and the
// map content that holds sectors is not loaded by this model: a sector id is
// taken as it comes.
class CContentKennelRecords final : public IKennelContent {
public:
    bool FindCompanion(uint32_t companionId, KennelRecord* out) override {
        // A zero kind never equals the mode kind, so with this source IsCompanionUnlocked always
        // goes by the unlock bits.
        return Find(CHAR_KENNEL_COMPANION_CONTENT_TYPE, companionId, out);
    }
    bool FindSector(uint32_t sectorId, KennelRecord* out) override {
        *out = KennelRecord{sectorId, 0};
        return sectorId != 0;
    }
    bool IsMapNonDefaultMode() override { return false; }
    const void* GetCompanionRecord(uint32_t companionId) override {
        return companionId && ContentContext()
                   ? ContentContext()->FindByDataId(CHAR_KENNEL_COMPANION_CONTENT_TYPE, companionId)
                   : nullptr;
    }

private:
    // `out` is written only on success; a zero id, no content context or an absent record leaves
    // the caller's value as it was.
    static bool Find(uint32_t type, uint32_t id, KennelRecord* out) {
        if (!id || !ContentContext() || !ContentContext()->FindByDataId(type, id))
            return false;
        *out = KennelRecord{id, 0};
        return true;
    }
};

// Stands in whenever no other source is installed, so CharCliGetKennelContent can return a
// reference and its callers need no null test.
CContentKennelRecords s_contentRecords;
IKennelContent* s_content = nullptr;
IKennelContexts* s_kennelContexts = nullptr;

// Flipping the lowest bit pairs 0 with 1 and 2 with 3. Slot 4 (no active pet) would give 5, past
// the slot array, so callers rule it out first.
uint32_t PairedPetSlot(uint32_t equipSlot) { return equipSlot ^ 1u; }

// Logs a refused request and hands back the result for the caller to return. The file and line
// logged are those of this helper, so the check text is what tells one refusal from another.
bool Refused(const char* check) { return DataCheckFailed(__FILE__, __LINE__, "kennel: %s", check); }

}  // namespace

// The pointer is borrowed and is read again on each use, so a change takes effect at once for
// kennels that already exist.
void CharCliSetKennelContent(IKennelContent* content) { s_content = content; }
// Each kennel copies this pointer when it is built and uses it again in its destructor, so the
// object must outlive every kennel made while it was installed.
void CharCliSetKennelContexts(IKennelContexts* contexts) { s_kennelContexts = contexts; }
IKennelContent& CharCliGetKennelContent() { return s_content ? *s_content : s_contentRecords; }

// ---- Life cycle ----

CKennel::CKennel(CCharacter* owner, uint32_t valueA, uint32_t petMode, const uint32_t* unlockWords,
                 uint32_t wordCount)
    : m_valueA(valueA), m_petMode(petMode), m_contexts(s_kennelContexts), m_owner(owner) {
    ASSERTMSG(owner, "m_ownerCharacter");
    // Word i holds the bits of companion ids 32*i to 32*i+31, the layout that IsCompanionUnlocked
    // and UnlockCompanion use. With a count of 0 the array is not read.
    for (uint32_t i = 0; i < wordCount; ++i)
        m_unlocked.Add(unlockWords[i]);
    // All five are created up front, so GetRangerPetRecharge can dereference its entry whichever
    // slot is active.
    for (CSharedRecharge*& recharge : m_recharges)
        recharge = CSharedRecharge::Create();
    // Registration comes last, when the unlock words and recharges are in place for whatever the
    // context calls back.
    if (m_contexts)
        m_contexts->AddPvpKennel(this);
}

CKennel::~CKennel() {
    // Listeners get the kennel while its state is still whole and must unregister inside this
    // call; the assertion that follows checks that they did.
    Notify(&IKennelNotify::OnKennelDestroyed);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
    // Goes through the contexts stored at construction, not the ones installed now, so the kennel
    // leaves the same list it joined.
    if (m_contexts)
        m_contexts->RemovePvpKennel(this);
    // A pet's skill bar may still hold one; it goes with the last holder.
    for (CSharedRecharge*& recharge : m_recharges)
        std::exchange(recharge, nullptr)->Release();
}

// Slots 0 to 3 each have their own recharge, so a pet's cooldown stays with its slot across swaps.
// With no active pet the index is 4, the fifth object.
CSkillbarRecharge& CKennel::GetRangerPetRecharge() const { return m_recharges[RechargeIndex()]->Get(); }

namespace {

// The pet's side of the palette rules: a pet has no items, build, effects
// or requirements of its own, every skill counts as held and ready, and
// its levels are its master's.
class CPetSkillQuery final : public ISkillbarOwner {
public:
    // Built on the stack for one palette lookup. It borrows the owner, and the caller picks the
    // effective level because the two users take it from different stats.
    CPetSkillQuery(const CCharacter* owner, uint32_t effectiveLevel) : m_owner(owner), m_level(effectiveLevel) {}
    bool HasEnduranceForSkill(const void*) const override { return true; }
    bool HasHealthForSkill(const void*) const override { return true; }
    bool HasResourceForSkill(const void*) const override { return false; }
    bool HasSlot10Skill() const override { return true; }
    bool IsSkillReady(const void*) const override { return true; }
    bool QueryOwner3(uint32_t, uint32_t, uint32_t) const override { return true; }
    // The locale of the owner's skill bar (land: no water state is kept).
    uint32_t GetLocale() const override { return 0; }
    uint32_t GetStanceClass() const override { return 0; }
    uint32_t GetEffectiveLevel() const override { return m_level; }
    // Read from the owner's stats on each call, while GetEffectiveLevel returns the number fixed
    // at construction. An owner without core stats counts as level 0.
    uint32_t GetLevel() const override {
        const CCoreStats* stats = m_owner->GetCoreStats();
        return stats ? stats->GetSidekickLevel() : 0;
    }
    uint32_t IsMapNonDefaultMode() const override { return 2; }
    const void* GetItemPalette1() const override { return nullptr; }
    const void* GetItemPalette2() const override { return nullptr; }
    uint32_t GetItemWeaponType2() const override { return SKILLBAR_WEAPON_TYPE_NONE; }
    const void* GetItemPalette3() const override { return nullptr; }
    uint32_t GetItemWeaponType3() const override { return SKILLBAR_WEAPON_TYPE_NONE; }
    uint32_t GetCoreStatsProfession() const override { return 10; }
    uint32_t GetProfession() const override { return 17; }
    uint32_t GetContentWord1() const override { return 0; }
    uint32_t GetContentWord2() const override { return 0; }
    const void* GetSlotSkill(uint32_t) const override { return nullptr; }
    const void* GetBuildPalette(uint32_t, uint32_t) const override { return nullptr; }
    const void* GetBuildPaletteForSlot(uint32_t) const override { return nullptr; }
    bool HasEffect(uint32_t) const override { return false; }
    bool AllowFlaggedPalettes() const override { return true; }
    bool IsDeveloperView() const override { return false; }
    bool IsDowned() const override { return false; }
    bool PlayerHasSkill(const void*) const override { return true; }
    bool PlayerHasRequirementA(uint32_t) const override { return false; }
    bool PlayerHasRequirementB(uint32_t) const override { return false; }
    bool PlayerHasRequirementC(uint32_t) const override { return false; }

private:
    const CCharacter* m_owner;
    uint32_t m_level;
};

// Accepts a null palette, so callers can pass on the result of a slot lookup without testing it;
// the skill is then null too.
const void* PaletteSkill(const void* palette, uint32_t slot, const ISkillbarOwner& query) {
    return palette ? CharSkillbar::FindPaletteSkill(palette, slot, query) : nullptr;
}

// The palette of the weapon item that the companion's species names; null
// when it names none or the item carries no weapon palette.
const void* SpeciesWeaponPalette(const void* companion) {
    const void* species = ProgressContentSlot(companion, CharKennelSchema::COMPANION_SPECIES);
    // A companion without a species is logged as a data error, while a species without a weapon is
    // ordinary and gives null silently.
    DATA_CHECK(species, nullptr, "kennel: %s", "speciesDef");
    const void* item = ProgressContentSlot(species, CharKennelSchema::SPECIES_WEAPON);
    return item ? CharSkillbar::GetItemSkillPalette(item) : nullptr;
}

}  // namespace

// Walks the content database but passes each id through the virtual FindCompanion, so an installed
// source can leave out companions and fill in their kind.
void IKennelContent::ListCompanions(TArray<KennelRecord>* out) {
    out->Clear();
    const Content::CContext* content = ContentContext();
    uint32_t cursor = 0;
    // Without a content context the loop ends at once and the list stays empty. The cursor carries
    // the position from one call to the next and has to start at 0.
    while (const void* record = content ? content->GetNext(CHAR_KENNEL_COMPANION_CONTENT_TYPE, &cursor) : nullptr) {
        KennelRecord companion;
        if (FindCompanion(ProgressContentU32(record, ContentSchema::RECORD_DATA_ID), &companion))
            out->Add(companion);
    }
}

// The output is reset before anything is read, so a false return leaves an empty look and not the
// values of an earlier companion.
bool CharCliReadCompanionLook(const void* companionRecord, KennelCompanionLook* out) {
    *out = KennelCompanionLook{};
    if (!companionRecord)
        return false;
    // The two portrait ids lie side by side, 4 bytes apart: i = 0 reads COMPANION_PORTRAIT and i =
    // 1 reads COMPANION_PORTRAIT + 4.
    for (uint32_t i = 0; i < 2; ++i) {
        // An id the art cannot name has no file and shows no portrait.
        const uint32_t file = ProgressContentU32(companionRecord, CharKennelSchema::COMPANION_PORTRAIT + 4 * i);
        // A rejected id is logged and its portrait stays 0, which means none; the other portrait
        // and the texts are still read.
        if (DATA_CHECK_OK(FileIdArtNameable(file), "kennel: companion portrait file %08x", file))
            out->portraits[i] = file;
    }
    out->descriptionText = ProgressContentU32(companionRecord, CharKennelSchema::COMPANION_DESCRIPTION);
    const void* species =
        ProgressContentSlot(companionRecord, CharKennelSchema::COMPANION_SPECIES, CharKennelSchema::SPECIES_BYTES);
    out->hasSpecies = species != nullptr;
    out->speciesNameText = ProgressContentU32(species, CharKennelSchema::SPECIES_NAME);
    out->speciesFlags = ProgressContentU32(species, CharKennelSchema::SPECIES_FLAGS);
    return true;
}

// A true return means only that the companion's record was found. Each skill can still be null, so
// callers test every output they asked for.
bool CKennel::GetPetSkills(const KennelRecord& companion, const void** companionSkill, const void** weaponSkill5,
                           const void** weaponSkill6, const void** weaponSkill7) const {
    // The order matters: index 0 is the companion skill, and indices 1 to 3 must line up with
    // weapon slots 5 to 7 for the loop further down.
    const void** outs[] = {companionSkill, weaponSkill5, weaponSkill6, weaponSkill7};
    for (const void** out : outs)
        if (out)
            *out = nullptr;
    const void* record = CharCliGetKennelContent().GetCompanionRecord(companion.id);
    DATA_CHECK(record, false, "kennel: companion %u: %s", companion.id, "companionDef");
    const CCoreStats* stats = m_owner->GetCoreStats();
    // The effective level is the owner's level for the current map, or 0 when the owner has no
    // core stats.
    const CPetSkillQuery query(m_owner, stats ? stats->GetLevelForMap() : 0);
    if (companionSkill)
        *companionSkill = PaletteSkill(ProgressContentSlot(record, CharKennelSchema::COMPANION_PALETTE),
                                       CHAR_KENNEL_PET_SKILL_SLOT, query);
    // The species and its weapon are looked up only when a weapon skill is wanted, so a caller
    // after the companion skill alone does not trigger the missing species log.
    if (weaponSkill5 || weaponSkill6 || weaponSkill7) {
        const void* weapon = SpeciesWeaponPalette(record);
        // Index i maps to palette slot 4 + i: 1 gives 5, 2 gives 6 and 3 gives 7. Outputs passed
        // as null are skipped.
        for (uint32_t i = 1; i < 4; ++i)
            if (outs[i])
                *outs[i] = PaletteSkill(weapon, 4 + i, query);
    }
    return true;
}

const void* CKennel::GetActivePetSkill() const {
    // An id of 0 comes back both with no active pet and with an active slot that has no companion.
    // Both are normal states, so they return null without a log.
    const KennelRecord companion = GetActiveCompanionDef();
    if (!companion)
        return nullptr;
    const void* record = CharCliGetKennelContent().GetCompanionRecord(companion.id);
    DATA_CHECK(record, nullptr, "kennel: companion %u: %s", companion.id, "companionDef");
    const CCoreStats* stats = m_owner->GetCoreStats();
    // Uses the owner's GetLevel, where GetPetSkills uses GetLevelForMap, so the two methods can
    // hand different levels to the palette rules for the same companion.
    const CPetSkillQuery query(m_owner, stats ? stats->GetLevel() : 0);
    return PaletteSkill(ProgressContentSlot(record, CharKennelSchema::COMPANION_PALETTE), CHAR_KENNEL_PET_SKILL_SLOT,
                        query);
}

// Callers update the active slot first, because the owner's bar takes its pet skill from it. Null
// means no pet bar to rebuild, as on deactivation.
void CKennel::RebuildSkillbars(CCharacter* pet) const {
    if (pet) {
        if (CSkillbar* bar = pet->GetSkillbar())
            bar->RebuildSlotSkills();
        else
            DataCheckFailed(__FILE__, __LINE__, "kennel: pet %u: %s", pet->GetAgentId(), "skillbar");
    }
    // An owner without a skill bar is skipped silently, unlike a pet without one, which is logged.
    if (CSkillbar* bar = m_owner->GetSkillbar())
        bar->RebuildSlotSkills();
}

bool CKennel::RegisterNotify(IKennelNotify* notify) {
    ASSERTMSG(notify, "handler");
    // A listener is held at most once, so each change reaches it once and a single
    // UnregisterNotify removes it.
    if (m_notifier.IsRegistered(notify))
        return false;
    m_notifier.Add(notify);
    return true;
}

bool CKennel::UnregisterNotify(IKennelNotify* notify) {
    ASSERTMSG(notify, "handler");
    return m_notifier.Remove(notify);
}

// ---- Questions ----

bool CKennel::CanSwapPet() {
    // With no pet out the countdown is not consulted and there is no paired slot to look at, so
    // the answer is yes at once.
    if (m_activeSlot == CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS)
        return true;
    if (GetSwapCountdownProgress() < 1.0f)
        return false;
    // A swap goes to the other slot of the same pair: with slot 2 active, slot 3 must hold a
    // companion. What slots 0 and 1 hold makes no difference.
    return static_cast<bool>(m_slots[PairedPetSlot(m_activeSlot)].companion);
}

// Differs from CanSwapPet in three ways: having no active pet gives false, the paired slot is not
// examined, and the owner must not have FLAG_STATE_20 set.
bool CKennel::CanSwapPetNow() {
    if (m_activeSlot == CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS || GetSwapCountdownProgress() < 1.0f)
        return false;
    return (m_owner->GetFlags() & CCharacter::FLAG_STATE_20) == 0;
}

uint32_t CKennel::GetSwapCountdownRemaining() const {
    const uint32_t now = TimeGetMs();
    // Wrapping millisecond clock: compare by difference.
    const int32_t left = static_cast<int32_t>(m_countdownEnd - now);
    // Example across the clock's wrap: with the end at 0x00000010 and now at 0xFFFFFFF0, the
    // difference is 0x20, so 32 ms remain. An end already passed gives a negative difference and
    // therefore 0.
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

float CKennel::GetSwapCountdownProgress() {
    // Equal start and end mean that no countdown is running. This is the initial state, the state
    // after expiry and the result of a countdown of 0 ms, and it keeps the division below from
    // having a zero length.
    if (m_countdownEnd == m_countdownStart)
        return 1.0f;
    const uint32_t length = m_countdownEnd - m_countdownStart;
    // Unsigned subtraction stays correct when the clock wraps between the start and now. Started
    // at 1000 with the end at 5000, a call at 2000 gives 1000 / 4000 = 0.25.
    const uint32_t gone = TimeGetMs() - m_countdownStart;
    if (gone >= length) {
        // Collapsing the interval records that the countdown is over. Otherwise the elapsed time
        // would start again from 0 once the millisecond clock had gone all the way round. This
        // write is why the method and its callers are not const.
        m_countdownEnd = m_countdownStart;
        return 1.0f;
    }
    return static_cast<float>(gone) / static_cast<float>(length);
}

CCharacter* CKennel::GetActiveRangerPetCharacter() const {
    if (m_activeSlot == CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS)
        return nullptr;
    // Looks the agent up on every call, and not with the finalized lookup that ActivatePet
    // demands, so the result should be used at once and not stored.
    return CharClientContext()->CharacterGet(m_slots[m_activeSlot].petAgentId);
}

KennelRecord CKennel::GetActiveCompanionDef() const {
    return m_activeSlot == CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS ? KennelRecord{} : m_slots[m_activeSlot].companion;
}

KennelRecord CKennel::GetCompanionDef(uint32_t equipSlot) const {
    return equipSlot < CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS ? m_slots[equipSlot].companion : KennelRecord{};
}

// Returns a pointer into the slot itself. A later SetPetSlot overwrites that text in place, so a
// caller that needs the name for longer must copy it.
const char16_t* CKennel::GetPetName(uint32_t equipSlot) const {
    if (equipSlot >= CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS || !m_slots[equipSlot].name[0])
        return nullptr;
    return m_slots[equipSlot].name;
}

KennelRecord CKennel::GetSectorDef(uint32_t equipSlot) const {
    return equipSlot < CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS ? m_slots[equipSlot].sector : KennelRecord{};
}

bool CKennel::IsCompanionUnlocked(const KennelRecord& companion) const {
    if (!companion)
        return false;
    // Tested before the bits, so a companion of the mode kind counts as unlocked on such maps even
    // when its bit is clear. The kind comes from the record passed in and is not looked up here.
    if (companion.kind == CHAR_KENNEL_COMPANION_KIND_MODE && CharCliGetKennelContent().IsMapNonDefaultMode())
        return true;
    // Id 70 is in word 2 at bit 6. The array grows only as far as needed, so a word past its end
    // means that none of its 32 companions is unlocked.
    const uint32_t word = companion.id / 32;
    return word < m_unlocked.Count() && (m_unlocked[word] >> (companion.id % 32) & 1u) != 0;
}

bool CKennel::IsOwnedAgent(const CAgent* agent) const {
    ASSERTMSG(agent, "agent");
    if (agent->GetType() == AGENT_TYPE_GADGET) {
        // The turret id is tested for zero first, because 0 means no turret and must not match an
        // agent. This check works without the contexts.
        if (m_turretAgentId && agent->GetAgentId() == m_turretAgentId)
            return true;
        if (!m_contexts)
            return false;
        bool owned = false;
        if (!m_contexts->GetGadgetOwnership(agent->GetAgentId(), &owned)) {
            DataCheckFailed(__FILE__, __LINE__, "kennel: agent %u: %s", agent->GetAgentId(), "gadget");
            return false;
        }
        // The gadget's ownership answer counts only for the kennel of the character being
        // controlled; for other owners the result is false whatever the gadget reports.
        return CharClientContext()->GetControlledCharacter() == m_owner && owned;
    }
    if (agent->GetCategory() != AGENT_CATEGORY_CHAR)
        return false;
    // The walk starts at the agent's own character, so the owner's own agent counts as owned when
    // the owner has no master.
    const CCharacter* master = CharClientContext()->CharacterFind(agent);
    if (!master)
        return false;
    // The masters come from the server and may form a cycle: Brent's walk
    // stops at the first repeat without memory of its own.
    const CCharacter* mark = master;
    // The mark jumps to the current character after 1, 2, 4, 8 and so on steps. In a cycle A, B, A
    // the first step moves the mark to B, the second reaches A, and the third meets B again and
    // returns false.
    unsigned power = 1, steps = 0;
    while (const CCharacter* next = master->GetMaster()) {
        master = next;
        if (master == mark)
            return false;
        if (++steps == power) {
            mark = master;
            power *= 2;
            steps = 0;
        }
    }
    // Only the last character of the chain is compared, the one without a master; passing through
    // the owner on the way does not count.
    return master == m_owner;
}

CAgent* CKennel::GetTurret() const { return m_turretAgentId ? AgentGet(m_turretAgentId) : nullptr; }

// ---- Requests ----

bool CKennel::RequestPetSwap() {
    // Only the countdown is checked before sending. Whether the paired slot holds a companion is a
    // question for CanSwapPet.
    if (GetSwapCountdownProgress() < 1.0f)
        return false;
    return CharRequestSend(CharMsgCli80{80, 0});
}

// Sends the same message as RequestPetSwap with its second field set to 1, and does not look at
// the countdown.
bool CKennel::RequestPetSwapForced() { return CharRequestSend(CharMsgCli80{80, 1}); }

bool CKennel::TogglePetMode() {
    // Gives the opposite parity as 0 or 1: mode 0 wraps to 0xFFFFFFFF and masks to 1, and mode 1
    // gives 0.
    const uint32_t mode = (m_petMode - 1) & 1u;
    // The mode changes here and listeners hear of it before the request leaves. The return value
    // tells only whether the request was sent, and the local mode stays changed either way.
    if (mode != m_petMode) {
        m_petMode = mode;
        Notify(&IKennelNotify::OnPetModeChanged);
    }
    return CharRequestSend(CharMsgCli83{83, static_cast<uint8_t>(mode)});
}

bool CKennel::RequestPetAction() { return CharRequestSend(CharMsgCli82{82}); }

bool CKennel::SendPetCommand(uint32_t command, const CAgent* target) {
    if (command >= CHAR_KENNEL_RANGER_PET_COMMANDS)
        return Refused("command < CHAR_KENNEL_RANGER_PET_COMMANDS");
    // No target is sent as agent id 0. The range check above also ensures that the command fits
    // the message's byte.
    return CharRequestSend(CharMsgCli81{81, static_cast<uint8_t>(command), target ? target->GetAgentId() : 0});
}

bool CKennel::RequestSetCompanion(uint32_t equipSlot, const KennelRecord& companion) {
    if (equipSlot >= CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS)
        return Refused("equipSlot < CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS");
    if (!companion)
        return Refused("companionDef");
    return CharRequestSend(CharMsgCli84{84, static_cast<uint8_t>(equipSlot), companion.id});
}

bool CKennel::RequestRenamePet(uint32_t equipSlot, const char16_t* name) {
    if (equipSlot >= CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS)
        return Refused("equipSlot < CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS");
    if (!name || !name[0])
        return Refused("name && name[0]");
    // The limit leaves room for the terminator: 31 characters pass and 32 are refused.
    if (StrLen(name) >= CHAR_KENNEL_PET_NAME_CHARS)
        return Refused("name of at most 31 characters");
    return CharRequestSend(CharMsgCli85{85, static_cast<uint8_t>(equipSlot), name});
}

bool CKennel::SetPetMode(uint32_t mode) {
    // The mode travels as one byte, so a larger value would be cut: 256 would be sent as 0 while
    // the kennel held 256.
    if (mode > 255)
        return Refused("mode < 256");
    if (mode != m_petMode) {
        m_petMode = mode;
        Notify(&IKennelNotify::OnPetModeChanged);
    }
    return CharRequestSend(CharMsgCli83{83, static_cast<uint8_t>(mode)});
}

// ---- Changes from the server ----

void CKennel::SetValueA(uint32_t value) {
    if (value == m_valueA)
        return;
    m_valueA = value;
    Notify(&IKennelNotify::OnKennelValueAChanged);
}

void CKennel::SetPetModeFromServer(uint32_t mode) {
    // When the server confirms a mode that TogglePetMode or SetPetMode has already applied,
    // nothing changes and listeners are not told a second time.
    if (mode == m_petMode)
        return;
    m_petMode = mode;
    Notify(&IKennelNotify::OnPetModeChanged);
}

// Replaces a countdown that is still running. Listeners are not told, so whoever shows the
// countdown has to poll its progress or remaining time.
void CKennel::StartSwapCountdown(uint32_t milliseconds) {
    m_countdownStart = TimeGetMs();
    m_countdownEnd = m_countdownStart + milliseconds;
}

void CKennel::NotifyControlledKennel() { Notify(&IKennelNotify::OnControlledKennel); }

bool CKennel::UnlockCompanion(const KennelRecord& companion) {
    DATA_CHECK(companion, false, "kennel: %s", "companionDef");
    // Also bounds the growth of the bit array: the highest id, 65535, is in word 2047, so it never
    // needs more than 2048 words.
    DATA_CHECK(companion.id < CHAR_KENNEL_COMPANION_IDS, false, "kennel: companion %u", companion.id);
    const uint32_t word = companion.id / 32;
    // The gap is filled with zero words, so every companion between the old end and this one stays
    // locked.
    while (m_unlocked.Count() <= word)
        m_unlocked.Add(0);
    m_unlocked[word] |= 1u << (companion.id % 32);
    // Sent even when the bit was already set, so a listener can hear of the same companion more
    // than once.
    Notify(&IKennelNotify::OnCompanionUnlocked, companion);
    return true;
}

// Replaces the slot's companion, sector and name but leaves the active slot and the pet's agent id
// alone; those belong to ActivatePet.
bool CKennel::SetPetSlot(uint32_t equipSlot, const char16_t* name, const KennelRecord& companion,
                         const KennelRecord& sector) {
    DATA_CHECK(equipSlot < CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS, false, "kennel: %s",
               "equipSlot < CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS");
    const bool hasName = name && name[0];
    if (hasName) {
        // Checked before the first write, so a bad name refuses the whole update, companion and
        // sector included.
        DATA_CHECK(StrLen(name) < CHAR_KENNEL_PET_NAME_CHARS && TextValidateLiteral(name), false,
                   "kennel: bad pet name");
    }
    PetSlot& slot = m_slots[equipSlot];
    // Collects the differences so that listeners get one call with the slot complete, however many
    // fields changed, and none for a repeat of the same data.
    bool changed = false;
    if (!(slot.sector == sector)) {
        slot.sector = sector;
        changed = true;
    }
    if (!(slot.companion == companion)) {
        slot.companion = companion;
        changed = true;
    }
    if (!hasName) {
        if (slot.name[0]) {
            slot.name[0] = 0;
            changed = true;
        }
    } else if (StrCmp(slot.name, name) != 0) {
        // The extra unit copies the terminator. The length check above allows at most 31
        // characters, so 32 units just fill the array.
        std::memcpy(slot.name, name, (StrLen(name) + 1) * sizeof(char16_t));
        changed = true;
    }
    if (changed)
        Notify(&IKennelNotify::OnPetSlotChanged, equipSlot);
    return true;
}

// Activation and deactivation must alternate. To go from slot 0 to slot 1 the kennel needs (4, 0)
// first and then (1, agent); a direct second activation is refused.
bool CKennel::ActivatePet(uint32_t equipSlot, uint32_t petAgentId) {
    const bool none = equipSlot == CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS;
    DATA_CHECK(equipSlot <= CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS, false, "kennel: pet slot %u", equipSlot);
    // Slot 4 requires agent 0 and a real slot requires a nonzero agent, so (4, 7) and (2, 0) are
    // both refused.
    DATA_CHECK(none != (petAgentId != 0), false, "kennel: %s",
               "(equipSlot == CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS) != !!petAgentId");
    DATA_CHECK(none != (m_activeSlot == CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS), false, "kennel: %s",
               "(equipSlot == CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS) != "
               "(m_rangerPetActiveEquipSlot == CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS)");
    if (none) {
        // The old slot is kept because listeners receive it and its agent id is still to be
        // cleared. During the notification the kennel already reports no active pet.
        const uint32_t previous = std::exchange(m_activeSlot, CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS);
        Notify(&IKennelNotify::OnPetDeactivated, previous);
        m_slots[previous].petAgentId = 0;
        RebuildSkillbars(nullptr);
        return true;
    }
    // The pet must be known before the slot becomes active: a slot marked
    // active without its pet would refuse the next deactivation.
    CContext* context = CharClientContext();
    CCharacter* pet = context->CharacterFindFinalized(petAgentId);
    if (!pet) {
        return DataCheckFailed(__FILE__, __LINE__, "kennel: %s",
                               context->CharacterGet(petAgentId)
                                   ? "Pet character not found on activate, but unsafe one was."
                                   : "Pet character not found on activate, not even unsafe.");
    }
    // Slot and agent id are both set before the rebuild and the notification, so the owner's bar
    // and the listeners find the new pet through the kennel's own getters.
    m_activeSlot = equipSlot;
    m_slots[equipSlot].petAgentId = petAgentId;
    // A pet without a skill bar is still out; only its rebuild is skipped.
    RebuildSkillbars(pet);
    // Comes after the rebuild, so listeners see finished bars. On deactivation the order is the
    // reverse: they are told before the owner's bar is rebuilt.
    Notify(&IKennelNotify::OnPetActivated, equipSlot);
    return true;
}

void CKennel::SetTurret(uint32_t turretAgentId) {
    if (turretAgentId == m_turretAgentId)
        return;
    // The old gadget is told first, so two gadgets are never marked as this kennel's turret at
    // once. A failure is only logged and does not stop the change.
    if (m_contexts && m_turretAgentId)
        DATA_CHECK_OK(m_contexts->TellGadgetTurret(m_turretAgentId, false), "kennel: turret %u: %s", m_turretAgentId,
                      "gadget && turret");
    // Stored even when no contexts are installed or the gadget cannot be told; GetTurret and
    // IsOwnedAgent rely on this id alone.
    m_turretAgentId = turretAgentId;
    if (m_contexts && turretAgentId)
        DATA_CHECK_OK(m_contexts->TellGadgetTurret(turretAgentId, true), "kennel: turret %u: %s", turretAgentId,
                      "gadget && turret");
}

bool CKennel::CheckPvpState() const { return !(m_contexts && m_contexts->PvpQuery38()); }

// ---- The character's kennel ----

CKennel* CCharacter::CreateKennel(uint32_t valueA, uint32_t petMode, const uint32_t* unlockWords,
                                  uint32_t wordCount) {
    // A second creation is refused with null and the existing kennel stays, so null does not mean
    // that the character has none.
    DATA_CHECK(!m_kennel, nullptr, "character %u: %s", m_agentId, "!m_kennel");
    m_kennel = MemNew<CKennel>(MemCategoryGetCharClient(), this, valueA, petMode, unlockWords, wordCount);
    return m_kennel;
}

bool CCharacter::DestroyKennel() {
    DATA_CHECK(m_kennel, false, "character %u: %s", m_agentId, "m_kennel");
    // The member is cleared before the destructor runs, so while OnKennelDestroyed goes out the
    // character already has no kennel. Listeners must use the kennel pointer they are handed.
    MemDelete(std::exchange(m_kennel, nullptr));
    return true;
}

}  // namespace CharClient
