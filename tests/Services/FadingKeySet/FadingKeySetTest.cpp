// The fading key set: fading in and out, starting fully on, hysteresis.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "Core/Collections/Hash.h"

#include "Services/FadingKeySet/FadingKeySet.h"

namespace {

int s_keys[32];
const void* Key(int i) { return &s_keys[i]; }

bool AlwaysFades(void*, const void*) { return true; }
bool NeverFades(void*, const void*) { return false; }

struct Shown {
    const void* key;
    float value;
    uint32_t state;
};

std::vector<Shown> Slots(const CFadingKeySet& set) {
    std::vector<Shown> out;
    const void* key;
    float value;
    for (int slot = set.Next(-1, &key, &value); slot >= 0; slot = set.Next(slot, &key, &value))
        out.push_back(Shown{key, value, set.State(slot)});
    return out;
}

const Shown* Find(const std::vector<Shown>& slots, const void* key) {
    for (const Shown& shown : slots)
        if (shown.key == key)
            return &shown;
    return nullptr;
}


// The set as the plain steps describe it: every candidate copied, the
// best kept by a partial sort, their keys sorted, slots looked up by
// halving, the filter's words picked by remainders. The set must hold the
// same keys, values and states in the same slots after every call.
class CFadingKeyModel {
public:
    CFadingKeyModel(unsigned slotCount, unsigned expectedCandidates, float fadeTime, float hysteresis)
        : m_bloom(std::clamp(expectedCandidates / 32, 2u, 2047u)),
          m_rate(fadeTime > 0 ? 1.0f / fadeTime : 1.0f),
          m_hysteresis(hysteresis + 1.0f),
          m_slots(slotCount) {
        for (unsigned i = 0; i < slotCount; ++i)
            m_free.push_back(i);
    }
    void Advance(float dt) {
        for (unsigned i = 0; i < m_slots.size(); ++i) {
            Shown& slot = m_slots[i];
            if (!slot.key)
                continue;
            if (slot.state == CFadingKeySet::SLOT_FADING_IN) {
                slot.value += m_rate * dt;
                if (slot.value >= 1)
                    slot = Shown{slot.key, 1, CFadingKeySet::SLOT_ON};
            } else if (slot.state == CFadingKeySet::SLOT_FADING_OUT) {
                slot.value -= m_rate * dt;
                if (slot.value <= 0)
                    Free(i);
            }
        }
    }
    void Update(unsigned count, const void* const* keys, const float* values, bool fades) {
        struct Candidate {
            const void* key;
            float value;
            unsigned index;
            bool placed;
        };
        const unsigned kept = std::min<unsigned>(count, static_cast<unsigned>(m_slots.size()) * 5 / 4);
        std::vector<Candidate> byValue;
        for (unsigned i = 0; i < count; ++i)
            byValue.push_back(Candidate{keys[i], values[i], i, false});
        std::partial_sort(byValue.begin(), byValue.begin() + kept, byValue.end(),
                          [](const Candidate& a, const Candidate& b) {
                              return a.value < b.value || (a.value == b.value && a.index < b.index);
                          });
        byValue.resize(kept);
        std::vector<Candidate*> byKey;
        for (Candidate& candidate : byValue)
            byKey.push_back(&candidate);
        auto keyLess = [](const Candidate* a, const Candidate* b) { return a->key < b->key; };
        std::sort(byKey.begin(), byKey.end(), keyLess);
        int worst = -1;
        float worstValue = 0;
        for (unsigned i = 0; i < m_slots.size(); ++i) {
            Shown& slot = m_slots[i];
            if (!slot.key)
                continue;
            const Candidate probe{slot.key, 0, 0, false};
            auto at = std::lower_bound(byKey.begin(), byKey.end(), &probe, keyLess);
            if (at != byKey.end() && (*at)->key == slot.key) {
                (*at)->placed = true;
                if (worst < 0 || (*at)->value > worstValue) {
                    worst = static_cast<int>(i);
                    worstValue = (*at)->value;
                }
            } else if (fades && slot.value > 0) {
                slot.state = CFadingKeySet::SLOT_FADING_OUT;
            } else {
                Free(i);
            }
        }
        if (m_free.empty()) {
            for (const Candidate& candidate : byValue) {
                if (worst < 0 || !(candidate.value * m_hysteresis < worstValue))
                    break;
                if (!candidate.placed) {
                    m_slots[worst].state = CFadingKeySet::SLOT_FADING_OUT;
                    break;
                }
            }
        } else {
            for (const Candidate& candidate : byValue) {
                if (m_free.empty())
                    break;
                if (candidate.placed)
                    continue;
                Shown& slot = m_slots[m_free.back()];
                m_free.pop_back();
                slot = Shown{candidate.key, 0, CFadingKeySet::SLOT_FADING_IN};
                if (!fades && !BloomHas(candidate.key))
                    slot = Shown{candidate.key, 1, CFadingKeySet::SLOT_ON};
            }
        }
        std::fill(m_bloom.begin(), m_bloom.end(), 0u);
        for (const Candidate& candidate : byValue)
            for (const auto& [word, mask] : BloomBits(candidate.key))
                m_bloom[word] |= mask;
    }
    const std::vector<Shown>& Slots() const { return m_slots; }

private:
    void Free(unsigned slot) {
        m_slots[slot] = Shown{nullptr, 0, CFadingKeySet::SLOT_FADING_IN};
        m_free.push_back(slot);
    }
    std::vector<std::pair<unsigned, uint32_t>> BloomBits(const void* key) const {
        const uint32_t h = HashDword(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)));
        const unsigned w = static_cast<unsigned>(m_bloom.size());
        return {{((h >> 5) & 63) % w, 1u << (h & 31)},
                {((h >> 16) & 63) % w, 1u << ((h >> 11) & 31)},
                {(h >> 27) % w, 1u << ((h >> 22) & 31)}};
    }
    bool BloomHas(const void* key) const {
        for (const auto& [word, mask] : BloomBits(key))
            if (!(m_bloom[word] & mask))
                return false;
        return true;
    }
    std::vector<uint32_t> m_bloom;
    float m_rate;
    float m_hysteresis;
    std::vector<Shown> m_slots;
    std::vector<unsigned> m_free;
};

