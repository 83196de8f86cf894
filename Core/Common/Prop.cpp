/*
 * Keeps one creator and one destroyer per slot, and a pointer to each thread's current context.
 * Start-up fills the two tables before it is sealed. PropContextCreate then walks the slots
 * upwards, and the teardown functions walk them downwards, so an object can rely on lower slots
 * both while it is made and while it is destroyed. Slot writes and the client test go through
 * PropContextGetSafe, so on a thread without a context they act on the shared default one.
 */
#include "Core/Common/Prop.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Startup.h"

constinit thread_local PropContext* t_propContext = nullptr;
constinit PropContext g_propDefaultContext = {};

namespace {

// Written only during start-up on the main thread, read without a lock after.
constinit PropCreator s_creators[PROP_SLOTS] = {};
constinit PropDestroyer s_destroyers[PROP_SLOTS] = {};

void CheckRegistration(unsigned slot) {
    ASSERTMSG(!StartupIsSealed(), "Must register property slots at static initialization time");
    ASSERT(slot < PROP_SLOTS);
}

}  // namespace

void PropRegisterCreator(unsigned slot, PropCreator creator) {
    CheckRegistration(slot);
    if (slot < PROP_SLOTS)
        s_creators[slot] = creator;
}

void PropRegisterDestroyer(unsigned slot, PropDestroyer destroyer) {
    CheckRegistration(slot);
    if (slot < PROP_SLOTS)
        s_destroyers[slot] = destroyer;
}

PropContext* PropContextCreate(unsigned flags) {
    auto* context = static_cast<PropContext*>(
        MemAlloc(1, sizeof(PropContext), 0, true, __FILE__, __LINE__, MemCategoryGetProgrammerData()));
    // The default context is zero-initialised, so its flags are 0 and PropContextIsClient returns
    // true on a thread that has no context of its own.
    context->flags = (flags & PROP_CONTEXT_CLIENT) ? 0 : 1;

    // Creators run with the new context current, so each may use the objects
    // of the lower slots.
    PropContext* remembered = t_propContext;
    t_propContext = context;
    if (!(flags & PROP_CONTEXT_NO_CREATORS)) {
        for (unsigned slot = 0; slot < PROP_SLOTS; ++slot) {
            if (s_creators[slot])
                context->slots[slot] = s_creators[slot]();
        }
    }
    t_propContext = remembered;
    return context;
}

void PropContextDestroy(PropContext* context) {
    PropContext* remembered = t_propContext;
    // Destroyers that look up other slots must find this context, not the caller's.
    t_propContext = context;
    for (unsigned slot = PROP_SLOTS; slot-- > 0;) {
        if (s_destroyers[slot] && context->slots[slot])
            s_destroyers[slot](context->slots[slot]);
    }
    // Destroying the caller's own current context leaves null here, not a dangling pointer. Other
    // threads' pointers are untouched, so none may still have this context current.
    t_propContext = remembered == context ? nullptr : remembered;
    ASSERT(context != PropContextGetSafe());
    MemFree(context, __FILE__, __LINE__);
}

void PropContextSet(PropContext* context) { t_propContext = context; }

void PropSet(unsigned slot, void* object) {
    PropContext* context = PropContextGetSafe();
    ASSERT(reinterpret_cast<uintptr_t>(context) != ~uintptr_t{0});
    ASSERT(slot < PROP_SLOTS);
    if (slot < PROP_SLOTS)
        context->slots[slot] = object;
}

bool PropContextIsClient() { return PropContextGetSafe()->flags == 0; }

void PropDefaultContextDestroy() {
    PropContext* context = PropContextGetSafe();
    ASSERT(context == &g_propDefaultContext);
    for (unsigned slot = PROP_SLOTS; slot-- > 0;) {
        if (s_destroyers[slot] && g_propDefaultContext.slots[slot]) {
            PropDestroyer destroyer = s_destroyers[slot];
            // Clearing the entry before the call keeps a second pass, or a nested one, from
            // destroying the object twice.
            s_destroyers[slot] = nullptr;
            destroyer(g_propDefaultContext.slots[slot]);
        }
    }
}

void PropStartup() { StartupRegisterExit(PropDefaultContextDestroy); }
