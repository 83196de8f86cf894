#pragma once
// The game server's statistics: its character and gadget counts, which the
// performance overlay shows beside the client's own. One per client context
// thread, in property slot 55. The module's other statistics messages are
// taken and not read.

#include <cstdint>

#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Frame/WldMsg.h"

namespace ServerStatsClient {

class CContext {
public:
    CContext() = default;
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    uint16_t GetServerCharacterCount() const { return m_characters; }
    uint16_t GetServerGadgetCount() const { return m_gadgets; }
    void SetCounts(uint16_t characters, uint16_t gadgets) {
        m_characters = characters;
        m_gadgets = gadgets;
    }

private:
    uint16_t m_characters = 0;
    uint16_t m_gadgets = 0;
};

}  // namespace ServerStatsClient

constexpr unsigned PROP_SLOT_SERVER_STATS_CLIENT = 55;
using CServerStatsContextSlot = TWorldContextSlot<ServerStatsClient::CContext, PROP_SLOT_SERVER_STATS_CLIENT>;

inline ServerStatsClient::CContext* ServerStatsClientContext() { return CServerStatsContextSlot::Get(); }

// Module 38 on the game channel, server only: 6 the counts {characters: word,
// gadgets: word}; 7 to 10 other statistics (taken, not read).
constexpr uint32_t SERVER_STATS_MSG_MODULE = 38;
constexpr unsigned SERVER_STATS_ENTRIES_MAX = 32;

#pragma pack(push, 1)
struct SsMsgSrv6 {
    uint16_t msgId;
    uint16_t characters;
    uint16_t gadgets;
};
#pragma pack(pop)
static_assert(sizeof(SsMsgSrv6) == 6);

void SsCliContextStartup();
void SsCliMsgStartup();
