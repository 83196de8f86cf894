#pragma once
// The instance messages of the game connection (module 23): the client's
// join, leave and exit requests (220-227) and the server's messages about
// instances, joinable groups, guild halls, the infinite dungeon and
// Tumblewick instances (674-705), which go to the instance context and its
// managers. A message for a manager the map does not have, a joinable
// message for another group, a decoration of an unknown upgrade and a
// breakdown whose counts disagree are dropped with a data-check line.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t INS_MSG_MODULE = 23;

// The requests; false when there is no game connection or a value does
// not fit its field (logged).
bool InsSendEnterPartyInstance(uint32_t entry);  // 220
bool InsSendValue222(uint32_t value);
bool InsSendHubAdjust(uint32_t value, uint32_t byteValue, const Guid& guid, uint32_t recordValue);  // 224
struct InsJoinRequest {
    int group;
    uint32_t entry;
    uint32_t c, d;
    uint8_t e;
    Guid f;
    uint8_t g;
    Guid h;
    uint32_t i;
};
bool InsSendJoin(const InsJoinRequest& join);  // 225
bool InsSendLeave();                           // 226
bool InsSendExit();                            // 227

void InsCliMsgStartup();
