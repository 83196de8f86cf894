// The scripts the engine runs: the list of live instances that the audio
// update drives and reaps, and the bytecode machine their handlers share.

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuScriptFunctions.h"
#include "Engine/Audio/AuThreads.h"
#include "Services/Script/ScriptContext.h"

namespace Audio {

namespace {

// Each pointer in either list carries one reference, taken when it was listed. It moves along from
// pending to scripts and is dropped when the script is reaped or at shutdown. The lock covers
// pending alone; scripts has none.
struct ScriptSystem {
    TArray<CScript*> scripts{64};
    // Instances made on other threads, listed at the next update.
    CCriticalSection pendingLock;
    TArray<CScript*> pending{64};
};

// Every handler run asks for it: a plain pointer, not a member of the
// function-local system.
constinit CScriptContext* s_machine = nullptr;

ScriptSystem& System() {
    static ScriptSystem s_system;
    return s_system;
}

}  // namespace

// The first call builds the machine and registers the built-in functions on it, once. After
// AuScriptsShutdown the pointer is null again, so a later call would build and register a new one.
CScriptContext* AudioGetScriptMachine() {
    AU_ASSERT_AUDIO_THREAD();
    if (!s_machine) {
        s_machine = ScriptContextCreate();
        AuScriptRegisterFunctions(s_machine);
    }
    return s_machine;
}

// Listing a script twice takes one reference, not two. Off the audio thread only pending can be
// checked for a duplicate, because scripts is not locked; TakePending checks against the live list
// later.
void AudioContextAddScript(CScript* script) {
    ScriptSystem& s = System();
    if (!AuIsAudioThread()) {
        CCriticalSectionScope scope(s.pendingLock);
        for (CScript* listed : s.pending)
            if (listed == script)
                return;
        script->AddRef();
        s.pending.Add(script);
        return;
    }
    for (CScript* listed : s.scripts)
        if (listed == script)
            return;
    script->AddRef();
    s.scripts.Add(script);
}

namespace {

// The reference taken for pending passes to scripts with the pointer. A script listed both ways,
// once from another thread and once from the audio thread, holds two references, so one is
// released here and one stays.
void TakePending(ScriptSystem& s) {
    CCriticalSectionScope scope(s.pendingLock);
    for (CScript* script : s.pending) {
        bool listed = false;
        for (CScript* known : s.scripts)
            listed = listed || known == script;
        if (listed)
            script->Release();
        else
            s.scripts.Add(script);
    }
    s.pending.Clear();
}

}  // namespace

CScript* AudioContextCreateSubscript(const char16_t* fileName, IAuScriptEmitter* emitter, CScript* parent) {
    CScript* script = CScript::Create();
    if (!script)
        return nullptr;
    // On failure the script is destroyed before its reference is given up, and the caller gets
    // null. On success the caller receives the script with that reference.
    if (!script->InitFromFile(fileName, emitter, parent, 0)) {
        script->Destroy();
        script->Release();
        return nullptr;
    }
    return script;
}

CScript* AudioPlayScript(const char16_t* fileName, IAuScriptEmitter* emitter, uint32_t flags) {
    // Bit 0 of flags lets a script start even when the live count has reached the limit.
    if (!(flags & 1) && CScript::GetLiveCount() >= SCRIPT_LIVE_LIMIT)
        return nullptr;
    CScript* script = CScript::Create();
    if (!script)
        return nullptr;
    script->InitFromFile(fileName, emitter, nullptr, 0);
    script->Play();
    return script;
}

void AuScriptsUpdate() {
    AU_ASSERT_AUDIO_THREAD();
    ScriptSystem& s = System();
    TakePending(s);
    // Instances created during the pass (subscripts) are updated in it too.
    for (unsigned i = 0; i < s.scripts.Count(); ++i)
        s.scripts[i]->Update();
    // The index moves on only past a script that stays. With A, B, C listed and B finished, i
    // remains 1 after the removal, so the script that now fills slot 1 is checked too.
    for (unsigned i = 0; i < s.scripts.Count();) {
        CScript* script = s.scripts[i];
        if (!script->IsFinished()) {
            ++i;
            continue;
        }
        if (script->GetStatus() != SCRIPT_STATUS_DESTROYED)
            script->Destroy();
        // The entry leaves the list before its reference is dropped, so the list never holds a
        // pointer it has no reference for.
        s.scripts.RemoveAt(i);
        script->Release();
    }
}

unsigned AuScriptsCount() { return System().scripts.Count(); }

// A destroyed script can stay listed until the next reaping, so it is passed over. Scripts still
// in pending are not found, and the result comes without a reference of its own.
CScript* AuScriptsFind(uint32_t scriptId) {
    for (CScript* script : System().scripts)
        if (script->GetScriptId() == scriptId && script->GetStatus() != SCRIPT_STATUS_DESTROYED)
            return script;
    return nullptr;
}

void AuScriptsStopSounds() {
    AU_ASSERT_AUDIO_THREAD();
    for (CScript* script : System().scripts)
        if (script->GetStatus() != SCRIPT_STATUS_DESTROYED)
            script->StopSoundsForGood();
}

void AuScriptsShutdown() {
    AU_ASSERT_AUDIO_THREAD();
    ScriptSystem& s = System();
    // Scripts still waiting are moved over first, so they are destroyed and released with the
    // rest. Every Destroy runs before the first Release, so each listed script is still held while
    // the others are torn down.
    TakePending(s);
    for (CScript* script : s.scripts)
        if (script->GetStatus() != SCRIPT_STATUS_DESTROYED)
            script->Destroy();
    for (CScript* script : s.scripts)
        script->Release();
    s.scripts.Free();
    // The machine goes after the scripts, so it is still there while they are destroyed.
    if (s_machine)
        s_machine->Release();
    s_machine = nullptr;
}

}  // namespace Audio
