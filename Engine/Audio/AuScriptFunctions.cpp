#include "Engine/Audio/AuScriptFunctions.h"

#include <cmath>

#include "Core/Basics/Str.h"
#include "Engine/Audio/AuPropertySet.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuTrace.h"
#include "Engine/Audio/AuUtil.h"
#include "Services/Script/ScriptContext.h"

namespace {

using Audio::CScript;

// ---- Arguments ----

// One argument of any kind off the stack (an empty stack reads as none).
void Discard(CScriptContext* c) {
    switch (c->GetTopType()) {
        case SCRIPT_TYPE_TOKEN: c->PopToken(); break;
        case SCRIPT_TYPE_INT: c->PopInt(); break;
        default: c->PopFloat(); break;
    }
}

struct Args {
    CScriptContext* c;
    CScript* script;
    const char* name;
    unsigned left;
    bool ok = true;

    Token64 Name() {
        --left;
        if (ok && c->GetTopType() == SCRIPT_TYPE_TOKEN)
            return c->PopToken();
        Fail("Token64");
        return TOKEN64_INVALID;
    }
    float Number() {
        --left;
        if (ok && c->GetTopType() == SCRIPT_TYPE_FLOAT)
            return c->PopFloat();
        Fail("Number");
        return 0.0f;
    }
    // A failed check: the notice, then the rest of the arguments come off.
    void Fail(const char* kind) {
        if (ok)
            AuTraceText("%s: invalid argument. Must be initialized and be a %s! Script: %s", name, kind,
                        script ? script->GetName() : u"");
        ok = false;
        Discard(c);
        for (; left; --left)
            Discard(c);
    }
};

void PushBool(CScriptContext* c, bool value) { c->PushFloat(value ? 1.0f : 0.0f); }

// ---- Metasounds and handlers ----

void PlayMetaSoundCall(CScriptContext* c, CScript* s, const char* name, bool ignoreMute) {
    Args a{c, s, name, 1};
    const Token64 metaSound = a.Name();
    if (a.ok && s)
        s->PlayMetaSoundWithParams(metaSound, 1.0f, 1.0f, 0.0f, ignoreMute, true);
}

void FnPlayMetaSound(CScriptContext* c, CScript* s) { PlayMetaSoundCall(c, s, "PlayMetaSound", false); }
void FnPlayMetaSoundIgnoreMute(CScriptContext* c, CScript* s) {
    PlayMetaSoundCall(c, s, "PlayMetaSoundIgnoreMute", true);
}

void FnPlayMetaSoundEx(CScriptContext* c, CScript* s) {
    Args a{c, s, "PlayMetaSoundEx", 4};
    const Token64 name = a.Name();
    const float db = a.Number();
    const float semitones = a.Number();
    const float extra = a.Number();
    if (a.ok && s)
        s->PlayMetaSoundWithParams(name, AuDbToLinear(db), AuSemitonesToRatio(semitones), extra, false, true);
}

void FnStopMetaSound(CScriptContext* c, CScript* s) {
    Args a{c, s, "StopMetaSound", 1};
    const Token64 name = a.Name();
    if (a.ok && s)
        s->StopMetaSoundNow(name, true);
}

void FnStopAll(CScriptContext*, CScript* s) {
    if (s)
        s->StopAll();
}

void FnCacheMetaSound(CScriptContext* c, CScript* s) {
    Args a{c, s, "CacheMetaSound", 1};
    const Token64 name = a.Name();
    if (a.ok && s)
        s->CacheMetaSound(name);
}

void FnUnCacheMetaSound(CScriptContext* c, CScript* s) {
    Args a{c, s, "UnCacheMetaSound", 1};
    const Token64 name = a.Name();
    if (a.ok && s)
        s->UnCacheMetaSound(name);
}

void FnSetMetaSoundOptionLoopCue(CScriptContext* c, CScript* s) {
    Args a{c, s, "SetMetaSoundOptionLoopCue", 3};
    const Token64 name = a.Name();
    const Token64 cue = a.Name();
    const float seconds = a.Number();
    if (a.ok && s)
        s->SetMetaSoundLoopCue(name, cue, seconds);
}

void FnCancelLoopingMetaSound(CScriptContext* c, CScript* s) {
    Args a{c, s, "CancelLoopingMetaSound", 1};
    const Token64 name = a.Name();
    if (a.ok && s)
        s->CancelLoopingMetaSound(name);
}

template <bool (CScript::*Query)(Token64) const>
void NameQuery(CScriptContext* c, CScript* s, const char* fn) {
    Args a{c, s, fn, 1};
    const Token64 name = a.Name();
    PushBool(c, a.ok && s && (s->*Query)(name));
}

void FnMetaSoundExists(CScriptContext* c, CScript* s) { NameQuery<&CScript::MetaSoundExists>(c, s, "MetaSoundExists"); }
void FnIsMetaSoundPlaying(CScriptContext* c, CScript* s) {
    NameQuery<&CScript::IsMetaSoundPlaying>(c, s, "IsMetaSoundPlaying");
}
void FnIsMetaSoundAudible(CScriptContext* c, CScript* s) {
    NameQuery<&CScript::IsMetaSoundAudible>(c, s, "IsMetaSoundAudible");
}

void FnGetActiveMetaSoundCount(CScriptContext* c, CScript* s) {
    Args a{c, s, "GetActiveMetaSoundCount", 1};
    const Token64 name = a.Name();
    if (a.ok)
        c->PushFloat(s ? static_cast<float>(s->GetActiveMetaSoundCount(name)) : 0.0f);
}

void FnPlayHandler(CScriptContext* c, CScript* s) {
    Args a{c, s, "PlayHandler", 1};
    const Token64 name = a.Name();
    if (a.ok && s)
        s->RunHandlerByName(name);
}

void FnCallHandler(CScriptContext* c, CScript* s) {
    Args a{c, s, "CallHandler", 1};
    const Token64 name = a.Name();
    if (a.ok && s)
        s->CallHandler(name);
}

void FnHandlerExists(CScriptContext* c, CScript* s) { NameQuery<&CScript::HandlerExists>(c, s, "HandlerExists"); }

void FnSetCue(CScriptContext* c, CScript* s) {
    Args a{c, s, "SetCue", 2};
    const Token64 cue = a.Name();
    const float delay = a.Number();
    if (a.ok && s)
        s->SetCue(cue, delay, false);
}

void FnSetParentCue(CScriptContext* c, CScript* s) {
    Args a{c, s, "SetParentCue", 2};
    const Token64 cue = a.Name();
    const float delay = a.Number();
    if (!a.ok || !s)
        return;
    CScript* root = s;
    while (root->GetParent())
        root = root->GetParent();
    root->SetCue(cue, delay, false);
}

void FnStopScriptCues(CScriptContext*, CScript* s) {
    if (s)
        s->StopScriptCues();
}

// ---- Script properties ----

void FnGetScriptProperty(CScriptContext* c, CScript* s) {
    Args a{c, s, "GetScriptProperty", 1};
    const Token64 name = a.Name();
    if (!a.ok) {
        c->PushToken(TOKEN64_INVALID);
        return;
    }
    if (!s) {
        c->PushFloat(0.0f);
        return;
    }
    const Token64 token = s->GetPropertyToken(name);
    if (token.IsValid())
        c->PushToken(token);
    else
        c->PushFloat(s->GetPropertyNumber(name));
}

void FnSetScriptProperty(CScriptContext* c, CScript* s) {
    const Token64 name = c->GetTopType() == SCRIPT_TYPE_TOKEN ? c->PopToken() : (Discard(c), TOKEN64_INVALID);
    const uint32_t type = c->GetTopType();
    if (type == SCRIPT_TYPE_FLOAT) {
        const float value = c->PopFloat();
        if (s)
            s->SetScriptPropertyNumber(name, value);
    } else if (type == SCRIPT_TYPE_TOKEN) {
        const Token64 value = c->PopToken();
        if (s)
            s->SetScriptPropertyToken(name, value);
    } else {
        Discard(c);
    }
}

void FnDoesScriptPropertyExist(CScriptContext* c, CScript* s) {
    if (!s) {
        c->PushFloat(0.0f);
        return;
    }
    const Token64 name = c->GetTopType() == SCRIPT_TYPE_TOKEN ? c->PopToken() : (Discard(c), TOKEN64_INVALID);
    PushBool(c, s->DoesScriptPropertyExist(name));
}

// ---- Script levels ----

void FnSetScriptVolume(CScriptContext* c, CScript* s) {
    Args a{c, s, "SetScriptVolume", 2};
    const float db = a.Number();
    const float fade = a.Number();
    if (a.ok && s && std::isfinite(db) && std::isfinite(fade))
        s->SetScriptVolume(AuDbToLinear(db), fade > 0.0f ? fade : 0.0f);
}

void FnSetScriptPitch(CScriptContext* c, CScript* s) {
    Args a{c, s, "SetScriptPitch", 2};
    const float semitones = a.Number();
    const float fade = a.Number();
    if (a.ok && s && std::isfinite(semitones) && std::isfinite(fade))
        s->SetScriptPitch(AuSemitonesToRatio(semitones), fade > 0.0f ? fade : 0.0f);
}

void FnSetScriptLowPass(CScriptContext* c, CScript* s) {
    Args a{c, s, "SetScriptLowPass", 2};
    const float value = a.Number();
    const float fade = a.Number();
    if (a.ok && s && std::isfinite(value) && std::isfinite(fade))
        s->SetScriptLowPass(value, fade > 0.0f ? fade : 0.0f);
}

void FnGetScriptId(CScriptContext* c, CScript* s) { c->PushFloat(s ? static_cast<float>(s->GetScriptId()) : 0.0f); }

void FnGetSourceAngle(CScriptContext* c, CScript* s) { c->PushFloat(s ? s->GetSourceAngle() : 1.0f); }

// The machine calls a host function with the script as its argument.
template <void (*F)(CScriptContext*, CScript*)>
void Call(CScriptContext* c, void* script) {
    F(c, static_cast<CScript*>(script));
}

constexpr AuScriptFunction FUNCTIONS[] = {
    {u"PlayMetaSound", Call<FnPlayMetaSound>, 1, 0},
    {u"PlayMetaSoundIgnoreMute", Call<FnPlayMetaSoundIgnoreMute>, 1, 0},
    {u"PlayMetaSoundEx", Call<FnPlayMetaSoundEx>, 4, 0},
    {u"StopMetaSound", Call<FnStopMetaSound>, 1, 0},
    {u"StopAll", Call<FnStopAll>, 0, 0},
    {u"CacheMetaSound", Call<FnCacheMetaSound>, 1, 0},
    {u"UnCacheMetaSound", Call<FnUnCacheMetaSound>, 1, 0},
    {u"SetMetaSoundOptionLoopCue", Call<FnSetMetaSoundOptionLoopCue>, 3, 0},
    {u"CancelLoopingMetaSound", Call<FnCancelLoopingMetaSound>, 1, 0},
    {u"MetaSoundExists", Call<FnMetaSoundExists>, 1, 1},
    {u"IsMetaSoundPlaying", Call<FnIsMetaSoundPlaying>, 1, 1},
    {u"IsMetaSoundAudible", Call<FnIsMetaSoundAudible>, 1, 1},
    {u"GetActiveMetaSoundCount", Call<FnGetActiveMetaSoundCount>, 1, 1},
    {u"PlayHandler", Call<FnPlayHandler>, 1, 0},
    {u"CallHandler", Call<FnCallHandler>, 1, 0},
    {u"HandlerExists", Call<FnHandlerExists>, 1, 1},
    {u"SetCue", Call<FnSetCue>, 2, 0},
    {u"SetParentCue", Call<FnSetParentCue>, 2, 0},
    {u"StopScriptCues", Call<FnStopScriptCues>, 0, 0},
    {u"GetScriptProperty", Call<FnGetScriptProperty>, 1, 1},
    {u"SetScriptProperty", Call<FnSetScriptProperty>, 2, 0},
    {u"DoesScriptPropertyExist", Call<FnDoesScriptPropertyExist>, 1, 1},
    {u"SetScriptVolume", Call<FnSetScriptVolume>, 2, 0},
    {u"SetScriptPitch", Call<FnSetScriptPitch>, 2, 0},
    {u"SetScriptLowPass", Call<FnSetScriptLowPass>, 2, 0},
    {u"GetSourceAngle", Call<FnGetSourceAngle>, 0, 1},
    {u"GetScriptId", Call<FnGetScriptId>, 0, 1},
};

}  // namespace

const AuScriptFunction* AuScriptFunctionTable(unsigned* count) {
    *count = sizeof(FUNCTIONS) / sizeof(FUNCTIONS[0]);
    return FUNCTIONS;
}

int AuScriptFunctionIndex(const char16_t* name) {
    for (unsigned i = 0; i < sizeof(FUNCTIONS) / sizeof(FUNCTIONS[0]); ++i)
        if (StrCmp(FUNCTIONS[i].name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

void AuScriptRegisterFunctions(CScriptContext* machine) {
    for (const AuScriptFunction& f : FUNCTIONS)
        machine->AddFunction(f.routine);
}
