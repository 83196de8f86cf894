#pragma once
// What the world fuzz targets share: the start-up of a process whose world
// contexts read content, and one property context for the whole run,
// released at exit before anything registered earlier goes.

#include <cstdlib>

#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Vara/Content/Content.h"
#include "tests/Support/TestPlatformStartup.h"

namespace WldFuzz {

// The platform, the text engine and the content database.
inline void StartContent() {
    TestPlatformStartup();
    TextStartup();
    ContentStartup();
}

// Makes the process's property context current (after the slot
// registrations); the exit list destroys it.
inline void PropContextForProcess() {
    static PropContext* s_context = PropContextCreate(0);
    PropContextSet(s_context);
    std::atexit([] {
        PropContextSet(nullptr);
        PropContextDestroy(s_context);
    });
}

}  // namespace WldFuzz
