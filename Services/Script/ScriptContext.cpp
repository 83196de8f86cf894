#include "Services/Script/ScriptContext.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Mem.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// The bytes of an instruction, as a constant where a case of the
// interpreter needs it.
template <uint8_t OP>
constexpr unsigned OP_LENGTH = SCRIPT_OP_LENGTHS[OP];
static_assert(OP_LENGTH<SOP_PUSH4> == 6 && OP_LENGTH<SOP_PUSH8> == 10);
static_assert(OP_LENGTH<SOP_ADD> == 1 && OP_LENGTH<SOP_SUB> == 1 && OP_LENGTH<SOP_MUL> == 1 &&
              OP_LENGTH<SOP_DIV> == 1 && OP_LENGTH<SOP_MOD> == 1);
static_assert(OP_LENGTH<SOP_LESS> == 1 && OP_LENGTH<SOP_EQUAL> == 1 && OP_LENGTH<SOP_NOT_EQUAL> == 1 &&
              OP_LENGTH<SOP_AND> == 1 && OP_LENGTH<SOP_OR> == 1);


float ClampNumber(float value) { return value < 0.0f ? 0.0f : value > 15.0f ? 15.0f : value; }

// A token whose number moved by delta (truncated), kept within 0 to 15.
Token64 TokenNumberPlus(Token64 token, float delta) {
    const float number = ClampNumber(static_cast<float>(token.Number()) + std::trunc(delta));
    return token.WithNumber(number == number ? static_cast<unsigned>(number) : token.Number());
}

bool IsTrue(const ScriptValue& v) {
    switch (v.m_type) {
        case SCRIPT_TYPE_FLOAT: return !(v.AsFloat() == 0.0f);
        case SCRIPT_TYPE_TOKEN: return v.AsToken() != TOKEN64_INVALID;
        case SCRIPT_TYPE_INT: return v.AsInt() != 0;
        default: return false;
    }
}

// The conditional jumps test for zero; a none value is not zero.
bool IsZero(const ScriptValue& v) {
    switch (v.m_type) {
        case SCRIPT_TYPE_FLOAT: return v.AsFloat() == 0.0f;
        case SCRIPT_TYPE_TOKEN: return v.AsToken() == TOKEN64_INVALID;
        case SCRIPT_TYPE_INT: return v.AsInt() == 0;
        default: return false;
    }
}

}  // namespace

CScriptContext* ScriptContextCreate() {
    void* block = MemAlloc(1, sizeof(CScriptContext), 0, false, __FILE__, __LINE__, MemCategoryGetUncategorized());
    return new (block) CScriptContext();
}

void CScriptContext::Release() {
    if (!m_refCount.Release())
        return;
    this->~CScriptContext();
    MemFree(this, __FILE__, __LINE__);
}

// ---- Stack ----

[[gnu::always_inline]] inline bool CScriptContext::Push(const ScriptValue& value) {
    return PushBits(value.m_type, BytesLoadLe64(value.payload));
}

[[gnu::always_inline]] inline ScriptValue CScriptContext::Peek() {
    ScriptValue value;
    if (!m_stackBytes) [[unlikely]] {
        Fail(SCRIPT_ERROR_STACK_UNDERFLOW);
        return value;
    }
    // Only whole values of known types are ever pushed.
    const uint8_t type = m_stack[m_stackBytes - 1];
    ASSERT(type < SCRIPT_TYPES && SCRIPT_PAYLOAD_SIZES[type] < m_stackBytes);
    value.m_type = type;
    const unsigned size = SCRIPT_PAYLOAD_SIZES[type];
    const uint8_t* from = m_stack + m_stackBytes - 1 - size;
    BytesStoreLe64(value.payload, size == 8 ? BytesLoadLe64(from) : size == 4 ? BytesLoadLe32(from) : 0);
    return value;
}

[[gnu::always_inline]] inline ScriptValue CScriptContext::Pop() {
    const ScriptValue value = Peek();
    if (m_stackBytes)
        m_stackBytes -= SCRIPT_PAYLOAD_SIZES[value.m_type] + 1;
    return value;
}


void CScriptContext::AddFunction(ScriptHostFunc function) { m_functions.Add(function); }

