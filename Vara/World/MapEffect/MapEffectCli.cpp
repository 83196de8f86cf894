// The map effects' operations and the handlers of module 18.

#include "Vara/World/MapEffect/MapEffectCli.h"

#include <cstdarg>
#include <cstdio>

#include "Engine/Map/Audio/MapAudioManager.h"
#include "Engine/Map/Decal/MapDecalModule.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Light/LightModule.h"
#include "Engine/Map/Light/LightObjects.h"
#include "Engine/Map/MapThunk.h"
#include "Services/Token/Token.h"

namespace {

// Null when there is no audio object or when it is of another type. The callers report both as no
// map.
MapAudioManager* EffectOriginAudio() { return dynamic_cast<MapAudioManager*>(MapThunkGetAudio()); }

}  // namespace

// Enables or disables the region and cues it only when it is being enabled with a nonzero key. A
// key of 0 therefore switches the region without a cue.
MapEffectsResult CMapEffectsContext::SetAudio(uint32_t id, uint64_t key, float seconds, bool enabled) {
    MapAudioManager* audio = EffectOriginAudio();
    if (!audio)
        return MAP_EFFECTS_NO_MAP;
    audio->EnableRegion(id, enabled);
    if (enabled && key)
        audio->CueRegion(id, Token64(key), seconds);
    // The lookup comes last and only decides the result. The calls above have been made even when
    // the region is not found.
    return audio->FindRegion(id) ? MAP_EFFECTS_APPLIED : MAP_EFFECTS_NOT_FOUND;
}

// Unlike SetAudio, this neither changes whether the region is enabled nor tests the key.
MapEffectsResult CMapEffectsContext::TriggerAudio(uint32_t id, uint64_t key, float value) {
    MapAudioManager* audio = EffectOriginAudio();
    if (!audio)
        return MAP_EFFECTS_NO_MAP;
    // The cue waits for the frame, which plays it on the region when there is one.
    audio->CueRegion(id, Token64(key), value);
    return audio->FindRegion(id) ? MAP_EFFECTS_APPLIED : MAP_EFFECTS_NOT_FOUND;
}

// There is no lookup of the decal, so the applied result means only that a decal module took the
// call, not that the key is known to it.
MapEffectsResult CMapEffectsContext::Apply(uint64_t key, uint8_t value) {
    auto* decals = dynamic_cast<CDecalModule*>(MapThunkGetDecals());
    if (!decals)
        return MAP_EFFECTS_NO_MAP;
    decals->EnableDecal(key, value != 0);
    return MAP_EFFECTS_APPLIED;
}

MapEffectsResult CMapEffectsContext::SetLight(uint64_t key, float value, uint32_t colour, uint32_t flags) {
    auto* lights = dynamic_cast<CLightModule*>(MapThunkGetLights());
    if (!lights)
        return MAP_EFFECTS_NO_MAP;
    // Only the placed point and spot lights have the two groups.
    auto* light = dynamic_cast<CMapGroupLight*>(lights->FindLight(key));
    // Covers a key with no light as well as a light of another kind, because the cast gives null
    // for both.
    if (!light)
        return MAP_EFFECTS_NOT_FOUND;
    if (flags & MAP_EFFECTS_LIGHT_COLOUR) {
        // Splits 0xRRGGBB into bytes, and the casts drop anything above. For 0x01FF8000 the result
        // is 255, 128, 0, so a caller may leave flags in the top byte.
        const uint8_t rgb[3] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                                static_cast<uint8_t>(colour)};
        light->SetGroupColor(0, rgb);
        light->SetGroupColor(1, rgb);
    }
    // Colour and value are chosen by separate bits, so either can change alone. With neither bit
    // set the light stays as it is and the result is still applied.
    if (flags & MAP_EFFECTS_LIGHT_VALUE) {
        light->SetGroupIntensity(0, value);
        light->SetGroupIntensity(1, value);
    }
    return MAP_EFFECTS_APPLIED;
}

