#pragma once
// Marks a function the optimiser may not look into: its calls stay, and
// callers assume nothing about what it does. Fault triggers need this, or
// a call whose effect is "undefined" may be folded away at -O2.
#if defined(__clang__)
#define TEST_OPAQUE [[gnu::noinline, clang::optnone]]
#else
#define TEST_OPAQUE [[gnu::noipa]]
#endif
