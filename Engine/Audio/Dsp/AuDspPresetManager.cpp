/*
 * Keeps one copy of a set of named effects per thread side and carries changes between the copies
 * as small messages. A create, remove, enable, disable or parameter call changes the caller's
 * copy, then posts the change to the other side's port. Draining runs the same internal helpers on
 * the receiving copy, not the public calls, which would post the change back without end. Both
 * copies answer queries, but the audio side's also drives the mixer. Mixer calls name an effect by
 * buss and type, so an old effect must be disabled before its preset's buss or type is
 * overwritten.
 */
#include "Engine/Audio/Dsp/AuDspPresetManager.h"

#include <atomic>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Audio/AuMessage.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuTrace.h"
#include "Engine/Audio/Dsp/AuDspCatalog.h"

// An entry is null until something is posted to that side. Shutdown empties the audio side's port
// but leaves the pointer in place, so a later post finds it again.
constinit std::atomic<AuMessagePort*> g_auDspPresetPorts[2] = {nullptr, nullptr};

namespace {

// The pairs behind an id have no field names: the caller of Post lays them out and Handle reads
// them back by position, so the two must change together.
enum PresetMessage : uint32_t {
    PRESET_CREATE = 0,
    PRESET_ENABLE_BUSS = 1,
    PRESET_ENABLE_ALL = 2,
    PRESET_ENABLE = 3,
    PRESET_DISABLE_BUSS = 4,
    PRESET_DISABLE_ALL = 5,
    PRESET_DISABLE = 6,
    PRESET_REMOVE = 7,
    PRESET_REMOVE_ALL = 8,
    PRESET_SELECT_MIDI = 9,
    PRESET_RELEASE_MIDI = 10,
    PRESET_SET_PARAM_FADE = 11,
    PRESET_SET_PARAM = 12,
};

// Allocated by CreateOn and held by the side's dictionary as a bare pointer, so code that drops an
// entry must also delete the preset.
struct AuDspPreset {
    Token64 name;
    int type = AU_DSP_CATALOG_UNKNOWN;
    Token64 buss;
    TArray<AuDspPresetParam> params{5};
    float fade = 0.0f;
    // Id of the thread that created this copy; Check compares it with the calling thread on
    // access.
    uint64_t owner = 0;
    // On the game side this is a plain flag; on the audio side a change to true also enables the
    // effect in the mixer.
    bool active = false;
};

// Presets are keyed by the bits of their name token, so a side holds at most one preset per name.
struct PresetSide {
    TDictionary<uint64_t, AuDspPreset*> presets{8};
    bool audio = false;
    // Made by the first sender, which runs on the other thread than the
    // side's reader.
    std::atomic<AuMessagePort*>& Port() const { return g_auDspPresetPorts[audio]; }
};

constexpr float MIDI_FADE_SECONDS = 0.1f;
constexpr float MIDI_FULL_SCALE = 127.0f;
Token64 s_midiSelection;  // audio side

// Built at compile time: the game's advance looks at its side every frame.
constinit PresetSide s_gameSide;
constinit PresetSide s_audioSide{TDictionary<uint64_t, AuDspPreset*>{8}, true};

PresetSide& Side(bool audio) { return audio ? s_audioSide : s_gameSide; }

// Any thread that is not the audio thread gets the game side. A third thread would therefore reach
// the game's presets, which is what the owner check reports.
PresetSide& Mine() { return Side(AuIsAudioThread()); }
PresetSide& Other() { return Side(!AuIsAudioThread()); }

// A message's parameters: 8-byte pairs; a number fills the first 4 bytes.
struct PresetMessageData {
    uint64_t pairs[4] = {};
};

// Takes at most four pairs, the size of the message buffer; a parameter change with a fade uses
// all four.
void Post(uint32_t id, std::initializer_list<uint64_t> pairs) {
    PresetSide& other = Other();
    AuMessagePort* port = other.Port().load(std::memory_order_acquire);
    if (!port) {
        AuMessagePort* made = AuMessagePort::Create();
        // If another sender installed a port first, the failed exchange loads that port into the
        // local pointer. The spare one is then freed and the message goes to the port that won.
        if (other.Port().compare_exchange_strong(port, made, std::memory_order_acq_rel))
            port = made;
        else
            AuMessagePort::Free(made);
    }
    PresetMessageData data;
    unsigned i = 0;
    for (uint64_t pair : pairs)
        data.pairs[i++] = pair;
    // Sends just the pairs in use, so the receiver can tell their number from the byte count:
    // three pairs are 24 bytes.
    port->PushBytes(id, &data, static_cast<unsigned>(sizeof(uint64_t) * i));
}

// Carries the float bit for bit in the low half with the upper half zero, so 1.0 travels as
// 0x3F800000. PairFloat undoes it without rounding.
uint64_t FloatPair(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float PairFloat(uint64_t pair) {
    const uint32_t bits = static_cast<uint32_t>(pair);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// Passes null through, so lookups can wrap their result without testing it first.
AuDspPreset* Check(AuDspPreset* preset) {
    if (preset)
        ASSERTMSG(preset->owner == ThreadGetCurrentId(), "DSP Preset accessed on wrong thread.");
    return preset;
}

AuDspPreset* Find(PresetSide& side, Token64 name) {
    AuDspPreset** found = side.presets.Get(name.Bits());
    return found ? Check(*found) : nullptr;
}

// Does not test the active flag, so on the audio side the mixer is told to disable the effect even
// if the preset was already off.
void Deactivate(PresetSide& side, AuDspPreset* preset) {
    preset->active = false;
    if (side.audio)
        MixerBussDisableDsp(preset->buss, AuDspCatalogTypeName(preset->type));
}

void Activate(PresetSide& side, AuDspPreset* preset, float fade) {
    // Enabling an active preset changes nothing, including its fade. A new fade takes effect only
    // after the preset has been disabled.
    if (preset->active)
        return;
    preset->fade = fade;
    preset->active = true;
    if (!side.audio)
        return;
    // Values go to the mixer by position, in catalog order, and at most 32 of them are sent.
    float values[32];
    const unsigned count = preset->params.Count() < 32 ? preset->params.Count() : 32;
    for (unsigned i = 0; i < count; ++i)
        values[i] = preset->params[i].value;
    MixerBussEnableDsp(preset->buss, AuDspCatalogTypeName(preset->type), fade, values, count);
}

// Fills the parameter list from the catalog and sets values to their defaults, so creating a
// preset again discards earlier tuning.
void Init(AuDspPreset* preset, Token64 name, int type, Token64 buss) {
    preset->name = name;
    preset->type = type;
    preset->buss = buss;
    preset->params.Clear();
    const int count = AuDspCatalogParamCount(type);
    for (int i = 0; i < count; ++i) {
        AuDspParamInfo info;
        AuDspCatalogParamInfo(type, i, &info);
        AuDspPresetParam& param = preset->params.New();
        StrCopy(param.name, info.name, 16);
        param.min = info.min;
        param.max = info.max;
        param.defaultValue = param.value = info.defaultValue;
    }
}

void CreateOn(PresetSide& side, Token64 name, int type, Token64 buss) {
    AuDspPreset* preset = Find(side, name);
    if (preset) {
        // Must run before Init: the mixer finds the running effect by the old buss and type, which
        // Init replaces. The preset stays disabled until it is enabled again.
        Deactivate(side, preset);
    } else {
        preset = MemNew<AuDspPreset>(MemCategoryGetAudio());
        preset->owner = ThreadGetCurrentId();
        side.presets.Add(name.Bits(), preset);
    }
    Init(preset, name, type, buss);
}

void RemoveOn(PresetSide& side, Token64 name) {
    AuDspPreset* preset = Find(side, name);
    if (!preset)
        return;
    Deactivate(side, preset);
    // Without this, a later preset created under the same name would pick up MIDI edits that
    // nobody selected for it.
    if (side.audio && s_midiSelection == name)
        s_midiSelection = TOKEN64_INVALID;
    side.presets.Remove(name.Bits());
    MemDelete(preset);
}

void SelectOn(PresetSide& side, Token64 name) {
    if (!side.audio)
        return;
    AuDspPreset* preset = Find(side, name);
    // An unknown name, or a preset without parameters, clears the current selection instead of
    // keeping the previous one.
    s_midiSelection = preset && preset->params.Count() ? name : TOKEN64_INVALID;
}

void RemoveAllOn(PresetSide& side) {
    if (side.audio)
        s_midiSelection = TOKEN64_INVALID;
    // The dictionary holds dangling pointers from the first delete until Clear, so nothing in this
    // loop may look a preset up.
    for (auto& entry : side.presets) {
        Deactivate(side, Check(entry.value));
        MemDelete(entry.value);
    }
    side.presets.Clear();
}

// The actions passed in change presets but do not add or remove entries of the dictionary being
// walked.
template <class F>
void ForEach(PresetSide& side, F&& action) {
    for (auto& entry : side.presets)
        action(Check(entry.value));
}

// Returns whether the value changed.
bool SetParamOn(PresetSide& side, AuDspPreset* preset, unsigned index, float value, float fade, bool log) {
    if (index >= preset->params.Count())
        return false;
    AuDspPresetParam& param = preset->params[index];
    // The negated comparison also catches NaN, which becomes the minimum. For a range of 0 to 1,
    // 1.5 becomes 1 and -0.2 becomes 0.
    const float v = !(value >= param.min) ? param.min : (value > param.max ? param.max : value);
    if (v == param.value)
        return false;
    param.value = v;
    if (side.audio) {
        if (log)
            AuTraceText("dsp=%s, %s=%.2f", AuDspCatalogTypeName(preset->type), param.name, v);
        MixerBussSetDspParam(preset->buss, AuDspCatalogTypeName(preset->type), param.name, v, fade < 0.0f ? 0.0f : fade);
    }
    return true;
}

// Applies one message to the receiving side. Enable, disable and remove messages for a name this
// side does not hold are ignored.
void Handle(PresetSide& side, uint32_t id, const PresetMessageData& m, unsigned pairs) {
    auto need = [&](unsigned count) { ASSERTFMT(pairs == count, "params.Count() == %u", count); };
    switch (id) {
    case PRESET_CREATE:
        need(3);
        CreateOn(side, Token64(m.pairs[0]), static_cast<int>(m.pairs[1]), Token64(m.pairs[2]));
        break;
    case PRESET_ENABLE_BUSS:
        need(1);
        ForEach(side, [&](AuDspPreset* p) {
            if (p->buss == Token64(m.pairs[0]))
                Activate(side, p, 0.0f);
        });
        break;
    case PRESET_ENABLE_ALL:
        ForEach(side, [&](AuDspPreset* p) { Activate(side, p, 0.0f); });
        break;
    case PRESET_ENABLE:
        need(2);
        if (AuDspPreset* p = Find(side, Token64(m.pairs[0])))
            Activate(side, p, PairFloat(m.pairs[1]));
        break;
    case PRESET_DISABLE_BUSS:
        need(1);
        ForEach(side, [&](AuDspPreset* p) {
            if (p->buss == Token64(m.pairs[0]))
                Deactivate(side, p);
        });
        break;
    case PRESET_DISABLE_ALL:
        ForEach(side, [&](AuDspPreset* p) { Deactivate(side, p); });
        break;
    case PRESET_DISABLE:
        need(1);
        if (AuDspPreset* p = Find(side, Token64(m.pairs[0])))
            Deactivate(side, p);
        break;
    case PRESET_REMOVE:
        need(1);
        RemoveOn(side, Token64(m.pairs[0]));
        break;
    case PRESET_REMOVE_ALL:
        RemoveAllOn(side);
        break;
    case PRESET_SELECT_MIDI:
        need(1);
        SelectOn(side, Token64(m.pairs[0]));
        break;
    case PRESET_RELEASE_MIDI:
        if (side.audio)
            s_midiSelection = TOKEN64_INVALID;
        break;
    case PRESET_SET_PARAM_FADE:
    case PRESET_SET_PARAM: {
        need(id == PRESET_SET_PARAM_FADE ? 4 : 3);
        // The sender posts a change after finding the preset in its own copy, so a missing preset
        // here means that the two copies differ.
        AuDspPreset* p = Find(side, Token64(m.pairs[0]));
        ASSERTMSG(p, "preset");
        if (p)
            SetParamOn(side, p, static_cast<unsigned>(m.pairs[1]), PairFloat(m.pairs[2]),
                       id == PRESET_SET_PARAM_FADE ? PairFloat(m.pairs[3]) : 0.0f, id == PRESET_SET_PARAM_FADE);
        break;
    }
    default:
        ASSERTMSG(false, "unhandled dsp preset manager message.");
        break;
    }
}

}  // namespace

void AuDspPresetCreate(Token64 name, const char16_t* typeName, Token64 buss) {
    const int type = AuDspCatalogTypeFromName(typeName);
    // An unknown type stops before either side is touched, so an existing preset of that name
    // stays as it was.
    if (type == AU_DSP_CATALOG_UNKNOWN)
        return;
    CreateOn(Mine(), name, type, buss);
    Post(PRESET_CREATE, {name.Bits(), static_cast<uint64_t>(type), buss.Bits()});
}

void AuDspPresetRemove(Token64 name) {
    RemoveOn(Mine(), name);
    Post(PRESET_REMOVE, {name.Bits()});
}

void AuDspPresetRemoveAll() {
    RemoveAllOn(Mine());
    Post(PRESET_REMOVE_ALL, {});
}

void AuDspPresetEnable(Token64 name, float fade) {
    PresetSide& side = Mine();
    if (AuDspPreset* p = Find(side, name))
        Activate(side, p, fade);
    // Posted even if this side has no such preset; the other side looks the name up in its own
    // copy.
    Post(PRESET_ENABLE, {name.Bits(), FloatPair(fade)});
}

void AuDspPresetEnableBuss(Token64 buss) {
    PresetSide& side = Mine();
    ForEach(side, [&](AuDspPreset* p) {
        if (p->buss == buss)
            Activate(side, p, 0.0f);
    });
    Post(PRESET_ENABLE_BUSS, {buss.Bits()});
}

void AuDspPresetEnableAll() {
    PresetSide& side = Mine();
    ForEach(side, [&](AuDspPreset* p) { Activate(side, p, 0.0f); });
    Post(PRESET_ENABLE_ALL, {});
}

void AuDspPresetDisable(Token64 name) {
    PresetSide& side = Mine();
    if (AuDspPreset* p = Find(side, name))
        Deactivate(side, p);
    Post(PRESET_DISABLE, {name.Bits()});
}

void AuDspPresetDisableBuss(Token64 buss) {
    PresetSide& side = Mine();
    ForEach(side, [&](AuDspPreset* p) {
        if (p->buss == buss)
            Deactivate(side, p);
    });
    Post(PRESET_DISABLE_BUSS, {buss.Bits()});
}

void AuDspPresetDisableAll() {
    PresetSide& side = Mine();
    ForEach(side, [&](AuDspPreset* p) { Deactivate(side, p); });
    Post(PRESET_DISABLE_ALL, {});
}

bool AuDspPresetSetParam(Token64 name, const char16_t* paramName, float value, float fade) {
    PresetSide& side = Mine();
    AuDspPreset* preset = Find(side, name);
    if (!preset)
        return false;
    const Token64 wanted(paramName);
    for (unsigned i = 0; i < preset->params.Count(); ++i)
        if (Token64(preset->params[i].name) == wanted) {
            // Posts the clamped value that was stored, not the argument. The index can stand in
            // for the name because both sides build their lists from the same catalog type in the
            // same order.
            if (SetParamOn(side, preset, i, value, fade, true))
                Post(PRESET_SET_PARAM_FADE, {name.Bits(), i, FloatPair(preset->params[i].value), FloatPair(fade)});
            return true;
        }
    return false;
}

// The selection belongs to the audio side, so a game-side call leaves it unchanged until the
// message is drained there.
void AuDspPresetSelectMidi(Token64 name) {
    PresetSide& side = Mine();
    if (side.audio)
        SelectOn(side, name);
    else
        Post(PRESET_SELECT_MIDI, {name.Bits()});
}

void AuDspPresetReleaseMidi() {
    if (Mine().audio)
        s_midiSelection = TOKEN64_INVALID;
    else
        Post(PRESET_RELEASE_MIDI, {});
}

Token64 AuDspPresetMidiSelection() { return s_midiSelection; }

void AuDspPresetOnMidiControl(unsigned controller, unsigned value) {
    AU_ASSERT_AUDIO_THREAD();
    AuDspPreset* preset = Find(Side(true), s_midiSelection);
    controller &= 0xFF;
    // With nothing selected the lookup normally finds no preset, and controllers beyond the
    // parameter list are ignored.
    if (!preset || controller >= preset->params.Count())
        return;
    // The scaled value is still clamped to the parameter's range: 64 gives about 0.504, which a
    // range of 0 to 0.5 turns into 0.5.
    AuDspPresetSetParam(preset->name, preset->params[controller].name,
                        static_cast<float>(value & 0xFF) / MIDI_FULL_SCALE, MIDI_FADE_SECONDS);
}

bool AuDspPresetExists(Token64 name) { return Find(Mine(), name) != nullptr; }

// The result points at the preset's live parameter array, so it must not be kept after the preset
// is removed.
bool AuDspPresetGet(Token64 name, AuDspPresetInfo* out) {
    AuDspPreset* preset = Find(Mine(), name);
    if (!preset)
        return false;
    *out = AuDspPresetInfo{preset->name, preset->type, preset->buss, preset->active, &preset->params};
    return true;
}

unsigned AuDspPresetCount() { return Mine().presets.Count(); }

void AuDspPresetGetNames(TArray<Token64>* out) {
    out->Clear();
    for (const auto& entry : Mine().presets)
        out->Add(Check(entry.value)->name);
}

void AuDspPresetDrain(AuMessagePort* port) {
    PresetSide& side = Mine();
    uint32_t id = 0;
    TArray<uint8_t> bytes;
    while (port->Pop(&id, nullptr, nullptr, &bytes)) {
        PresetMessageData data;
        // Counts whole 8-byte pairs and caps them at the buffer's four; pairs that were not sent
        // stay zero.
        const unsigned pairs = bytes.Count() / 8 < 4 ? bytes.Count() / 8 : 4;
        MemCopy(data.pairs, bytes.Data(), pairs * 8);
        Handle(side, id, data, pairs);
    }
}

// Deletes the audio copies without disabling them in the mixer or posting anything, so the game
// side keeps its own presets.
void AuDspPresetShutdown() {
    AU_ASSERT_AUDIO_THREAD();
    PresetSide& side = Side(true);
    if (AuMessagePort* port = side.Port().load(std::memory_order_acquire))
        port->Clear();
    for (auto& entry : side.presets)
        MemDelete(entry.value);
    side.presets.Clear();
    s_midiSelection = TOKEN64_INVALID;
}

namespace {

void TokenText(Token64 token, char16_t* out) { Token64::ToString(out, 32, token); }

}  // namespace

void AuDspPresetPrintPreset(Token64 name, TString<char16_t>* out) {
    out->Clear();
    char16_t text[32];
    TokenText(name, text);
    AuDspPreset* preset = Find(Mine(), name);
    if (!preset) {
        out->AppendPrintf(u"Preset '%s' doesn't exist.\r", text);
        return;
    }
    char16_t buss[32];
    TokenText(preset->buss, buss);
    out->AppendPrintf(u"Preset: %s\rType:   %s\rBuss:   %s\rParams: \r", text, AuDspCatalogTypeName(preset->type), buss);
    for (const AuDspPresetParam& param : preset->params)
        out->AppendPrintf(u"    %s = %.2f\r", param.name, param.value);
}

void AuDspPresetPrintList(TString<char16_t>* out) {
    out->Clear();
    out->AppendPrintf(u"Preset List:\r");
    char16_t text[32];
    for (auto& entry : Mine().presets) {
        TokenText(entry.value->name, text);
        out->AppendPrintf(u"  %s\r", text);
    }
}

void AuDspPresetPrintBuss(Token64 buss, TString<char16_t>* out) {
    out->Clear();
    char16_t text[32];
    TokenText(buss, text);
    TArray<Token64> names;
    MixerGetBussNames(&names);
    bool known = false;
    // The name is checked against the mixer's current busses, so a misspelt buss gives an error
    // instead of an empty listing.
    for (Token64 name : names)
        known = known || name == buss;
    if (!known) {
        out->AppendPrintf(u"'%s' is an invalid buss name.\r", text);
        return;
    }
    out->AppendPrintf(u"Showing active dsp presets for buss '%s':\r", text);
    PresetSide& side = Mine();
    if (!side.presets.Count()) {
        out->AppendPrintf(u"None\r");
        return;
    }
    for (auto& entry : side.presets) {
        const AuDspPreset* preset = Check(entry.value);
        TokenText(preset->name, text);
        out->AppendPrintf(u"------\rName: %s\rType: %s\r", text, AuDspCatalogTypeName(preset->type));
        for (const AuDspPresetParam& param : preset->params)
            out->AppendPrintf(u" %s: %.2f\r", param.name, param.value);
    }
}

void AuDspPresetPrintTypes(TString<char16_t>* out) {
    out->Clear();
    out->AppendPrintf(u"Listing dsp types...\r");
    for (int type = 0; type < 16; ++type) {
        char16_t lower[32];
        // Works on a copy because the catalog's own name must stay unchanged; letters outside A to
        // Z are left alone.
        StrCopy(lower, AuDspCatalogTypeName(type), 32);
        for (char16_t* c = lower; *c; ++c)
            if (*c >= u'A' && *c <= u'Z')
                *c = static_cast<char16_t>(*c - u'A' + u'a');
        out->AppendPrintf(u"%s\r", lower);
    }
}

void AuDspPresetPrintTypeParams(const char16_t* typeName, TString<char16_t>* out) {
    out->Clear();
    const int type = AuDspCatalogTypeFromName(typeName);
    if (type == AU_DSP_CATALOG_UNKNOWN) {
        out->AppendPrintf(u"Failed to find dsp param info for %s...\r", typeName ? typeName : u"");
        return;
    }
    out->AppendPrintf(u"----------\rName: %s\r", AuDspCatalogTypeName(type));
    AuDspParamInfo info;
    // Runs until the catalog reports no parameter at this index. The brackets hold minimum,
    // maximum, default and unit, in that order.
    for (int i = 0; AuDspCatalogParamInfo(type, i, &info); ++i)
        out->AppendPrintf(u"%s : [%.2f, %.2f, %.2f, %s]\r", info.name, info.min, info.max, info.defaultValue, info.unit);
}

void AuDspPresetPrintBussNames(TString<char16_t>* out) {
    out->Clear();
    out->AppendPrintf(u"Listing active buss names...\r");
    TArray<Token64> names;
    MixerGetBussNames(&names);
    char16_t text[32];
    for (Token64 name : names) {
        TokenText(name, text);
        out->AppendPrintf(u"%s\r", text);
    }
}