void CScriptContext::Reset() {
    m_error = SCRIPT_ERROR_NONE;
    std::memset(m_stack, 0, sizeof(m_stack));
    m_stackBytes = 0;
    for (ScriptValue& variable : m_variables)
        variable = ScriptValue();
}

ScriptValue* CScriptContext::VariableAt(unsigned index) {
    if (m_frameBase + index >= SCRIPT_MAX_VARIABLES) {
        Fail(SCRIPT_ERROR_HEAP_ACCESS);
        return nullptr;
    }
    if (m_frameUsed < index + 1)
        m_frameUsed = index + 1;
    return &m_variables[m_frameBase + index];
}

// ---- Instructions ----

void CScriptContext::Arithmetic(uint8_t op) {
    const ScriptValue b = Pop();
    ScriptValue a = Pop();
    if (a.m_type == SCRIPT_TYPE_FLOAT) {
        const float x = a.AsFloat();
        const float y = b.AsFloat();
        switch (op) {
            case SOP_ADD: a = ScriptValue::Float(x + y); break;
            case SOP_SUB: a = ScriptValue::Float(x - y); break;
            case SOP_MUL: a = ScriptValue::Float(x * y); break;
            case SOP_DIV:
                if (b.m_type == SCRIPT_TYPE_FLOAT && !(y == 0.0f))
                    a = ScriptValue::Float(x / y);
                break;
            case SOP_MOD:
                if (b.m_type == SCRIPT_TYPE_FLOAT && std::trunc(y) != 0.0f)
                    a = ScriptValue::Float(static_cast<float>(std::fmod(std::trunc(x), std::trunc(y))));
                break;
            default: break;
        }
    } else if (a.m_type == SCRIPT_TYPE_TOKEN) {
        if (op == SOP_ADD && b.m_type == SCRIPT_TYPE_TOKEN)
            a = ScriptValue::Token(Token64::Append(a.AsToken(), b.AsToken()));
        else if (op == SOP_ADD && b.m_type == SCRIPT_TYPE_FLOAT)
            a = ScriptValue::Token(TokenNumberPlus(a.AsToken(), b.AsFloat()));
        else if (op == SOP_SUB && b.m_type == SCRIPT_TYPE_FLOAT)
            a = ScriptValue::Token(TokenNumberPlus(a.AsToken(), -b.AsFloat()));
    }
    Push(a);
}

void CScriptContext::Compare(uint8_t op) {
    const ScriptValue b = Pop();
    const ScriptValue a = Pop();
    bool result = false;
    switch (op) {
        case SOP_LESS: result = a.m_type == SCRIPT_TYPE_FLOAT && b.AsFloat() > a.AsFloat(); break;
        case SOP_EQUAL:
        case SOP_NOT_EQUAL: {
            bool equal;
            switch (b.m_type) {
                case SCRIPT_TYPE_FLOAT: equal = a.AsFloat() == b.AsFloat(); break;
                case SCRIPT_TYPE_TOKEN: equal = a.AsToken() == b.AsToken(); break;
                case SCRIPT_TYPE_INT: equal = a.AsInt() == b.AsInt(); break;
                default: equal = false; break;
            }
            result = b.m_type != SCRIPT_TYPE_NONE && (op == SOP_EQUAL ? equal : !equal);
            break;
        }
        case SOP_AND: result = IsTrue(a) && IsTrue(b); break;
        case SOP_OR: result = IsTrue(a) || IsTrue(b); break;
        default: break;
    }
    Push(ScriptValue::Float(result ? 1.0f : 0.0f));
}

// Each case knows its instruction's length as a constant: the next position
// then does not wait for a table read of the opcode.
#define SCRIPT_OPERANDS(op)                   \
    if (room < OP_LENGTH<op>) [[unlikely]] {  \
        Fail(SCRIPT_ERROR_ARGUMENTS);         \
        break;                                \
    }                                         \
    *next += OP_LENGTH<op>

