#pragma once
// The map's effects as the game server drives them: the loaded map's audio
// regions (enabled, disabled and cued by id), and the decals, environments
// and lights of its modules found by their 8-byte key. Everything acts on
// the modules of the map tile under the world origin; with no map loaded,
// or without the module, a message is taken and does nothing.
//
// The context holds no state: it lives in property slot 34 only so that the
// handlers and the world's other code reach the same operations.
//
//   MapEffectsContextGet()->Start(key, 2.5f, 0.5f);   // an environment fades in
//
// Everything runs on the client context thread.

#include <cstdint>

#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Frame/WldMsg.h"

// What an operation found.
enum MapEffectsResult : uint32_t {
    MAP_EFFECTS_NO_MAP = 0,      // no map loaded, or the map lacks the module
    MAP_EFFECTS_NOT_FOUND = 1,   // the module has nothing of that id or key
    MAP_EFFECTS_APPLIED = 2,
};

class CMapEffectsContext {
public:
    // The audio region of the id is enabled or disabled; when enabled and
    // the key is not zero it is also cued with the key after the seconds.
    MapEffectsResult SetAudio(uint32_t id, uint64_t key, float seconds, bool enabled);
    // The audio region of the id is cued with the key after the value (seconds).
    MapEffectsResult TriggerAudio(uint32_t id, uint64_t key, float value);
    // The decal of the key is shown (value non-zero) or hidden (the decal
    // manager owns the decals: found unless there is no module).
    MapEffectsResult Apply(uint64_t key, uint8_t value);
    // The light of the key: flags bit 1 sets both groups' colour from the
    // word's bytes 16-23, 8-15 and 0-7 (red, green, blue), bit 2 both
    // groups' intensity to the value; other bits do nothing.
    MapEffectsResult SetLight(uint64_t key, float value, uint32_t colour, uint32_t flags);
    // The environment of the key fades toward the strength (0..1) over the seconds.
    MapEffectsResult Start(uint64_t key, float seconds, float strength);
};

constexpr unsigned PROP_SLOT_MAP_EFFECTS = 34;
using CMapEffectsSlot = TWorldContextSlot<CMapEffectsContext, PROP_SLOT_MAP_EFFECTS>;
inline CMapEffectsContext* MapEffectsContextGet() { return CMapEffectsSlot::Get(); }

// The operations behind 580, 581 and 583 on the calling thread's context.
inline MapEffectsResult MapEffectsSetAudio(uint32_t id, uint64_t key, float seconds, bool enabled) {
    CMapEffectsContext* context = MapEffectsContextGet();
    return context ? context->SetAudio(id, key, seconds, enabled) : MAP_EFFECTS_NO_MAP;
}
inline MapEffectsResult MapEffectsApply(uint64_t key, uint8_t value) {
    CMapEffectsContext* context = MapEffectsContextGet();
    return context ? context->Apply(key, value) : MAP_EFFECTS_NO_MAP;
}
inline MapEffectsResult MapEffectsStart(uint64_t key, float seconds, float strength) {
    CMapEffectsContext* context = MapEffectsContextGet();
    return context ? context->Start(key, seconds, strength) : MAP_EFFECTS_NO_MAP;
}

// Module 18 on the game channel, from the server (after the 16-bit id; a
// varint is a packed 32-bit value, a key 8 bytes, a value a float's 4 bytes):
//   578 {effect varint, key, value}: the region is cued with the key after value seconds;
//   579 {effect varint, enabled byte}: the region is enabled or disabled;
//   580 {effect varint, key, milliseconds varint, enabled byte}: SetAudio;
//   581 {key, value byte}: Apply;
//   582 {key, value, colour and flags varint (flags in bits 24-31)}: SetLight;
//   583 {key, milliseconds varint, strength byte (of 255)}: Start.
constexpr uint32_t MAP_EFFECTS_MSG_MODULE = 18;
constexpr uint16_t MAP_EFFECTS_MSG_FIRST = 578;
constexpr uint16_t MAP_EFFECTS_MSG_LAST = 583;

#pragma pack(push, 1)
struct MapEffectsMsg578 {
    uint16_t msgId;
    uint32_t effectId;
    uint64_t key;
    uint32_t value;
};
struct MapEffectsMsg579 {
    uint16_t msgId;
    uint32_t effectId;
    uint8_t enabled;
};
struct MapEffectsMsg580 {
    uint16_t msgId;
    uint32_t effectId;
    uint64_t key;
    uint32_t durationMs;
    uint8_t enabled;
};
struct MapEffectsMsg581 {
    uint16_t msgId;
    uint64_t key;
    uint8_t value;
};
struct MapEffectsMsg582 {
    uint16_t msgId;
    uint64_t key;
    uint32_t value;
    uint32_t colourAndFlags;
};
struct MapEffectsMsg583 {
    uint16_t msgId;
    uint64_t key;
    uint32_t durationMs;
    uint8_t strength;
};
#pragma pack(pop)
static_assert(sizeof(MapEffectsMsg578) == 18 && sizeof(MapEffectsMsg579) == 7 && sizeof(MapEffectsMsg580) == 19 &&
              sizeof(MapEffectsMsg581) == 11 && sizeof(MapEffectsMsg582) == 18 && sizeof(MapEffectsMsg583) == 15);

// Light flag bits of message 582's top byte.
constexpr uint32_t MAP_EFFECTS_LIGHT_COLOUR = 0x2;
constexpr uint32_t MAP_EFFECTS_LIGHT_VALUE = 0x4;

// Each message as it is received, as a line (for the program's output);
// null stops it.
using MapEffectsReceivedSink = void (*)(const char* line);
void MapEffectsSetReceivedSink(MapEffectsReceivedSink sink);

void MapEffectsCliContextStartup();
void MapEffectsCliMsgStartup();
