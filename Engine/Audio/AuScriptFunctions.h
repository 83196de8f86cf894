#pragma once
// The built-in functions of audio scripts: the routines that handler
// bytecode calls by their position in the table, registered in table order
// with the audio context's script machine. Each takes its arguments off the
// machine's stack (the first listed comes off first), acts on the calling
// script instance, and pushes its results. Arguments whose kind is wrong are
// taken off and the call does nothing but push its default result.

#include <cstdint>

class CScriptContext;

struct AuScriptFunction {
    const char16_t* name;
    void (*routine)(CScriptContext* machine, void* script);
    uint8_t arguments;
    uint8_t results;
};

constexpr unsigned AU_SCRIPT_FUNCTIONS = 142;

// The table, in registration order.
const AuScriptFunction* AuScriptFunctionTable(unsigned* count);
// The position bytecode calls a built-in by; -1 for an unknown name.
int AuScriptFunctionIndex(const char16_t* name);
void AuScriptRegisterFunctions(CScriptContext* machine);
// Decimals of numbers in debug lines (1 to 6, 2 at start).
unsigned AuScriptDebugPrecision();
