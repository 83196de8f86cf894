/*
 * Keeps a real time and its paired millisecond clock value in one property slot of the calling
 * thread's context. Startup registers how the slot is filled and emptied and points the default
 * context at a static pair; the setters and getters then reach their pair through GetContext.
 * TimeEventSetRealTime has to come first, because TimeEventUpdate ignores new values while the
 * stored real time is 0.
 */
#include "Services/TimeEvent/TimeEvent.h"

#include "Core/Basics/Assert.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Startup.h"

namespace {

struct TimeEventContext {
    FileTime realTime;
    uint32_t timeMs;
};

// Threads without a property context share this one.
constinit TimeEventContext s_defaultContext = {};

void* CreateContext() {
    return MemAlloc(1, sizeof(TimeEventContext), 0, true, __FILE__, __LINE__, MemCategoryGetServices());
}

void DestroyContext(void* object) {
    // The default pair is static storage, not a MemAlloc block, so it must not reach MemFree.
    if (object != &s_defaultContext)
        MemFree(object, __FILE__, __LINE__);
}

void ForgetDefaultContext() {
    PropDefaultContextGet()->slots[PROP_SLOT_TIME_EVENT] = nullptr;
    // Zeroing the pair lets a later startup in the same process set it again without tripping the
    // set-once assertion.
    s_defaultContext = {};
}

TimeEventContext* GetContext() {
    auto* context = static_cast<TimeEventContext*>(PropContextGetSafe()->slots[PROP_SLOT_TIME_EVENT]);
    ASSERT(context);
    return context;
}

}  // namespace

void TimeEventSetRealTime(FileTime realTime, uint32_t timeMs) {
    TimeEventContext* context = GetContext();
    // Zero doubles as the "not set" mark.
    ASSERT(realTime);
    ASSERT(!context->realTime);
    context->realTime = realTime;
    context->timeMs = timeMs;
}

uint32_t TimeEventUpdate(FileTime realTime, uint32_t timeMs) {
    TimeEventContext* context = GetContext();
    if (!context->realTime)
        return context->timeMs;
    context->realTime = realTime;
    context->timeMs = timeMs;
    return timeMs;
}

FileTime TimeEventGetRealTime() { return GetContext()->realTime; }

uint32_t TimeEventGetTimeMs() { return GetContext()->timeMs; }

void TimeEventStartup() {
    PropRegisterCreator(PROP_SLOT_TIME_EVENT, CreateContext);
    PropRegisterDestroyer(PROP_SLOT_TIME_EVENT, DestroyContext);
    PropDefaultContextGet()->slots[PROP_SLOT_TIME_EVENT] = &s_defaultContext;
    StartupRegisterExit(ForgetDefaultContext);
}
