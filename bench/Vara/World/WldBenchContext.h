#pragma once
// The one property context the world benchmarks of a run share, made once
// every context slot they use is registered: a context made before a slot
// was registered has no context of that slot, and replacing it would empty
// the contexts an earlier benchmark filled.

#include "Core/Common/Prop.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "bench/Support/BenchPlatform.h"

inline void WldBenchContextStartup() {
    static const bool started = [] {
        BenchPlatformStartup();
        MkrCliContextStartup();
        PoiCliContextStartup();
        PropContextSet(PropContextCreate(0));
        return true;
    }();
    (void)started;
}
