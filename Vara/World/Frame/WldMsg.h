#pragma once
// The message modules of the world contexts on the game connection. Each
// context registers its own server messages on channel 0 under its module
// value, with one handler per message id; the frame counts every message,
// calls its handler and answers true, so that a message the handler drops
// never fails the connection.
//
// Every field that comes from the server is checked before use with
// WLD_MSG_CHECK, which logs a data-check line naming the message and what
// was wrong, counts the drop and yields false:
//
//   if (!WLD_MSG_CHECK(def, msg->msgId, "sectorDef"))
//       return;

#include <cstdint>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Services/Msg/MsgChannel.h"

// One past the largest server message id a world context may register.
constexpr uint32_t WLD_SRV_MSG_END = 1024;

using WldMsgHandler = void (*)(const void* record);

struct WldMsgEntry {
    uint16_t id;
    MsgFieldDef* def;
    uint32_t recordBytes;  // the packed record the handler reads (checked against def); 0: only the id
    WldMsgHandler handler;
};

// A float the message carries as its bits.
inline float WldMsgFloat(uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Registers the server messages (and the client's requests of the module,
// which may be none) on channel 0 of the game protocol. After the message
// service's start-up and before the game connection opens; again after the
// channel was unregistered.
void WldMsgRegister(uint32_t moduleId, const WldMsgEntry* entries, unsigned count, MsgFieldDef* const* sends = nullptr,
                    unsigned sendCount = 0);

// The handler registered for a server id, or null; for tests and tools.
WldMsgHandler WldMsgGetHandler(uint32_t msgId);
MsgFieldDef* WldMsgGetDef(uint32_t msgId);
// Calls the registered handler of the record's id as the connection would
// (the record's first word is the id); false for an id without one.
bool WldMsgDispatch(const void* record);

// Messages taken (applied or dropped) and dropped since start-up.
uint32_t WldMsgGetHandled();
uint32_t WldMsgGetDropped();

// Logs and counts a dropped message; always false.
bool WldMsgDropAt(const char* sourcePath, unsigned line, uint32_t msgId, const char* check);

#define WLD_MSG_CHECK(cond, msgId, check) \
    (static_cast<bool>(cond) || WldMsgDropAt(__FILE__, __LINE__, (msgId), (check)))
