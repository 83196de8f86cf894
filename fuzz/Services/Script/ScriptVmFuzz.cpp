// Arbitrary bytecode through the script machine with host functions that
// pop and push and start nested runs: every run ends with a result, within
// its limits.

#include "Services/Script/ScriptContext.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Run {
    const uint8_t* code;
    size_t size;
};

void Arithmetic(CScriptContext* context, void*) {
    const float a = context->PopFloat();
    context->PushFloat(a * 2);
    context->PushInt(context->PopInt() + 1);
}

void Tokens(CScriptContext* context, void*) { context->PushToken(Token64::Append(context->PopToken(), "x")); }

void Nested(CScriptContext* context, void* user) {
    const Run* run = static_cast<const Run*>(user);
    context->ScriptVmRun(run->code, static_cast<unsigned>(run->size / 2), user);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CScriptContext* context = ScriptContextCreate();
    context->AddFunction(Arithmetic);
    context->AddFunction(Tokens);
    context->AddFunction(Nested);
    Run run = {data, size};
    context->ScriptVmRun(data, static_cast<unsigned>(size), &run);
    context->GetErrorText();
    while (context->GetStackBytes())
        context->PopFloat();
    context->ScriptVmRun(data, static_cast<unsigned>(size), &run);
    context->Release();
    return 0;
}
