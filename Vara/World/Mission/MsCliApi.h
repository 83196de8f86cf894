#pragma once
// The game session as the interface and the other contexts read it: free
// functions over the calling thread's mission context. On a thread without
// one every reader answers as for an empty session (0, false, null, the
// default given) and every writer does nothing.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Platform/Common/Address.h"
#include "Vara/World/Mission/MsCliContext.h"

uint32_t MissionCliGetPlayerId();
uint32_t MissionCliGetShardId();
uint32_t MissionCliGetMapInstance();
uint32_t MissionCliGetLanguage();
const char16_t* MissionCliGetCharacterName();
void MissionCliSetCharacterName(const char16_t* name);
void MissionCliSetCharacterGuid(const Guid& guid);
// The appearance record, null while none is stored.
const uint8_t* MissionCliGetCharacterRecord();
// Reads a stored record (any layout the reader knows); false when refused.
bool MissionCliSetCharacterRecord(uint32_t bytes, const void* data);
void MissionCliSetText64(const char16_t* text);
void MissionCliSetText16(const char16_t* text);
const char16_t* MissionCliGetText64();
const char16_t* MissionCliGetText16();
// The game server of the current connection.
NetAddress MissionCliGetServerAddress();
// The current map, or before one the target map of the current connection.
const void* MissionCliGetTravelMapDef();
// Connected to the game server (player flag 1).
bool MissionCliHasPlayerFlags();
// Once connected the server's player flags decide (3 and 2); before, the
// account's user type does.
bool MissionCliIsVaraMaster();
bool MissionCliPlayerFlag2();
bool MissionCliPlayerFlag4();
// A join or a connect is under way.
bool MissionCliIsJoinPending();
// The two top bits of the last map word.
bool MissionCliMapIdBit31();
bool MissionCliMapIdBit30();
int64_t MissionCliGetServerTimeOffset();
uint32_t MissionCliGetDeadline799();
// The map of the pending mission travel, 0 when none; its progress (0 to 1).
uint32_t MissionCliGetTravelTarget();
float MissionCliGetTravelProgress();
bool MissionCliHasDeadline799();
uint16_t MissionCliGetValue805();
void MissionCliGetValues811(uint32_t (&values)[2]);
float MissionCliGetFloatValue(const char* key, float fallback);
uint32_t MissionCliGetClientValue(const char* key, uint32_t fallback);
// Adds once (false when there already or without a context).
bool MissionCliAddNotify(MissionClient::IMissionClientNotify* notify);
void MissionCliRemoveNotify(MissionClient::IMissionClientNotify* notify);

// ---- The map queue ----
// The entries in turn: start *iterator at 0; null after the last.
const MissionClient::CContext::QueueEntry* MissionCliQueueNext(unsigned* iterator);
// The entry's status, or unknown for a map without one.
uint32_t MissionCliQueueGetStatus(uint32_t mapId);
uint32_t MissionCliQueueGetActiveMapId();
// Bits 2 and 3 of the active entry's value; false without one.
bool MissionCliQueueActiveFlag2();
bool MissionCliQueueActiveFlag3();
uint32_t MissionCliQueueGetDuration();
uint32_t MissionCliQueueGetCountdown();
uint32_t MissionCliQueuedMapId();
bool MissionCliQueuedMapBit0();
bool MissionCliQueuedMapBit1();
