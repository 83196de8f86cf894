#pragma once
// The build objects that the skill messages fill and that the progression
// subsystem gives meaning to: a player character's profession mechanic (one
// of nine kinds), and a player's specialization and trait managers. Here
// they hold the values the server sends and answer neutrally; the checks
// that server values must pass are made before anything is stored.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/BitArray.h"
#include "Services/TagList/TagList.h"

namespace CharClient {

constexpr uint32_t CHAR_PROFESSION_KINDS = 9;  // kinds A to I
constexpr uint32_t CHAR_PROFESSION_STATES = 17;
constexpr uint32_t CHAR_PROFESSION_LEGENDS = 2;
constexpr uint32_t CHAR_SPECIALIZATION_SLOTS = 3;
constexpr uint32_t CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS = 3;
// Trait ids are content ids (22 bits): bit sets never grow past them.
constexpr uint32_t CHAR_TRAIT_ID_LIMIT = 1u << 22;

class CProfession;

// The listeners of a profession mechanic: it tells them when it goes away,
// and each unregisters then.
class IProfessionNotify {
public:
    virtual void OnProfessionDestroyed(CProfession*) {}

protected:
    ~IProfessionNotify() = default;
};

class CProfession {
public:
    CProfession(uint32_t kind, const uint8_t* legends, uint32_t legendCount);
    ~CProfession();
    CProfession(const CProfession&) = delete;
    CProfession& operator=(const CProfession&) = delete;

    // Appended unless present.
    void AddNotify(IProfessionNotify* notify);
    void RemoveNotify(IProfessionNotify* notify) { m_notifier.Remove(notify); }

    uint32_t GetKind() const { return m_kind; }
    // The mechanic's values as the server sent them (integers, floats, bytes).
    void SetInts(uint32_t a, uint32_t b) { m_ints[0] = a, m_ints[1] = b; }
    void SetFloats(float a, float b, float c) { m_floats[0] = a, m_floats[1] = b, m_floats[2] = c; }
    void SetBytes(uint8_t a, uint8_t b) { m_bytes[0] = a, m_bytes[1] = b; }
    void SetLegends(const uint8_t (&legends)[CHAR_PROFESSION_LEGENDS]);
    // False (nothing stored) for a state of 17 or more.
    bool SetState(uint32_t state);
    void SetCounter(int32_t value) { m_counter = value; }
    uint32_t GetInt(unsigned i) const { return i < 2 ? m_ints[i] : 0; }
    float GetFloat(unsigned i) const { return i < 3 ? m_floats[i] : 0.0f; }
    uint8_t GetByte(unsigned i) const { return i < 2 ? m_bytes[i] : 0; }
    uint8_t GetLegend(unsigned i) const { return i < CHAR_PROFESSION_LEGENDS ? m_legends[i] : 0; }
    uint32_t GetState() const { return m_state; }
    int32_t GetCounter() const { return m_counter; }
    // Whether a mechanic slot (12-16) may be ordered; the mechanics decide,
    // here every slot may.
    bool AcceptsSlot(uint32_t slot) const { return slot < 19; }
    // The mechanic's own availability (message 364's test): none here.
    bool IsAvailable() const { return false; }

private:
    uint32_t m_kind;
    uint32_t m_ints[2] = {};
    float m_floats[3] = {};
    uint8_t m_bytes[2] = {};
    uint8_t m_legends[CHAR_PROFESSION_LEGENDS] = {};
    uint32_t m_state = 0;
    int32_t m_counter = 0;
    TTagList<IProfessionNotify> m_notifier;
};

class CSpecializationMgr {
public:
    // False (nothing stored) for a slot out of range.
    bool SetSpecialization(uint32_t slot, uint32_t specializationId);
    bool SetMajorTrait(uint32_t slot, uint32_t traitSlot, uint32_t traitId);
    void Replace(const uint32_t (&specializations)[CHAR_SPECIALIZATION_SLOTS],
                 const uint32_t (&traits)[CHAR_SPECIALIZATION_SLOTS * CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS]);
    bool Swap(uint32_t slotOne, uint32_t slotTwo);
    uint32_t GetSpecialization(uint32_t slot) const { return slot < CHAR_SPECIALIZATION_SLOTS ? m_specs[slot] : 0; }
    uint32_t GetMajorTrait(uint32_t slot, uint32_t traitSlot) const;

private:
    uint32_t m_specs[CHAR_SPECIALIZATION_SLOTS] = {};
    uint32_t m_traits[CHAR_SPECIALIZATION_SLOTS][CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS] = {};
};

class CTraitMgr {
public:
    // False when the trait is already in (or not in) the state asked for.
    bool Activate(uint32_t traitId);
    bool Deactivate(uint32_t traitId);
    bool Equip(uint32_t traitId);
    bool Unequip(uint32_t traitId);
    bool IsTraitActive(uint32_t traitId) const { return Find(m_active, traitId) >= 0; }
    bool IsTraitEquipped(uint32_t traitId) const { return Find(m_equipped, traitId) >= 0; }
    // False for an id at or over CHAR_TRAIT_ID_LIMIT.
    bool SetBit(uint32_t traitId);
    bool IsBitSet(uint32_t traitId) const { return m_bits.Test(traitId); }
    void ReplaceSecondBits(const uint32_t* words, uint32_t count);
    const TArray<uint32_t>& GetSecondBits() const { return m_secondBits; }
    void ReplaceLists(const uint32_t* a, uint32_t aCount, const uint32_t* b, uint32_t bCount, const uint8_t* c,
                      uint32_t cCount);
    void SetHandedList(const uint32_t* list, uint32_t count, uint8_t value);
    void Reevaluate() { ++m_evaluations; }
    uint32_t GetEvaluationCount() const { return m_evaluations; }
    const TArray<uint32_t>& GetListA() const { return m_listA; }
    const TArray<uint32_t>& GetListB() const { return m_listB; }
    const TArray<uint8_t>& GetListC() const { return m_listC; }
    const TArray<uint32_t>& GetHandedList() const { return m_handed; }
    uint8_t GetHandedValue() const { return m_handedValue; }

private:
    static int Find(const TArray<uint32_t>& list, uint32_t id);
    TArray<uint32_t> m_active;
    TArray<uint32_t> m_equipped;
    TBitArray m_bits{8};
    TArray<uint32_t> m_secondBits;
    TArray<uint32_t> m_listA, m_listB, m_handed;
    TArray<uint8_t> m_listC;
    uint8_t m_handedValue = 0;
    uint32_t m_evaluations = 0;
};

}  // namespace CharClient
