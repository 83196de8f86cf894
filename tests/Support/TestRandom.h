#pragma once
// The random module for tests that draw random numbers: started once in a
// test program, whichever test comes first (a second start would leave
// the first state behind).

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"

inline void TestRandomStartup() {
    if (!PropDefaultContextGet()->slots[PROP_SLOT_RANDOM])
        RandomStartup();
}
