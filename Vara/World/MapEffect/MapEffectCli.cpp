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

MapEffectsReceivedSink s_effectSink = nullptr;

MapAudioManager* EffectOriginAudio() { return dynamic_cast<MapAudioManager*>(MapThunkGetAudio()); }

}  // namespace

void CMapEffectsContext::SetAudio(uint32_t id, uint64_t key, float seconds, bool enabled) {
    MapAudioManager* audio = EffectOriginAudio();
    if (!audio)
        return;
    audio->EnableRegion(id, enabled);
    if (enabled && key)
        audio->CueRegion(id, Token64(key), seconds);
}

void CMapEffectsContext::TriggerAudio(uint32_t id, uint64_t key, float value) {
    if (MapAudioManager* audio = EffectOriginAudio())
        audio->CueRegion(id, Token64(key), value);
}

void CMapEffectsContext::Apply(uint64_t key, uint8_t value) {
    if (auto* decals = dynamic_cast<CDecalModule*>(MapThunkGetDecals()))
        decals->EnableDecal(key, value != 0);
}

void CMapEffectsContext::SetLight(uint64_t key, float value, uint32_t colour, uint32_t flags) {
    auto* lights = dynamic_cast<CLightModule*>(MapThunkGetLights());
    // Only the placed point and spot lights have the two groups.
    auto* light = lights ? dynamic_cast<CMapGroupLight*>(lights->FindLight(key)) : nullptr;
    if (!light)
        return;
    if (flags & MAP_EFFECTS_LIGHT_COLOUR) {
        const uint8_t rgb[3] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                                static_cast<uint8_t>(colour)};
        light->SetGroupColor(0, rgb);
        light->SetGroupColor(1, rgb);
    }
    if (flags & MAP_EFFECTS_LIGHT_VALUE) {
        light->SetGroupIntensity(0, value);
        light->SetGroupIntensity(1, value);
    }
}

void CMapEffectsContext::Start(uint64_t key, float seconds, float strength) {
    auto* environments = dynamic_cast<EnvContext*>(MapThunkGetEnvironment());
    if (EnvEnvironment* environment = environments ? environments->FindEnvironment(key) : nullptr)
        environment->SetBindWeight(seconds, strength);
}

void MapEffectsSetReceivedSink(MapEffectsReceivedSink sink) { s_effectSink = sink; }