void CScriptContext::Step(const uint8_t* at, unsigned room, unsigned* next, void* userArgument) {
    const uint8_t op = at[0];
    switch (op) {
        case SOP_END:
            SCRIPT_OPERANDS(SOP_END);
            *next = UINT32_MAX;
            break;
        case SOP_LOAD: {
            SCRIPT_OPERANDS(SOP_LOAD);
            const ScriptValue* variable = VariableAt(at[1]);
            Push(variable ? *variable : ScriptValue());
            break;
        }
        case SOP_STORE: {
            SCRIPT_OPERANDS(SOP_STORE);
            const ScriptValue top = Peek();
            if (ScriptValue* variable = VariableAt(at[1]))
                *variable = top;
            break;
        }
        // Constants of another type would not fit the instruction. The
        // payload size follows from the instruction, so it is a constant.
        case SOP_PUSH4: {
            SCRIPT_OPERANDS(SOP_PUSH4);
            const uint8_t type = at[1];
            if (type == SCRIPT_TYPE_FLOAT || type == SCRIPT_TYPE_INT)
                PushSized<4>(type, BytesLoadLe32(at + 2));
            else
                Fail(SCRIPT_ERROR_INSTRUCTION);
            break;
        }
        case SOP_PUSH8: {
            SCRIPT_OPERANDS(SOP_PUSH8);
            const uint8_t type = at[1];
            if (type == SCRIPT_TYPE_TOKEN)
                PushSized<8>(type, BytesLoadLe64(at + 2));
            else
                Fail(SCRIPT_ERROR_INSTRUCTION);
            break;
        }
        case SOP_POP:
            SCRIPT_OPERANDS(SOP_POP);
            Pop();
            break;
        case SOP_ADD:
        case SOP_SUB:
        case SOP_MUL:
        case SOP_DIV:
        case SOP_MOD:
            SCRIPT_OPERANDS(SOP_ADD);
            Arithmetic(op);
            break;
        case SOP_LESS:
        case SOP_EQUAL:
        case SOP_NOT_EQUAL:
        case SOP_AND:
        case SOP_OR:
            SCRIPT_OPERANDS(SOP_LESS);
            Compare(op);
            break;
        case SOP_JUMP_IF_FALSE:
            SCRIPT_OPERANDS(SOP_JUMP_IF_FALSE);
            if (IsZero(Pop()))
                *next = BytesLoadLe16(at + 1);
            break;
        case SOP_JUMP_IF_TRUE:
            SCRIPT_OPERANDS(SOP_JUMP_IF_TRUE);
            if (!IsZero(Pop()))
                *next = BytesLoadLe16(at + 1);
            break;
        case SOP_JUMP:
            SCRIPT_OPERANDS(SOP_JUMP);
            *next = BytesLoadLe16(at + 1);
            break;
        case SOP_CALL: {
            SCRIPT_OPERANDS(SOP_CALL);
            const unsigned index = BytesLoadLe16(at + 1);
            if (index >= m_functions.Count()) {
                Fail(SCRIPT_ERROR_FUNCTION);
                break;
            }
            m_functions[index](this, userArgument);
            break;
        }
        default: Fail(SCRIPT_ERROR_INSTRUCTION); break;
    }
}

#undef SCRIPT_OPERANDS

bool CScriptContext::ScriptVmRun(const uint8_t* code, unsigned length, void* userArgument) {
    m_error = SCRIPT_ERROR_NONE;
    if (++m_depth > SCRIPT_MAX_DEPTH)
        Fail(SCRIPT_ERROR_RECURSION);
    // A run started by a host function gets variables above those its caller touched.
    const unsigned savedUsed = m_frameUsed;
    m_frameBase += savedUsed;
    m_frameUsed = 0;

    if (!m_error)
        Execute(code, length, userArgument);

    m_frameBase -= savedUsed;
    m_frameUsed = savedUsed;
    --m_depth;
    return m_error == SCRIPT_ERROR_NONE;
}

// g++ would otherwise merge the identical dispatches that end the instructions into one.
#if defined(__clang__)
#define SCRIPT_OWN_DISPATCH
#else
#define SCRIPT_OWN_DISPATCH [[gnu::optimize("no-crossjumping")]]
#endif

