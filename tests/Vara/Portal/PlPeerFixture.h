#pragma once
// The portal model over the real portal client and the loopback portal peer:
// the services the glue needs, an event context, the portal client connected
// to the peer and the glue started, with a fixture's handler hearing the net
// events the glue posts. A fixture sets up its context after SetUp and drops
// it before TearDown.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Platform/Common/Time.h"
#include "Core/Common/Prop.h"
#include "Engine/Event/Evt.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/StsLib/StsSocket.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Vara/Portal/PlGlue.h"
#include "Vara/Portal/Portal.h"
#include "tests/Peers/PortalPeer.h"
#include "tests/Services/StsLib/StsTestSupport.h"
#include "tests/Services/Tls/TlsTestChain.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

// An identifier from its text form.
inline Guid PlTestGuid(const char* text) {
    Guid id = {};
    GuidFromStr(text, &id);
    return id;
}

class PortalPeerTest : public testing::Test {
protected:
    explicit PortalPeerTest(EvtHandler onNet) : m_onNet(onNet) {}

    void SetUp() override {
        TestPlatformStartup();
        TlsTestStandardChain().Trust();
        StsSocketSetRetrySpacing(PORTAL_PEER_RETRY_SPACING_MS);
        StsAppStartConsole(u"Vl");
        TimeEventStartup();
        EvtStartup();
        PortalModelStartup();
        StartServices();
        m_evt = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
        Frame();
        const std::string address = "127.0.0.1:" + std::to_string(m_peer.Port());
        PortalCliInitialize(111, address.c_str(), 6112, false, "portal.test");
        ASSERT_TRUE(TestWaitUntil([] { return PortalCliGetStat(PORTAL_CLI_STAT_CONNECTIONS) == 1; }));
        ASSERT_TRUE(TestWaitUntil([&] { return m_peer.Connections() == 1; }));
        PlGlueStart(m_evt);
        EvtRegisterHandler(EVENT_NET, m_onNet, 0);
    }

    void TearDown() override {
        PlGlueStop();
        EvtUnregisterHandler(EVENT_NET, m_onNet);
        StsTestShutdown();
        PropContextDestroy(EvtContextGetPropContext(m_evt));
        PropContextSet(nullptr);
        StsSocketSetRetrySpacing(STS_SOCKET_RETRY_MS);
    }

    // The services a fixture needs besides the portal model's, started
    // before the event context.
    virtual void StartServices() {}
    // What a fixture tells besides the client's log when a pump gives up.
    virtual void TellWhyNot() const {}

    void Frame() {
        m_clockMs += 16;
        EvtRunFrame(m_evt, m_clockMs, TIME_FILETIME_2001 + uint64_t{m_clockMs} * 10000);
    }

    // Runs frames until the condition holds, for up to 20 s.
    template <class F>
    bool Pump(F condition) {
        if (TestWaitUntil([&] {
                Frame();
                return condition();
            }))
            return true;
        // What the client logged tells why it did not get there.
        for (const std::string& line : CLogCapture::Take())
            std::fprintf(stderr, "%s\n", line.c_str());
        TellWhyNot();
        return false;
    }

    CLogCapture m_log;
    CPortalPeer m_peer;
    EvtContext* m_evt = nullptr;
    uint32_t m_clockMs = 1000;

private:
    EvtHandler m_onNet;
};
