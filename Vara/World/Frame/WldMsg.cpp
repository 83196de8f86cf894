// The world contexts' message dispatch: one handler per server id, behind
// one entry point that counts and always answers true.

#include "Vara/World/Frame/WldMsg.h"

#include <cstring>

#include "Core/Basics/Assert.h"

namespace {

// Keeps one handler and one field definition per server message id and routes received records to
// them. WldMsgRegister fills both tables and gives the channel the same receive function for every
// entry; that function passes the record to WldMsgDispatch, which finds the handler by the leading
// id. The tables and the two counters are shared by all modules and have no lock.
WldMsgHandler s_worldHandlers[WLD_SRV_MSG_END] = {};
MsgFieldDef* s_worldDefs[WLD_SRV_MSG_END] = {};
uint32_t s_worldHandled = 0;
uint32_t s_worldDropped = 0;

uint16_t RecordId(const void* record) {
    uint16_t id = 0;
    // Copied bytewise, so the record needs no alignment.
    std::memcpy(&id, record, sizeof id);
    return id;
}

bool RecvWorldMessage(void*, const void* record) {
    // The result is ignored: even an id without a handler must not fail the connection.
    WldMsgDispatch(record);
    return true;
}

}  // namespace

void WldMsgRegister(uint32_t moduleId, const WldMsgEntry* entries, unsigned count, MsgFieldDef* const* sends,
                    unsigned sendCount) {
    // The bound protects the fixed array below, which is filled by entry position, not by id.
    ASSERT(count <= WLD_SRV_MSG_END);
    MsgRecvDef recvs[WLD_SRV_MSG_END];
    for (unsigned i = 0; i < count; ++i) {
        const WldMsgEntry& entry = entries[i];
        ASSERT(entry.id < WLD_SRV_MSG_END && entry.handler);
        ASSERT(entry.def[0].param == entry.id);
        ASSERT(!entry.recordBytes || MsgDefGetSize(entry.def) == entry.recordBytes);
        // A second registration after the channel was rebuilt keeps the handler.
        ASSERT(!s_worldHandlers[entry.id] || s_worldHandlers[entry.id] == entry.handler);
        s_worldHandlers[entry.id] = entry.handler;
        s_worldDefs[entry.id] = entry.def;
        recvs[i] = {entry.def, &RecvWorldMessage};
    }
    MsgChannelRegister(MSG_PROTOCOL_GAME, 0, sendCount, sends, count, recvs, moduleId);
}

// Id 1023 is the last one looked up; 1024 and above give null instead of reading past the table.
WldMsgHandler WldMsgGetHandler(uint32_t msgId) { return msgId < WLD_SRV_MSG_END ? s_worldHandlers[msgId] : nullptr; }

MsgFieldDef* WldMsgGetDef(uint32_t msgId) { return msgId < WLD_SRV_MSG_END ? s_worldDefs[msgId] : nullptr; }

bool WldMsgDispatch(const void* record) {
    const WldMsgHandler handler = WldMsgGetHandler(RecordId(record));
    if (!handler)
        return false;
    ++s_worldHandled;
    handler(record);
    return true;
}

uint32_t WldMsgGetHandled() { return s_worldHandled; }
uint32_t WldMsgGetDropped() { return s_worldDropped; }

bool WldMsgDropAt(const char* sourcePath, unsigned line, uint32_t msgId, const char* check) {
    // Counts failed checks, so a handler that fails two checks on one message adds two.
    ++s_worldDropped;
    return DataCheckFailed(sourcePath, line, "world message %u dropped: %s", msgId, check);
}