// The loop keeps the stack height, the frame's used count and the position
// in locals: with every store into the byte stack free to alias the
// context's members, values kept in members would be written back and read
// again around each instruction. Each instruction has its own dispatch, so
// that the jump to the next one is predicted from the one before. The
// common case of each instruction (floats, a stack far from both ends, a
// variable inside the block) runs inline; everything else, faults
// included, goes through Step with the members brought up to date, so that
// a fault completes its instruction exactly as Step does.
SCRIPT_OWN_DISPATCH void CScriptContext::Execute(const uint8_t* code, unsigned length, void* userArgument) {
    static void* const HANDLERS[SOP_COUNT + 1] = {
        &&op_end, &&op_load, &&op_store, &&op_push4, &&op_push8, &&op_pop, &&op_arith, &&op_arith,
        &&op_arith, &&op_arith, &&op_compare, &&op_compare, &&op_compare, &&op_compare, &&op_compare,
        &&op_jump_if, &&op_jump_if, &&op_jump, &&op_call, &&op_slow, &&bad_op,
    };
    // The largest height from which a push of any value stays below the stack's size.
    constexpr unsigned ROOM = SCRIPT_STACK_BYTES - 10;
    uint8_t* const stack = m_stack;
    const unsigned base = m_frameBase;
    unsigned sp = m_stackBytes;
    unsigned used = m_frameUsed;
    unsigned budget = SCRIPT_MAX_STEPS;
    unsigned position = 0;
    // The longest instruction is ten bytes.
    const unsigned safeEnd = length > 10 ? length - 10 : 0;
    const uint8_t* at = code;
    unsigned op = 0;

// The checks before every instruction: the step limit (counting the check
// that finds the end), then the opcode. Below `safeEnd` every instruction
// fits the block; the last few bytes take the full checks in `near_end`.
#define SCRIPT_NEXT()                                                  \
    do {                                                               \
        if (--budget == 0) [[unlikely]]                                \
            goto too_many;                                             \
        if (position >= safeEnd) [[unlikely]]                          \
            goto near_end;                                             \
        at = code + position;                                          \
        op = *at;                                                      \
        goto* HANDLERS[op < SOP_COUNT ? op : unsigned{SOP_COUNT}];     \
    } while (false)

    SCRIPT_NEXT();

op_end:
    position = UINT32_MAX;
    SCRIPT_NEXT();

op_load: {
    const unsigned index = at[1];
    if (base + index >= SCRIPT_MAX_VARIABLES || sp > ROOM) [[unlikely]]
        goto op_slow;
    const ScriptValue& variable = m_variables[base + index];
    ASSERT(variable.m_type < SCRIPT_TYPES);
    const unsigned size = SCRIPT_PAYLOAD_SIZES[variable.m_type];
    // The whole payload word goes on; bytes past the value's size lie above the top.
    std::memcpy(stack + sp, variable.payload, 8);
    stack[sp + size] = static_cast<uint8_t>(variable.m_type);
    sp += size + 1;
    if (used <= index)
        used = index + 1;
    position += 2;
    SCRIPT_NEXT();
}

op_store: {
    const unsigned index = at[1];
    if (!sp || base + index >= SCRIPT_MAX_VARIABLES) [[unlikely]]
        goto op_slow;
    const uint8_t type = stack[sp - 1];
    ASSERT(type < SCRIPT_TYPES && SCRIPT_PAYLOAD_SIZES[type] < sp);
    const unsigned size = SCRIPT_PAYLOAD_SIZES[type];
    const uint8_t* from = stack + sp - 1 - size;
    ScriptValue& variable = m_variables[base + index];
    variable.m_type = type;
    BytesStoreLe64(variable.payload, size == 8 ? BytesLoadLe64(from) : size == 4 ? BytesLoadLe32(from) : 0);
    if (used <= index)
        used = index + 1;
    position += 2;
    SCRIPT_NEXT();
}

op_push4: {
    const uint8_t type = at[1];
    if ((type != SCRIPT_TYPE_FLOAT && type != SCRIPT_TYPE_INT) || sp > ROOM) [[unlikely]]
        goto op_slow;
    std::memcpy(stack + sp, at + 2, 4);
    stack[sp + 4] = type;
    sp += 5;
    position += 6;
    SCRIPT_NEXT();
}

op_push8:
    if (at[1] != SCRIPT_TYPE_TOKEN || sp > ROOM) [[unlikely]]
        goto op_slow;
    std::memcpy(stack + sp, at + 2, 8);
    stack[sp + 8] = SCRIPT_TYPE_TOKEN;
    sp += 9;
    position += 10;
    SCRIPT_NEXT();

op_pop: {
    if (!sp) [[unlikely]]
        goto op_slow;
    const uint8_t type = stack[sp - 1];
    ASSERT(type < SCRIPT_TYPES && SCRIPT_PAYLOAD_SIZES[type] < sp);
    sp -= SCRIPT_PAYLOAD_SIZES[type] + 1;
    position += 1;
    SCRIPT_NEXT();
}

// Two floats: A's type byte stays where it is and its payload is replaced.
op_arith: {
    if (sp < 10 || stack[sp - 1] != SCRIPT_TYPE_FLOAT || stack[sp - 6] != SCRIPT_TYPE_FLOAT) [[unlikely]]
        goto op_slow;
    float a;
    float b;
    std::memcpy(&a, stack + sp - 10, 4);
    std::memcpy(&b, stack + sp - 5, 4);
    switch (op) {
        case SOP_ADD: a += b; break;
        case SOP_SUB: a -= b; break;
        case SOP_MUL: a *= b; break;
        default:
            if (!(b == 0.0f))
                a /= b;
            break;
    }
    std::memcpy(stack + sp - 10, &a, 4);
    sp -= 5;
    position += 1;
    SCRIPT_NEXT();
}

op_compare: {
    if (sp < 10 || stack[sp - 1] != SCRIPT_TYPE_FLOAT || stack[sp - 6] != SCRIPT_TYPE_FLOAT) [[unlikely]]
        goto op_slow;
    float a;
    float b;
    std::memcpy(&a, stack + sp - 10, 4);
    std::memcpy(&b, stack + sp - 5, 4);
    bool result;
    switch (op) {
        case SOP_LESS: result = b > a; break;
        case SOP_EQUAL: result = a == b; break;
        case SOP_NOT_EQUAL: result = !(a == b); break;
        case SOP_AND: result = !(a == 0.0f) && !(b == 0.0f); break;
        default: result = !(a == 0.0f) || !(b == 0.0f); break;
    }
    const float value = result ? 1.0f : 0.0f;
    std::memcpy(stack + sp - 10, &value, 4);
    sp -= 5;
    position += 1;
    SCRIPT_NEXT();
}

op_jump_if: {
    if (!sp || stack[sp - 1] != SCRIPT_TYPE_FLOAT) [[unlikely]]
        goto op_slow;
    float value;
    std::memcpy(&value, stack + sp - 5, 4);
    sp -= 5;
    position = (value == 0.0f) == (op == SOP_JUMP_IF_FALSE) ? BytesLoadLe16(at + 1) : position + 3;
    SCRIPT_NEXT();
}

op_jump:
    position = BytesLoadLe16(at + 1);
    SCRIPT_NEXT();

op_call: {
    const unsigned index = BytesLoadLe16(at + 1);
    if (index >= m_functions.Count()) [[unlikely]]
        goto op_slow;
    // The host function sees the stack and frame through the members, and may start runs of its own.
    m_stackBytes = sp;
    m_frameUsed = used;
    m_functions[index](this, userArgument);
    sp = m_stackBytes;
    used = m_frameUsed;
    if (m_error)
        return;
    position += 3;
    SCRIPT_NEXT();
}

op_slow: {
    m_stackBytes = sp;
    m_frameUsed = used;
    unsigned next = position;
    Step(at, length - position, &next, userArgument);
    sp = m_stackBytes;
    used = m_frameUsed;
    if (m_error)
        return;
    position = next;
    SCRIPT_NEXT();
}

near_end:
    if (position >= length)
        goto done;
    at = code + position;
    op = *at;
    if (op >= SOP_COUNT)
        goto bad_op;
    if (position + SCRIPT_OP_LENGTHS[op] > length)
        goto truncated;
    goto* HANDLERS[op];

too_many:
    Fail(SCRIPT_ERROR_INFINITE_LOOP);
    goto done;
bad_op:
    Fail(SCRIPT_ERROR_INSTRUCTION);
    goto done;
truncated:
    Fail(SCRIPT_ERROR_ARGUMENTS);
done:
    m_stackBytes = sp;
    m_frameUsed = used;
#undef SCRIPT_NEXT
}
