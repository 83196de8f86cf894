#pragma once
// A bounded set of the most important keys (light and wind sources) that
// fades keys in and out instead of switching them abruptly. Each update
// offers candidates with a value (lower: more important); the set keeps
// the best ones in its slots, lets a better newcomer push the worst placed
// key out only when the newcomer is better by the hysteresis factor, and a
// key that was not offered last time and does not want to fade starts fully
// on. A small Bloom filter remembers the previous update's candidates.

#include <cstdint>

#include "Core/Collections/Array.h"

class CFadingKeySet {
public:
    enum SlotState : uint32_t {
        SLOT_FADING_IN = 0,
        SLOT_FADING_OUT = 1,
        SLOT_ON = 2,
    };
    // Whether a key fades (else it switches at once).
    using WantsFadeProc = bool (*)(void* context, const void* key);

    // fadeTime: seconds of a whole fade (0: one step of 1); hysteresis: a
    // newcomer replaces the worst placed key when its value times
    // (hysteresis + 1) is below the worst value.
    CFadingKeySet(unsigned slotCount, unsigned expectedCandidates, float fadeTime, float hysteresis);

    void Advance(float dt);
    void Update(unsigned count, const void* const* keys, const float* values, WantsFadeProc wantsFade,
                void* context);
    // The next occupied slot after the slot previous (-1 to start), or -1.
    int Next(int previous, const void** outKey, float* outValue) const;
    // The slot's state (for tests and diagnostics).
    uint32_t State(int slot) const { return m_slots[slot].state; }
    unsigned BloomWords() const { return m_bloom.Count(); }

private:
    struct Candidate {
        const void* key;
        float value;
    };
    struct Slot {
        const void* key;  // null: free
        uint32_t state;
        float value;
    };
    struct KeyEntry {
        uintptr_t key;
        unsigned rank;  // index in m_byValue
    };
    // m_byValue = the kept best candidates, ascending by value then offer.
    void SelectBest(unsigned count, const void* const* keys, const float* values, unsigned kept);
    void Free(unsigned slot);
    void BloomBits(const void* key, unsigned words[3], uint32_t masks[3]) const;
    bool BloomTest(const void* key) const;
    void BloomAdd(const void* key);

    // Each of the three bit picks takes a word from 6 bits of the hash:
    // their remainders by the word count, looked up.
    static constexpr unsigned BLOOM_WORD_PICKS = 64;

    TArray<uint32_t> m_bloom;
    uint16_t m_bloomWordOf[BLOOM_WORD_PICKS];
    TArray<unsigned> m_freeSlots;
    float m_fadeRate;
    float m_hysteresis;
    TArray<Slot> m_slots;
    // Scratch of Update.
    TArray<Candidate> m_byValue;
    TArray<uint64_t> m_ranks;
    TArray<KeyEntry> m_byKey;
    TArray<bool> m_placed;
};
