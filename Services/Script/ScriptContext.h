#pragma once
// The script machine: runs byte-coded expressions and control flow over
// floats, integers and Token64 names, with calls into functions the host
// registers. Values live in 256 variable slots and a 512-byte stack; a run
// allocates nothing. A run-time fault sets one error code and ends the run;
// the context stays usable and the next run clears the error.
//
// Host functions take their arguments by popping them (the last pushed comes
// off first) and leave results by pushing. The typed pops check the value's
// type: a value of another type is an error of the run ("Invalid
// arguments"); a none value reads as zero.

#include "Core/Platform/Common/RefCount.h"
#include "Services/Script/ScriptUtil.h"

#include "Core/Collections/Array.h"

#include <atomic>

class CScriptContext;
using ScriptHostFunc = void (*)(CScriptContext* context, void* userArgument);

class CScriptContext {
public:
    void Release();
    void AddRef() { m_refCount.AddRef(); }
    unsigned RefCount() const { return m_refCount.Count(); }

    const char16_t* GetErrorText() const { return ScriptErrorText(m_error); }
    uint32_t GetError() const { return m_error; }
    unsigned GetStackBytes() const { return m_stackBytes; }
    // The type of the top value, left on the stack; an empty stack is an underflow and gives 0.
    uint32_t GetTopType();
    // Runs a block of bytecode; true when it ended without error.
    bool ScriptVmRun(const uint8_t* code, unsigned length, void* userArgument);

    int32_t PopInt();
    float PopFloat();
    Token64 PopToken();
    // A value that does not fit is an overflow and is not pushed.
    void PushToken(Token64 value);
    void PushFloat(float value);
    void PushInt(int32_t value);

    // Bytecode calls a function by its position, the first added being 0.
    void AddFunction(ScriptHostFunc function);
    // Clears the error, the stack and every variable; functions, frame and depth stay.
    void Reset();

    // The variable slot of the current run's frame, for hosts and tests.
    const ScriptValue& Variable(unsigned slot) const { return m_variables[slot]; }
    unsigned FrameBase() const { return m_frameBase; }

private:
    friend CScriptContext* ScriptContextCreate();
    CScriptContext() = default;
    ~CScriptContext() = default;
    CScriptContext(const CScriptContext&) = delete;
    CScriptContext& operator=(const CScriptContext&) = delete;

    void Fail(uint32_t error) {
        if (!m_error)
            m_error = error;
    }
    bool Push(const ScriptValue& value);
    ScriptValue Pop();
    ScriptValue Peek();
    ScriptValue PopTyped(uint32_t type);
    ScriptValue* VariableAt(unsigned index);
    void Step(const uint8_t* at, unsigned* next, void* userArgument);
    void Arithmetic(uint8_t op);
    void Compare(uint8_t op);

    CRefCount m_refCount{1};
    ScriptValue m_variables[SCRIPT_MAX_VARIABLES];
    unsigned m_frameUsed = 0;
    unsigned m_frameBase = 0;
    uint8_t m_stack[SCRIPT_STACK_BYTES] = {};
    unsigned m_stackBytes = 0;
    uint32_t m_error = SCRIPT_ERROR_NONE;
    unsigned m_depth = 0;
    TArray<ScriptHostFunc> m_functions{64};
};

// A new context with one reference.
CScriptContext* ScriptContextCreate();
