// The session readers over the calling thread's mission context.

#include "Vara/World/Mission/MsCliApi.h"

#include "Vara/Content/Content.h"
#include "Vara/Net/NetCli.h"
#include "Vara/World/Mission/MsCliJoin.h"

using MissionClient::CContext;

namespace {

// Gives the rest of the client free functions over the mission context, which is looked up again
// on every call, so nothing is cached here between calls. Most of them pass a single read or write
// on and add only an answer for a thread without a context. A few choose between sources: the
// master flags fall back on the account's user type, and the travel map falls back on the join's
// target. Names, texts, the appearance record and queue entries come back as pointers into the
// context's own storage, so later writes to the context change what they show.
constexpr uint32_t USER_TYPE_MASTER = 1;

// A player flag the server decides once the player is connected; before
// that the account's user type stands in.
bool ServerOrAccountFlag(uint32_t flag) {
    // Once connected, the server's answer is final even when it is no: a master account whose
    // server flags lack the bit gets false. Before that the flag asked for plays no part, so each
    // caller gets the same answer from the user type.
    const CContext* context = MissionClientContext();
    if (context && (context->GetPlayerFlags() & CContext::PLAYER_FLAG_CONNECTED))
        return (context->GetPlayerFlags() & flag) != 0;
    return NetVaraClientAccountGetUserType() == USER_TYPE_MASTER;
}

bool PlayerFlag(uint32_t flag) {
    const CContext* context = MissionClientContext();
    return context && (context->GetPlayerFlags() & flag);
}

// True when at least one of the given bits is set, so a caller can ask about several states at
// once.
bool ContextFlag(uint32_t flags) {
    const CContext* context = MissionClientContext();
    return context && (context->GetContextFlags() & flags);
}

// Finds the active entry by its map id, since the context keeps the active index to itself. The
// pointer goes into the queue's array: use it at once, because a removal can move another entry
// into that place.
const CContext::QueueEntry* ActiveEntry() {
    CContext* context = MissionClientContext();
    if (!context)
        return nullptr;
    const uint32_t active = context->QueueGetActiveMapId();
    for (unsigned i = 0; i < context->QueueGetCount(); ++i)
        if (context->QueueGetEntry(i)->mapId == active)
            return context->QueueGetEntry(i);
    return nullptr;
}

}  // namespace

uint32_t MissionCliGetPlayerId() {
    const CContext* context = MissionClientContext();
    return context ? context->GetPlayerId() : 0;
}
uint32_t MissionCliGetShardId() {
    const CContext* context = MissionClientContext();
    return context ? context->GetShardId() : 0;
}
uint32_t MissionCliGetMapInstance() {
    const CContext* context = MissionClientContext();
    return context ? context->GetMapInstance() : 0;
}
uint32_t MissionCliGetLanguage() {
    const CContext* context = MissionClientContext();
    return context ? context->GetLanguage() : 0;
}
// The text lies in the context, so a later MissionCliSetCharacterName changes it under a caller
// that kept the pointer.
const char16_t* MissionCliGetCharacterName() {
    const CContext* context = MissionClientContext();
    return context ? context->GetCharacterName() : u"";
}
void MissionCliSetCharacterName(const char16_t* name) {
    if (CContext* context = MissionClientContext())
        context->SetCharacterName(name);
}
void MissionCliSetCharacterGuid(const Guid& guid) {
    if (CContext* context = MissionClientContext())
        context->SetCharacterGuid(guid);
}
const uint8_t* MissionCliGetCharacterRecord() {
    const CContext* context = MissionClientContext();
    return context ? context->GetCharacterRecord() : nullptr;
}
// False has two causes, no context or a record the reader refuses. A refusal also costs the record
// held before, and MissionCliGetCharacterRecord then answers null.
bool MissionCliSetCharacterRecord(uint32_t bytes, const void* data) {
    CContext* context = MissionClientContext();
    return context && context->SetCharacterRecord(bytes, data);
}
void MissionCliSetText64(const char16_t* text) {
    if (CContext* context = MissionClientContext())
        context->SetText64(text);
}
void MissionCliSetText16(const char16_t* text) {
    if (CContext* context = MissionClientContext())
        context->SetText16(text);
}
const char16_t* MissionCliGetText64() {
    const CContext* context = MissionClientContext();
    return context ? context->GetText64() : u"";
}
const char16_t* MissionCliGetText16() {
    const CContext* context = MissionClientContext();
    return context ? context->GetText16() : u"";
}

NetAddress MissionCliGetServerAddress() {
    CContext* context = MissionClientContext();
    return context ? context->Join().connect.address : NetAddress();
}

// A context reset clears the map definition but keeps the join state, so between two maps the
// answer comes from the connection's target map until EnterMap stores a new definition.
const void* MissionCliGetTravelMapDef() {
    CContext* context = MissionClientContext();
    if (!context)
        return nullptr;
    if (const void* mapDef = context->GetMapDef())
        return mapDef;
    return ContentContext()->GetMapDef(context->Join().connect.mapId);
}

