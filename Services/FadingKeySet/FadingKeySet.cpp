// The fading key set.

#include "Services/FadingKeySet/FadingKeySet.h"

#include <algorithm>
#include <cstring>

#include "Core/Collections/Hash.h"

namespace {

constexpr unsigned BLOOM_MIN_WORDS = 2;
constexpr unsigned BLOOM_MAX_WORDS = 2047;

uint32_t KeyWord(const void* key) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)); }

// A candidate's place as one integer: the value's order in the high word
// (-0 with +0, NaN after everything), the order of offer in the low word,
// so that ties go to the earlier offer.
uint64_t FadingKeyRank(float value, unsigned index) {
    if (value == 0.0f)
        value = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (value != value)
        bits = 0x7FC00000u;
    const uint32_t order = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
    return uint64_t{order} << 32 | index;
}

}  // namespace

CFadingKeySet::CFadingKeySet(unsigned slotCount, unsigned expectedCandidates, float fadeTime, float hysteresis)
    : m_fadeRate(fadeTime > 0 ? 1.0f / fadeTime : 1.0f), m_hysteresis(hysteresis + 1.0f) {
    m_bloom.SetCount(std::clamp(expectedCandidates / 32, BLOOM_MIN_WORDS, BLOOM_MAX_WORDS));
    for (unsigned i = 0; i < BLOOM_WORD_PICKS; ++i)
        m_bloomWordOf[i] = static_cast<uint16_t>(i % m_bloom.Count());
    m_slots.SetCount(slotCount);
    for (unsigned i = 0; i < slotCount; ++i) {
        m_slots[i] = Slot{nullptr, SLOT_FADING_IN, 0};
        m_freeSlots.Add(i);
    }
}

void CFadingKeySet::Free(unsigned slot) {
    m_slots[slot] = Slot{nullptr, SLOT_FADING_IN, 0};
    m_freeSlots.Add(slot);
}

void CFadingKeySet::Advance(float dt) {
    for (unsigned i = 0; i < m_slots.Count(); ++i) {
        Slot& slot = m_slots[i];
        if (!slot.key)
            continue;
        if (slot.state == SLOT_FADING_IN) {
            slot.value += m_fadeRate * dt;
            if (slot.value >= 1) {
                slot.state = SLOT_ON;
                slot.value = 1;
            }
        } else if (slot.state == SLOT_FADING_OUT) {
            slot.value -= m_fadeRate * dt;
            if (slot.value <= 0)
                Free(i);
        }
    }
}

void CFadingKeySet::BloomBits(const void* key, unsigned words[3], uint32_t masks[3]) const {
    const uint32_t h = HashDword(KeyWord(key));
    words[0] = m_bloomWordOf[(h >> 5) & 63];
    masks[0] = 1u << (h & 31);
    words[1] = m_bloomWordOf[(h >> 16) & 63];
    masks[1] = 1u << ((h >> 11) & 31);
    words[2] = m_bloomWordOf[h >> 27];
    masks[2] = 1u << ((h >> 22) & 31);
}

bool CFadingKeySet::BloomTest(const void* key) const {
    unsigned words[3];
    uint32_t masks[3];
    BloomBits(key, words, masks);
    for (unsigned i = 0; i < 3; ++i)
        if (!(m_bloom[words[i]] & masks[i]))
            return false;
    return true;
}

void CFadingKeySet::BloomAdd(const void* key) {
    unsigned words[3];
    uint32_t masks[3];
    BloomBits(key, words, masks);
    for (unsigned i = 0; i < 3; ++i)
        m_bloom[words[i]] |= masks[i];
}

