// The fading key set.

#include "Services/FadingKeySet/FadingKeySet.h"

#include <algorithm>

#include "Core/Collections/Hash.h"

namespace {

constexpr unsigned BLOOM_MIN_WORDS = 2;
constexpr unsigned BLOOM_MAX_WORDS = 2047;

uint32_t KeyWord(const void* key) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)); }

}  // namespace

CFadingKeySet::CFadingKeySet(unsigned slotCount, unsigned expectedCandidates, float fadeTime, float hysteresis)
    : m_fadeRate(fadeTime > 0 ? 1.0f / fadeTime : 1.0f), m_hysteresis(hysteresis + 1.0f) {
    m_bloom.SetCount(std::clamp(expectedCandidates / 32, BLOOM_MIN_WORDS, BLOOM_MAX_WORDS));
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
    const unsigned w = m_bloom.Count();
    words[0] = ((h >> 5) & 63) % w;
    masks[0] = 1u << (h & 31);
    words[1] = ((h >> 16) & 63) % w;
    masks[1] = 1u << ((h >> 11) & 31);
    words[2] = (h >> 27) % w;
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

void CFadingKeySet::Update(unsigned count, const void* const* keys, const float* values, WantsFadeProc wantsFade,
                           void* context) {
    auto fades = [&](const void* key) { return wantsFade && wantsFade(context, key); };
    // The best candidates, in ascending value, and the same sorted by key.
    const unsigned kept = std::min(count, m_slots.Count() * 5 / 4);
    m_byValue.SetCount(count);
    for (unsigned i = 0; i < count; ++i)
        m_byValue[i] = Candidate{keys[i], values[i], i, false};
    auto better = [](const Candidate& a, const Candidate& b) {
        return a.value < b.value || (a.value == b.value && a.index < b.index);
    };
    std::partial_sort(m_byValue.begin(), m_byValue.begin() + kept, m_byValue.end(), better);
    m_byValue.SetCount(kept);
    m_byKey.SetCount(kept);
    for (unsigned i = 0; i < kept; ++i)
        m_byKey[i] = &m_byValue[i];
    auto keyLess = [](const Candidate* a, const Candidate* b) {
        return reinterpret_cast<uintptr_t>(a->key) < reinterpret_cast<uintptr_t>(b->key);
    };
    std::sort(m_byKey.begin(), m_byKey.end(), keyLess);

    int worst = -1;
    float worstValue = 0;
    for (unsigned i = 0; i < m_slots.Count(); ++i) {
        Slot& slot = m_slots[i];
        if (!slot.key)
            continue;
        const Candidate probe{slot.key, 0, 0, false};
        auto at = std::lower_bound(m_byKey.begin(), m_byKey.end(), &probe, keyLess);
        if (at != m_byKey.end() && (*at)->key == slot.key) {
            (*at)->placed = true;
            if (worst < 0 || (*at)->value > worstValue) {
                worst = static_cast<int>(i);
                worstValue = (*at)->value;
            }
        } else if (fades(slot.key) && slot.value > 0) {
            slot.state = SLOT_FADING_OUT;
        } else {
            Free(i);
        }
    }

    if (!m_freeSlots.Count()) {
        // Full: the best newcomer may push the worst placed key out, later.
        for (const Candidate& candidate : m_byValue) {
            if (worst < 0 || !(candidate.value * m_hysteresis < worstValue))
                break;
            if (!candidate.placed) {
                m_slots[worst].state = SLOT_FADING_OUT;
                break;
            }
        }
    } else {
        for (const Candidate& candidate : m_byValue) {
            if (!m_freeSlots.Count())
                break;
            if (candidate.placed)
                continue;
            Slot& slot = m_slots[m_freeSlots.Pop()];
            slot = Slot{candidate.key, SLOT_FADING_IN, 0};
            if (!fades(candidate.key) && !BloomTest(candidate.key))
                slot = Slot{candidate.key, SLOT_ON, 1};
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