// The flags are single bits: with player flags 0x0A (bits 1 and 3) the player is connected and a
// master, while flags 2 and 4 read false.
bool MissionCliHasPlayerFlags() { return PlayerFlag(CContext::PLAYER_FLAG_CONNECTED); }
bool MissionCliIsVaraMaster() { return ServerOrAccountFlag(CContext::PLAYER_FLAG_GAME_MASTER); }
bool MissionCliPlayerFlag2() { return ServerOrAccountFlag(CContext::PLAYER_FLAG_2); }
bool MissionCliPlayerFlag4() { return PlayerFlag(CContext::PLAYER_FLAG_4); }
// Either bit is enough, as ContextFlag tests for an overlap and not for the whole mask.
bool MissionCliIsJoinPending() { return ContextFlag(MS_FLAG_CONNECTING | MS_FLAG_JOIN_PENDING); }
bool MissionCliMapIdBit31() { return ContextFlag(CContext::FLAG_MAP_BIT31); }
bool MissionCliMapIdBit30() { return ContextFlag(CContext::FLAG_MAP_BIT30); }

// Signed, in FILETIME units: a negative offset means the server's clock is behind this machine's.
// 0 also stands for no context.
int64_t MissionCliGetServerTimeOffset() {
    const CContext* context = MissionClientContext();
    return context ? context->GetServerTimeOffset() : 0;
}
// A point in time in seconds since 2001 UTC, not a remaining delay; 0 means that none is set.
uint32_t MissionCliGetDeadline799() {
    const CContext* context = MissionClientContext();
    return context ? context->GetDeadline799() : 0;
}
bool MissionCliHasDeadline799() { return MissionCliGetDeadline799() != 0; }
uint32_t MissionCliGetTravelTarget() {
    const CContext* context = MissionClientContext();
    return context ? context->GetTravelTarget() : 0;
}
float MissionCliGetTravelProgress() {
    const CContext* context = MissionClientContext();
    return context ? context->GetTravelProgress() : 0;
}
uint16_t MissionCliGetValue805() {
    const CContext* context = MissionClientContext();
    return context ? context->GetValue805() : 0;
}
// Both values are written in every case, so the caller need not clear the array first.
void MissionCliGetValues811(uint32_t (&values)[2]) {
    const CContext* context = MissionClientContext();
    values[0] = context ? context->GetValues811()[0] : 0;
    values[1] = context ? context->GetValues811()[1] : 0;
}
// The fallback covers a missing context as well as a key without a float value; integer values are
// kept apart and need MissionCliGetClientValue.
float MissionCliGetFloatValue(const char* key, float fallback) {
    const CContext* context = MissionClientContext();
    return context ? context->GetFloatValue(key, fallback) : fallback;
}
uint32_t MissionCliGetClientValue(const char* key, uint32_t fallback) {
    const CContext* context = MissionClientContext();
    return context ? context->GetClientValue(key, fallback) : fallback;
}
// False can also mean a null listener, so it does not prove that the listener is registered.
bool MissionCliAddNotify(MissionClient::IMissionClientNotify* notify) {
    CContext* context = MissionClientContext();
    return context && context->AddNotify(notify);
}
void MissionCliRemoveNotify(MissionClient::IMissionClientNotify* notify) {
    if (CContext* context = MissionClientContext())
        context->RemoveNotify(notify);
}

// ---- The map queue ----

const CContext::QueueEntry* MissionCliQueueNext(unsigned* iterator) {
    const CContext* context = MissionClientContext();
    // The iterator moves only when an entry is returned: with two entries it goes 0, 1, 2 and then
    // stays at 2 while null is answered. Removing an entry during the walk puts the last entry in
    // its place, which the walk may already have passed.
    if (!context || *iterator >= context->QueueGetCount())
        return nullptr;
    return context->QueueGetEntry((*iterator)++);
}

uint32_t MissionCliQueueGetStatus(uint32_t mapId) {
    const CContext* context = MissionClientContext();
    return context ? context->QueueGetStatus(mapId) : CContext::QUEUE_STATUS_UNKNOWN;
}
uint32_t MissionCliQueueGetActiveMapId() {
    const CContext* context = MissionClientContext();
    return context ? context->QueueGetActiveMapId() : 0;
}
// Bit 2 is the countdown bit. MissionCliQueueGetCountdown clears it when it finds the time over,
// so this can turn false without a message from the server.
bool MissionCliQueueActiveFlag2() {
    const CContext::QueueEntry* entry = ActiveEntry();
    return entry && (entry->value & (1u << 2));
}
bool MissionCliQueueActiveFlag3() {
    const CContext::QueueEntry* entry = ActiveEntry();
    return entry && (entry->value & (1u << 3));
}
// Milliseconds given at the last activation, not the time left. The value stays when the entry
// leaves the queue, until the next activation or a reset.
uint32_t MissionCliQueueGetDuration() {
    const CContext* context = MissionClientContext();
    return context ? context->QueueGetDuration() : 0;
}
uint32_t MissionCliQueueGetCountdown() {
    // Not const, because reading the countdown can clear the entry's countdown bit.
    CContext* context = MissionClientContext();
    return context ? context->QueueGetCountdown() : 0;
}
uint32_t MissionCliQueuedMapId() {
    const CContext* context = MissionClientContext();
    return context ? context->GetQueuedMapId() : 0;
}
// Bits 0 and 1 come with the queued map. The client can clear them itself without a notification,
// so read them when needed.
bool MissionCliQueuedMapBit0() {
    const CContext* context = MissionClientContext();
    return context && (context->GetQueuedMapBits() & 1);
}
bool MissionCliQueuedMapBit1() {
    const CContext* context = MissionClientContext();
    return context && (context->GetQueuedMapBits() & 2);
}
