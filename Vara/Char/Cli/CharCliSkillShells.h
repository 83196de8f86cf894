#pragma once
// The profession mechanic of a player character (one of nine kinds), as
// the skill messages fill it. Here it holds the values the server sends and
// answers neutrally; the checks that server values must pass are made
// before anything is stored.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/TagList/TagList.h"

namespace CharClient {

constexpr uint32_t CHAR_PROFESSION_KINDS = 9;  // kinds A to I
constexpr uint32_t CHAR_PROFESSION_STATES = 17;
constexpr uint32_t CHAR_PROFESSION_LEGENDS = 2;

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

}  // namespace CharClient