// Offers enter a buffer of twice the kept count only when they rank before
// the worst kept so far; a full buffer is cut back to the kept count around
// its middle element. Most offers stop at the one comparison.
void CFadingKeySet::SelectBest(unsigned count, const void* const* keys, const float* values, unsigned kept) {
    m_byValue.SetCount(kept);
    if (!kept)
        return;
    const unsigned room = 2 * kept;
    m_ranks.SetCount(room);
    uint64_t* ranks = m_ranks.Data();
    unsigned held = 0;
    uint64_t worst = UINT64_MAX;
    // The worst's value: a later offer ranks before it exactly when its
    // value is smaller (it loses ties, and a NaN loses), unless the worst
    // is itself a NaN.
    float worstValue = 0;
    bool byValue = false;
    for (unsigned i = 0; i < count; ++i) {
        if (byValue && !(values[i] < worstValue))
            continue;
        const uint64_t rank = FadingKeyRank(values[i], i);
        if (rank >= worst)
            continue;
        ranks[held++] = rank;
        if (held == room) {
            std::nth_element(ranks, ranks + kept - 1, ranks + held);
            held = kept;
            worst = ranks[kept - 1];
            worstValue = values[static_cast<unsigned>(worst)];
            byValue = worstValue == worstValue;
        }
    }
    if (held > kept)
        std::nth_element(ranks, ranks + kept - 1, ranks + held);
    std::sort(ranks, ranks + kept);
    for (unsigned i = 0; i < kept; ++i) {
        const unsigned index = static_cast<unsigned>(ranks[i]);
        m_byValue[i] = Candidate{keys[index], values[index]};
    }
}

void CFadingKeySet::Update(unsigned count, const void* const* keys, const float* values, WantsFadeProc wantsFade,
                           void* context) {
    auto fades = [&](const void* key) { return wantsFade && wantsFade(context, key); };
    // The best candidates in ascending value, and their keys in key order
    // (equal keys by value) for the slots' look-ups.
    const unsigned kept = std::min(count, m_slots.Count() * 5 / 4);
    SelectBest(count, keys, values, kept);
    m_placed.SetCount(kept);
    m_byKey.SetCount(kept);
    for (unsigned i = 0; i < kept; ++i) {
        m_placed[i] = false;
        m_byKey[i] = KeyEntry{reinterpret_cast<uintptr_t>(m_byValue[i].key), i};
    }
    auto keyLess = [](const KeyEntry& a, const KeyEntry& b) {
        return a.key < b.key || (a.key == b.key && a.rank < b.rank);
    };
    std::sort(m_byKey.begin(), m_byKey.end(), keyLess);

    int worst = -1;
    float worstValue = 0;
    for (unsigned i = 0; i < m_slots.Count(); ++i) {
        Slot& slot = m_slots[i];
        if (!slot.key)
            continue;
        const uintptr_t key = reinterpret_cast<uintptr_t>(slot.key);
        auto at = std::lower_bound(m_byKey.begin(), m_byKey.end(), key,
                                   [](const KeyEntry& entry, uintptr_t k) { return entry.key < k; });
        if (at != m_byKey.end() && at->key == key) {
            m_placed[at->rank] = true;
            const float value = m_byValue[at->rank].value;
            if (worst < 0 || value > worstValue) {
                worst = static_cast<int>(i);
                worstValue = value;
            }
        } else if (fades(slot.key) && slot.value > 0) {
            slot.state = SLOT_FADING_OUT;
        } else {
            Free(i);
        }
    }

    if (!m_freeSlots.Count()) {
        // Full: the best newcomer may push the worst placed key out, later.
        for (unsigned i = 0; i < kept; ++i) {
            if (worst < 0 || !(m_byValue[i].value * m_hysteresis < worstValue))
                break;
            if (!m_placed[i]) {
                m_slots[worst].state = SLOT_FADING_OUT;
                break;
            }
        }
    } else {
        for (unsigned i = 0; i < kept; ++i) {
            if (!m_freeSlots.Count())
                break;
            if (m_placed[i])
                continue;
            const void* key = m_byValue[i].key;
            Slot& slot = m_slots[m_freeSlots.Pop()];
            slot = Slot{key, SLOT_FADING_IN, 0};
            if (!fades(key) && !BloomTest(key))
                slot = Slot{key, SLOT_ON, 1};
        }
    }

    for (uint32_t& word : m_bloom)
        word = 0;
    for (const Candidate& candidate : m_byValue)
        BloomAdd(candidate.key);
}

int CFadingKeySet::Next(int previous, const void** outKey, float* outValue) const {
    for (unsigned i = static_cast<unsigned>(previous + 1); i < m_slots.Count(); ++i) {
        if (m_slots[i].key) {
            *outKey = m_slots[i].key;
            *outValue = m_slots[i].value;
            return static_cast<int>(i);
        }
    }
    return -1;
}
