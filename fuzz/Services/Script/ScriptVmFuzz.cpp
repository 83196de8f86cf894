// Arbitrary bytecode through the script machine with host functions that
// pop and push and start nested runs: every run ends with a result, within
// its limits.

#include "Services/Script/ScriptContext.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Run {
    const uint8_t* code;
    size_t size;
};

// PopInt follows PushFloat, so it takes the doubled float just pushed, not a second argument: a
// value pushed as one type is popped as another.
void Arithmetic(CScriptContext* context, void*) {
    const float a = context->PopFloat();
    context->PushFloat(a * 2);
    context->PushInt(context->PopInt() + 1);
}

void Tokens(CScriptContext* context, void*) { context->PushToken(Token64::Append(context->PopToken(), "x")); }

// Starts the same bytecode again from inside a run. The length is half of the full input at every
// depth, not halved again: 40 bytes always give 20. Nothing here counts depth, so code that keeps
// calling this is stopped only by the machine's own limits.
void Nested(CScriptContext* context, void* user) {
    const Run* run = static_cast<const Run*>(user);
    context->ScriptVmRun(run->code, static_cast<unsigned>(run->size / 2), user);
}

}  // namespace

namespace {

// Bytecode assembled from the machine's own instruction codes.
class CScriptAssembler {
public:
    CScriptAssembler& Op(uint8_t op) { return Byte(op); }
    CScriptAssembler& Byte(uint8_t value) {
        m_code.push_back(value);
        return *this;
    }
    // Low byte first: 0x9ABC in four bytes becomes BC 9A 00 00.
    CScriptAssembler& Word(uint32_t value, unsigned bytes) {
        for (unsigned i = 0; i < bytes; ++i)
            m_code.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    CScriptAssembler& Float(float value) {
        uint32_t bits;
        // Copies the bit pattern; a cast would turn 2.5 into 2.
        std::memcpy(&bits, &value, 4);
        return Op(SOP_PUSH4).Byte(SCRIPT_TYPE_FLOAT).Word(bits, 4);
    }
    CScriptAssembler& Int(int32_t value) {
        return Op(SOP_PUSH4).Byte(SCRIPT_TYPE_INT).Word(static_cast<uint32_t>(value), 4);
    }
    CScriptAssembler& Token(uint32_t low, uint32_t high) {
        return Op(SOP_PUSH8).Byte(SCRIPT_TYPE_TOKEN).Word(low, 4).Word(high, 4);
    }
    // The operand is a byte offset from the start of the code for a jump, and a host function's
    // number for SOP_CALL.
    CScriptAssembler& Jump(uint8_t op, uint16_t to) { return Op(op).Word(to, 2); }
    size_t Here() const { return m_code.size(); }
    const FuzzBytes& Code() const { return m_code; }

private:
    FuzzBytes m_code;
};

}  // namespace

// Seeds: arithmetic on each type, a counting loop, tokens, host calls
// (including the nested run) and variables.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        CScriptAssembler maths;
        maths.Float(2.5f).Float(4).Op(SOP_MUL).Float(3).Op(SOP_DIV).Float(7).Op(SOP_MOD).Op(SOP_STORE).Byte(0);
        maths.Op(SOP_LOAD).Byte(0).Float(1).Op(SOP_LESS).Op(SOP_POP).Int(5).Int(-3).Op(SOP_SUB).Op(SOP_END);
        seeds.Add(maths.Code());

        CScriptAssembler loop;
        loop.Float(0).Op(SOP_STORE).Byte(1).Op(SOP_POP);
        // Offset 9: six bytes of float push, two of store and one of pop come before it.
        const uint16_t top = static_cast<uint16_t>(loop.Here());
        loop.Op(SOP_LOAD).Byte(1).Float(1).Op(SOP_ADD).Op(SOP_STORE).Byte(1);
        // The store leaves its value on the stack for this comparison. At 50 the loop falls
        // through, the equality holds and the jump to 0 is not taken.
        loop.Float(50).Op(SOP_LESS).Jump(SOP_JUMP_IF_TRUE, top).Op(SOP_LOAD).Byte(1).Float(50).Op(SOP_EQUAL);
        loop.Jump(SOP_JUMP_IF_FALSE, 0).Op(SOP_END);
        seeds.Add(loop.Code());

        CScriptAssembler calls;
        calls.Float(3).Int(4).Jump(SOP_CALL, 0).Token(0x12345678, 0x9ABC).Jump(SOP_CALL, 1);
        calls.Token(1, 2).Op(SOP_NOT_EQUAL).Float(1).Op(SOP_AND).Float(0).Op(SOP_OR).Jump(SOP_CALL, 2);
        calls.Op(SOP_END);
        seeds.Add(calls.Code());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CScriptContext* context = ScriptContextCreate();
    // The order matters: the seeds call these functions as 0, 1 and 2.
    context->AddFunction(Arithmetic);
    context->AddFunction(Tokens);
    context->AddFunction(Nested);
    Run run = {data, size};
    context->ScriptVmRun(data, static_cast<unsigned>(size), &run);
    context->GetErrorText();
    // Ends only because PopFloat shrinks the stack whatever type is on top.
    while (context->GetStackBytes())
        context->PopFloat();
    // Runs again on the used context, its stack now empty, so state left by the first run is
    // exercised too.
    context->ScriptVmRun(data, static_cast<unsigned>(size), &run);
    context->Release();
    return 0;
}
