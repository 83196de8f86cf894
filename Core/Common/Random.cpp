#include "Core/Common/Random.h"

#include <bit>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Startup.h"

namespace {

constexpr uint32_t MINSTD_DEFAULT_SEED = 123459876;
constexpr uint32_t MWC_DEFAULT_A = 0x1F123BB5;
constexpr uint32_t MWC_DEFAULT_B = 0x159A55E5;

// The largest float below 2^-32: scaling by it keeps a draw below 1 even when
// the conversion rounds it up to 2^32.
const float RANDOM_SCALE_OPEN = std::bit_cast<float>(0x2F7FFFFFu);
const float RANDOM_SCALE_CLOSED = std::bit_cast<float>(0x2F800000u);  // 2^-32
const float RANDOM_SCALE_DISC = std::bit_cast<float>(0x30000000u);    // 2^-31

RandomContext* s_defaultState;

RandomContext* Context() {
    auto* context = static_cast<RandomContext*>(PropContextGetSafe()->slots[PROP_SLOT_RANDOM]);
    ASSERT(context);
    return context;
}

uint32_t Draw() {
    RandomContext* context = Context();
    return context ? RandomMwcNext(&context->mwc) : 0;
}

void* CreateState() {
    auto* context = static_cast<RandomContext*>(
        MemAlloc(1, sizeof(RandomContext), 0, false, __FILE__, __LINE__, MemCategoryGetServices()));
    RandomMinStdInit(&context->minStd, 0);
    RandomMwcInit(&context->mwc, 0, 0);
    return context;
}

// The default context's state belongs to the module's exit step.
void DestroyState(void* object) {
    if (object != s_defaultState)
        MemFree(object, __FILE__, __LINE__);
}

void FreeDefaultState() {
    PropDefaultContextGet()->slots[PROP_SLOT_RANDOM] = nullptr;
    MemFree(s_defaultState, __FILE__, __LINE__);
    s_defaultState = nullptr;
}

}  // namespace

void RandomMinStdInit(RandomMinStd* generator, uint32_t seed) {
    if (!seed)
        seed = MINSTD_DEFAULT_SEED;
    generator->seed = seed;
    generator->state = seed;
}

void RandomMwcInit(RandomMwc* pair, uint32_t seedA, uint32_t seedB) {
    if (!seedA)
        seedA = MWC_DEFAULT_A;
    if (!seedB)
        seedB = MWC_DEFAULT_B;
    pair->seedA = pair->stateA = seedA;
    pair->seedB = pair->stateB = seedB;
}

uint32_t RandomMwcNext(RandomMwc* pair) {
    uint32_t b = 36969 * (pair->stateB & 0xFFFF) + (pair->stateB >> 16);
    pair->stateB = b ? b : MWC_DEFAULT_B;
    uint32_t a = 18000 * (pair->stateA & 0xFFFF) + (pair->stateA >> 16);
    pair->stateA = a ? a : MWC_DEFAULT_A;
    return (pair->stateB << 16) + pair->stateA;
}

uint32_t RandomUnsigned() { return Draw(); }

uint32_t RandomRangeUnsigned(uint32_t min, uint32_t max) {
    const uint32_t draw = Draw();
    const uint32_t span = max - min + 1;
    // The full 32-bit range has no divisor that fits: every draw is in range.
    return span ? min + draw % span : draw;
}

float RandomFloat01() { return static_cast<float>(Draw()) * RANDOM_SCALE_OPEN; }

float RandomFloat01Inclusive() { return static_cast<float>(Draw()) * RANDOM_SCALE_CLOSED; }

float RandomFloatRange(float a, float b) {
    if (a >= b)
        return a;
    return a + RandomFloat01Inclusive() * (b - a);
}

float RandomRangeFloat(float min, float max) {
    // With no float strictly between the ends (or a NaN end) no draw could
    // ever be accepted.
    if (!(min < max) || std::nextafter(min, max) >= max)
        return min;
    const float span = max - min;
    for (;;) {
        const float scaled = static_cast<float>(Draw()) * RANDOM_SCALE_OPEN;
        // A span beyond the float range is scaled in double so the draw stays finite.
        const float value = std::isfinite(span)
                                ? scaled * span + min
                                : static_cast<float>(static_cast<double>(scaled) *
                                                         (static_cast<double>(max) - static_cast<double>(min)) +
                                                     min);
        if (value > min && value < max)
            return value;
    }
}

RandomPoint RandomPointInUnitDisc() {
    for (;;) {
        const float x = static_cast<float>(Draw()) * RANDOM_SCALE_DISC - 1.0f;
        const float y = static_cast<float>(Draw()) * RANDOM_SCALE_DISC - 1.0f;
        if (x * x + y * y <= 1.0f)
            return {x, y};
    }
}

void RandomSeed(uint32_t seedA, uint32_t seedB) {
    RandomContext* context = Context();
    if (!context)
        return;
    RandomMinStdInit(&context->minStd, seedA);
    RandomMwcInit(&context->mwc, seedA, seedB);
}

void RandomStartup() {
    PropRegisterCreator(PROP_SLOT_RANDOM, CreateState);
    PropRegisterDestroyer(PROP_SLOT_RANDOM, DestroyState);
    s_defaultState = static_cast<RandomContext*>(CreateState());
    // The state belongs to the default context whichever context is current
    // (the exit step frees it from there); a current context made before the
    // module started draws from it too, one with its own state keeps that.
    PropDefaultContextGet()->slots[PROP_SLOT_RANDOM] = s_defaultState;
    PropContext* current = PropContextGetSafe();
    if (!current->slots[PROP_SLOT_RANDOM])
        current->slots[PROP_SLOT_RANDOM] = s_defaultState;
    StartupRegisterExit(FreeDefaultState);
}
