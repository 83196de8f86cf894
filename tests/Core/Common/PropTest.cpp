/*
 * Checks property contexts, tables of slots that registered creators fill and registered
 * destroyers empty. Each callback appends a letter to a shared trace, so a string comparison
 * proves both which callbacks ran and in what order. The tests also cover the thread's current
 * context, the default one used as a fallback, and misuse that ends the process. Registration has
 * to come before a context is created.
 */
#include "Core/Common/Prop.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/Platform/Common/Startup.h"

namespace {

// Slots no module of the core owns.
constexpr unsigned SLOT_LOW = 60;
constexpr unsigned SLOT_HIGH = 61;
constexpr unsigned SLOT_EMPTY = 62;

std::string s_trace;
int s_objects[3];

void* CreateLow() {
    // Looks at the context under construction, which is current while its creators run. A high
    // slot already filled would change the trace and expose a wrong order.
    s_trace += PropContextGet()->slots[SLOT_HIGH] ? "L(high made)" : "L";
    return &s_objects[0];
}
void* CreateHigh() {
    s_trace += PropContextGet()->slots[SLOT_LOW] == &s_objects[0] ? "H(low made)" : "H";
    return &s_objects[1];
}
void* CreateEmpty() { return nullptr; }
void DestroyLow(void*) { s_trace += "l"; }
void DestroyHigh(void*) { s_trace += "h"; }
void DestroyEmpty(void*) { s_trace += "e"; }

// Every test that needs these callbacks registers them itself, so none depends on another having
// run first.
void RegisterTestSlots() {
    PropRegisterCreator(SLOT_LOW, CreateLow);
    PropRegisterCreator(SLOT_HIGH, CreateHigh);
    PropRegisterCreator(SLOT_EMPTY, CreateEmpty);
    PropRegisterDestroyer(SLOT_LOW, DestroyLow);
    PropRegisterDestroyer(SLOT_HIGH, DestroyHigh);
    PropRegisterDestroyer(SLOT_EMPTY, DestroyEmpty);
}

}  // namespace

TEST(Prop, CreatorsRunUpwardAndDestroyersDownward) {
    RegisterTestSlots();
    s_trace.clear();
    PropContext* context = PropContextCreate(0);
    // The high creator finds the low object already stored, so each result is put in its slot
    // before the next creator runs.
    EXPECT_EQ(s_trace, "LH(low made)");
    EXPECT_EQ(PropContextGet(), nullptr);
    EXPECT_EQ(context->slots[SLOT_LOW], &s_objects[0]);
    EXPECT_EQ(context->slots[SLOT_EMPTY], nullptr);
    EXPECT_EQ(context->flags, 1u);

    s_trace.clear();
    PropContextDestroy(context);
    // There is no "e": the destroyer of a slot that holds null is not called.
    EXPECT_EQ(s_trace, "hl");
}

TEST(Prop, ContextWithoutCreatorsStaysEmpty) {
    RegisterTestSlots();
    s_trace.clear();
    PropContext* context = PropContextCreate(PROP_CONTEXT_NO_CREATORS);
    for (void* slot : context->slots)
        EXPECT_EQ(slot, nullptr);
    PropContextDestroy(context);
    EXPECT_EQ(s_trace, "");
}

TEST(Prop, CurrentContextAndClientFlag) {
    EXPECT_EQ(PropContextGet(), nullptr);
    // Without a current context, the plain getter gives null while the safe one gives the default
    // context, and the thread counts as a client.
    EXPECT_EQ(PropContextGetSafe(), PropDefaultContextGet());
    EXPECT_TRUE(PropContextIsClient());

    PropContext* ordinary = PropContextCreate(PROP_CONTEXT_NO_CREATORS);
    PropContext* client = PropContextCreate(PROP_CONTEXT_NO_CREATORS | PROP_CONTEXT_CLIENT);
    PropContextSet(ordinary);
    EXPECT_EQ(PropContextGet(), ordinary);
    EXPECT_FALSE(PropContextIsClient());
    PropSet(SLOT_EMPTY, &s_objects[2]);
    EXPECT_EQ(ordinary->slots[SLOT_EMPTY], &s_objects[2]);
    PropContextSet(client);
    EXPECT_TRUE(PropContextIsClient());

    // Destroying the current context leaves the thread without one.
    PropContextDestroy(client);
    EXPECT_EQ(PropContextGet(), nullptr);
    // Emptied first, so that destroying the context has no object here to pass to the slot's
    // destroyer.
    ordinary->slots[SLOT_EMPTY] = nullptr;
    PropContextDestroy(ordinary);
}

// Runs in a child process, which leaves the parent's default context intact. The second call must
// add nothing to the trace; anything but "hl" exits with 2.
TEST(PropDeathTest, DefaultContextTearsDownOnce) {
    EXPECT_EXIT(
        {
            RegisterTestSlots();
            PropDefaultContextGet()->slots[SLOT_LOW] = &s_objects[0];
            PropDefaultContextGet()->slots[SLOT_HIGH] = &s_objects[1];
            s_trace.clear();
            PropDefaultContextDestroy();
            PropDefaultContextDestroy();
            _exit(s_trace == "hl" ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

// Both cases change state that would last, a thread's context and the end of registration, so each
// has its own child process.
TEST(PropDeathTest, MisuseIsAnAssertion) {
    // Tearing the default context down from a thread that has its own.
    EXPECT_EXIT(
        {
            PropContextSet(PropContextCreate(PROP_CONTEXT_NO_CREATORS));
            PropDefaultContextDestroy();
        },
        testing::ExitedWithCode(1), "");
    // Registering a slot after start-up.
    EXPECT_EXIT(
        {
            StartupSeal();
            PropRegisterCreator(SLOT_EMPTY, CreateEmpty);
        },
        testing::ExitedWithCode(1), "");
}
