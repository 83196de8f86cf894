// The program's join hooks.

#include "Vara/Main/MainWorld.h"

#include "Core/Platform/Common/Log.h"
#include "Vara/World/Mission/MsCliJoin.h"

namespace {

void WorldOnJoinResult(uint32_t error) {
    if (error)
        LogPrintf(LOG_ERROR, u"Joining the game failed (error %u).", error);
}

void WorldOnConnectStart(uint32_t kind, uint32_t mapId) {
    LogPrintf(LOG_DEBUG, u"Connecting to the game server (kind %u, map %u).", kind, mapId);
}

void WorldOnGameLeft(uint32_t reason) { LogPrintf(LOG_DEBUG, u"Left the game server (reason %u).", reason); }

// The server waits for the loader's answer before it sends the world.
void WorldLoadMap(const char16_t*, const void*, const float (&)[3], float, uint32_t, uint32_t) {
    MissionCliMapLoaded(false);
}

constexpr MsJoinHooks WORLD_JOIN_HOOKS = {
    WorldOnJoinResult, WorldOnConnectStart, nullptr, WorldOnGameLeft, nullptr, nullptr, WorldLoadMap,
};

}  // namespace

const MsJoinHooks* MainWorldJoinHooks() { return &WORLD_JOIN_HOOKS; }
