// The script machine against Lua 5.4, the script engine a user would embed:
// one script run, the same program on both sides. It counts a loop variable
// to 500, adds half of it to a sum each time round and passes the sum
// through a host function, which scales it. Lua compiles its text once;
// the machine runs its byte code as given. Both loops are written as the
// same `while` with a comparison, an arithmetic step and a call each round.
//
// A second pair has the same byte code run by a plain interpreter as its
// floor: a dispatch after each opcode (as the machine's) on a stack of
// floats, the host function called through a pointer, without the
// machine's checks (step limit, stack and variable bounds, value types,
// instruction lengths) or its encoded stack, which is the least any runner
// of this instruction set does. The byte code takes 18 instructions a
// round where Lua's register code takes about 7.

#include <benchmark/benchmark.h>
#include <lua5.4/lua.hpp>

#include <cstring>
#include <vector>

#include "Services/Script/ScriptContext.h"

namespace {

constexpr int ROUNDS = 500;
constexpr float SCALE = 0.999f;

struct CCode {
    std::vector<uint8_t> bytes;

    void Op(ScriptOp op) { bytes.push_back(op); }
    void Slot(ScriptOp op, uint8_t slot) {
        Op(op);
        bytes.push_back(slot);
    }
    void Float(float value) {
        Op(SOP_PUSH4);
        bytes.push_back(SCRIPT_TYPE_FLOAT);
        uint8_t raw[4];
        std::memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
    // The position of the jump's target, to patch when it is known.
    size_t Jump(ScriptOp op, uint16_t to) {
        Op(op);
        bytes.push_back(static_cast<uint8_t>(to));
        bytes.push_back(static_cast<uint8_t>(to >> 8));
        return bytes.size() - 2;
    }
    void Patch(size_t at, size_t to) {
        bytes[at] = static_cast<uint8_t>(to);
        bytes[at + 1] = static_cast<uint8_t>(to >> 8);
    }
    void Set(uint8_t slot) {
        Slot(SOP_STORE, slot);
        Op(SOP_POP);
    }
};

// i = 0; sum = 0; while (i < ROUNDS) { sum = host(sum + i * 0.5); i = i + 1; }
std::vector<uint8_t> LoopProgram() {
    enum : uint8_t { I, SUM };
    CCode c;
    c.Float(0);
    c.Set(I);
    c.Float(0);
    c.Set(SUM);
    const size_t loop = c.bytes.size();
    c.Slot(SOP_LOAD, I);
    c.Float(ROUNDS);
    c.Op(SOP_LESS);
    const size_t exit = c.Jump(SOP_JUMP_IF_FALSE, 0);
    c.Slot(SOP_LOAD, SUM);
    c.Slot(SOP_LOAD, I);
    c.Float(0.5f);
    c.Op(SOP_MUL);
    c.Op(SOP_ADD);
    c.Jump(SOP_CALL, 0);
    c.Set(SUM);
    c.Slot(SOP_LOAD, I);
    c.Float(1);
    c.Op(SOP_ADD);
    c.Set(I);
    c.Jump(SOP_JUMP, static_cast<uint16_t>(loop));
    c.Patch(exit, c.bytes.size());
    c.Op(SOP_END);
    return c.bytes;
}

void ScaleHost(CScriptContext* context, void*) { context->PushFloat(context->PopFloat() * SCALE); }

void Loop_Vl(benchmark::State& state) {
    CScriptContext* context = ScriptContextCreate();
    context->AddFunction(ScaleHost);
    const std::vector<uint8_t> code = LoopProgram();
    for (auto _ : state) {
        if (!context->ScriptVmRun(code.data(), static_cast<unsigned>(code.size()), nullptr)) {
            state.SkipWithError("the script failed");
            break;
        }
    }
    benchmark::DoNotOptimize(context->Variable(1).AsFloat());
    context->Release();
}

int ScaleLua(lua_State* lua) {
    lua_pushnumber(lua, lua_tonumber(lua, 1) * SCALE);
    return 1;
}

constexpr const char* LUA_LOOP = R"(
local host = host
local i, sum = 0.0, 0.0
while i < 500.0 do
    sum = host(sum + i * 0.5)
    i = i + 1.0
end
return sum
)";

void Loop_Peer(benchmark::State& state) {
    lua_State* lua = luaL_newstate();
    lua_register(lua, "host", ScaleLua);
    if (luaL_loadstring(lua, LUA_LOOP) != LUA_OK) {
        state.SkipWithError(lua_tostring(lua, -1));
        lua_close(lua);
        return;
    }
    const int chunk = luaL_ref(lua, LUA_REGISTRYINDEX);
    double sum = 0;
    for (auto _ : state) {
        lua_rawgeti(lua, LUA_REGISTRYINDEX, chunk);
        if (lua_pcall(lua, 0, 1, 0) != LUA_OK) {
            state.SkipWithError("the script failed");
            break;
        }
        sum = lua_tonumber(lua, -1);
        lua_pop(lua, 1);
    }
    benchmark::DoNotOptimize(sum);
    lua_close(lua);
}

// The plain interpreter of the floor: what the loop's opcodes do, no more,
// with a dispatch of its own after each opcode as the machine has.
float PlainRun(const uint8_t* code, size_t length, float (*host)(float)) {
    static void* const HANDLERS[SOP_COUNT] = {
        &&op_end, &&op_load, &&op_store, &&op_push4, &&op_bad, &&op_pop,  &&op_add, &&op_bad,  &&op_mul, &&op_bad,
        &&op_less, &&op_bad, &&op_bad, &&op_bad, &&op_bad, &&op_jump_if_false, &&op_bad, &&op_jump, &&op_call, &&op_bad,
    };
    float stack[64];
    float variables[8] = {};
    unsigned top = 0;
    size_t at = 0;
#define PLAIN_NEXT(bytes)                      \
    do {                                       \
        at += bytes;                           \
        if (at >= length)                      \
            return variables[1];               \
        goto* HANDLERS[code[at]];              \
    } while (false)
    PLAIN_NEXT(0);
op_end:
    return variables[1];
op_load:
    stack[top++] = variables[code[at + 1]];
    PLAIN_NEXT(2);
op_store:
    variables[code[at + 1]] = stack[top - 1];
    PLAIN_NEXT(2);
op_push4:
    std::memcpy(&stack[top++], code + at + 2, 4);
    PLAIN_NEXT(6);
op_pop:
    --top;
    PLAIN_NEXT(1);
op_add:
    --top;
    stack[top - 1] += stack[top];
    PLAIN_NEXT(1);
op_mul:
    --top;
    stack[top - 1] *= stack[top];
    PLAIN_NEXT(1);
op_less:
    --top;
    stack[top - 1] = stack[top - 1] < stack[top] ? 1.0f : 0.0f;
    PLAIN_NEXT(1);
op_jump_if_false:
    if (stack[--top] == 0.0f) {
        at = code[at + 1] | code[at + 2] << 8;
        PLAIN_NEXT(0);
    }
    PLAIN_NEXT(3);
op_jump:
    at = code[at + 1] | code[at + 2] << 8;
    PLAIN_NEXT(0);
op_call:
    stack[top - 1] = host(stack[top - 1]);
    PLAIN_NEXT(3);
op_bad:
    return -1;
#undef PLAIN_NEXT
}

float ScalePlain(float value) { return value * SCALE; }

void Loop_Floor(benchmark::State& state) {
    const std::vector<uint8_t> code = LoopProgram();
    // Host functions are registered at run time: called through a pointer.
    float (*host)(float) = ScalePlain;
    benchmark::DoNotOptimize(host);
    float sum = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(code.data());
        sum = PlainRun(code.data(), code.size(), host);
    }
    benchmark::DoNotOptimize(sum);
}

}  // namespace

BENCHMARK(Loop_Vl)->Name("ScriptLoopFloor/Vl");
BENCHMARK(Loop_Floor)->Name("ScriptLoopFloor/Peer");
BENCHMARK(Loop_Vl)->Name("ScriptLoop/Vl");
BENCHMARK(Loop_Peer)->Name("ScriptLoop/Peer");
