// Handler bytecode that calls the audio built-ins with hostile values: the
// input runs as a handler of a live script, then again without a script (as
// music conditions run), on the context's machine.

#include <cmath>
#include <limits>

#include "fuzz/Engine/Audio/AuScriptFuzz.h"
#include "fuzz/FuzzSeeds.h"
#include "Services/Script/ScriptContext.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Every built-in with its arguments all NaN, then all a forged object.
        for (unsigned f = 0; f < AU_SCRIPT_FUNCTIONS; ++f) {
            AuFuzz::Bytecode nan;
            AuFuzz::Bytecode forged;
            for (int i = 0; i < 5; ++i) {
                nan.Float(std::numeric_limits<float>::quiet_NaN());
                forged.Int(0x7FFF0001);
            }
            seeds.Add(nan.Call(f).bytes);
            seeds.Add(forged.Call(f).bytes);
        }
        seeds.Add(AuFuzz::Bytecode().Token(Token64("t")).Call(AuScriptFunctionIndex(u"Table")).bytes);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    AuFuzz::ScriptEngine();
    AuFuzz::Files()[u"s.amx"] = AuFuzz::SeedScript();
    AuFuzz::Files()[u"sub.amx"] = AuFuzz::SeedScript();
    Audio::CScript* s = Audio::AudioPlayScript(u"s.amx", nullptr, 0);
    Audio::AuScriptsUpdate();
    CScriptContext* machine = Audio::AudioGetScriptMachine();
    machine->ScriptVmRun(data, static_cast<unsigned>(size), s);
    machine->Reset();
    machine->ScriptVmRun(data, static_cast<unsigned>(size), nullptr);
    machine->Reset();
    Audio::AuScriptsUpdate();
    s->Release();
    AuFuzz::ScriptEngineClear();
    return 0;
}
