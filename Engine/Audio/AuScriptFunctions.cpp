/*
 * Implements the built-in functions that audio script bytecode can call. The machine invokes an
 * entry of FUNCTIONS, Call casts its argument to the running CScript, and the routine takes its
 * arguments off the CScriptContext stack, acts on the script or an engine service, and pushes a
 * result if it has one. Arguments go through Args, which refuses wrong kinds and clears the rest,
 * or are popped directly with a stand-by value for a wrong kind. Numbers travel as floats, names
 * as tokens, arrays and tables as integer handles. AuScriptRegisterFunctions installs the routines
 * in table order, which fixes the positions bytecode uses.
 */
#include "Engine/Audio/AuScriptFunctions.h"

#include <cmath>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuMusicStack.h"
#include "Engine/Audio/AuPropertySet.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuScriptValue.h"
#include "Engine/Audio/AuTrace.h"
#include "Engine/Audio/AuUtil.h"
#include "Engine/Audio/AuVolume.h"
#include "Engine/Audio/Dsp/AuDspPresetManager.h"
#include "Services/Random/RandomGenerators.h"
#include "Services/Script/ScriptContext.h"

namespace {

using Audio::CScript;

// The free names the audio data uses: languages by index, duck types.
constexpr Token64 LANGUAGE_NAMES[] = {Token64("english"), Token64("korean"), Token64("french"),
                                      Token64("german"),  Token64("spanish"), Token64("chinese")};
// FnSetCategoryDuckType passes the position in this array to AuCategorySetDuckType, so the order
// carries meaning: "minimum" is 1. The loop bound of 3 there must follow the length here.
constexpr Token64 DUCK_TYPE_NAMES[] = {Token64("average"), Token64("minimum"), Token64("product")};

// Digits after the decimal point in the lines DebugLine prints for fractional numbers. One value
// serves all scripts, so a DebugPrecision call in one of them changes the output of the others.
unsigned s_debugPrecision = 2;

// ---- Arguments ----

// One argument of any kind off the stack (an empty stack reads as none).
void Discard(CScriptContext* c) {
    // An empty stack or an unlisted kind falls to PopFloat, so callers can discard a fixed count
    // without looking for the end of the stack.
    switch (c->GetTopType()) {
        case SCRIPT_TYPE_TOKEN: c->PopToken(); break;
        case SCRIPT_TYPE_INT: c->PopInt(); break;
        default: c->PopFloat(); break;
    }
}

// A value of any kind; false for no value (an empty stack).
bool TakeValue(CScriptContext* c, AuScriptValue* out) {
    // Script numbers are floats, and an integer on the stack is read as an array or table handle.
    // That is why FnIsInt looks at the fraction of a float and does not ask for SCRIPT_TYPE_INT.
    switch (c->GetTopType()) {
        case SCRIPT_TYPE_FLOAT: *out = AuScriptValue::Number(c->PopFloat()); return true;
        case SCRIPT_TYPE_TOKEN: *out = AuScriptValue::Name(c->PopToken()); return true;
        case SCRIPT_TYPE_INT: *out = AuScriptValue::Container(static_cast<uint32_t>(c->PopInt())); return true;
        default: c->PopFloat(); return false;
    }
}

// The reverse of TakeValue. A container goes back as its handle, with the same 32 bits seen as a
// signed integer.
void PushValue(CScriptContext* c, const AuScriptValue& v) {
    switch (v.kind) {
        case AU_VALUE_NUMBER: c->PushFloat(v.number); break;
        case AU_VALUE_TOKEN: c->PushToken(v.token); break;
        default: c->PushInt(static_cast<int32_t>(v.container)); break;
    }
}

// Truth reaches scripts as the number 1 or 0, so it can be used in arithmetic like any other
// number.
void PushBool(CScriptContext* c, bool value) { c->PushFloat(value ? 1.0f : 0.0f); }

// Arguments taken in the listed order; a failed kind test gives the notice
// once and takes the rest off as they come.
struct Args {
    CScriptContext* c;
    CScript* script;
    const char* name;
    // Arguments not yet taken. It has to start at the number the routine takes, because Reject
    // discards exactly this many to leave the stack as a good call would.
    unsigned left;
    bool ok = true;