namespace {

[[gnu::format(printf, 1, 2)]] void EffectSay(const char* format, ...) {
    if (!s_effectSink)
        return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    s_effectSink(line);
}

const char* EffectMapState() { return MapThunkGetMap() ? "on the map" : "before a map (ignored)"; }

unsigned long long EffectKey(uint64_t key) { return static_cast<unsigned long long>(key); }

// Every handler reaches the context through its slot; a thread without one
// (its start-up not run) takes the message and does nothing.
CMapEffectsContext* EffectContext() { return MapEffectsContextGet(); }

void RecvEffect578(const void* record) {
    const auto* msg = static_cast<const MapEffectsMsg578*>(record);
    const float value = WldMsgFloat(msg->value);
    EffectSay("map effect 578: audio %u cued with 0x%llx after %.3f s, %s", msg->effectId, EffectKey(msg->key),
        static_cast<double>(value), EffectMapState());
    if (CMapEffectsContext* context = EffectContext())
        context->TriggerAudio(msg->effectId, msg->key, value);
}

void RecvEffect579(const void* record) {
    const auto* msg = static_cast<const MapEffectsMsg579*>(record);
    EffectSay("map effect 579: audio %u %s, %s", msg->effectId, msg->enabled ? "enabled" : "disabled", EffectMapState());
    // The region alone: no key, so no cue.
    if (CMapEffectsContext* context = EffectContext())
        context->SetAudio(msg->effectId, 0, 0.0f, msg->enabled != 0);
}

void RecvEffect580(const void* record) {
    const auto* msg = static_cast<const MapEffectsMsg580*>(record);
    const float seconds = static_cast<float>(msg->durationMs) / 1000.0f;
    EffectSay("map effect 580: audio %u %s, key 0x%llx, %.3f s, %s", msg->effectId, msg->enabled ? "enabled" : "disabled",
        EffectKey(msg->key), static_cast<double>(seconds), EffectMapState());
    MapEffectsSetAudio(msg->effectId, msg->key, seconds, msg->enabled != 0);
}

void RecvEffect581(const void* record) {
    const auto* msg = static_cast<const MapEffectsMsg581*>(record);
    EffectSay("map effect 581: decal 0x%llx takes %u, %s", EffectKey(msg->key), msg->value, EffectMapState());
    MapEffectsApply(msg->key, msg->value);
}

void RecvEffect582(const void* record) {
    const auto* msg = static_cast<const MapEffectsMsg582*>(record);
    const float value = WldMsgFloat(msg->value);
    const uint32_t flags = msg->colourAndFlags >> 24;
    EffectSay("map effect 582: light 0x%llx, colour %06x, value %.3f, flags 0x%x, %s", EffectKey(msg->key),
        msg->colourAndFlags & 0xFFFFFFu, static_cast<double>(value), flags, EffectMapState());
    if (CMapEffectsContext* context = EffectContext())
        context->SetLight(msg->key, value, msg->colourAndFlags, flags);
}

void RecvEffect583(const void* record) {
    const auto* msg = static_cast<const MapEffectsMsg583*>(record);
    const float seconds = static_cast<float>(msg->durationMs) / 1000.0f;
    const float strength = static_cast<float>(msg->strength) / 255.0f;
    EffectSay("map effect 583: environment 0x%llx toward %.3f over %.3f s, %s", EffectKey(msg->key), static_cast<double>(strength),
        static_cast<double>(seconds), EffectMapState());
    MapEffectsStart(msg->key, seconds, strength);
}

constexpr MsgFieldDef ME_VP = MsgField(MP_DWORD_PACKED);
constexpr MsgFieldDef ME_KEY = MsgField(MP_QWORD);
constexpr MsgFieldDef ME_VALUE = MsgField(MP_DWORD);
constexpr MsgFieldDef ME_BYTE = MsgField(MP_BYTE);

constinit MsgFieldDef s_def578[] = {MsgId(578), ME_VP, ME_KEY, ME_VALUE, MsgEnd()};
constinit MsgFieldDef s_def579[] = {MsgId(579), ME_VP, ME_BYTE, MsgEnd()};
constinit MsgFieldDef s_def580[] = {MsgId(580), ME_VP, ME_KEY, ME_VP, ME_BYTE, MsgEnd()};
constinit MsgFieldDef s_def581[] = {MsgId(581), ME_KEY, ME_BYTE, MsgEnd()};
constinit MsgFieldDef s_def582[] = {MsgId(582), ME_KEY, ME_VALUE, ME_VP, MsgEnd()};
constinit MsgFieldDef s_def583[] = {MsgId(583), ME_KEY, ME_VP, ME_BYTE, MsgEnd()};

constexpr WldMsgEntry MAP_EFFECTS_MESSAGES[] = {
    {578, s_def578, sizeof(MapEffectsMsg578), &RecvEffect578}, {579, s_def579, sizeof(MapEffectsMsg579), &RecvEffect579},
    {580, s_def580, sizeof(MapEffectsMsg580), &RecvEffect580}, {581, s_def581, sizeof(MapEffectsMsg581), &RecvEffect581},
    {582, s_def582, sizeof(MapEffectsMsg582), &RecvEffect582}, {583, s_def583, sizeof(MapEffectsMsg583), &RecvEffect583},
};

}  // namespace

void MapEffectsCliContextStartup() { CMapEffectsSlot::Register(); }

void MapEffectsCliMsgStartup() {
    WldMsgRegister(MAP_EFFECTS_MSG_MODULE, MAP_EFFECTS_MESSAGES,
                   sizeof MAP_EFFECTS_MESSAGES / sizeof *MAP_EFFECTS_MESSAGES);
}
