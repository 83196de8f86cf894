// The profession mechanic: stored values.

#include "Vara/Char/Cli/CharCliSkillShells.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentValue.h"

namespace CharClient {

CProfession::CProfession(uint32_t kind, const uint8_t* legends, uint32_t legendCount) : m_kind(kind) {
    ASSERT(kind <= PROF_KIND_DEFAULT);
    ASSERTMSG(!legends || legendCount == CHAR_PROFESSION_LEGENDS, "legendCount == arrsize(m_legends)");
    if (legends)
        std::memcpy(m_legends, legends, sizeof m_legends);
}

CProfession::~CProfession() {
    if (m_kind == PROF_KIND_G)
        m_reckonerNotifier.Notify(&IProfessionReckonerNotify::OnReckonerDestroyed, this);
    m_notifier.Notify(&IProfessionNotify::OnProfessionDestroyed, this);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
}

void CProfession::AddNotify(IProfessionNotify* notify) {
    ASSERTMSG(notify, "handler");
    if (!m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

const void* CProfession::GetResourceDef() const {
    if (m_kind == PROF_KIND_H && m_state == CHAR_PROFESSION_STATE_H_OVERRIDE && m_overrideRecord)
        return m_overrideRecord;
    if (m_kind == PROF_KIND_F && m_state != CHAR_PROFESSION_STATE_F_RESOURCE)
        return nullptr;
    if (m_kind == PROF_KIND_DEFAULT)
        return nullptr;
    const uint32_t entry = CHAR_PROFESSION_RESOURCE_ENTRIES[m_kind];
    const ContentValueCell* cell = entry ? ContentConfigGetValue(entry) : nullptr;
    return cell ? ContentValueGetRecord(*cell, CHAR_PROFESSION_RESOURCE_TYPE) : nullptr;
}

bool CProfession::SetOverride(const void* record, uint8_t value) {
    m_overrideByte = value;
    if (record == m_overrideRecord)
        return false;
    m_overrideRecord = record;
    return true;
}

void CProfession::SetLegends(const uint8_t (&legends)[CHAR_PROFESSION_LEGENDS]) {
    const uint8_t previousSecond = m_legends[1];
    const bool swapped = previousSecond >= CHAR_PROFESSION_LEGEND_FIRST && previousSecond <= CHAR_PROFESSION_LEGEND_LAST &&
                         legends[0] == previousSecond;
    std::memcpy(m_legends, legends, sizeof m_legends);
    m_reckonerNotifier.Notify(&IProfessionReckonerNotify::OnLegendsChanged, this, swapped);
    if (CSkillbar* bar = m_owner ? m_owner->GetSkillbar() : nullptr)
        bar->RebuildSlotSkills();
}

void CProfession::AddReckonerNotify(IProfessionReckonerNotify* notify) {
    ASSERTMSG(notify, "handler");
    if (!m_reckonerNotifier.IsRegistered(notify))
        m_reckonerNotifier.Add(notify);
}

bool CProfession::CanSwapLegend() const {
    const CSkillbar* bar = m_kind == PROF_KIND_G && m_owner ? m_owner->GetSkillbar() : nullptr;
    return bar && !bar->IsSlotOrderRunning(CHAR_PROFESSION_SLOT_SWAP_LEGEND) &&
           !bar->IsSlotRecharging(CHAR_PROFESSION_SLOT_SWAP_LEGEND) && !GetSwapCooldownRemaining();
}

bool CProfession::SwapLegend() {
    if (!CanSwapLegend())
        return false;
    m_swapping = true;
    m_owner->GetSkillbar()->PressActivationInput(CHAR_PROFESSION_SLOT_SWAP_LEGEND, m_owner->GetAgent(), false);
    m_swapping = false;
    return true;
}

float CProfession::GetEnergyMaximum() const {
    const bool locked = m_owner && (m_owner->GetFlags() & CCharacter::FLAG_STATE_20);
    return locked ? m_maximum : m_maximum * 2;
}

bool CProfession::SetState(uint32_t state) {
    if (state >= CHAR_PROFESSION_STATES)
        return false;
    const uint32_t previous = m_state;
    m_state = state;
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
    m_current = value < 0 ? 0.0f : static_cast<float>(static_cast<uint32_t>(value) > a ? a : static_cast<uint32_t>(value));
}

void CProfession::SetFloats(float a, float b, float c) {
    m_floats[0] = a, m_floats[1] = b, m_floats[2] = c;
    const auto clamp = [](float v, float hi) { return v < 0.0f ? 0.0f : v > hi ? hi : v; };
    if (m_kind == PROF_KIND_E) {  // value, maximum
        const float previous = m_current;
        m_maximum = b;
        m_current = clamp(a, b);
        m_notifier.Notify(&IProfessionNotify::OnProfessionValueChanged, this, previous, m_current);
    } else if (m_kind == PROF_KIND_G) {  // value, maximum, rate
        m_maximum = b;
        m_current = clamp(a, b);
        m_rate = c;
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
    const float value = m_current + static_cast<float>(static_cast<int32_t>(now - m_updated)) * 0.001f * m_rate;
    return value < 0.0f ? 0.0f : value > m_maximum ? m_maximum : value;
}

float CProfession::GetResourceFraction() const {
    if (!(m_maximum > 0.0f))
        return 0.0f;
    if (m_kind == PROF_KIND_D)  // the byte counter fills the other way
        return (m_maximum - m_current) / m_maximum;
    return GetResourceValue() / m_maximum;
}

bool CProfession::HasResource(uint32_t amount) const {
    switch (m_kind) {
    case PROF_KIND_DEFAULT:
        return true;
    case PROF_KIND_D:
        return amount <= 1 && m_maximum - m_current >= static_cast<float>(amount);
    case PROF_KIND_E:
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
        return !(m_state >= 1 && m_state <= 4 && slot == 11 + m_state);
    case PROF_KIND_C: return slot <= 14;
    case PROF_KIND_F: return slot == 16;
    case PROF_KIND_G: return slot == 13 || (slot == CHAR_PROFESSION_SLOT_SWAP_LEGEND && m_swapping && CanSwapLegend());
    case PROF_KIND_H: return slot <= 13;
    case PROF_KIND_I: return slot <= 13 && m_state >= 6 && m_state <= 8;
    default: return true;
    }
}

void CProfession::StartSwapCooldown(uint32_t ms) {
    const uint32_t now = AgentWorldGetTime();
    if (!ms && !GetSwapCooldownRemaining())
        return;
    m_cooldownEnd = now + ms;
    m_reckonerNotifier.Notify(&IProfessionReckonerNotify::OnSwapCooldownStarted, this, ms);
}

uint32_t CProfession::GetSwapCooldownRemaining() const {
    const int32_t left = static_cast<int32_t>(m_cooldownEnd - AgentWorldGetTime());
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

}  // namespace CharClient