int s_manyKeys[2000];

}  // namespace

TEST(FadingKeySet, NewKeysStartOnOrFadeIn) {
    CFadingKeySet set(4, 64, 0.5f, 0.25f);
    EXPECT_EQ(set.BloomWords(), 2u);
    const void* keys[] = {Key(0), Key(1), Key(2), Key(3), Key(4), Key(5)};
    const float values[] = {0, 1, 2, 3, 4, 5};
    // Not offered before and not fading: fully on at once. Five candidates
    // (slots times 5/4) are remembered; key 4 is one of them without a slot.
    set.Update(6, keys, values, NeverFades, nullptr);
    std::vector<Shown> slots = Slots(set);
    ASSERT_EQ(slots.size(), 4u);
    for (const Shown& shown : slots) {
        EXPECT_EQ(shown.value, 1.0f);
        EXPECT_EQ(shown.state, uint32_t{CFadingKeySet::SLOT_ON});
    }
    EXPECT_EQ(Find(slots, Key(4)), nullptr);
    // Key 0 is no longer offered and goes at once; key 4, a candidate last
    // time, takes its slot fading in.
    set.Update(4, keys + 1, values + 1, NeverFades, nullptr);
    slots = Slots(set);
    EXPECT_EQ(Find(slots, Key(0)), nullptr);
    const Shown* four = Find(slots, Key(4));
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->value, 0.0f);
    EXPECT_EQ(four->state, uint32_t{CFadingKeySet::SLOT_FADING_IN});
    // Fades take fadeTime: 0.5 s.
    set.Advance(0.25f);
    slots = Slots(set);
    EXPECT_FLOAT_EQ(Find(slots, Key(4))->value, 0.5f);
    set.Advance(0.3f);
    slots = Slots(set);
    EXPECT_EQ(Find(slots, Key(4))->state, uint32_t{CFadingKeySet::SLOT_ON});
    // A fading key that is no longer offered fades out, then frees its slot.
    set.Update(3, keys + 1, values + 1, AlwaysFades, nullptr);
    slots = Slots(set);
    EXPECT_EQ(Find(slots, Key(4))->state, uint32_t{CFadingKeySet::SLOT_FADING_OUT});
    set.Advance(0.6f);
    slots = Slots(set);
    EXPECT_EQ(Find(slots, Key(4)), nullptr);
}

