#pragma once
// The one property context the world benchmarks of a run share. It is made
// once, after every world context slot is registered and the modules those
// contexts read are started (a context made before a slot was registered has
// none of that slot), and taken down at exit. Each benchmark makes it current
// for its run (CBenchUseContext), whatever another benchmark left current
// before it; the content benchmarks' packs have contexts of their own.

#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Services/File3/File.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Content/Content.h"
#include "Vara/World/Frame/WldStartup.h"
#include "Vara/World/Input/IbContext.h"
#include "bench/Support/BenchContentPack.h"
#include "bench/Support/BenchJobs.h"
#include "bench/Support/BenchPlatform.h"

class CWldBenchWorld {
public:
    CWldBenchWorld() {
        BenchPlatformStartup();
        TextStartup();
        FileStartup();
        BenchJobsStartup();
        ContentStartup();
        WldContextsStartup();
        // The input bindings are the process's; contexts listen to them, so
        // they are made before any context and outlive every one at exit.
        (void)InputBinding::InputBindingContext();
        m_context = PropContextCreate(0);
    }
    ~CWldBenchWorld() { PropContextDestroy(m_context); }
    CWldBenchWorld(const CWldBenchWorld&) = delete;
    CWldBenchWorld& operator=(const CWldBenchWorld&) = delete;

    PropContext* Context() const { return m_context; }

private:
    PropContext* m_context = nullptr;
};

// The shared context, made on the first call. A file whose objects are kept
// in statics calls it before making them, so that the world's modules
// outlive those objects at exit.
inline PropContext* WldBenchContext() {
    static CWldBenchWorld world;
    return world.Context();
}
