#pragma once
// The special-event messages of the game connection (module 51, server
// only, ids 956-962). Each handler passes the unpacked fields, in order and
// unchecked, to one operation of the calling thread's special-event context
// (SeCliContext.h), which judges the event ids; the lists and texts point
// into the unpacked message and live for the call only. A text of more than
// SE_CLI_TEXT_CHARS characters or a list of more than SE_CLI_LIST_MAX
// entries fails unpacking and never reaches a handler.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/SpecialEvent/SeCliContext.h"

constexpr uint32_t SE_MSG_MODULE = 51;
constexpr uint16_t SE_MSG_FIRST = 956;
constexpr uint16_t SE_MSG_LAST = 962;

#pragma pack(push, 1)
struct SeMsgObjective {
    uint32_t id;
};
struct SeMsgSrv956 {
    uint16_t msgId;
    uint32_t eventId;
    uint8_t objectiveCount;
    const SeMsgObjective* objectives;
};
struct SeMsgSrv957 {
    uint16_t msgId;
    uint32_t eventId;
    uint32_t bits;
};
struct SeMsgSrv958 {
    uint16_t msgId;
    uint32_t eventId;
    uint8_t index;
    uint8_t disabled;
};
struct SeMsgSrv959 {
    uint16_t msgId;
    uint32_t eventId;
    uint8_t flags;
    uint32_t value;
    uint32_t directiveSetId;
};
struct SeMsgSrvEvent {  // 960, 962
    uint16_t msgId;
    uint32_t eventId;
};
struct SeMsgSrv961 {
    uint16_t msgId;
    uint32_t eventId;
    const char16_t* text;
};
#pragma pack(pop)
static_assert(sizeof(SeMsgSrv956) == 15 && sizeof(SeMsgSrv957) == 10 && sizeof(SeMsgSrv958) == 8 &&
              sizeof(SeMsgSrv959) == 15 && sizeof(SeMsgSrvEvent) == 6 && sizeof(SeMsgSrv961) == 14);

// Registers the module on the game channel; after the message service's
// start-up and before the game connection opens.
void SeCliMsgStartup();
