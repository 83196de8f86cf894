#pragma once
// The one property context the world benchmarks of a run share, made once
// every context slot they use is registered: a context made before a slot
// was registered has no context of that slot, and replacing it would empty
// the contexts an earlier benchmark filled.

#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Services/File3/File.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Content/Content.h"
#include "Vara/World/Frame/WldStartup.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "bench/Support/BenchJobs.h"
#include "bench/Support/BenchPlatform.h"

inline void WldBenchContextStartup() {
    static const bool started = [] {
        BenchPlatformStartup();
        GdCliContextStartup();
        MkrCliContextStartup();
        PoiCliContextStartup();
        PropContextSet(PropContextCreate(0));
        return true;
    }();
    (void)started;
}

// For the benchmarks whose contexts read a content pack of their own
// (CBenchContentPack): the text engine, files, jobs, content and every world
// context's slot, once per run.
inline void WldBenchContentStartup() {
    static const bool started = [] {
        BenchPlatformStartup();
        TextStartup();
        FileStartup();
        BenchJobsStartup();
        ContentStartup();
        WldContextsStartup();
        return true;
    }();
    (void)started;
}
