// The profession mechanic: stored values.

#include "Vara/Char/Cli/CharCliSkillShells.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Char/CharProfession.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentValue.h"

namespace CharClient {

namespace {

// Holds the state of a character's profession mechanic, with one class serving all kinds; the kind
// decides how stored values are read. The setters keep a maximum, a value and, for some kinds, a
// rate with the time it was set, and GetResourceValue works out the present value from these, so
// no regular update is needed. SetState and SetLegends tell the listeners and then rebuild the
// skill bar. Kind G adds a pair of legends, their model preloads through a shared service, and a
// swap cooldown. HasResource and IsSkillSlotEnabled answer from this state.
ILegendModelPreloads* s_legendPreloads = nullptr;

bool IsLegend(uint32_t state) { return state >= CHAR_PROFESSION_LEGEND_FIRST && state <= CHAR_PROFESSION_LEGEND_LAST; }

// Entry 0 stands for no entry. A missing configuration value also gives null.
const void* ResourceDefOfEntry(uint32_t entry) {
    const ContentValueCell* cell = entry ? ContentConfigGetValue(entry) : nullptr;
    return cell ? ContentValueGetRecord(*cell, CHAR_PROFESSION_RESOURCE_TYPE) : nullptr;
}

// The upkeep a second that the skill of the character's running skill
// order pays; 0 without one.
float RunningSkillUpkeep(const CCharacter* character) {
    // The casting order gives only a description, so the definition is looked up by its id to read
    // the upkeep. Missing content or an unknown id counts as 0 too.
    const CharSkillDesc* desc = character->GetOrders().GetCastingSkillDef();
    const Content::CContext* content = ContentContext();
    const void* skill = desc && content ? content->GetSkillDef(desc->id) : nullptr;
    return skill ? SkillGetUpkeep(skill) : 0.0f;
}

}  // namespace

// Not owned. Installing a service preloads nothing by itself; each profession asks for its models
// at its next PreloadLegendModels call.
void CharCliSetLegendModelPreloads(ILegendModelPreloads* preloads) { s_legendPreloads = preloads; }

CProfession::CProfession(uint32_t kind, const uint8_t* legends, uint32_t legendCount) : m_kind(kind) {
    ASSERT(kind <= PROF_KIND_DEFAULT);
    // The copy below takes the size of the whole member array and not legendCount, so a shorter
    // source would be read past its end. Null keeps the default legends.
    ASSERTMSG(!legends || legendCount == CHAR_PROFESSION_LEGENDS, "legendCount == arrsize(m_legends)");
    if (legends)
        std::memcpy(m_legends, legends, sizeof m_legends);
}

// Listeners are told while all members still exist, so they may query the profession from the
// callback. Each IProfessionNotify listener must be unregistered by the end of
// OnProfessionDestroyed, or the assert fires.
CProfession::~CProfession() {
    if (m_kind == PROF_KIND_G) {
        m_reckonerNotifier.Notify(&IProfessionReckonerNotify::OnReckonerDestroyed, this);
        ReleaseLegendModels();
    }
    m_notifier.Notify(&IProfessionNotify::OnProfessionDestroyed, this);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
}

void CProfession::AddNotify(IProfessionNotify* notify) {
    ASSERTMSG(notify, "handler");
    // Registering twice has no effect, so a listener hears each change once.
    if (!m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

// Kind H uses its override record only in the override state and otherwise falls through to its
// configuration entry. Kind F has a resource in one state only.
const void* CProfession::GetResourceDef() const {
    if (m_kind == PROF_KIND_H && m_state == CHAR_PROFESSION_STATE_H_OVERRIDE && m_overrideRecord)
        return m_overrideRecord;
    if (m_kind == PROF_KIND_F && m_state != CHAR_PROFESSION_STATE_F_RESOURCE)
        return nullptr;
    // Must come before the table lookup at the end, so that the default kind is not used as an
    // index there.
    if (m_kind == PROF_KIND_DEFAULT)
        return nullptr;
    if (m_kind == PROF_KIND_G)  // the legend in use: the second in state 12
        return GetLegendResourceDef(m_legends[m_state == CHAR_PROFESSION_SLOT_SWAP_LEGEND ? 1 : 0]);
    return ResourceDefOfEntry(CHAR_PROFESSION_RESOURCE_ENTRIES[m_kind]);
}

const void* CProfession::GetLegendResourceDef(uint32_t legend) {
    return IsLegend(legend) ? ResourceDefOfEntry(CharProfessionGetReckonerPaletteConfig(legend)) : nullptr;
}

bool CProfession::SelectLegend(const void* record, uint32_t slot) const {
    if (m_kind != PROF_KIND_G || !record ||
        (slot != CHAR_PROFESSION_SLOT_SWAP_LEGEND && slot != CHAR_PROFESSION_SLOT_LEGEND_SPARE))
        return false;
    // The request carries the legend's number, so the record is matched against each legend's
    // definition to find it. Nothing changes locally; a record that matches none is refused and
    // not sent.
    for (uint32_t legend = CHAR_PROFESSION_LEGEND_FIRST; legend <= CHAR_PROFESSION_LEGEND_LAST; ++legend) {
        if (GetLegendResourceDef(legend) == record) {
            const uint8_t flag = slot == CHAR_PROFESSION_SLOT_LEGEND_SPARE ? 0 : 1;
            return CharRequestSend(CharMsgCli121{121, flag, static_cast<uint8_t>(legend)});
        }
    }
    return CharRequestRefuse(121, "Failed to find Legend");
}

// For kind B the attunement number is itself the state number, so a valid one goes straight to
// SetState.
bool CProfession::SetAttunement(uint32_t attunement) {
    if (m_kind != PROF_KIND_B || attunement < CHAR_PROFESSION_ATTUNEMENT_FIRST || attunement > CHAR_PROFESSION_ATTUNEMENT_LAST)
        return false;
    return SetState(attunement);
}

bool CProfession::CanSwapToAttunement(uint32_t attunement) const {
    if (m_kind != PROF_KIND_B || attunement < CHAR_PROFESSION_ATTUNEMENT_FIRST || attunement > CHAR_PROFESSION_ATTUNEMENT_LAST)
        return false;
    // Without an owner there is no bar to ask, and the swap is allowed.
    if (!m_owner)
        return true;
    const CSkillbar* bar = m_owner->GetSkillbar();
    // An attunement's skill sits in slot 11 plus its number, so number 2 looks at slot 13.
    // IsSkillSlotEnabled uses the same mapping.
    return bar && bar->GetSlotSkillDef(attunement + 11) != nullptr;
}

// Answers 0 for other kinds, without an owner or health, and for a maximum of 0, which would
// otherwise be divided by.
float CProfession::GetOwnerHealthFraction() const {
    const CHealth* health = m_kind == PROF_KIND_E && m_owner ? m_owner->GetHealth() : nullptr;
    return health && health->GetMaxHealth() > 0.0f ? health->GetHealth() / health->GetMaxHealth() : 0.0f;
}

bool CProfession::ListsSkillInState13Def(const void* skill) const {
    if (m_kind != PROF_KIND_H || !skill)
        return false;
    // The override record is taken in any state here, while GetResourceDef asks for the override
    // state as well.
    const void* def = m_overrideRecord ? m_overrideRecord : ResourceDefOfEntry(CHAR_PROFESSION_RESOURCE_ENTRIES[m_kind]);
    namespace CS = ContentSchema;
    const uint32_t entries = ProgressContentCount(def, CS::PALETTE_ENTRY_COUNT);
    for (uint32_t e = 0; e < entries; ++e) {
        const void* entry = ProgressContentElement(def, CS::PALETTE_ENTRIES, e, CS::PALETTE_ENTRY_BYTES);
        const uint32_t candidates = ProgressContentCount(entry, CS::PALETTE_ENTRY_CANDIDATE_COUNT);
        for (uint32_t c = 0; c < candidates; ++c) {
            const void* candidate = ProgressContentElement(entry, CS::PALETTE_ENTRY_CANDIDATES, c, CS::CANDIDATE_BYTES);
            // Compares record addresses, so the skill must come from the same loaded content as
            // the definition.
            if (ProgressContentSlot(candidate, CS::CANDIDATE_SKILL) == skill)
                return true;
        }
    }
    return false;
}

void CProfession::PreloadLegendModels() {
    // Preloads already held must be released first, as SetLegends does; otherwise the flags could
    // not tell old ones from new.
    ASSERTMSG(!m_preloaded, "!m_flags.TestBits(FLAG_HAS_PRELOADS_A | FLAG_HAS_PRELOADS_B)");
    if (!s_legendPreloads || !m_owner || !m_owner->GetAgent())
        return;
    // The object's address identifies it to the service, and ReleaseLegendModels builds the same
    // token, so the object must not move in between.
    const uint64_t token = reinterpret_cast<uintptr_t>(this);
    for (unsigned i = 0; i < CHAR_PROFESSION_LEGENDS; ++i) {
        const uint32_t legend = m_legends[i];
        // The flag is set only when the service accepts the preload, so a refused one is never
        // released.
        if (IsLegend(legend) && legend != CHAR_PROFESSION_LEGEND_NO_MODEL && s_legendPreloads->PreloadLegendModel(legend, token))
            m_preloaded |= i ? FLAG_HAS_PRELOADS_B : FLAG_HAS_PRELOADS_A;
    }
}

void CProfession::ReleaseLegendModels() {
    const uint64_t token = reinterpret_cast<uintptr_t>(this);
    for (unsigned i = 0; i < CHAR_PROFESSION_LEGENDS; ++i) {
        // A preload outlives an uninstalled service only by its flag.
        if ((m_preloaded & (i ? FLAG_HAS_PRELOADS_B : FLAG_HAS_PRELOADS_A)) && s_legendPreloads)
            s_legendPreloads->ReleaseLegendModel(m_legends[i], token);
    }
    // Cleared even when the service is gone, so a later preload passes its assert.
    m_preloaded = 0;
}

// The result tells only whether the record changed. The byte is stored in either case, so a new
// byte with the same record returns false.
bool CProfession::SetOverride(const void* record, uint8_t value) {
    m_overrideByte = value;
    if (record == m_overrideRecord)
        return false;
    m_overrideRecord = record;
    return true;
}

void CProfession::SetLegends(const uint8_t (&legends)[CHAR_PROFESSION_LEGENDS]) {
    // Must come before the copy: models are released by the numbers in m_legends, and the new
    // numbers would release the wrong ones.
    ReleaseLegendModels();
    const uint8_t previousSecond = m_legends[1];
    // A swap is recognised when the old second legend is now first, whatever the new second is.
    // The IsLegend test keeps two empty places from counting as a swap.
    const bool swapped = IsLegend(previousSecond) && legends[0] == previousSecond;
    std::memcpy(m_legends, legends, sizeof m_legends);
    PreloadLegendModels();
    // Listeners run before the bar is rebuilt, so during this call its slots still hold the skills
    // of the old legends.
    m_reckonerNotifier.Notify(&IProfessionReckonerNotify::OnLegendsChanged, this, swapped);
    if (CSkillbar* bar = m_owner ? m_owner->GetSkillbar() : nullptr)
        bar->RebuildSlotSkills();
}

void CProfession::AddReckonerNotify(IProfessionReckonerNotify* notify) {
    ASSERTMSG(notify, "handler");
    if (!m_reckonerNotifier.IsRegistered(notify))
        m_reckonerNotifier.Add(notify);
}

// The slot's own recharge and the swap cooldown kept here are separate, and both must be over.
bool CProfession::CanSwapLegend() const {
    const CSkillbar* bar = m_kind == PROF_KIND_G && m_owner ? m_owner->GetSkillbar() : nullptr;
    return bar && !bar->IsSlotOrderRunning(CHAR_PROFESSION_SLOT_SWAP_LEGEND) &&
           !bar->IsSlotRecharging(CHAR_PROFESSION_SLOT_SWAP_LEGEND) && !GetSwapCooldownRemaining();
}

bool CProfession::SwapLegend() {
    if (!CanSwapLegend())
        return false;
    // For kind G, IsSkillSlotEnabled opens the swap slot only while this is set, so the slot is
    // usable for this one press. CanSwapLegend has already proved that the owner and its bar
    // exist.
    m_swapping = true;
    m_owner->GetSkillbar()->PressActivationInput(CHAR_PROFESSION_SLOT_SWAP_LEGEND, m_owner->GetAgent(), false);
    m_swapping = false;
    return true;
}

float CProfession::GetEnergyMaximum() const {
    const bool locked = m_owner && (m_owner->GetFlags() & CCharacter::FLAG_STATE_20);
    // The maximum counts double unless the owner's state flag is set: a stored 50 gives 100
    // without the flag, or without an owner, and 50 with it.
    return locked ? m_maximum : m_maximum * 2;
}

float CProfession::GetEnergyFraction() const {
    const float maximum = GetEnergyMaximum();
    return maximum > 0.0f ? GetResourceValue() / maximum : 0.0f;
}

float CProfession::GetSwapCooldownProgress() const {
    const uint32_t remaining = GetSwapCooldownRemaining();
    const uint32_t span = m_cooldownEnd - m_cooldownStart;
    // Runs from 0 to 1 and stays 1 when no cooldown runs. With 2500 ms left of 10000 it is 0.75.
    return remaining && span ? 1.0f - static_cast<float>(remaining) / static_cast<float>(span) : 1.0f;
}

bool CProfession::SetState(uint32_t state) {
    if (state >= CHAR_PROFESSION_STATES)
        return false;
    const uint32_t previous = m_state;
    m_state = state;
    // The new state is already in place when listeners run. Setting the same state again still
    // notifies and may rebuild the bar.
    m_notifier.Notify(&IProfessionNotify::OnProfessionStateChanged, this, previous);
    // The state decides which skills the profession slots hold: the
    // controlled character's bar, and for legends any owner's, follows.
    CSkillbar* bar = m_owner ? m_owner->GetSkillbar() : nullptr;
    if (bar && (m_kind == PROF_KIND_G || m_owner->IsControlled()))
        bar->RebuildSlotSkills();
    return true;
}

// Kinds C and H count on the process clock, F and G on the agent world's.
uint32_t CProfession::Now() const {
    return m_kind == PROF_KIND_F || m_kind == PROF_KIND_G ? AgentWorldGetTime() : TimeGetMs();
}

void CProfession::SetInts(uint32_t a, uint32_t b) {
    m_ints[0] = a, m_ints[1] = b;
    // A counter: the maximum, then the value (negative reads 0).
    const int32_t value = static_cast<int32_t>(b);
    m_maximum = static_cast<float>(a);
    // Negative values are ruled out before the unsigned comparison, where they would look huge and
    // give the maximum. With a maximum of 10, 15 is stored as 10 and -1 as 0.
    m_current = value < 0 ? 0.0f : static_cast<float>(static_cast<uint32_t>(value) > a ? a : static_cast<uint32_t>(value));
}

void CProfession::SetFloats(float a, float b, float c) {
    m_floats[0] = a, m_floats[1] = b, m_floats[2] = c;
    const auto clamp = [](float v, float hi) { return v < 0.0f ? 0.0f : v > hi ? hi : v; };
    // The meaning of the three floats depends on the kind. For the last branch, (100, 5, 40) means
    // maximum 100, rate 5 a second and value 40.
    if (m_kind == PROF_KIND_E) {  // value, maximum
        const float previous = m_current;
        m_maximum = b;
        m_current = clamp(a, b);
        m_notifier.Notify(&IProfessionNotify::OnProfessionValueChanged, this, previous, m_current);
    } else if (m_kind == PROF_KIND_G) {  // value, maximum, rate
        m_maximum = b;
        m_current = clamp(a, b);
        m_rate = c;
        // Value, rate and time belong together. The time must be set before the notification,
        // because GetResourceValue counts from it.
        m_updated = Now();
        m_reckonerNotifier.Notify(&IProfessionReckonerNotify::OnEnergyChanged, this, GetResourceValue(), m_maximum, m_rate);
    } else {  // maximum, rate, value
        m_maximum = a;
        m_current = clamp(c, a);
        m_rate = b;
        m_updated = Now();
    }
}

void CProfession::SetBytes(uint8_t a, uint8_t b) {
    m_bytes[0] = a, m_bytes[1] = b;
    m_maximum = a;
    m_current = b < a ? b : a;
}

float CProfession::GetResourceValue() const {
    const bool timed = m_kind == PROF_KIND_C || m_kind == PROF_KIND_F || m_kind == PROF_KIND_G || m_kind == PROF_KIND_H;
    const uint32_t now = timed ? Now() : 0;
    if (!now)
        return m_current;  // a clock that reads 0, or no clock
    // Adds the rate for the seconds since the last update: 40 at rate 5 is 50 after 2000 ms, held
    // between 0 and the maximum. The signed difference survives a wrap of the clock, and a time
    // slightly ahead gives a small negative span instead of a huge one.
    const float value = m_current + static_cast<float>(static_cast<int32_t>(now - m_updated)) * 0.001f * m_rate;
    return value < 0.0f ? 0.0f : value > m_maximum ? m_maximum : value;
}

float CProfession::GetResourceFraction() const {
    if (!(m_maximum > 0.0f))
        return 0.0f;
    // The stored value counts what is used up: 2 of 5 gives 0.6.
    if (m_kind == PROF_KIND_D)  // the byte counter fills the other way
        return (m_maximum - m_current) / m_maximum;
    return GetResourceValue() / m_maximum;
}

bool CProfession::HasResource(uint32_t amount, float upkeep) const {
    switch (m_kind) {
    case PROF_KIND_DEFAULT:
        return true;
    case PROF_KIND_G: {
        if (GetResourceValue() < static_cast<float>(amount))
            return false;
        // A skill without upkeep needs only the amount. Otherwise the current rate plus the margin
        // must reach the negated sum of both upkeeps: with -3 for this skill and -2 for the
        // running one, it must be at least 5.
        if (upkeep == 0.0f)
            return true;
        const float running = m_owner ? RunningSkillUpkeep(m_owner) : 0.0f;
        return m_rate + CHAR_PROFESSION_UPKEEP_MARGIN >= -(upkeep + running);
    }
    case PROF_KIND_D:
        // Compares against the unused part, and amounts above 1 are refused outright.
        return amount <= 1 && m_maximum - m_current >= static_cast<float>(amount);
    case PROF_KIND_E:
        // The amount is a percentage of the maximum: 30 passes at 40 of 120, a third.
        return m_maximum > 0.0f && m_current / m_maximum >= static_cast<float>(amount) / 100.0f;
    default:
        return GetResourceValue() >= static_cast<float>(amount);
    }
}

bool CProfession::IsSkillSlotEnabled(uint32_t slot) const {
    if (slot < 12 || slot > 16 || m_kind == PROF_KIND_DEFAULT)
        return false;
    switch (m_kind) {
    case PROF_KIND_B:  // the attunement's own slot is the one in use
        if (m_owner && m_owner->HasEffect(CHAR_PROFESSION_EFFECT_ALL_ATTUNEMENTS))
            return true;
        // State 2 closes slot 13 and leaves the other four open. A state outside the attunements
        // closes none.
        return !(m_state >= CHAR_PROFESSION_ATTUNEMENT_FIRST && m_state <= CHAR_PROFESSION_ATTUNEMENT_LAST &&
                 slot == 11 + m_state);
    case PROF_KIND_C: return slot <= 14;
    case PROF_KIND_F: return slot == 16;
    case PROF_KIND_G: return slot == 13 || (slot == CHAR_PROFESSION_SLOT_SWAP_LEGEND && m_swapping && CanSwapLegend());
    case PROF_KIND_H: return slot <= 13;
    case PROF_KIND_I: return slot <= 13 && m_state >= 6 && m_state <= 8;
    // Kinds without a case of their own have all five slots, 12 to 16, open.
    default: return true;
    }
}

void CProfession::StartSwapCooldown(uint32_t ms) {
    const uint32_t now = AgentWorldGetTime();
    // A zero length matters only while a cooldown runs: it then ends at once and the listeners
    // hear 0.
    if (!ms && !GetSwapCooldownRemaining())
        return;
    m_cooldownStart = now;
    m_cooldownEnd = now + ms;
    m_reckonerNotifier.Notify(&IProfessionReckonerNotify::OnSwapCooldownStarted, this, ms);
}

uint32_t CProfession::GetSwapCooldownRemaining() const {
    // The signed difference turns a passed end into a negative number: end 5000 at time 5300 gives
    // -300, so 0. It also holds across a clock wrap, for cooldowns shorter than 2^31 ms.
    const int32_t left = static_cast<int32_t>(m_cooldownEnd - AgentWorldGetTime());
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

}  // namespace CharClient
