// The fading key set: fading in and out, starting fully on, hysteresis.

#include <gtest/gtest.h>

#include <set>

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
