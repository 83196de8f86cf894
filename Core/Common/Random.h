#pragma once
// Random numbers: each property context carries its own generator state in
// slot 0, so game and engine code draw numbers without passing a generator
// around. Threads without a context draw from the default context's state.

#include <cstdint>

// Park–Miller minimal-standard generator words.
struct RandomMinStd {
    uint32_t seed;
    uint32_t state;
};

// Multiply-with-carry pair.
struct RandomMwc {
    uint32_t seedA;
    uint32_t seedB;
    uint32_t stateA;
    uint32_t stateB;
};

struct RandomContext {
    RandomMinStd minStd;
    RandomMwc mwc;
};
static_assert(sizeof(RandomContext) == 24);

struct RandomPoint {
    float x;
    float y;
};

// The generator arithmetic.
void RandomMinStdInit(RandomMinStd* generator, uint32_t seed);
void RandomMwcInit(RandomMwc* pair, uint32_t seedA, uint32_t seedB);
uint32_t RandomMwcNext(RandomMwc* pair);

// Draws from the calling thread's state.
uint32_t RandomUnsigned();
uint32_t RandomRangeUnsigned(uint32_t min, uint32_t max);  // both ends included
float RandomFloat01();                                      // [0, 1)
float RandomFloat01Inclusive();                             // [0, 1]
float RandomFloatRange(float a, float b);                   // a when a >= b
float RandomRangeFloat(float min, float max);               // the open interval; min when it is empty
RandomPoint RandomPointInUnitDisc();
void RandomSeed(uint32_t seedA, uint32_t seedB);

// The module's start-up: registers slot 0 and gives the default context its state.
void RandomStartup();
