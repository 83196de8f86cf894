#pragma once
// Shared pieces of the audio script fuzz targets: the engine running with
// the calling thread as its audio thread and cleared after each input,
// script files made by the pack writer, and handler bytecode for the
// context's machine.

#include <cstring>
#include <vector>

#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuScriptData.h"
#include "Engine/Audio/AuScriptFunctions.h"
#include "Engine/Audio/AuScriptValue.h"
#include "Services/Script/ScriptUtil.h"
#include "fuzz/Engine/Audio/AuDataFuzz.h"

namespace AuFuzz {

inline void ScriptEngine() {
    Engine();
    Audio::ContextGet().m_running.store(true, std::memory_order_release);
}

// What one input's scripts left behind: the scripts, the global scope and the
// cached sounds.
inline void ScriptEngineClear() {
    Audio::AuScriptsShutdown();
    AuScriptGlobalScopeReset();
    AudioCacheFlush();
}

struct Bytecode {
    std::vector<uint8_t> bytes;
    Bytecode& Float(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        bytes.insert(bytes.end(), {SOP_PUSH4, SCRIPT_TYPE_FLOAT});
        return Word(bits);
    }
    Bytecode& Int(int32_t value) {
        bytes.insert(bytes.end(), {SOP_PUSH4, SCRIPT_TYPE_INT});
        return Word(static_cast<uint32_t>(value));
    }
    Bytecode& Token(Token64 token) {
        bytes.insert(bytes.end(), {SOP_PUSH8, SCRIPT_TYPE_TOKEN});
        return Word(token.Low()).Word(token.High());
    }
    Bytecode& Call(unsigned index) {
        bytes.insert(bytes.end(), {SOP_CALL, static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)});
        return *this;
    }
    Bytecode& Word(uint32_t word) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
        return *this;
    }
};

// A script of two metasounds, three handlers, a trigger key and a subscript.
inline std::vector<uint8_t> SeedScript() {
    static std::vector<uint8_t> code = Bytecode().Token(Token64("m")).Call(0).Float(0.5f).Token(Token64("h")).Call(16).bytes;
    FileNameData files[2] = {};
    files[0].fileName = u"a.snd";
    files[0].noteMax = 60;
    files[1].fileName = u"b.snd";
    files[1].noteMin = 61;
    files[1].noteMax = 127;
    MetaSoundData metas[2] = {};
    metas[0].name = Token64("m");
    metas[0].category = Token64("c");
    metas[0].fileName = {2, files};
    metas[0].flags = 0x4005;
    metas[0].repeatCount = RangeData{3.0f, 3.0f, 0};
    metas[1].name = Token64("n");
    metas[1].fileName = {1, files};
    HandlerData handlers[3] = {};
    handlers[0].name = Token64("h");
    handlers[0].byteCode = {static_cast<uint32_t>(code.size()), code.data()};
    handlers[1].name = Token64("i");
    handlers[1].flags = 1;
    handlers[1].byteCode = {static_cast<uint32_t>(code.size()), code.data()};
    handlers[2].name = Token64("z");
    TriggerMarkerData markers[2] = {{Token64("h"), TOKEN64_INVALID, 0.0f, 0}, {Token64("m"), TOKEN64_INVALID, 0.2f, 1}};
    TriggerKeyData keys[1] = {{Token64("k"), {2, markers}}};
    ScriptRefData subs[1] = {{Token64("s"), u"sub.amx"}};
    PropertyData props[1] = {{Token64("p"), TOKEN64_INVALID, 2.0f}};
    ScriptFileData script{};
    script.volume = 1.0f;
    script.handler = {3, handlers};
    script.metaSound = {2, metas};
    script.triggerKey = {1, keys};
    script.scriptRef = {1, subs};
    script.property = {1, props};
    return Write(AU_CHUNK_SETTINGS, AU_CHUNK_SETTINGS, AU_SETTINGS_VERSION, AU_SCHEMA_SCRIPT, &script);
}

}  // namespace AuFuzz
