#pragma once
// Property contexts: the per-thread table through which every module finds its
// own context object without a global. Each module owns one slot; the creators
// registered for the slots run when a context is made, the destroyers when it
// is taken down. Threads that never made a context see the default context.

#include <cstdint>

constexpr unsigned PROP_SLOTS = 93;

// Slot numbers of the core's own owners.
constexpr unsigned PROP_SLOT_RANDOM = 0;

struct PropContext {
    void* slots[PROP_SLOTS];
    uint32_t flags;  // 1 for an ordinary context, 0 for a client context
};

constexpr unsigned PROP_CONTEXT_CLIENT = 0x1;       // make a client context
constexpr unsigned PROP_CONTEXT_NO_CREATORS = 0x2;  // leave every slot empty

using PropCreator = void* (*)();
using PropDestroyer = void (*)(void* object);

// Registered during start-up only; a later registration is an assertion failure.
void PropRegisterCreator(unsigned slot, PropCreator creator);
void PropRegisterDestroyer(unsigned slot, PropDestroyer destroyer);

PropContext* PropContextCreate(unsigned flags);
void PropContextDestroy(PropContext* context);

// The calling thread's current context, or null: one thread-local read. The
// core links only into programs, never into a shared object, so the variable
// sits in the program's own TLS block at an offset fixed at link time.
extern constinit thread_local PropContext* t_propContext __attribute__((tls_model("local-exec")));
inline PropContext* PropContextGet() { return t_propContext; }
void PropContextSet(PropContext* context);

// The context of the threads that never made one. Inline, as the thread's
// own: a thread without a context of its own (a worker) reads its slots
// without a call.
extern constinit PropContext g_propDefaultContext;
inline PropContext* PropDefaultContextGet() { return &g_propDefaultContext; }

// The current context, or the default context when the thread has none.
inline PropContext* PropContextGetSafe() {
    PropContext* context = t_propContext;
    return context ? context : &g_propDefaultContext;
}

// Stores an object in a slot of PropContextGetSafe().
void PropSet(unsigned slot, void* object);
bool PropContextIsClient();

// Runs the destroyers over the default context (each at most once).
void PropDefaultContextDestroy();

// The module's start-up: tears the default context down at exit.
void PropStartup();
