// The fading key set.

#include "Services/FadingKeySet/FadingKeySet.h"

#include <algorithm>

#include "Core/Collections/Hash.h"

namespace {

constexpr unsigned BLOOM_MIN_WORDS = 2;
constexpr unsigned BLOOM_MAX_WORDS = 2047;

uint32_t KeyWord(const void* key) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)); }

// Whether a ranks before b: the smaller value, then the earlier offer.
bool FadingKeyBetter(float aValue, unsigned aIndex, float bValue, unsigned bIndex) {
    return aValue < bValue || (aValue == bValue && aIndex < bIndex);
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

// The hole runs down to a leaf along the worse children, then the item
// climbs back (fewer comparisons: most items belong near the leaves), and
// the child is chosen without a branch.
void CFadingKeySet::SiftDown(Candidate* heap, unsigned count, unsigned hole, const Candidate& item) {
    const unsigned top = hole;
    for (unsigned child = 2 * hole + 1; child < count; child = 2 * hole + 1) {
        const unsigned right = child + 1;
        if (right < count && FadingKeyBetter(heap[child].value, heap[child].index, heap[right].value, heap[right].index))
            child = right;
        heap[hole] = heap[child];
        hole = child;
    }
    while (hole > top) {
        const unsigned parent = (hole - 1) / 2;
        if (!FadingKeyBetter(heap[parent].value, heap[parent].index, item.value, item.index))
            break;
        heap[hole] = heap[parent];
        hole = parent;
    }
    heap[hole] = item;
}

void CFadingKeySet::SelectBest(unsigned count, const void* const* keys, const float* values, unsigned kept) {
    m_byValue.SetCount(kept);
    Candidate* heap = m_byValue.Data();
    if (!kept)
        return;
    for (unsigned i = 0; i < kept; ++i)
        heap[i] = Candidate{keys[i], values[i], i};
    for (unsigned i = kept / 2; i-- > 0;)
        SiftDown(heap, kept, i, Candidate(heap[i]));
    // A later offer only enters below the worst kept value: ties keep the
    // earlier offer. Most candidates stop at this one comparison.
    float worst = heap[0].value;
    for (unsigned i = kept; i < count; ++i) {
        if (!(values[i] < worst))
            continue;
        SiftDown(heap, kept, 0, Candidate{keys[i], values[i], i});
        worst = heap[0].value;
    }
    // Ascending: the worst goes to the end, one at a time.
    for (unsigned n = kept; n-- > 1;) {
        const Candidate last = heap[n];
        heap[n] = heap[0];
        SiftDown(heap, n, 0, last);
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