// Finds the environment by key and hands it the new weight with the time in seconds. Nothing is
// kept here between calls.
MapEffectsResult CMapEffectsContext::Start(uint64_t key, float seconds, float strength) {
    auto* environments = dynamic_cast<EnvContext*>(MapThunkGetEnvironment());
    if (!environments)
        return MAP_EFFECTS_NO_MAP;
    EnvEnvironment* environment = environments->FindEnvironment(key);
    if (!environment)
        return MAP_EFFECTS_NOT_FOUND;
    environment->SetBindWeight(seconds, strength);
    return MAP_EFFECTS_APPLIED;
}

namespace {

// Null until MapEffectsSetReceivedSink is called. The handlers do their work either way, and only
// the text lines depend on it.
MapEffectsReceivedSink s_effectSink = nullptr;

// One line per message with what became of it.
[[gnu::format(printf, 2, 3)]] void EffectSay(MapEffectsResult result, const char* format, ...) {
    // Tested first, so no formatting is done when nobody listens.
    if (!s_effectSink)
        return;
    // Indexed by the result, so the strings must stay in the order of the MapEffectsResult values.
    static const char* const RESULTS[] = {"no map to take it", "not on the map", "applied"};
    char line[256];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length the full text needs, or a negative number on failure. At 256 or
    // more the line was already cut, and adding the outcome would write past the buffer. At 250
    // there are 6 bytes left, so the outcome is cut to ": app".
    if (length > 0 && static_cast<size_t>(length) < sizeof line)
        std::snprintf(line + length, sizeof line - static_cast<size_t>(length), ": %s", RESULTS[result]);
    // The line is a local buffer, so a sink must copy whatever it wants to keep after it returns.
    s_effectSink(line);
}

// uint64_t is unsigned long on some platforms, while the %llx in the formats needs unsigned long
// long.
unsigned long long EffectKey(uint64_t key) { return static_cast<unsigned long long>(key); }

// A thread whose contexts never started has no context: the message is
// taken and does nothing, as before a map.
CMapEffectsContext* EffectContext() { return MapEffectsContextGet(); }

// Cues a region without switching it. With no context the result is the same as with no map, and
// the line is still reported.
void RecvEffect578(const void* record) {
    const auto* msg = static_cast<const MapEffectsMsg578*>(record);
    const float value = WldMsgFloat(msg->value);
    CMapEffectsContext* context = EffectContext();
    const MapEffectsResult result = context ? context->TriggerAudio(msg->effectId, msg->key, value) : MAP_EFFECTS_NO_MAP;
    EffectSay(result, "map effect 578: audio region %u cued with 0x%llx after %.3f s", msg->effectId,
              EffectKey(msg->key), static_cast<double>(value));
}

void RecvEffect579(const void* record) {
    const auto* msg = static_cast<const MapEffectsMsg579*>(record);
    // The region alone: no key, so no cue.
    CMapEffectsContext* context = EffectContext();
    const MapEffectsResult result =
        context ? context->SetAudio(msg->effectId, 0, 0.0f, msg->enabled != 0) : MAP_EFFECTS_NO_MAP;
    EffectSay(result, "map effect 579: audio region %u %s", msg->effectId, msg->enabled ? "enabled" : "disabled");
}

void RecvEffect580(const void* record) {
    const auto* msg = static_cast<const MapEffectsMsg580*>(record);
    // Milliseconds to seconds: 2500 becomes 2.5.
    const float seconds = static_cast<float>(msg->durationMs) / 1000.0f;
    // Used only for the text. It repeats the condition under which SetAudio cues, so the two must
    // change together.
    const bool cued = msg->enabled && msg->key;
    const MapEffectsResult result = MapEffectsSetAudio(msg->effectId, msg->key, seconds, msg->enabled != 0);
    EffectSay(result, "map effect 580: audio region %u %s%s, key 0x%llx, %.3f s", msg->effectId,
              msg->enabled ? "enabled" : "disabled", cued ? " and cued" : "", EffectKey(msg->key),
              static_cast<double>(seconds));
}

// Any nonzero value shows the decal. The text gives the number as well, since it is not limited to
// 0 and 1.
void RecvEffect581(const void* record) {
    const auto* msg = static_cast<const MapEffectsMsg581*>(record);
    const MapEffectsResult result = MapEffectsApply(msg->key, msg->value);
    EffectSay(result, "map effect 581: decal 0x%llx %s (value %u)", EffectKey(msg->key),
              msg->value ? "shown" : "hidden", msg->value);
}

void RecvEffect582(const void* record) {
    const auto* msg = static_cast<const MapEffectsMsg582*>(record);
    const float value = WldMsgFloat(msg->value);
    // One 32-bit field carries both parts: 0x01FF8000 gives flags 1 and colour ff8000. SetLight
    // gets the whole field as the colour, because it ignores the top byte.
    const uint32_t flags = msg->colourAndFlags >> 24;
    CMapEffectsContext* context = EffectContext();
    const MapEffectsResult result =
        context ? context->SetLight(msg->key, value, msg->colourAndFlags, flags) : MAP_EFFECTS_NO_MAP;
    EffectSay(result, "map effect 582: light 0x%llx, colour %06x, value %.3f, flags 0x%x", EffectKey(msg->key),
              msg->colourAndFlags & 0xFFFFFFu, static_cast<double>(value), flags);
}

void RecvEffect583(const void* record) {
    const auto* msg = static_cast<const MapEffectsMsg583*>(record);
    const float seconds = static_cast<float>(msg->durationMs) / 1000.0f;
    // Maps the byte to the range 0 to 1: 0 gives 0, 128 about 0.502 and 255 exactly 1.
    const float strength = static_cast<float>(msg->strength) / 255.0f;
    const MapEffectsResult result = MapEffectsStart(msg->key, seconds, strength);
    EffectSay(result, "map effect 583: environment 0x%llx toward %.3f over %.3f s", EffectKey(msg->key),
              static_cast<double>(strength), static_cast<double>(seconds));
}

// The field kinds the tables below share. Keys are full 64-bit fields, while ids, durations and
// the combined colour and flags use the packed kind.
constexpr MsgFieldDef ME_VP = MsgField(MP_DWORD_PACKED);
constexpr MsgFieldDef ME_KEY = MsgField(MP_QWORD);
constexpr MsgFieldDef ME_VALUE = MsgField(MP_DWORD);
constexpr MsgFieldDef ME_BYTE = MsgField(MP_BYTE);

// Fields stand in the order the message carries them: for 578 the region id, the key, then the
// value that the handler turns into a float.
constinit MsgFieldDef s_def578[] = {MsgId(578), ME_VP, ME_KEY, ME_VALUE, MsgEnd()};
constinit MsgFieldDef s_def579[] = {MsgId(579), ME_VP, ME_BYTE, MsgEnd()};
constinit MsgFieldDef s_def580[] = {MsgId(580), ME_VP, ME_KEY, ME_VP, ME_BYTE, MsgEnd()};
constinit MsgFieldDef s_def581[] = {MsgId(581), ME_KEY, ME_BYTE, MsgEnd()};
constinit MsgFieldDef s_def582[] = {MsgId(582), ME_KEY, ME_VALUE, ME_VP, MsgEnd()};
constinit MsgFieldDef s_def583[] = {MsgId(583), ME_KEY, ME_VP, ME_BYTE, MsgEnd()};

// The record size and the handler must belong to the same struct, since each handler casts the raw
// record without a check of its own.
constexpr WldMsgEntry MAP_EFFECTS_MESSAGES[] = {
    {578, s_def578, sizeof(MapEffectsMsg578), &RecvEffect578},
    {579, s_def579, sizeof(MapEffectsMsg579), &RecvEffect579},
    {580, s_def580, sizeof(MapEffectsMsg580), &RecvEffect580},
    {581, s_def581, sizeof(MapEffectsMsg581), &RecvEffect581},
    {582, s_def582, sizeof(MapEffectsMsg582), &RecvEffect582},
    {583, s_def583, sizeof(MapEffectsMsg583), &RecvEffect583},
};

}  // namespace

// Replaces the single sink for all six messages. Passing null stops the lines.
void MapEffectsSetReceivedSink(MapEffectsReceivedSink sink) { s_effectSink = sink; }

void MapEffectsCliContextStartup() { CMapEffectsSlot::Register(); }

// Registers handlers only. No request tables are passed, as this module defines no messages for
// the client to send.
void MapEffectsCliMsgStartup() {
    WldMsgRegister(MAP_EFFECTS_MSG_MODULE, MAP_EFFECTS_MESSAGES,
                   sizeof MAP_EFFECTS_MESSAGES / sizeof *MAP_EFFECTS_MESSAGES);
}
