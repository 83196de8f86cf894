#pragma once
// The world contexts under test: the content database over a temporary
// archive (the test writes its packs with the project's content writer), a
// property context with every world context in it, the world message
// modules registered on the game channel and a local game connection in its
// encrypted mode that the test feeds server messages to, written with the
// peer's own writer.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgConn.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Config/CfgTableInt.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Frame/WldStartup.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Services/Msg/MsgTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/Content/ContentTestSupport.h"

class WorldContextTest : public ContentArchiveTest {
public:
    // The process's start-up of the world contexts, once.
    static void StartWorldContexts() {
        static const bool started = [] {
            TestPlatformStartup();
            MsgStartup();
            WldContextsStartup();
            // The character client context the world contexts listen to.
            CharCliContextStartup();
            return true;
        }();
        (void)started;
    }

protected:
    void SetUp() override {
        StartWorldContexts();
        ContentArchiveTest::SetUp();
        const std::string& params = MsgPeerKeyParams();
        MsgSetKeyParams(static_cast<uint32_t>(params.size()), params.data());
        MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
        WldMsgsStartup();
        m_conn = std::make_unique<CMsgLocalConn>(MSG_PROTOCOL_GAME);
        ASSERT_TRUE(m_conn->Setup().IsSuccess());
    }
    void TearDown() override {
        m_conn.reset();
        MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
        ContentArchiveTest::TearDown();
    }

    // Feeds server messages; true when the connection took them all.
    bool Feed(const std::string& messages) { return m_conn->Feed(MsgTestRecord(messages)).IsSuccess(); }
    // How many messages the world handlers dropped over the call.
    template <class F>
    uint32_t DropsDuring(F action) {
        const uint32_t before = WldMsgGetDropped();
        action();
        return WldMsgGetDropped() - before;
    }

    // A configuration record (content type 127) under the Guid of the id,
    // holding the cell; its index entry.
    static uint32_t AddConfig(CContentPackBuilder* pack, uint32_t ns, uint32_t config, const ContentValueCell& cell) {
        const Guid guid = CfgTableRowGuid(config);
        const uint32_t entry = pack->AddStandardRecord(Content::CONTENT_TYPE_CONFIGURATION, ns, &guid, 0, 0, nullptr,
                                                       nullptr, ContentSchema::CONFIG_RECORD_BYTES);
        uint32_t words[sizeof cell / 4];
        std::memcpy(words, &cell, sizeof cell);
        for (unsigned i = 0; i < sizeof cell / 4; ++i)
            pack->SetU32(pack->RecordOffset(entry) + ContentSchema::CONFIG_RECORD_VALUE + 4 * i, words[i]);
        return entry;
    }

    CLogCapture m_log;
    std::unique_ptr<CMsgLocalConn> m_conn;
};
