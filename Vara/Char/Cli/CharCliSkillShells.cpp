// The profession mechanic, specialization and trait objects: stored values.

#include "Vara/Char/Cli/CharCliSkillShells.h"

#include <cstring>

#include "Core/Basics/Assert.h"

namespace CharClient {

CProfession::CProfession(uint32_t kind, const uint8_t* legends, uint32_t legendCount) : m_kind(kind) {
    ASSERT(kind < CHAR_PROFESSION_KINDS);
    ASSERTMSG(!legends || legendCount == CHAR_PROFESSION_LEGENDS, "legendCount == arrsize(m_legends)");
    if (legends)
        std::memcpy(m_legends, legends, sizeof m_legends);
}

CProfession::~CProfession() {
    m_notifier.Notify(&IProfessionNotify::OnProfessionDestroyed, this);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
}

void CProfession::AddNotify(IProfessionNotify* notify) {
    ASSERTMSG(notify, "handler");
    if (!m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

void CProfession::SetLegends(const uint8_t (&legends)[CHAR_PROFESSION_LEGENDS]) {
    std::memcpy(m_legends, legends, sizeof m_legends);
}

bool CProfession::SetState(uint32_t state) {
    if (state >= CHAR_PROFESSION_STATES)
        return false;
    m_state = state;
    return true;
}

bool CSpecializationMgr::SetSpecialization(uint32_t slot, uint32_t specializationId) {
    if (slot >= CHAR_SPECIALIZATION_SLOTS)
        return false;
    m_specs[slot] = specializationId;
    std::memset(m_traits[slot], 0, sizeof m_traits[slot]);
    return true;
}

bool CSpecializationMgr::SetMajorTrait(uint32_t slot, uint32_t traitSlot, uint32_t traitId) {
    if (slot >= CHAR_SPECIALIZATION_SLOTS || traitSlot >= CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS)
        return false;
    m_traits[slot][traitSlot] = traitId;
    return true;
}

void CSpecializationMgr::Replace(
    const uint32_t (&specializations)[CHAR_SPECIALIZATION_SLOTS],
    const uint32_t (&traits)[CHAR_SPECIALIZATION_SLOTS * CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS]) {
    std::memcpy(m_specs, specializations, sizeof m_specs);
    std::memcpy(m_traits, traits, sizeof m_traits);
}

bool CSpecializationMgr::Swap(uint32_t slotOne, uint32_t slotTwo) {
    if (slotOne == slotTwo || slotOne >= CHAR_SPECIALIZATION_SLOTS || slotTwo >= CHAR_SPECIALIZATION_SLOTS)
        return false;
    std::swap(m_specs[slotOne], m_specs[slotTwo]);
    for (unsigned i = 0; i < CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS; ++i)
        std::swap(m_traits[slotOne][i], m_traits[slotTwo][i]);
    return true;
}

uint32_t CSpecializationMgr::GetMajorTrait(uint32_t slot, uint32_t traitSlot) const {
    return slot < CHAR_SPECIALIZATION_SLOTS && traitSlot < CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS
               ? m_traits[slot][traitSlot]
               : 0;
}

int CTraitMgr::Find(const TArray<uint32_t>& list, uint32_t id) {
    for (unsigned i = 0; i < list.Count(); ++i)
        if (list[i] == id)
            return static_cast<int>(i);
    return -1;
}

bool CTraitMgr::Activate(uint32_t traitId) {
    if (IsTraitActive(traitId))
        return false;
    m_active.Add(traitId);
    return true;
}

bool CTraitMgr::Deactivate(uint32_t traitId) {
    const int at = Find(m_active, traitId);
    if (at < 0)
        return false;
    m_active.RemoveAt(static_cast<unsigned>(at));
    return true;
}

bool CTraitMgr::Equip(uint32_t traitId) {
    if (IsTraitEquipped(traitId))
        return false;
    m_equipped.Add(traitId);
    return true;
}

bool CTraitMgr::Unequip(uint32_t traitId) {
    const int at = Find(m_equipped, traitId);
    if (at < 0)
        return false;
    m_equipped.RemoveAt(static_cast<unsigned>(at));
    return true;
}

bool CTraitMgr::SetBit(uint32_t traitId) {
    if (traitId >= CHAR_TRAIT_ID_LIMIT)
        return false;
    m_bits.Set(traitId);
    return true;
}

void CTraitMgr::ReplaceSecondBits(const uint32_t* words, uint32_t count) {
    m_secondBits.SetCount(count);
    if (count)
        std::memcpy(m_secondBits.Data(), words, count * sizeof *words);
}

namespace {

template <class T>
void TraitCopyList(TArray<T>* list, const T* values, uint32_t count) {
    list->SetCount(count);
    if (count)
        std::memcpy(list->Data(), values, count * sizeof *values);
}

}  // namespace

void CTraitMgr::ReplaceLists(const uint32_t* a, uint32_t aCount, const uint32_t* b, uint32_t bCount,
                             const uint8_t* c, uint32_t cCount) {
    TraitCopyList(&m_listA, a, aCount);
    TraitCopyList(&m_listB, b, bCount);
    TraitCopyList(&m_listC, c, cCount);
}

void CTraitMgr::SetHandedList(const uint32_t* list, uint32_t count, uint8_t value) {
    TraitCopyList(&m_handed, list, count);
    m_handedValue = value;
}

}  // namespace CharClient
