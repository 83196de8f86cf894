/*
 * Records what the map asks of its audio hooks, so that a test can compare it with what it
 * expects. SinkScope fills a hook table, points g_sink at its own Sink and registers the table;
 * the hooks capture nothing and reach the sink through that pointer. Creating, moving, starting,
 * cueing and stopping add lines, while volumes and the listener's place are only kept as latest
 * values.
 */
#pragma once
// A recording stand-in for the audio engine behind the map's audio hooks:
// every call becomes a line ("create amb.scr 1", "volume 1 0.5", ...), live
// scripts and emitters are counted, and scripts can be refused.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Engine/Map/MapHooks.h"

namespace mapaudiotest {

struct Sink {
    std::vector<std::string> lines;
    std::map<uintptr_t, std::string> scripts;  // live scripts: handle -> file
    std::map<uintptr_t, float> volumes;        // last volume per live script
    unsigned emitters = 0;
    uintptr_t next = 1;
    bool refuse = false;
    float listenerTarget[3] = {};
    float listener[3] = {};
    float lastPosition[3] = {};
    float lastOrientation[3] = {};
};

// Null outside a SinkScope. The hooks use it unchecked, so they may run only while a scope lives.
inline Sink* g_sink = nullptr;

// Null gives an empty text. Each unit is cut to one char, so only ASCII names come through
// unchanged.
inline std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

inline std::string Number(float v) {
    char buffer[32];
    // The format drops trailing zeros, so expected lines read "1" and "0.5".
    std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(v));
    return buffer;
}

inline uintptr_t Handle(void* p) { return reinterpret_cast<uintptr_t>(p); }

inline MapHooks SinkHooks() {
    MapHooks hooks = {};
    hooks.audioSetListener = [](const float p[3], const float*, const float*) {
        for (int i = 0; i < 3; ++i)
            g_sink->listener[i] = p[i];
    };
    hooks.audioSetListenerTarget = [](const float p[3]) {
        for (int i = 0; i < 3; ++i)
            g_sink->listenerTarget[i] = p[i];
    };
    hooks.audioEmitterCreate = []() -> void* {
        ++g_sink->emitters;
        g_sink->lines.push_back("emitter");
        // Emitters and scripts draw from one counter that starts at 1, so no two handles are alike
        // and none is null.
        return reinterpret_cast<void*>(g_sink->next++);
    };
    hooks.audioEmitterSetPosition = [](void*, const float p[3]) {
        for (int i = 0; i < 3; ++i)
            g_sink->lastPosition[i] = p[i];
        g_sink->lines.push_back("position " + Number(p[0]) + " " + Number(p[1]) + " " + Number(p[2]));
    };
    hooks.audioEmitterSetOrientation = [](void*, const float o[3]) {
        for (int i = 0; i < 3; ++i)
            g_sink->lastOrientation[i] = o[i];
        g_sink->lines.push_back("orientation " + Number(o[0]) + " " + Number(o[1]) + " " + Number(o[2]));
    };
    hooks.audioEmitterRelease = [](void*) { --g_sink->emitters; };
    hooks.audioScriptCreate = [](const char16_t* name, void* emitter, uint32_t) -> void* {
        // A refusal leaves no line and uses up no handle.
        if (g_sink->refuse)
            return nullptr;
        const uintptr_t handle = g_sink->next++;
        g_sink->scripts[handle] = Narrow(name);
        g_sink->lines.push_back("create " + Narrow(name) + (emitter ? " positional" : ""));
        return reinterpret_cast<void*>(handle);
    };
    hooks.audioScriptStart = [](void* s) { g_sink->lines.push_back("start " + g_sink->scripts[Handle(s)]); };
    hooks.audioScriptSetVolume = [](void* s, float v) { g_sink->volumes[Handle(s)] = v; };
    hooks.audioScriptCue = [](void* s, uint32_t low, uint32_t high, float delay, uint32_t value) {
        g_sink->lines.push_back("cue " + g_sink->scripts[Handle(s)] + " " + std::to_string(low) + " " +
                                std::to_string(high) + " " + Number(delay) + " " + std::to_string(value));
    };
    // Stopping only adds a line; the script counts as live until it is released.
    hooks.audioScriptStop = [](void* s) { g_sink->lines.push_back("stop " + g_sink->scripts[Handle(s)]); };
    hooks.audioScriptRelease = [](void* s) {
        g_sink->scripts.erase(Handle(s));
        g_sink->volumes.erase(Handle(s));
    };
    return hooks;
}

// Installs the sink for a test's lifetime.
class SinkScope {
public:
    SinkScope() : m_hooks(SinkHooks()) {
        g_sink = &sink;
        MapHooksSet(&m_hooks);
    }
    ~SinkScope() {
        // The hooks are taken out before the pointer is cleared, so that none can run on a null
        // sink.
        MapHooksSet(nullptr);
        g_sink = nullptr;
    }
    SinkScope(const SinkScope&) = delete;
    SinkScope& operator=(const SinkScope&) = delete;

    // The volume of the live script of a file (-1 when none plays).
    float VolumeOf(const std::string& file) const {
        // Handles rise with each creation, so of two live scripts with one file the older answers.
        for (const auto& [handle, name] : sink.scripts)
            if (name == file) {
                auto it = sink.volumes.find(handle);
                // A script whose volume was never set counts as silent but live: 0 here, so Plays
                // is still true.
                return it == sink.volumes.end() ? 0.0f : it->second;
            }
        return -1.0f;
    }
    bool Plays(const std::string& file) const { return VolumeOf(file) >= 0; }

    Sink sink;

private:
    // Its address is what the map is given, which is why a scope cannot be copied.
    MapHooks m_hooks;
};

}  // namespace mapaudiotest