    // After an earlier refusal Next returns false, the stack is left alone and the invalid token
    // comes back. A routine can therefore read its arguments one after another and test ok once at
    // the end.
    Token64 Name() {
        Token64 value = TOKEN64_INVALID;
        return Next() && !c->PopIfToken(&value) ? Refuse("Token64", TOKEN64_INVALID) : value;
    }
    float Number() {
        float value = 0.0f;
        return Next() && !c->PopIfFloat(&value) ? Refuse("Number", 0.0f) : value;
    }
    // Takes a handle as it lies on the stack without asking whether the object exists;
    // ContainerArg does that. A refusal gives 0, which is also what PushHandle pushes for no
    // object.
    uint32_t Object() {
        int32_t value = 0;
        return Next() && !c->PopIfInt(&value) ? Refuse("Object", 0u) : static_cast<uint32_t>(value);
    }
    // False once an argument was refused (the rest is taken off already).
    bool Next() {
        if (!ok)
            return false;
        // The argument counts as taken before its kind is tested, so after a refusal left covers
        // just those behind it. The test for zero keeps the unsigned count from wrapping.
        if (left)
            --left;
        return true;
    }
    // The argument on top is not of its kind: it comes off with the rest.
    template <class T>
    T Refuse(const char* kind, T none) {
        // The failed PopIf call left the wrong value on the stack, and left no longer counts it,
        // so it is removed here. If PlayMetaSoundEx gets a token as its second argument, left is
        // 2: this line drops the token and Reject the other two, so all four are gone.
        Discard(c);
        Reject(kind);
        return none;
    }
    // The argument just taken was not of its kind: the rest comes off.
    void Reject(const char* kind) {
        if (ok)
            AuTraceText("%s: invalid argument. Must be initialized and be a %s! Script: %s", name, kind,
                        script ? script->GetName() : u"");
        ok = false;
        // This runs left down to zero, so a second Reject on the same Args would take nothing more
        // off the stack.
        for (; left; --left)
            Discard(c);
    }
};

// Script values converted to integers: what is not a finite number in range
// gives false and changes nothing.
bool ToIndex(float value, unsigned* out) {
    // Written as a negation so that NaN, which fails both comparisons, is refused too. The limit
    // is the largest float below 2^32, which keeps the cast defined. A fraction is dropped: 2.9
    // gives 2.
    if (!(value >= 0.0f && value < 4294967040.0f))
        return false;
    *out = static_cast<unsigned>(value);
    return true;
}

bool ToKey(float value, uint64_t* out) {
    // The same test as in ToIndex for 64 bits: the limit rounds to a float just under 2^64, so the
    // cast cannot overflow.
    if (!(value >= 0.0f && value < 1.8446743e19f))
        return false;
    *out = static_cast<uint64_t>(value);
    return true;
}

// Gives the callers one null test that covers a missing script as well as a missing scope.
CScriptScope* ScopeOf(CScript* s) { return s ? s->GetScope() : nullptr; }

PropertySet* GlobalProperties() { return AudioContextAudioThread().GetPropertyManager(); }

// ---- Metasounds and handlers ----

void PlayMetaSoundCall(CScriptContext* c, CScript* s, const char* name, bool ignoreMute) {
    // The two factors of 1 and the 0 are neutral: they match what FnPlayMetaSoundEx passes for 0
    // dB, 0 semitones and an extra value of 0.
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
    // Scripts give volume in decibels and pitch in semitones, and both are turned into factors
    // here. A pitch of 12 semitones becomes a ratio of 2.
    if (a.ok && s)
        s->PlayMetaSoundWithParams(name, AuDbToLinear(db), AuSemitonesToRatio(semitones), extra, false, true);
}

// Op is any member that takes one name; a result it returns is dropped.
template <auto Op>
void NameCall(CScriptContext* c, CScript* s, const char* fn) {
    // Op is fixed at compile time, so fn has no part in choosing the member; it is there for the
    // notice that Args gives.
    Args a{c, s, fn, 1};
    const Token64 name = a.Name();
    if (a.ok && s)
        (s->*Op)(name);
}

template <bool (CScript::*Query)(Token64) const>
void NameQuery(CScriptContext* c, CScript* s, const char* fn) {
    Args a{c, s, fn, 1};
    const Token64 name = a.Name();
    // A result is pushed on each path, so a refused name and a missing script both read as 0 in
    // the bytecode.
    PushBool(c, a.ok && s && (s->*Query)(name));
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

void FnCacheMetaSound(CScriptContext* c, CScript* s) { NameCall<&CScript::CacheMetaSound>(c, s, "CacheMetaSound"); }

void FnUnCacheMetaSound(CScriptContext* c, CScript* s) { NameCall<&CScript::UnCacheMetaSound>(c, s, "UnCacheMetaSound"); }

void FnSetMetaSoundOptionLoopCue(CScriptContext* c, CScript* s) {
    Args a{c, s, "SetMetaSoundOptionLoopCue", 3};
    const Token64 name = a.Name();
    const Token64 cue = a.Name();
    const float seconds = a.Number();
    if (a.ok && s)
        s->SetMetaSoundLoopCue(name, cue, seconds);
}

void FnCancelLoopingMetaSound(CScriptContext* c, CScript* s) {
    NameCall<&CScript::CancelLoopingMetaSound>(c, s, "CancelLoopingMetaSound");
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

void FnPlayHandler(CScriptContext* c, CScript* s) { NameCall<&CScript::RunHandlerByName>(c, s, "PlayHandler"); }

void FnCallHandler(CScriptContext* c, CScript* s) { NameCall<&CScript::CallHandler>(c, s, "CallHandler"); }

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
    // The cue goes to the top of the parent chain, not to the direct parent. With a script C under
    // B under A, a call in C sets the cue on A; a script without a parent sets it on itself.
    while (root->GetParent())
        root = root->GetParent();
    root->SetCue(cue, delay, false);
}

void FnSetGlobalCue(CScriptContext* c, CScript* s) {
    Args a{c, s, "SetGlobalCue", 3};
    const float id = a.Number();
    const Token64 cue = a.Name();
    const float delay = a.Number();
    unsigned scriptId;
    // The id comes in as a float and has to pass ToIndex before it can be looked up, so a negative
    // id or NaN ends the call here.
    if (!a.ok || !ToIndex(id, &scriptId))
        return;
    // An id that matches no script is ignored without a notice.
    if (CScript* target = Audio::AuScriptsFind(scriptId))
        target->SetCue(cue, delay, false);
}

void FnStopScriptCues(CScriptContext*, CScript* s) {
    if (s)
        s->StopScriptCues();
}

// ---- Properties ----

void PushProperty(CScriptContext* c, PropertySet* set, Token64 name) {
    Token64 token = TOKEN64_INVALID;
    float number = 0.0f;
    // The token form is tried first. A name whose token is missing or invalid falls through to the
    // number, and a name with neither, or no property set at all, reads as 0.
    if (set && PropertySetGetToken(set, name, &token) && token.IsValid()) {
        c->PushToken(token);
        return;
    }
    if (set)
        PropertySetGetFloat(set, name, &number);
    c->PushFloat(number);
}

void FnGetGlobalProperty(CScriptContext* c, CScript* s) {
    Args a{c, s, "GetGlobalProperty", 1};
    const Token64 name = a.Name();
    // A refused argument answers with the invalid token, which a script can tell from the 0 of an
    // unset property.
    if (!a.ok)
        c->PushToken(TOKEN64_INVALID);
    else
        PushProperty(c, GlobalProperties(), name);
}

// Name (no check), then a number or a token; anything else is ignored.
template <class Setter>
void SetProperty(CScriptContext* c, Setter set) {
    // The comma expression takes the wrong kind off the stack and then yields the invalid token.
    // One argument is thus consumed whatever its kind, and the value below it is read from the
    // right place.
    const Token64 name = c->GetTopType() == SCRIPT_TYPE_TOKEN ? c->PopToken() : (Discard(c), TOKEN64_INVALID);
    AuScriptValue value;
    // TakeValue stands first so that the value comes off the stack even when it is then ignored.
    // Containers are dropped because the setters store just a token or a number.
    if (TakeValue(c, &value) && value.kind != AU_VALUE_CONTAINER)
        set(name, value);
}

void FnSetGlobalProperty(CScriptContext* c, CScript*) {
    SetProperty(c, [](Token64 name, const AuScriptValue& v) {
        PropertySet* set = GlobalProperties();
        if (!set)
            return;
        // SetProperty has already filtered out containers, so whatever is not a token here is a
        // number.
        if (v.kind == AU_VALUE_TOKEN)
            PropertySetSetToken(set, name, v.token);
        else
            PropertySetSetFloat(set, name, v.number);
    });
}

void FnDoesGlobalPropertyExist(CScriptContext* c, CScript*) {
    const Token64 name = c->GetTopType() == SCRIPT_TYPE_TOKEN ? c->PopToken() : (Discard(c), TOKEN64_INVALID);
    PropertySet* set = GlobalProperties();
    // This tells a missing property from one that holds 0, which GetGlobalProperty cannot do.
    PushBool(c, set && PropertySetContains(set, name));
}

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
    // The same order as in PushProperty: a valid token wins, and otherwise the number is pushed.
    const Token64 token = s->GetPropertyToken(name);
    if (token.IsValid())
        c->PushToken(token);
    else
        c->PushFloat(s->GetPropertyNumber(name));
}

void FnSetScriptProperty(CScriptContext* c, CScript* s) {
    // The setter runs after both arguments have been popped, so a call without a script still
    // leaves the stack balanced.
    SetProperty(c, [s](Token64 name, const AuScriptValue& v) {
        if (!s)
            return;
        if (v.kind == AU_VALUE_TOKEN)
            s->SetScriptPropertyToken(name, v.token);
        else
            s->SetScriptPropertyNumber(name, v.number);
    });
}

void FnDoesScriptPropertyExist(CScriptContext* c, CScript* s) {
    if (!s) {
        c->PushFloat(0.0f);
        return;
    }
    const Token64 name = c->GetTopType() == SCRIPT_TYPE_TOKEN ? c->PopToken() : (Discard(c), TOKEN64_INVALID);
    PushBool(c, s->DoesScriptPropertyExist(name));
}

// ---- Music ----

// PlayAsMusic: the script itself is the music (an invalid playlist does nothing).
void MusicCall(CScriptContext* c, CScript* s, const char* fn, uint8_t flagByte, bool asOwner) {
    Args a{c, s, fn, 2};
    const Token64 playlist = a.Name();
    const float priority = a.Number();
    unsigned whole;
    // The priority is truncated to a whole number and must fit a signed 32-bit integer, since it
    // is cast to one below: 3.7 becomes 3, while -1 and 3000000000 end the call. An invalid
    // playlist stops just the asOwner form; otherwise it is passed on to PlayMusicCue.
    if (!a.ok || !s || (asOwner && !playlist.IsValid()) || !ToIndex(priority, &whole) || whole > 0x7FFFFFFF)
        return;
    s->PlayMusicCue(playlist, static_cast<int32_t>(whole), flagByte, asOwner);
}

void FnPlayMusic(CScriptContext* c, CScript* s) { MusicCall(c, s, "PlayMusic", 0, false); }
void FnPlayAsMusic(CScriptContext* c, CScript* s) { MusicCall(c, s, "PlayAsMusic", 0, true); }
void FnAuditionMusic(CScriptContext* c, CScript* s) { MusicCall(c, s, "AuditionMusic", 1, false); }

void FnStopMusic(CScriptContext*, CScript* s) {
    MusicTracker* tracker = s ? s->GetMusicTracker() : nullptr;
    // A tracker that is not linked is left alone, so stopping music twice, or before any was
    // started, does not reach the music stack.
    if (tracker && tracker->linked)
        MusicStackStop(tracker);
}

void FnStopAllMusic(CScriptContext*, CScript*) { MusicStopAll(); }

void FnSkipMusic(CScriptContext*, CScript* s) {
    // The skip is made by the tracker's name, not by the tracker itself, and FnResetMusicIterate
    // below works the same way.
    if (MusicTracker* tracker = s ? s->GetMusicTracker() : nullptr)
        MusicSkip(tracker->name);
}

void FnResetMusicIterate(CScriptContext*, CScript* s) {
    if (MusicTracker* tracker = s ? s->GetMusicTracker() : nullptr)
        MusicResetIteration(tracker->name, true);
}

void FnIsMusicAudible(CScriptContext* c, CScript*) {
    // The answer comes from the audio context and not from the calling script, so it is the same
    // whichever script asks. The value is atomic, as is the one in FnIsMusicPlaying.
    PushBool(c, Audio::ContextGet().m_musicAudible.load(std::memory_order_acquire));
}

void FnIsMusicPlaying(CScriptContext* c, CScript*) {
    PushBool(c, Audio::ContextGet().m_musicPlaying.load(std::memory_order_acquire));
}

void FnGetMusicCue(CScriptContext* c, CScript*) {
    c->PushToken(Token64(Audio::ContextGet().m_currentMusic.load(std::memory_order_acquire)));
}

void FnExternalMusicPlaylistExists(CScriptContext* c, CScript* s) {
    Args a{c, s, "ExternalMusicPlaylistExists", 1};
    const Token64 name = a.Name();
    // A result is pushed for a refused name too. The test of a.ok comes first, so GetPlaylist is
    // not asked for a name that was never given.
    PushBool(c, a.ok && AudioContextAudioThread().GetPlaylist(name) != nullptr);
}

void FnMuteMusicPriority(CScriptContext*, CScript*) {}
void FnUnmuteMusicPriority(CScriptContext*, CScript*) {}

// ---- Mixer, categories, DSP and memory ----

void FnSetScriptSnapshot(CScriptContext* c, CScript* s) {
    NameCall<&CScript::SetScriptSnapshot>(c, s, "SetScriptSnapshot");
}

void FnGetCurrentSnapshot(CScriptContext* c, CScript*) { c->PushToken(MixerGetCurrentSnapshot()); }

// A level and a fade: what is not a finite number changes nothing.
template <void (CScript::*Set)(float, float)>
void LevelCall(CScriptContext* c, CScript* s, const char* fn, float (*convert)(float)) {
    Args a{c, s, fn, 2};
    const float value = a.Number();
    const float fade = a.Number();
    // Both numbers are tested before the conversion, so neither NaN nor infinity reaches the
    // script's levels. A negative fade is taken as 0, an immediate change.
    if (a.ok && s && std::isfinite(value) && std::isfinite(fade))
        (s->*Set)(convert(value), fade > 0.0f ? fade : 0.0f);
}

// The conversion for LevelCall where the script's number is used unchanged, as for the low-pass
// amount.
float Same(float value) { return value; }

void FnSetScriptVolume(CScriptContext* c, CScript* s) {
    LevelCall<&CScript::SetScriptVolume>(c, s, "SetScriptVolume", AuDbToLinear);
}
void FnSetScriptPitch(CScriptContext* c, CScript* s) {
    LevelCall<&CScript::SetScriptPitch>(c, s, "SetScriptPitch", AuSemitonesToRatio);
}
void FnSetScriptLowPass(CScriptContext* c, CScript* s) {
    LevelCall<&CScript::SetScriptLowPass>(c, s, "SetScriptLowPass", Same);
}

void FnEnableDspPreset(CScriptContext* c, CScript* s) {
    Args a{c, s, "EnableDspPreset", 2};
    const Token64 preset = a.Name();
    const float fade = c->GetTopType() == SCRIPT_TYPE_FLOAT ? c->PopFloat() : (Discard(c), 0.0f);
    if (!a.ok)
        return;
    // A fade that is negative, NaN or infinite becomes 0 and the preset is still enabled. Only an
    // unknown preset stops the call, and that gives a notice.
    if (AuDspPresetExists(preset))
        AuDspPresetEnable(preset, std::isfinite(fade) && fade > 0.0f ? fade : 0.0f);
    else
        AuTraceText("EnableDspPreset: Preset %s is not loaded or does not exist.", Token64::ToStaticString(preset));
}

void FnDisableDspPreset(CScriptContext* c, CScript* s) {
    Args a{c, s, "DisableDspPreset", 1};
    const Token64 preset = a.Name();
    if (!a.ok)
        return;
    if (AuDspPresetExists(preset))
        AuDspPresetDisable(preset);
    else
        AuTraceText("DisableDspPreset: Preset %s is not loaded or does not exist.", Token64::ToStaticString(preset));
}

void FnSetDspPresetParam(CScriptContext* c, CScript* s) {
    Args a{c, s, "SetDspPresetParam", 4};
    const Token64 preset = a.Name();
    const Token64 param = a.Name();
    const float value = a.Number();
    const float fade = a.Number();
    if (!a.ok)
        return;
    // AuDspPresetSetParam takes the parameter as text while scripts hold it as a token, so it is
    // spelled out into a local buffer first.
    char16_t name[16];
    Token64::ToString(name, 16, param);
    // One notice serves all the failures here: a value or fade that is not finite as well as a
    // false result from AuDspPresetSetParam. The finite tests come first, so a bad number never
    // reaches the preset.
    if (!std::isfinite(value) || !std::isfinite(fade) ||
        !AuDspPresetSetParam(preset, name, value, fade > 0.0f ? fade : 0.0f))
        AuTraceText("SetDspPresetParam: Preset %s is not loaded or does not exist.", Token64::ToStaticString(preset));
}

void FnSetCategoryPitchScale(CScriptContext* c, CScript* s) {
    Args a{c, s, "SetCategoryPitchScale", 3};
    const Token64 name = a.Name();
    const float scale = a.Number();
    const float fade = a.Number();
    // Numbers that are not finite end the call silently, while an unknown category gives a notice
    // below.
    if (!a.ok || !std::isfinite(scale) || !std::isfinite(fade))
        return;
    AuCategory* category = AuCategoryFind(name);
    if (category)
        category->SetPitchScale(scale, fade > 0.0f ? fade : 0.0f);
    else
        AuTraceText("SetCategoryPitchScale: Failed to find category '%s'", Token64::ToStaticString(name));
}

void FnGetCategoryChannels(CScriptContext* c, CScript* s) {
    Args a{c, s, "GetCategoryChannels", 1};
    const Token64 name = a.Name();
    // A refused name and an unknown category both end as null here and read as 0 channels.
    AuCategory* category = a.ok ? AuCategoryFind(name) : nullptr;
    c->PushFloat(category ? static_cast<float>(category->GetPlayingCount()) : 0.0f);
}

void FnGetVolumeGroupSliderValue(CScriptContext* c, CScript* s) {
    Args a{c, s, "GetVolumeGroupSliderValue", 1};
    const Token64 name = a.Name();
    if (!a.ok) {
        c->PushFloat(0.0f);
        return;
    }
    const VolumeGroup* group = VolumeGroupFind(false, name);
    // An unknown group answers -1, so a script can tell it from a slider that stands at 0. A
    // refused argument answered 0 above.
    c->PushFloat(group ? VolumeGroupGetVolume(group) : -1.0f);
}

void FnSetCategoryDuckType(CScriptContext* c, CScript* s) {
    // Both arguments are popped before the search, so the early return in the loop cannot leave
    // one behind. A wrong kind becomes the invalid token and goes on to the search.
    const Token64 category = c->GetTopType() == SCRIPT_TYPE_TOKEN ? c->PopToken() : (Discard(c), TOKEN64_INVALID);
    const Token64 type = c->GetTopType() == SCRIPT_TYPE_TOKEN ? c->PopToken() : (Discard(c), TOKEN64_INVALID);
    for (uint32_t i = 0; i < 3; ++i) {
        if (type == DUCK_TYPE_NAMES[i]) {
            // The loop index itself is the duck type: "product" is found at 2 and passed on as 2.
            AuCategorySetDuckType(i, category);
            return;
        }
    }
    AuTraceText("SetCategoryDuckType: Failed to set category duck type in script %s.", s ? s->GetName() : u"");
}

void FnSetCategoryDistanceDuck(CScriptContext* c, CScript* s) {
    const Token64 category = c->GetTopType() == SCRIPT_TYPE_TOKEN ? c->PopToken() : (Discard(c), TOKEN64_INVALID);
    // In order: minimum distance, maximum distance and the two values that are capped at 0 below.
    // They come off before the first return, and a wrong kind counts as 0.
    float v[4];
    for (float& x : v)
        x = c->GetTopType() == SCRIPT_TYPE_FLOAT ? c->PopFloat() : (Discard(c), 0.0f);
    if (!s)
        return;
    float minDistance = v[0], maxDistance = v[1];
    if (minDistance < 0.0f || maxDistance < 0.0f) {
        AuTraceText("SetCategoryDistanceDuck: min dist (%.2f) or max dist (%.2f) for script (%s) are less than zero.",
                    minDistance, maxDistance, s->GetName());
        return;
    }
    // Equal distances would leave a range of zero width, so they are refused instead of passed on.
    if (minDistance == maxDistance) {
        AuTraceText("SetCategoryDistanceDuck: min dist (%.2f) is equal to max dist (%.2f) for script (%s)", minDistance,
                    maxDistance, s->GetName());
        return;
    }
    // Distances given the wrong way round are accepted and swapped: 30 and 10 become a range from
    // 10 to 30.
    if (minDistance > maxDistance) {
        const float t = minDistance;
        minDistance = maxDistance;
        maxDistance = t;
    }
    // The last two values cannot be above zero: 3 is passed on as 0, while -6 stays -6.
    s->SetCategoryDistanceDuck(category, minDistance, maxDistance, v[2] > 0.0f ? 0.0f : v[2],
                               v[3] > 0.0f ? 0.0f : v[3]);
}

void FnSetCategoryDistanceDuckEaseTime(CScriptContext* c, CScript* s) {
    const Token64 category = c->GetTopType() == SCRIPT_TYPE_TOKEN ? c->PopToken() : (Discard(c), TOKEN64_INVALID);
    const float easeIn = c->GetTopType() == SCRIPT_TYPE_FLOAT ? c->PopFloat() : (Discard(c), 0.0f);
    const float easeOut = c->GetTopType() == SCRIPT_TYPE_FLOAT ? c->PopFloat() : (Discard(c), 0.0f);
    // The negated form refuses NaN as well as zero and negative times. An argument of the wrong
    // kind was read as 0 above, so it ends up here too.
    if (!(easeIn > 0.0f) || !(easeOut > 0.0f)) {
        AuTraceText("SetCategoryDistanceDuckEaseTime: ease in (%.2f) or ease out (%.2f) time for script (%s) must be "
                    "greater than zero.",
                    easeIn, easeOut, s ? s->GetName() : u"");
        return;
    }
    if (s)
        s->SetCategoryDistanceDuckEaseTime(category, easeIn, easeOut);
}

void FnClearCategoryDistanceDuck(CScriptContext* c, CScript* s) {
    const Token64 category = c->GetTopType() == SCRIPT_TYPE_TOKEN ? c->PopToken() : (Discard(c), TOKEN64_INVALID);
    if (s)
        s->ClearCategoryDistanceDuck(category);
}

void FnRegisterMemoryPool(CScriptContext* c, CScript* s) {
    Args a{c, s, "RegisterMemoryPool", 2};
    const Token64 pool = a.Name();
    const float fraction = a.Number();
    // The fraction may be 0 or 1 or anything between. A value such as 50, meant as a percentage,
    // is ignored, and so is NaN.
    if (a.ok && fraction >= 0.0f && fraction <= 1.0f)
        AudioCacheRegisterPool(pool, fraction);
}

void FnClearMemoryPool(CScriptContext* c, CScript* s) {
    Args a{c, s, "ClearMemoryPool", 1};
    const Token64 pool = a.Name();
    if (a.ok)
        AudioCacheClearPool(pool);
}

void FnSetCategoryMemoryPool(CScriptContext* c, CScript* s) {
    Args a{c, s, "SetCategoryMemoryPool", 2};
    const Token64 category = a.Name();
    const Token64 pool = a.Name();
    if (a.ok)
        AuCategorySetMemoryPool(category, pool);
}

// ---- Source, world and identity ----

float DistanceTo(CScript* s, const float* to) {
    Audio::IAuScriptEmitter* emitter = s ? s->GetEmitter() : nullptr;
    // No script or no emitter gives 0, the same answer as for a source exactly at the point asked
    // about.
    if (!emitter)
        return 0.0f;
    const AuVec3 at = emitter->GetPosition(TOKEN64_INVALID);
    // The point to is three floats, x, y and z, and the result is the straight-line distance:
    // differences of 3, 4 and 0 give 5.
    const float d[3] = {at.x - to[0], at.y - to[1], at.z - to[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

void FnGetDistanceToListener(CScriptContext* c, CScript* s) {
    float frame[9];
    // The call fills three vectors of three floats each, and DistanceTo reads just the first three
    // floats of the array.
    AudioContextAudioThread().GetListenerFrame(frame, frame + 3, frame + 6);
    c->PushFloat(DistanceTo(s, frame));
}

void FnGetDistanceToTarget(CScriptContext* c, CScript* s) {
    // Measures to the position of the listener focus, where GetDistanceToListener uses the
    // listener frame.
    const AuVec3& focus = AudioContextAudioThread().GetListenerFocus().position;
    const float at[3] = {focus.x, focus.y, focus.z};
    c->PushFloat(DistanceTo(s, at));
}

// Without a script this and the model scale below answer 1, not the 0 that other queries fall back
// to.
void FnGetSourceAngle(CScriptContext* c, CScript* s) { c->PushFloat(s ? s->GetSourceAngle() : 1.0f); }
void FnGetModelScale(CScriptContext* c, CScript* s) { c->PushFloat(s ? s->GetScale() : 1.0f); }

void FnIsFocused(CScriptContext* c, CScript* s) {
    Audio::IAuScriptEmitter* emitter = s ? s->GetEmitter() : nullptr;
    // Only full focus counts: a value of 0.99 still answers 0.
    PushBool(c, emitter && emitter->GetFocus() >= 1.0f);
}

void FnGetScriptId(CScriptContext* c, CScript* s) { c->PushFloat(s ? static_cast<float>(s->GetScriptId()) : 0.0f); }
void FnGetTime(CScriptContext* c, CScript*) { c->PushFloat(static_cast<float>(TimeGetMs())); }

void FnGetMapId(CScriptContext* c, CScript*) {
    c->PushFloat(static_cast<float>(Audio::ContextGet().m_mapId.load(std::memory_order_acquire)));
}

void FnGetLanguage(CScriptContext* c, CScript*) {
    const uint32_t index = Audio::ContextGet().m_language.load(std::memory_order_acquire);
    // The index comes from shared state and is checked against the 6 names, so an unknown language
    // gives the invalid token instead of a read past the array.
    c->PushToken(index < 6 ? LANGUAGE_NAMES[index] : TOKEN64_INVALID);
}

void FnIsTool(CScriptContext* c, CScript*) { c->PushFloat(0.0f); }

// ---- Random values ----

void FnGetRandom(CScriptContext* c, CScript* s) {
    Args a{c, s, "GetRandom", 3};
    const float low = a.Number();
    const float high = a.Number();
    // This test has to come before the mode is popped. After a refusal Args has already taken the
    // mode off, and another pop would eat a value that belongs to the caller.
    if (!a.ok) {
        c->PushFloat(0.0f);
        return;
    }
    const float modeValue = c->GetTopType() == SCRIPT_TYPE_FLOAT ? c->PopFloat() : (Discard(c), 0.0f);
    // Modes run from 0 to 4 and the fraction is dropped, so 4.9 selects mode 4. Anything outside
    // that range, NaN included, and a mode of the wrong kind select mode 0.
    const unsigned mode = modeValue >= 0.0f && modeValue < 5.0f ? static_cast<unsigned>(modeValue) : 0u;
    c->PushFloat(AuRandomInRange(mode, low, high));
}

// The mask clears the top bit, which leaves a value from 0 to 2147483647. The conversion to float
// then rounds large values to the nearest one a float can hold.
void FnGetRandomMax(CScriptContext* c, CScript*) { c->PushFloat(static_cast<float>(AuRandomNext() & 0x7FFFFFFF)); }
void FnGetRandomFloat(CScriptContext* c, CScript*) { c->PushFloat(AuRandomNextFloat()); }

// The script's generator of that name (no checks on the arguments).
CRandom* Generator(CScriptContext* c, CScript* s) {
    // The name is popped before the script is tested, so a call without a script still consumes it
    // and the callers can go on to their own arguments.
    const Token64 name = c->GetTopType() == SCRIPT_TYPE_TOKEN ? c->PopToken() : (Discard(c), TOKEN64_INVALID);
    return s ? s->GetRandomGenerator(name) : nullptr;
}

// Pops one argument that should be a number. A wrong kind is consumed and read as 0, without the
// notice Args would give.
float NumberOrZero(CScriptContext* c) { return c->GetTopType() == SCRIPT_TYPE_FLOAT ? c->PopFloat() : (Discard(c), 0.0f); }

void FnGetRandObjFloat(CScriptContext* c, CScript* s) {
    CRandom* r = Generator(c, s);
    c->PushFloat(r ? r->NextFloat() : 0.0f);
}

void FnGetRandObjFloatRange(CScriptContext* c, CScript* s) {
    CRandom* r = Generator(c, s);
    // Both bounds are popped before the generator is tested, so an unknown generator does not
    // leave them on the stack.
    const float low = NumberOrZero(c);
    const float high = NumberOrZero(c);
    c->PushFloat(r && std::isfinite(low) && std::isfinite(high) ? r->FloatRange(low, high) : 0.0f);
}

// [low, high) truncated: bounds that are not whole numbers a 32-bit integer
// holds give 0.
void RandomInt(CScriptContext* c, CRandom* r, float low, float high) {
    // The limit is the largest float below 2^31, so both casts stay in range, and NaN fails the
    // negated tests. Nothing is drawn from the generator on this path.
    if (!r || !(low >= -2147483648.0f && low < 2147483520.0f) || !(high >= -2147483648.0f && high < 2147483520.0f)) {
        c->PushFloat(0.0f);
        return;
    }
    const int32_t from = static_cast<int32_t>(low);
    const int32_t to = static_cast<int32_t>(high);
    // An empty or reversed range answers its lower bound and draws nothing, which leaves the
    // generator's sequence where it was. It also keeps span - 1 below from wrapping at zero.
    if (to <= from) {
        c->PushFloat(static_cast<float>(from));
        return;
    }
    // The difference is taken in 64 bits because the full range from -2147483648 upwards does not
    // fit a signed 32-bit integer. With bounds 1.5 and 4.9, from is 1, to is 4 and span is 3, so
    // an offset from 0 to 2 is added to 1.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(to) - from);
    c->PushFloat(static_cast<float>(static_cast<int64_t>(from) + r->Range(0, span - 1)));
}

void FnGetRandObjInt(CScriptContext* c, CScript* s) {
    CRandom* r = Generator(c, s);
    // The lower bound is 0, so an argument of 5 draws from 0 to 4.
    RandomInt(c, r, 0.0f, NumberOrZero(c));
}

void FnGetRandObjIntRange(CScriptContext* c, CScript* s) {
    CRandom* r = Generator(c, s);
    // The lower bound is popped in a statement of its own. As two arguments of the call below, the
    // pops could run in either order and swap the bounds.
    const float low = NumberOrZero(c);
    RandomInt(c, r, low, NumberOrZero(c));
}

// This routine also serves the SetRandomInstrumentSeed entry of FUNCTIONS, so a change here
// affects both script functions.
void FnSetRandObjSeed(CScriptContext* c, CScript* s) {
    CRandom* r = Generator(c, s);
    const float seed = NumberOrZero(c);
    unsigned whole = 0;
    // A negative seed skips ToIndex and leaves whole at 0, so -5 seeds with 0. A positive seed is
    // truncated, 12.7 to 12. NaN and values too large for ToIndex leave the generator as it was.
    if (r && (seed < 0.0f || ToIndex(seed, &whole)))
        r->Seed(whole);
}

// ---- Math ----

template <float (*F)(float)>
void Math1(CScriptContext* c, CScript* s, const char* fn) {
    Args a{c, s, fn, 1};
    const float x = a.Number();
    // F is not run on a refused argument; the script gets 0 whatever F would make of 0. For
    // AuDbToLinear, for example, those two answers differ.
    c->PushFloat(a.ok ? F(x) : 0.0f);
}

template <float (*F)(float, float, float), unsigned N>
void MathN(CScriptContext* c, CScript* s, const char* fn) {
    Args a{c, s, fn, N};
    // The array always has three places because F takes three numbers. For the functions with N of
    // 2 the last one stays 0 and F ignores it.
    float v[3] = {};
    for (unsigned i = 0; i < N; ++i)
        v[i] = a.Number();
    c->PushFloat(a.ok ? F(v[0], v[1], v[2]) : 0.0f);
}

// Twelve times the base-2 logarithm: a ratio of 2 gives 12 semitones and 0.5 gives -12. The ratio
// has to be above 0 for a finite result.
float RatioToPitch(float ratio) { return 12.0f * std::log(ratio) / std::log(2.0f); }
float RatioToFreq(float ratio) {
    // The clamp keeps the logarithm's argument from going negative.
    ratio = ratio < 0.0f ? 0.0f : ratio > 1.0f ? 1.0f : ratio;
    // At a ratio of 1 the logarithm would be infinite, so the top end answers a fixed 20000. Below
    // that the curve is logarithmic: 0 gives 0, and 0.9 leaves 0.1, whose logarithm of -1 gives
    // about 8000.
    return 1.0f - ratio < 0.000001f ? 20000.0f : -8000.0f * std::log10(1.0f - ratio);
}
float Max2(float a, float b, float) { return a > b ? a : b; }
float Min2(float a, float b, float) { return a < b ? a : b; }
// The arguments are value, low and high: (5, 0, 3) gives 3 and (-1, 0, 3) gives 0. The upper limit
// is applied last, so it wins if the limits cross.
float Clamp3(float a, float b, float c) { return std::fmin(c, a > b ? a : b); }
// The tolerance is the first argument, before the two numbers compared. (0.5, 3, 3.4) gives 1
// because the difference of 0.4 is within 0.5; a difference equal to the tolerance also counts.
float Equals3(float a, float b, float c) { return a >= std::fabs(c - b) ? 1.0f : 0.0f; }
float Interp3(float a, float b, float c) {
    // The second argument is the start and the first the end: (10, 0, 0.25) gives 2.5, and a
    // position of 1 gives 10.
    const float x = b + (a - b) * c;
    // Keeps a position outside 0 to 1 from running past the ends: (10, 0, 1.5) computes 15 and
    // answers 10. This takes b as the lower end and a as the upper.
    return std::fmax(std::fmin(x, a), b);
}

// These wrappers give each plain float function the routine signature that Call needs and the name
// shown in its notice.
void FnMathDbToRatio(CScriptContext* c, CScript* s) { Math1<AuDbToLinear>(c, s, "MathDbToRatio"); }
void FnMathRatioToDb(CScriptContext* c, CScript* s) { Math1<AuLinearToDb>(c, s, "MathRatioToDb"); }
void FnMathPitchToRatio(CScriptContext* c, CScript* s) { Math1<AuSemitonesToRatio>(c, s, "MathPitchToRatio"); }
void FnMathRatioToPitch(CScriptContext* c, CScript* s) { Math1<RatioToPitch>(c, s, "MathRatioToPitch"); }
void FnMathRatioToFreq(CScriptContext* c, CScript* s) { Math1<RatioToFreq>(c, s, "MathRatioToFreq"); }
void FnMathMax(CScriptContext* c, CScript* s) { MathN<Max2, 2>(c, s, "MathMax"); }
void FnMathMin(CScriptContext* c, CScript* s) { MathN<Min2, 2>(c, s, "MathMin"); }
void FnMathClamp(CScriptContext* c, CScript* s) { MathN<Clamp3, 3>(c, s, "MathClamp"); }
void FnMathEquals(CScriptContext* c, CScript* s) { MathN<Equals3, 3>(c, s, "MathEquals"); }
void FnMathInterp(CScriptContext* c, CScript* s) { MathN<Interp3, 3>(c, s, "MathInterp"); }

// ---- Kind tests ----

void FnIsNumber(CScriptContext* c, CScript*) {
    AuScriptValue v;
    // TakeValue comes first in the test because it fills v and removes the argument; on an empty
    // stack it returns false and the kind is not looked at.
    PushBool(c, TakeValue(c, &v) && v.kind == AU_VALUE_NUMBER);
}

void FnIsInt(CScriptContext* c, CScript*) {
    AuScriptValue v;
    // A whole number is a float equal to its own ceiling: 3.0 passes and 3.5 does not. A container
    // handle fails on its kind, although it is an integer on the stack.
    PushBool(c, TakeValue(c, &v) && v.kind == AU_VALUE_NUMBER && v.number == std::ceil(v.number));
}

void FnIsFloat(CScriptContext* c, CScript*) {
    AuScriptValue v;
    PushBool(c, TakeValue(c, &v) && v.kind == AU_VALUE_NUMBER && v.number != std::ceil(v.number));
}

void FnIsToken(CScriptContext* c, CScript*) {
    AuScriptValue v;
    PushBool(c, TakeValue(c, &v) && v.kind == AU_VALUE_TOKEN);
}

void FnIsArray(CScriptContext* c, CScript*) {
    AuScriptValue v;
    // Being a handle is not enough: it must also be found among the arrays, so a table's handle
    // gives 0 here and is left to FnIsTable.
    PushBool(c, TakeValue(c, &v) && v.kind == AU_VALUE_CONTAINER && AuScriptArrayFind(v.container));
}

void FnIsTable(CScriptContext* c, CScript*) {
    AuScriptValue v;
    PushBool(c, TakeValue(c, &v) && v.kind == AU_VALUE_CONTAINER && AuScriptTableFind(v.container));
}

void FnGetTokenLength(CScriptContext* c, CScript*) {
    AuScriptValue v;
    if (!TakeValue(c, &v) || v.kind != AU_VALUE_TOKEN) {
        c->PushFloat(0.0f);
        return;
    }
    // The length is that of the token's text form, so the token is first written out into a buffer
    // of 16 characters.
    char16_t text[16];
    Token64::ToString(text, 16, v.token);
    c->PushFloat(static_cast<float>(StrLen(text)));
}

// ---- Arrays ----

// Pushes an array's or table's handle; 0 for none.
template <class T>
void PushHandle(CScriptContext* c, T* object) {
    // The handle travels as a signed integer, and TakeValue and Args::Object cast it back to the
    // same unsigned bits.
    c->PushInt(object ? static_cast<int32_t>(object->GetHandle()) : 0);
}

// A named container of the scope's root table, made on first use. Without a
// script (music conditions run without one) the result is no object.
template <class T>
void Named(CScriptContext* c, CScriptScope* scope, T* (*find)(uint32_t), T* (CScriptScope::*create)()) {
    if (c->GetTopType() != SCRIPT_TYPE_TOKEN) {
        Discard(c);
        c->PushInt(0);
        return;
    }
    const Token64 name = c->PopToken();
    // The name was popped above, before the scope is tested, so a call without a scope still
    // consumes its argument.
    CScriptTable* root = scope ? scope->GetScriptTable() : nullptr;
    if (!root) {
        c->PushInt(0);
        return;
    }
    // The root table maps the name to a container handle, so a second call with the same name
    // returns the object the first one made.
    const AuScriptValue* known = root->Get(name);
    T* object = known && known->kind == AU_VALUE_CONTAINER ? find(known->container) : nullptr;
    // A new object is made when the name is unknown, when it holds a number or token, or when find
    // does not know its handle. The new handle then replaces the old entry. If creation fails the
    // table is left as it was and 0 is pushed.
    if (!object && (object = (scope->*create)()) != nullptr)
        root->Set(name, AuScriptValue::Container(object->GetHandle()));
    PushHandle(c, object);
}

// Names given to Array live in the calling script's scope, while GArray uses the global scope. Two
// scripts asking GArray for one name thus get the same array, and two asking Array do not share
// through this route.
void FnArray(CScriptContext* c, CScript* s) {
    Named<CScriptArray>(c, ScopeOf(s), AuScriptArrayFind, &CScriptScope::CreateArray);
}
void FnGArray(CScriptContext* c, CScript*) {
    Named<CScriptArray>(c, &AuScriptGlobalScope(), AuScriptArrayFind, &CScriptScope::CreateArray);
}

void FnCreateScriptArray(CScriptContext* c, CScript* s) {
    // Unlike Array, this makes a new array on each call and records no name, so the script has to
    // keep the handle it gets.
    PushHandle(c, ScopeOf(s) ? ScopeOf(s)->CreateArray() : nullptr);
}

void FnCreateGlobalArray(CScriptContext* c, CScript*) { PushHandle(c, AuScriptGlobalScope().CreateArray()); }

// An array or table argument: null (and the rest taken off) when it is not one.
template <class T>
T* ContainerArg(Args& a, T* (*find)(uint32_t), const char* kind) {
    T* object = find(a.Object());
    // The handle itself is already off the stack here, so Reject is used and not Refuse, which
    // would discard one value too many. A handle refused earlier by Args has ok set to false and
    // gives no second notice.
    if (a.ok && !object)
        a.Reject(kind);
    return object;
}

CScriptArray* ArrayArg(Args& a) { return ContainerArg(a, AuScriptArrayFind, "Array"); }

void FnArrayCopy(CScriptContext* c, CScript* s) {
    Args a{c, s, "ArrayCopy", 2};
    CScriptArray* from = ArrayArg(a);
    CScriptArray* to = a.ok ? ArrayArg(a) : nullptr;
    // Copying an array onto itself must stop here, because Clear would empty the source before the
    // loop reads it. Arrays of different scopes are not copied either, and no notice is given.
    if (!from || !to || from == to || from->GetScope() != to->GetScope())
        return;
    to->Clear();
    for (unsigned i = 0; i < from->GetCount(); ++i)
        to->Add(*from->Get(static_cast<int>(i)));
}

void FnArrayCount(CScriptContext* c, CScript* s) {
    Args a{c, s, "ArrayCount", 1};
    CScriptArray* array = ArrayArg(a);
    c->PushFloat(array ? static_cast<float>(array->GetCount()) : 0.0f);
}

void FnArrayAdd(CScriptContext* c, CScript* s) {
    Args a{c, s, "ArrayAdd", 2};
    CScriptArray* array = ArrayArg(a);
    // After a refusal the value has already been taken off by Args, so TakeValue below must not
    // run.
    if (!a.ok)
        return;
    AuScriptValue v;
    // The value is read with TakeValue and not through Args because it may be of any kind, a
    // container handle included.
    if (TakeValue(c, &v) && array)
        array->Add(v);
}

void FnArrayGet(CScriptContext* c, CScript* s) {
    Args a{c, s, "ArrayGet", 2};
    CScriptArray* array = ArrayArg(a);
    const float index = a.Number();
    unsigned i;
    // A fractional index is truncated here, so 1.5 reads element 1. FnArraySet is stricter and
    // ignores such an index.
    const AuScriptValue* v = array && a.ok && ToIndex(index, &i) ? array->Get(static_cast<int>(i)) : nullptr;
    // i is written by ToIndex, and v can be non-null only after ToIndex succeeded, so the order of
    // this test matters.
    if (v && i <= 0x7FFFFFFF)
        PushValue(c, *v);
    else
        c->PushFloat(0.0f);
}

void FnArraySet(CScriptContext* c, CScript* s) {
    Args a{c, s, "ArraySet", 3};
    CScriptArray* array = ArrayArg(a);
    const float index = a.Number();
    if (!a.ok)
        return;
    AuScriptValue v;
    unsigned i;
    // TakeValue stands first so that the value comes off the stack even when the index is then
    // refused. The index must be a whole number that fits a signed integer: 2 is stored, while 1.5
    // and -1 change nothing.
    if (TakeValue(c, &v) && array && ToIndex(index, &i) && index == std::floor(index) && i <= 0x7FFFFFFF)
        array->Set(static_cast<int>(i), v);
}

void FnArrayPop(CScriptContext* c, CScript* s) {
    Args a{c, s, "ArrayPop", 1};
    CScriptArray* array = ArrayArg(a);
    AuScriptValue v;
    // An empty array answers 0, which a script cannot tell from a stored 0 unless it asks
    // ArrayCount first.
    if (array && array->Pop(&v))
        PushValue(c, v);
    else
        c->PushFloat(0.0f);
}

void FnArrayClear(CScriptContext* c, CScript* s) {
    Args a{c, s, "ArrayClear", 1};
    if (CScriptArray* array = ArrayArg(a))
        array->Clear();
}

// ---- Tables ----

void FnTable(CScriptContext* c, CScript* s) {
    Named<CScriptTable>(c, ScopeOf(s), AuScriptTableFind, &CScriptScope::CreateTable);
}
void FnGTable(CScriptContext* c, CScript*) {
    Named<CScriptTable>(c, &AuScriptGlobalScope(), AuScriptTableFind, &CScriptScope::CreateTable);
}

void FnCreateScriptTable(CScriptContext* c, CScript* s) {
    PushHandle(c, ScopeOf(s) ? ScopeOf(s)->CreateTable() : nullptr);
}

void FnCreateGlobalTable(CScriptContext* c, CScript*) { PushHandle(c, AuScriptGlobalScope().CreateTable()); }

// This is the same root table in which Named keeps its entries, so what a script made with Array
// or Table can be found here as keys too.
void FnGetScriptTable(CScriptContext* c, CScript* s) {
    PushHandle(c, ScopeOf(s) ? ScopeOf(s)->GetScriptTable() : nullptr);
}

void FnGetGlobalTable(CScriptContext* c, CScript*) { PushHandle(c, AuScriptGlobalScope().GetScriptTable()); }

CScriptTable* TableArg(Args& a) { return ContainerArg(a, AuScriptTableFind, "Table"); }

// A key: a number (truncated) or a token; false for anything else.
bool TakeKey(CScriptContext* c, Token64* key) {
    // The value is popped before its kind is judged, so a bad key is still consumed and the caller
    // can read on.
    AuScriptValue v;
    if (!TakeValue(c, &v))
        return false;
    uint64_t bits;
    if (v.kind == AU_VALUE_TOKEN) {
        *key = v.token;
        return true;
    }
    // A numeric key becomes a token with that number as its bits, after truncation: 3 and 3.7
    // reach the same entry. Negative numbers and NaN are no key.
    if (v.kind == AU_VALUE_NUMBER && ToKey(v.number, &bits)) {
        *key = Token64(bits);
        return true;
    }
    return false;
}

void FnTableCopy(CScriptContext* c, CScript* s) {
    Args a{c, s, "TableCopy", 2};
    CScriptTable* from = TableArg(a);
    // The second table is looked at only if the first was accepted, since a refusal has already
    // cleared the stack of both.
    CScriptTable* to = a.ok ? TableArg(a) : nullptr;
    if (from && to)
        to->Copy(*from);
}

void FnTableCount(CScriptContext* c, CScript* s) {
    Args a{c, s, "TableCount", 1};
    CScriptTable* table = TableArg(a);
    c->PushFloat(table ? static_cast<float>(table->GetCount()) : 0.0f);
}

void FnTableSet(CScriptContext* c, CScript* s) {
    Args a{c, s, "TableSet", 3};
    CScriptTable* table = TableArg(a);
    if (!a.ok)
        return;
    Token64 key;
    // The result is kept and not tested at once, because the value below the key still has to be
    // popped. With a bad key both come off and nothing is stored.
    const bool keyed = TakeKey(c, &key);
    AuScriptValue v;
    if (TakeValue(c, &v) && keyed && table)
        table->Set(key, v);
}

void FnTableGet(CScriptContext* c, CScript* s) {
    Args a{c, s, "TableGet", 2};
    CScriptTable* table = TableArg(a);
    if (!a.ok) {
        c->PushFloat(0.0f);
        return;
    }
    Token64 key;
    // A missing entry and a bad key both end as null, which leads to the notice and a 0 below.
    const AuScriptValue* v = TakeKey(c, &key) && table ? table->Get(key) : nullptr;
    if (v) {
        PushValue(c, *v);
        return;
    }
    AuTraceText("TableGet: Entry for '%s' doesn't exist.", Token64::ToStaticString(key));
    c->PushFloat(0.0f);
}

void FnTableExists(CScriptContext* c, CScript* s) {
    Args a{c, s, "TableExists", 2};
    CScriptTable* table = TableArg(a);
    if (!a.ok) {
        c->PushFloat(0.0f);
        return;
    }
    AuScriptValue v;
    PushBool(c, TakeValue(c, &v) && v.kind == AU_VALUE_TOKEN && table && table->Exists(v.token));
}

void FnTableClear(CScriptContext* c, CScript* s) {
    Args a{c, s, "TableClear", 1};
    if (CScriptTable* table = TableArg(a))
        table->Clear();
}

// TableKey and TableValue read an entry by its position, counted from 0, so a script can walk a
// table from 0 to TableCount - 1 without knowing its keys.
void FnTableKey(CScriptContext* c, CScript* s) {
    Args a{c, s, "TableKey", 2};
    CScriptTable* table = TableArg(a);
    const float position = a.Number();
    unsigned i;
    // The position is checked against the count before KeyAt is called; with three entries, 2.9 is
    // truncated to 2 and accepted, while 3 is not.
    if (table && a.ok && ToIndex(position, &i) && i < table->GetCount())
        c->PushToken(table->KeyAt(i));
}

void FnTableValue(CScriptContext* c, CScript* s) {
    Args a{c, s, "TableValue", 2};
    CScriptTable* table = TableArg(a);
    const float position = a.Number();
    unsigned i;
    if (table && a.ok && ToIndex(position, &i) && i < table->GetCount())
        PushValue(c, *table->ValueAt(i));
}

// ---- Instruments ----
// The engine's instrument system is not part of this program: the calls that
// need a player do nothing, the queries answer 0.

void FnPlayInstrument(CScriptContext* c, CScript* s) {
    const Token64 name = c->GetTopType() == SCRIPT_TYPE_TOKEN ? c->PopToken() : (Discard(c), TOKEN64_INVALID);
    const float note = NumberOrZero(c);
    const float value = NumberOrZero(c);
    // The note must lie from 0 up to, but not including, 256 and is rounded down to a whole one:
    // 60.9 plays 60. NaN fails the test and plays nothing.
    if (s && note >= 0.0f && note < 256.0f)
        s->PlayInstrument(name, std::floor(note), value);
}

void FnPlayRandomInstrument(CScriptContext* c, CScript* s) {
    const Token64 name = c->GetTopType() == SCRIPT_TYPE_TOKEN ? c->PopToken() : (Discard(c), TOKEN64_INVALID);
    const float value = NumberOrZero(c);
    if (s)
        s->PlayRandomInstrument(name, value);
}

void FnGetNumNotesInInstrument(CScriptContext* c, CScript* s) {
    const Token64 name = c->GetTopType() == SCRIPT_TYPE_TOKEN ? c->PopToken() : (Discard(c), TOKEN64_INVALID);
    const ScriptFileData* data = s ? s->GetData() : nullptr;
    // The search runs in the calling script's own data, so the name is that of a metasound in the
    // same script file. Without a script or its data the index stays -1.
    const int index = data ? AuScriptFind(data->metaSound, name) : -1;
    // The number of notes is the number of file names listed in that metasound. The index was
    // checked first, so data is known to be non-null where it is used.
    c->PushFloat(index >= 0 ? static_cast<float>(data->metaSound[static_cast<unsigned>(index)].fileName.Count()) : 0.0f);
}

// The cue is taken off the stack although nothing uses it, because the table declares one argument
// for this call.
void FnAddCueToInstrumentSystem(CScriptContext* c, CScript*) { Discard(c); }
void FnRemoveCueToInstrumentSystem(CScriptContext* c, CScript*) { Discard(c); }

void FnSetInstrumentSystemTempo(CScriptContext* c, CScript*) {
    // Three pops match the three arguments declared in FUNCTIONS.
    for (int i = 0; i < 3; ++i)
        NumberOrZero(c);
}

void FnGetInstrumentSystemPulse(CScriptContext* c, CScript*) { c->PushFloat(0.0f); }
void FnGetDefaultInstrumentPulse(CScriptContext* c, CScript*) { c->PushFloat(0.0f); }
void FnGetInstrumentBpm(CScriptContext* c, CScript*) { c->PushFloat(0.0f); }
// The one query here that answers 1, so a script that waits for the instrument system to run does
// not wait forever.
void FnIsInstrumentSystemRunning(CScriptContext* c, CScript*) { c->PushFloat(1.0f); }
void FnStartInstrumentSystem(CScriptContext*, CScript*) {}
void FnStopInstrumentSystem(CScriptContext*, CScript*) {}

// ---- Debug and tool lines (no output) ----

void DebugLine(CScript* s, Token64 label, const AuScriptValue& v) {
    char16_t name[16];
    Token64::ToString(name, 16, label);
    // Calls can come without a script, and the column then shows this placeholder text.
    const char16_t* script = s ? s->GetName() : u"<script>";
    if (v.kind == AU_VALUE_TOKEN)
        AuTraceText("%-13s | %-13s | %-13s", script, name, Token64::ToStaticString(v.token));
    else if (v.kind == AU_VALUE_NUMBER && v.number == std::ceil(v.number) && std::fabs(v.number) < 2147483520.0f)
        AuTraceText("%-13s | %-13s | %-13d", script, name, static_cast<int>(v.number));
    else
        AuTraceText("%-13s | %-13s | %-13.*f", script, name, static_cast<int>(s_debugPrecision), v.number);
}

void Debug(CScriptContext* c, CScript* s) {
    const Token64 label = c->GetTopType() == SCRIPT_TYPE_TOKEN ? c->PopToken() : (Discard(c), TOKEN64_INVALID);
    AuScriptValue v;
    // The three debug levels share this path: they take a label and a value of any kind, and an
    // empty stack prints nothing.
    if (TakeValue(c, &v))
        DebugLine(s, label, v);
}

void FnDebugInfo(CScriptContext* c, CScript* s) { Debug(c, s); }
void FnDebugWarning(CScriptContext* c, CScript* s) { Debug(c, s); }
void FnDebugError(CScriptContext* c, CScript* s) { Debug(c, s); }

void FnDebugLabeled(CScriptContext* c, CScript* s) {
    // The first argument is a number that is removed and not used; label and value follow as in
    // the other debug calls.
    NumberOrZero(c);
    Debug(c, s);
}

void FnDebugOut(CScriptContext* c, CScript* s) {
    NumberOrZero(c);
    AuScriptValue v;
    // With no label among its arguments, the line gets the function's own name in the label
    // column.
    if (TakeValue(c, &v))
        DebugLine(s, Token64("DebugOut"), v);
}

void FnDebugPrecision(CScriptContext* c, CScript* s) {
    const float decimals = NumberOrZero(c);
    // Accepts numbers above 0 and up to 6 and drops the fraction, so 3.7 stores 3. Anything else
    // keeps the old precision and gives a notice.
    if (decimals > 0.0f && decimals <= 6.0f)
        s_debugPrecision = static_cast<unsigned>(decimals);
    else
        AuTraceText("SetDebugPrecision: precision value was not valid in script %s", s ? s->GetName() : u"<invalid script>");
}

void FnToolInfo(CScriptContext* c, CScript*) {
    // The arguments are consumed with no further effect; the warning and error forms below share
    // this.
    NumberOrZero(c);
    NumberOrZero(c);
}
void FnToolWarning(CScriptContext* c, CScript* s) { FnToolInfo(c, s); }
void FnToolError(CScriptContext* c, CScript* s) { FnToolInfo(c, s); }
void FnToolOut(CScriptContext* c, CScript*) { Discard(c); }
void FnPopValue(CScriptContext*, CScript*) {}
void FnPushValue(CScriptContext*, CScript*) {}

// The machine calls a host function with the script as its argument.
template <void (*F)(CScriptContext*, CScript*)>
void Call(CScriptContext* c, void* script) {
    // Gives each routine a function of the type the table stores. The cast is right only if the
    // machine was given a CScript pointer, or null, as its script argument.
    F(c, static_cast<CScript*>(script));
}

// Builds the name text and the routine from one word: AU_FN(SetCue, 2, 0) gives u"SetCue",
// Call<FnSetCue>, two arguments and no result. The word must therefore match an Fn routine above.
#define AU_FN(name, args, results) AuScriptFunction{u"" #name, Call<Fn##name>, args, results}

// In registration order: bytecode calls a built-in by its position here.
constexpr AuScriptFunction FUNCTIONS[] = {
    AU_FN(PlayMetaSound, 1, 0), AU_FN(PlayMetaSoundIgnoreMute, 1, 0), AU_FN(PlayMetaSoundEx, 4, 0),
    AU_FN(StopMetaSound, 1, 0), AU_FN(StopAll, 0, 0), AU_FN(CacheMetaSound, 1, 0), AU_FN(UnCacheMetaSound, 1, 0),
    AU_FN(SetMetaSoundOptionLoopCue, 3, 0), AU_FN(CancelLoopingMetaSound, 1, 0), AU_FN(MetaSoundExists, 1, 1),
    AU_FN(IsMetaSoundPlaying, 1, 1), AU_FN(IsMetaSoundAudible, 1, 1), AU_FN(GetActiveMetaSoundCount, 1, 1),
    AU_FN(PlayHandler, 1, 0), AU_FN(CallHandler, 1, 0), AU_FN(HandlerExists, 1, 1), AU_FN(SetCue, 2, 0),
    AU_FN(SetParentCue, 2, 0), AU_FN(SetGlobalCue, 3, 0), AU_FN(StopScriptCues, 0, 0),
    // Properties.
    AU_FN(GetGlobalProperty, 1, 1), AU_FN(SetGlobalProperty, 2, 0), AU_FN(DoesGlobalPropertyExist, 1, 1),
    AU_FN(GetScriptProperty, 1, 1), AU_FN(SetScriptProperty, 2, 0), AU_FN(DoesScriptPropertyExist, 1, 1),
    // Music.
    AU_FN(PlayMusic, 2, 0), AU_FN(PlayAsMusic, 2, 0), AU_FN(AuditionMusic, 2, 0), AU_FN(StopMusic, 0, 0),
    AU_FN(StopAllMusic, 0, 0), AU_FN(SkipMusic, 0, 0), AU_FN(ResetMusicIterate, 0, 0), AU_FN(IsMusicAudible, 0, 1),
    AU_FN(IsMusicPlaying, 0, 1), AU_FN(GetMusicCue, 0, 1), AU_FN(ExternalMusicPlaylistExists, 1, 1),
    AU_FN(MuteMusicPriority, 1, 0), AU_FN(UnmuteMusicPriority, 0, 0),
    // Mixer, categories, DSP and memory.
    AU_FN(SetScriptSnapshot, 1, 0), AU_FN(GetCurrentSnapshot, 0, 1), AU_FN(SetScriptVolume, 2, 0),
    AU_FN(SetScriptPitch, 2, 0), AU_FN(SetScriptLowPass, 2, 0), AU_FN(EnableDspPreset, 2, 0),
    AU_FN(DisableDspPreset, 1, 0), AU_FN(SetDspPresetParam, 4, 0), AU_FN(SetCategoryPitchScale, 3, 0),
    AU_FN(GetCategoryChannels, 1, 1), AU_FN(GetVolumeGroupSliderValue, 1, 1), AU_FN(SetCategoryDuckType, 2, 0),
    AU_FN(SetCategoryDistanceDuck, 5, 0), AU_FN(SetCategoryDistanceDuckEaseTime, 3, 0),
    AU_FN(ClearCategoryDistanceDuck, 1, 0), AU_FN(RegisterMemoryPool, 2, 0), AU_FN(ClearMemoryPool, 1, 0),
    AU_FN(SetCategoryMemoryPool, 2, 0),
    // Source, world and identity.
    AU_FN(GetDistanceToListener, 0, 1), AU_FN(GetDistanceToTarget, 0, 1), AU_FN(GetSourceAngle, 0, 1),
    AU_FN(GetModelScale, 0, 1), AU_FN(IsFocused, 0, 1), AU_FN(GetScriptId, 0, 1), AU_FN(GetTime, 0, 1),
    AU_FN(GetMapId, 0, 1), AU_FN(GetLanguage, 0, 1), AU_FN(IsTool, 0, 1),
    // Random values.
    AU_FN(GetRandom, 3, 1), AU_FN(GetRandomMax, 0, 1), AU_FN(GetRandomFloat, 0, 1), AU_FN(GetRandObjFloat, 1, 1),
    AU_FN(GetRandObjFloatRange, 3, 1), AU_FN(GetRandObjInt, 2, 1), AU_FN(GetRandObjIntRange, 3, 1),
    AU_FN(SetRandObjSeed, 2, 0),
    // Math.
    AU_FN(MathDbToRatio, 1, 1), AU_FN(MathRatioToDb, 1, 1), AU_FN(MathPitchToRatio, 1, 1),
    AU_FN(MathRatioToPitch, 1, 1), AU_FN(MathRatioToFreq, 1, 1), AU_FN(MathMax, 2, 1), AU_FN(MathMin, 2, 1),
    AU_FN(MathClamp, 3, 1), AU_FN(MathEquals, 3, 1), AU_FN(MathInterp, 3, 1),
    // Kind tests.
    AU_FN(IsNumber, 1, 1), AU_FN(IsInt, 1, 1), AU_FN(IsFloat, 1, 1), AU_FN(IsToken, 1, 1), AU_FN(IsArray, 1, 1),
    AU_FN(IsTable, 1, 1), AU_FN(GetTokenLength, 1, 1),
    // Arrays.
    AU_FN(Array, 1, 1), AU_FN(GArray, 1, 1), AU_FN(CreateScriptArray, 0, 1), AU_FN(CreateGlobalArray, 0, 1),
    AU_FN(ArrayCopy, 2, 0), AU_FN(ArrayCount, 1, 1), AU_FN(ArrayAdd, 2, 0), AU_FN(ArrayGet, 2, 1),
    AU_FN(ArraySet, 3, 0), AU_FN(ArrayPop, 1, 1), AU_FN(ArrayClear, 1, 0),
    // Tables.
    AU_FN(Table, 1, 1), AU_FN(GTable, 1, 1), AU_FN(CreateScriptTable, 0, 1), AU_FN(CreateGlobalTable, 0, 1),
    AU_FN(GetScriptTable, 0, 1), AU_FN(GetGlobalTable, 0, 1), AU_FN(TableCopy, 2, 0), AU_FN(TableCount, 1, 1),
    AU_FN(TableSet, 3, 0), AU_FN(TableGet, 2, 1), AU_FN(TableExists, 2, 1), AU_FN(TableClear, 1, 0),
    AU_FN(TableKey, 2, 1), AU_FN(TableValue, 2, 1),
    // Instruments.
    AU_FN(PlayInstrument, 3, 0), AU_FN(PlayRandomInstrument, 2, 0), {u"SetRandomInstrumentSeed", Call<FnSetRandObjSeed>, 2, 0},
    AU_FN(GetNumNotesInInstrument, 1, 1), AU_FN(AddCueToInstrumentSystem, 1, 0),
    AU_FN(RemoveCueToInstrumentSystem, 1, 0), AU_FN(SetInstrumentSystemTempo, 3, 0),
    AU_FN(GetInstrumentSystemPulse, 0, 1), AU_FN(GetDefaultInstrumentPulse, 0, 1), AU_FN(GetInstrumentBpm, 0, 1),
    AU_FN(IsInstrumentSystemRunning, 0, 1), AU_FN(StartInstrumentSystem, 0, 0), AU_FN(StopInstrumentSystem, 0, 0),
    // Debug and tool lines.
    AU_FN(DebugInfo, 2, 0), AU_FN(DebugWarning, 2, 0), AU_FN(DebugError, 2, 0), AU_FN(DebugLabeled, 3, 0),
    AU_FN(DebugOut, 2, 0), AU_FN(DebugPrecision, 1, 0), AU_FN(ToolInfo, 2, 0), AU_FN(ToolWarning, 2, 0),
    AU_FN(ToolError, 2, 0), AU_FN(ToolOut, 1, 0), AU_FN(PopValue, 0, 1), AU_FN(PushValue, 1, 0),
};
// The functions below use AU_SCRIPT_FUNCTIONS as the table's length, so the two must agree. An
// entry inserted in the middle moves the position of those after it, which bytecode refers to.
static_assert(sizeof(FUNCTIONS) / sizeof(FUNCTIONS[0]) == AU_SCRIPT_FUNCTIONS);

#undef AU_FN

}  // namespace

// Hands out the precision last set by DebugPrecision, or 2 if no script has set it.
unsigned AuScriptDebugPrecision() { return s_debugPrecision; }

const AuScriptFunction* AuScriptFunctionTable(unsigned* count) {
    *count = AU_SCRIPT_FUNCTIONS;
    // The table is constant and lives as long as the program, so the caller may keep the pointer
    // and must not free it.
    return FUNCTIONS;
}

int AuScriptFunctionIndex(const char16_t* name) {
    // A plain linear search by name. The index it returns is the position in FUNCTIONS, the same
    // number bytecode uses for the call, and an unknown name gives -1.
    for (unsigned i = 0; i < AU_SCRIPT_FUNCTIONS; ++i)
        if (StrCmp(FUNCTIONS[i].name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

void AuScriptRegisterFunctions(CScriptContext* machine) {
    // The order of these calls must stay that of the table, so that a position found by
    // AuScriptFunctionIndex reaches the right routine. Only the routine is handed to the machine;
    // names and counts stay in the table.
    for (const AuScriptFunction& f : FUNCTIONS)
        machine->AddFunction(f.routine);
}