TEST(FadingKeySet, AFullSetReplacesOnlyByTheHysteresis) {
    CFadingKeySet set(4, 64, 1.0f, 0.5f);  // a newcomer must be 1.5 times better
    const void* keys[] = {Key(0), Key(1), Key(2), Key(3), Key(4)};
    float values[] = {1, 2, 3, 4, 3};
    set.Update(4, keys, values, AlwaysFades, nullptr);
    set.Advance(1.0f);
    // 3 * 1.5 is not below the worst placed 4: nothing changes.
    set.Update(5, keys, values, AlwaysFades, nullptr);
    std::vector<Shown> slots = Slots(set);
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_EQ(Find(slots, Key(4)), nullptr);
    EXPECT_EQ(Find(slots, Key(3))->state, uint32_t{CFadingKeySet::SLOT_ON});
    // 2.5 * 1.5 is: the worst placed key starts fading out, to be replaced later.
    values[4] = 2.5f;
    set.Update(5, keys, values, AlwaysFades, nullptr);
    slots = Slots(set);
    EXPECT_EQ(Find(slots, Key(3))->state, uint32_t{CFadingKeySet::SLOT_FADING_OUT});
    EXPECT_EQ(Find(slots, Key(4)), nullptr);
    set.Advance(1.0f);
    set.Update(5, keys, values, AlwaysFades, nullptr);
    slots = Slots(set);
    EXPECT_NE(Find(slots, Key(4)), nullptr);
    EXPECT_EQ(Find(slots, Key(3)), nullptr);
}

TEST(FadingKeySet, AFadeTimeOfZeroCompletesInOneStep) {
    CFadingKeySet set(3, 0, 0.0f, 0.0f);
    const void* keys[] = {Key(0), Key(1)};
    const float values[] = {1, 1};
    set.Update(2, keys, values, AlwaysFades, nullptr);
    for (const Shown& shown : Slots(set))
        EXPECT_EQ(shown.state, uint32_t{CFadingKeySet::SLOT_FADING_IN});
    set.Advance(1.0f);
    for (const Shown& shown : Slots(set))
        EXPECT_EQ(shown.state, uint32_t{CFadingKeySet::SLOT_ON});
    set.Update(0, nullptr, nullptr, AlwaysFades, nullptr);
    set.Advance(1.0f);
    EXPECT_TRUE(Slots(set).empty());
    EXPECT_EQ(CFadingKeySet(1, 0xFFE0, 1, 0).BloomWords(), 2047u);
}

