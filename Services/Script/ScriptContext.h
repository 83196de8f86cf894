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

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Collections/Array.h"

#include <atomic>
#include <cstring>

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
    [[gnu::always_inline]] uint32_t GetTopType() {
        if (!m_stackBytes) [[unlikely]] {
            Fail(SCRIPT_ERROR_STACK_UNDERFLOW);
            return SCRIPT_TYPE_NONE;
        }
        return m_stack[m_stackBytes - 1];
    }
    // Runs a block of bytecode; true when it ended without error.
    bool ScriptVmRun(const uint8_t* code, unsigned length, void* userArgument);

    // Host functions pop every argument: these stay inline.
    [[gnu::always_inline]] int32_t PopInt() { return static_cast<int32_t>(PopTyped(SCRIPT_TYPE_INT)); }
    [[gnu::always_inline]] float PopFloat() {
        const uint32_t word = static_cast<uint32_t>(PopTyped(SCRIPT_TYPE_FLOAT));
        float value;
        std::memcpy(&value, &word, 4);
        return value;
    }
    [[gnu::always_inline]] Token64 PopToken() { return Token64(PopTyped(SCRIPT_TYPE_TOKEN)); }
    // The top value when it is of that type (true), else left where it is
    // (false); an empty stack is an underflow. For host functions that
    // answer a value of another type in their own way.
    [[gnu::always_inline]] bool PopIfFloat(float* out) {
        uint64_t bits;
        if (!PopIfType(SCRIPT_TYPE_FLOAT, &bits))
            return false;
        const uint32_t word = static_cast<uint32_t>(bits);
        std::memcpy(out, &word, 4);
        return true;
    }
    [[gnu::always_inline]] bool PopIfToken(Token64* out) {
        uint64_t bits;
        if (!PopIfType(SCRIPT_TYPE_TOKEN, &bits))
            return false;
        *out = Token64(bits);
        return true;
    }
    [[gnu::always_inline]] bool PopIfInt(int32_t* out) {
        uint64_t bits;
        if (!PopIfType(SCRIPT_TYPE_INT, &bits))
            return false;
        *out = static_cast<int32_t>(bits);
        return true;
    }
    // A value that does not fit is an overflow and is not pushed.
    void PushToken(Token64 value) { PushBits(SCRIPT_TYPE_TOKEN, value.Bits()); }
    void PushFloat(float value) {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        PushBits(SCRIPT_TYPE_FLOAT, word);
    }
    void PushInt(int32_t value) { PushBits(SCRIPT_TYPE_INT, static_cast<uint32_t>(value)); }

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
    // Values go on as their payload bytes and a type byte, written from a
    // register: pushes run for every constant and every host result.
    [[gnu::always_inline]] bool PushBits(uint32_t type, uint64_t bits) {
        ASSERTMSG(type < SCRIPT_TYPES, "m_type < arrsize(s_sizes)");
        const unsigned size = SCRIPT_PAYLOAD_SIZES[type];
        if (m_stackBytes + size + 1 >= SCRIPT_STACK_BYTES) [[unlikely]] {
            Fail(SCRIPT_ERROR_STACK_OVERFLOW);
            return false;
        }
        uint8_t* to = m_stack + m_stackBytes;
        if (size == 8)
            BytesStoreLe64(to, bits);
        else if (size == 4)
            BytesStoreLe32(to, static_cast<uint32_t>(bits));
        to[size] = static_cast<uint8_t>(type);
        m_stackBytes += size + 1;
        return true;
    }
    // A push whose payload size is known where it is written.
    template <unsigned SIZE>
    [[gnu::always_inline]] void PushSized(uint32_t type, uint64_t bits) {
        if (m_stackBytes + SIZE + 1 >= SCRIPT_STACK_BYTES) [[unlikely]] {
            Fail(SCRIPT_ERROR_STACK_OVERFLOW);
            return;
        }
        uint8_t* to = m_stack + m_stackBytes;
        if constexpr (SIZE == 8)
            BytesStoreLe64(to, bits);
        else
            BytesStoreLe32(to, static_cast<uint32_t>(bits));
        to[SIZE] = static_cast<uint8_t>(type);
        m_stackBytes += SIZE + 1;
    }
    bool Push(const ScriptValue& value);
    ScriptValue Pop();
    ScriptValue Peek();
    // The payload is read straight off the stack into a register: a value
    // record built on the way would be written and read back in pieces.
    [[gnu::always_inline]] uint64_t PopTyped(uint32_t type) {
        if (!m_stackBytes) [[unlikely]] {
            Fail(SCRIPT_ERROR_STACK_UNDERFLOW);
            return 0;
        }
        const uint8_t top = m_stack[m_stackBytes - 1];
        ASSERT(top < SCRIPT_TYPES && SCRIPT_PAYLOAD_SIZES[top] < m_stackBytes);
        const unsigned size = SCRIPT_PAYLOAD_SIZES[top];
        m_stackBytes -= size + 1;
        if (top != type && top != SCRIPT_TYPE_NONE) [[unlikely]] {
            Fail(SCRIPT_ERROR_ARGUMENTS);
            return 0;
        }
        const uint8_t* from = m_stack + m_stackBytes;
        return size == 8 ? BytesLoadLe64(from) : size == 4 ? BytesLoadLe32(from) : 0;
    }
    // Only whole values are ever pushed: a top type byte has its payload
    // below it.
    [[gnu::always_inline]] bool PopIfType(uint32_t type, uint64_t* bits) {
        if (!m_stackBytes) [[unlikely]] {
            Fail(SCRIPT_ERROR_STACK_UNDERFLOW);
            return false;
        }
        if (m_stack[m_stackBytes - 1] != type)
            return false;
        const unsigned size = SCRIPT_PAYLOAD_SIZES[type];
        m_stackBytes -= size + 1;
        const uint8_t* from = m_stack + m_stackBytes;
        *bits = size == 8 ? BytesLoadLe64(from) : BytesLoadLe32(from);
        return true;
    }
    ScriptValue* VariableAt(unsigned index);
    void Execute(const uint8_t* code, unsigned length, void* userArgument);
    // One instruction of room bytes at most, in full, for every case the run
    // loop does not take inline; next moves past it (or jumps).
    [[gnu::noinline]] void Step(const uint8_t* at, unsigned room, unsigned* next, void* userArgument);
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
