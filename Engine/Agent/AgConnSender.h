#pragma once
// The client's agent reports over the game connection: each report, written
// in its wire form, is read back by the module's send definition into the
// record the connection packs and sends.

#include "Engine/Agent/AgWorld.h"

struct MsgConn;

class CAgentConnSender final : public IAgentMsgSender {
public:
    // The game layer's connection, asked at every report (null while there
    // is none: the report is dropped).
    using ConnGetter = MsgConn* (*)();
    explicit CAgentConnSender(ConnGetter conn) : m_conn(conn) {}

    void Send(uint32_t flags, uint32_t bytes, const void* message) override;
    uint32_t GetSent() const { return m_sent; }

private:
    ConnGetter m_conn;
    uint32_t m_sent = 0;
};