// Offers drawn from a pool (some keys come and go, values often tie, the
// order changes) against the model, for set shapes from one slot to the
// light table's 63, with and without fades.
TEST(FadingKeySet, ChoosesAsThePlainStepsDoOverManyUpdates) {
    struct Shape {
        unsigned slots, expected, pool;
        float fadeTime, hysteresis;
        bool fades;
    };
    const Shape shapes[] = {
        {1, 16, 5, 0.25f, 0.1f, false},   {4, 64, 12, 0.5f, 0.25f, true},  {63, 252, 1000, 0.25f, 0.1f, false},
        {63, 252, 1000, 0.25f, 0.1f, true}, {3, 16, 40, 5.0f, 0.1f, true}, {16, 0xFFE0, 300, 0.0f, 0.0f, false},
    };
    std::mt19937 rng(11);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.slots);
        CFadingKeySet set(shape.slots, shape.expected, shape.fadeTime, shape.hysteresis);
        CFadingKeyModel model(shape.slots, shape.expected, shape.fadeTime, shape.hysteresis);
        std::vector<const void*> keys;
        std::vector<float> values;
        for (int update = 0; update < 300; ++update) {
            keys.clear();
            values.clear();
            for (unsigned k = 0; k < shape.pool; ++k) {
                if (rng() % 8 == 0)
                    continue;
                keys.push_back(&s_manyKeys[k]);
                // Coarse values: many ties, decided by the order of offer.
                values.push_back(static_cast<float>(rng() % (shape.pool / 2 + 3)) * 0.5f);
            }
            for (size_t i = keys.size(); i > 1; --i) {
                const size_t j = rng() % i;
                std::swap(keys[i - 1], keys[j]);
                std::swap(values[i - 1], values[j]);
            }
            const float dt = static_cast<float>(rng() % 5) / 30.0f;
            set.Advance(dt);
            model.Advance(dt);
            const unsigned count = static_cast<unsigned>(keys.size());
            set.Update(count, keys.data(), values.data(), shape.fades ? AlwaysFades : NeverFades, nullptr);
            model.Update(count, keys.data(), values.data(), shape.fades);
            for (unsigned slot = 0; slot < shape.slots; ++slot) {
                const Shown& want = model.Slots()[slot];
                const void* key = nullptr;
                float value = 0;
                const bool held = set.Next(static_cast<int>(slot) - 1, &key, &value) == static_cast<int>(slot);
                ASSERT_EQ(held, want.key != nullptr) << "update " << update << " slot " << slot;
                if (!held)
                    continue;
                ASSERT_EQ(key, want.key) << "update " << update << " slot " << slot;
                ASSERT_EQ(value, want.value) << "update " << update << " slot " << slot;
                ASSERT_EQ(set.State(static_cast<int>(slot)), want.state) << "update " << update << " slot " << slot;
            }
        }
    }
}

// Values that do not order plainly: a NaN ranks after every number, and
// -0 ties with +0 (the earlier offer wins).
TEST(FadingKeySet, ANanRanksLastAndSignedZerosTie) {
    CFadingKeySet set(2, 64, 0.5f, 0.1f);  // keeps 2 * 5 / 4 = 2 candidates
    const void* keys[] = {Key(0), Key(1), Key(2), Key(3)};
    const float values[] = {__builtin_nanf(""), 3.0f, 0.0f, -0.0f};
    set.Update(4, keys, values, NeverFades, nullptr);
    std::vector<Shown> slots = Slots(set);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_NE(Find(slots, Key(2)), nullptr);
    EXPECT_NE(Find(slots, Key(3)), nullptr);
    // One slot: the earlier of two zeros, whatever their signs; a number
    // over a NaN.
    struct Offer {
        std::vector<const void*> keys;
        std::vector<float> values;
        const void* held;
    };
    const float nan = __builtin_nanf("");
    const Offer offers[] = {
        {{Key(2), Key(3)}, {0.0f, -0.0f}, Key(2)},
        {{Key(3), Key(2)}, {-0.0f, 0.0f}, Key(3)},
        {{Key(0), Key(1)}, {nan, 3.0f}, Key(1)},
        {{Key(0), Key(1), Key(4)}, {nan, nan, 5.0f}, Key(4)},  // after a NaN was the worst kept
    };
    for (const Offer& offer : offers) {
        CFadingKeySet one(1, 64, 0.5f, 0.1f);
        one.Update(static_cast<unsigned>(offer.keys.size()), offer.keys.data(), offer.values.data(), NeverFades,
                   nullptr);
        slots = Slots(one);
        ASSERT_EQ(slots.size(), 1u);
        EXPECT_EQ(slots[0].key, offer.held);
    }
}
