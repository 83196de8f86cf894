// A plain STS connection that switches to TLS after a plain-text exchange,
// against OpenSSL's server taking the handshake on the same connection.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

#include "Services/Crypt/CptCbc.h"
#include "Services/StsLib/StsSocket.h"
#include "Services/Tls/Tls.h"
#include "Services/TlsRsa/TrClient.h"
#include "tests/Peers/TlsServerPeer.h"
#include "tests/Services/Tls/TlsTestChain.h"
#include "tests/Support/TestPlatform.h"

namespace StsConnectionTlsTestLocal {

namespace {

// The connection's notify: asks for the upgrade in plain text, layers the
// link with a TLS client when the answer is complete, then gathers the
// plain text the layer delivers.
class CUpgradingClient final : public IStsConnectionNotify, public ITlsHandshakeNotify {
public:
    // The host name given here is the one the second test also makes its server chain for, so the
    // refusal there does not come from a wrong name.
    CUpgradingClient() : m_session(TlsClientCreate(this, CryptRandomSecure)) {
        TrClientInstall(m_session, CryptRandomSecure, "portal.test");
    }
    // m_connection stays null when the connect never succeeded; otherwise it holds the reference
    // taken in OnConnected, given back here.
    ~CUpgradingClient() {
        if (m_connection)
            m_connection->Release();
        m_session->Release();
    }

    // Succeeds only if the start was accepted and OnConnected, not OnConnectFailed, ended the
    // wait; a timed-out wait leaves both flags false and fails too. 0x7F000001 is 127.0.0.1.
    bool Connect(uint16_t port) {
        StsConnectParams params;
        AddressMakeIPv4(&params.target, 0x7F000001, port);
        uint32_t id = 0;
        return StsConnectPlain(&id, params, this) &&
               TestWaitUntil([&] { return connected.load() || connectFailed.load(); }) && connected.load();
    }
    // Needs a Connect that returned true, since m_connection is set in OnConnected.
    bool Send(const std::string& bytes) {
        const SocketBuffer buffer = {static_cast<uint32_t>(bytes.size()), bytes.data()};
        return m_connection->Send(1, &buffer);
    }
    // The result of the wait is ignored on purpose: after a timeout or a disconnect the caller
    // gets whatever has arrived and sees the shortfall in its length. Asking for 0 bytes returns
    // at once.
    std::string Received(size_t bytes) {
        TestWaitUntil([&] {
            std::lock_guard<std::mutex> scope(m_lock);
            return m_received.size() >= bytes || disconnected.load();
        });
        std::lock_guard<std::mutex> scope(m_lock);
        return m_received;
    }
    void Close() { m_connection->Close(false); }

    // ---- IStsConnectionNotify ----
    void AddRef() override { refs.fetch_add(1); }
    // Only counts. The object lives on the test's stack, so reaching zero deletes nothing; it
    // tells the test that the references taken on the client are gone.
    void Release() override { refs.fetch_sub(1); }
    void OnConnected(IStsConnection* connection, const SocketConnectInfo&) override {
        connection->AddRef();
        // Stored before the connected flag is raised, so a thread that sees the flag can use the
        // pointer.
        m_connection = connection;
        connected = true;
        // Nine bytes are the eight letters and the newline; the string's terminator is not sent.
        const SocketBuffer request = {9, "STARTTLS\n"};
        connection->Send(1, &request);
    }
    void OnConnectFailed(const SocketConnectInfo&) override { connectFailed = true; }
    // The count goes up before the flag, so a test woken by the flag reads a count that includes
    // this call.
    void OnDisconnected(IStsConnection*) override { disconnects.fetch_add(1); disconnected = true; }
    bool OnReceive(uint32_t bytes, const uint8_t* data, uint32_t* consumed) override {
        std::lock_guard<std::mutex> scope(m_lock);
        // From here on the bytes have come through the TLS layer, so they are decrypted text and
        // are taken whole.
        if (layered) {
            m_received.append(reinterpret_cast<const char*>(data), bytes);
            *consumed = bytes;
            return true;
        }
        // The answer line is plain; the layer takes over right after it.
        uint32_t line = 0;
        // For "OK go ahead\n" the scan stops at index 11 and 12 bytes are consumed. If only "OK
        // go" has come, line reaches 5, equal to bytes, and nothing is consumed: the code counts
        // on seeing those bytes again at the front of a later call.
        while (line < bytes && data[line] != '\n')
            ++line;
        if (line == bytes) {
            *consumed = 0;
            return true;
        }
        m_plain.assign(reinterpret_cast<const char*>(data), line + 1);
        *consumed = line + 1;
        // Consumption stopped right after the newline, so bytes behind it are left for the layer
        // and not lost as plain text.
        layered = m_connection->SetFilter(m_session->GetFilter());
        // A connection takes one filter; the second try is made only to record that it is turned
        // down.
        secondFilterRefused = !m_connection->SetFilter(m_session->GetFilter());
        if (layered)
            m_session->StartHandshake();
        // If the filter was not accepted, the false return reports failure instead of carrying on
        // in plain text.
        return layered;
    }
    void OnSendQueueFull(bool) override {}

    // ---- ITlsHandshakeNotify ----
    void OnPeerAlert(ITlsSession*, uint32_t, uint32_t) override {}
    void OnError(ITlsSession* session, const TlsAlert& alert) override {
        // Recorded before the alert goes out. The starting value of -1 lets a test tell "no error
        // reported" from any alert number.
        error = static_cast<int>(alert.description);
        TlsNotifySendAlert(session, alert);
    }
    // Nothing has to be checked between key exchange and completion, so the handshake is told to
    // continue at once.
    void OnKeyExchangeDone(ITlsSession* session) override { TlsNotifyContinue(session); }
    void OnHandshakeComplete(ITlsSession*, uint32_t) override { complete = true; }
    void OnClosed(ITlsSession*) override { sessionClosed = true; }

    std::string Plain() {
        std::lock_guard<std::mutex> scope(m_lock);
        return m_plain;
    }

    // Atomic because the callbacks write these while the test's thread polls them; the strings
    // below use m_lock instead.
    std::atomic<bool> connected{false}, connectFailed{false}, disconnected{false}, complete{false};
    std::atomic<bool> layered{false}, secondFilterRefused{false}, sessionClosed{false};
    std::atomic<int> disconnects{0}, error{-1};
    std::atomic<int> refs{0};

private:
    ITlsSession* m_session;
    IStsConnection* m_connection = nullptr;
    std::mutex m_lock;
    std::string m_plain;
    std::string m_received;
};

class StsConnectionTlsTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        TlsTestStandardChain().Trust();
    }
    // Trust anchors outlive a single test, so they are cleared to keep one test's trust out of the
    // next.
    void TearDown() override { TrTrustAnchorsClear(); }
};

}  // namespace

// Walks the whole life of an upgraded link: plain request and answer, handshake, a bulk echo, then
// an orderly close. A disconnect also ends the handshake wait, so a failure shows its alert number
// without running to the timeout.
TEST_F(StsConnectionTlsTest, PlainAnswerThenTlsOnTheSameLinkCarriesDataAndHearsTheClose) {
    const TlsTestChain& chain = TlsTestStandardChain();
    TlsServerPeerOptions options;
    options.plainReply = "OK go ahead\n";
    CTlsServerPeer server(chain.leafKey, chain.ServerChain(), options);
    CUpgradingClient client;
    ASSERT_TRUE(client.Connect(server.Port()));
    ASSERT_TRUE(TestWaitUntil([&] { return client.complete.load() || client.disconnected.load(); }));
    ASSERT_TRUE(client.complete.load()) << "error " << client.error.load();
    EXPECT_EQ(server.PlainReceived(), "STARTTLS\n");
    EXPECT_EQ(client.Plain(), "OK go ahead\n");
    EXPECT_TRUE(client.secondFilterRefused.load());

    // 30000 bytes exceed the 16384 that one TLS record can carry, so the data spans several
    // records. The i / 199 term breaks the 256-byte repeat of i * 13: byte 0 is 0 but byte 256 is
    // 1, which makes swapped or repeated blocks visible.
    std::string data(30000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 13 + i / 199);
    ASSERT_TRUE(client.Send(data));
    const std::string echoed = client.Received(data.size());
    // Compared as a bool so that a mismatch prints the length and not 30000 bytes of data.
    EXPECT_TRUE(echoed == data) << echoed.size();
    EXPECT_TRUE(TestWaitUntil([&] { return server.LastReceived() == data; }));

    client.Close();
    ASSERT_TRUE(TestWaitUntil([&] { return client.disconnected.load(); }));
    // Read without a wait: the session has to hear of the close before the connection reports its
    // disconnect.
    EXPECT_TRUE(client.sessionClosed.load());
    EXPECT_EQ(client.disconnects.load(), 1);
    // The client is a local, so the references on it must be gone before it leaves scope.
    EXPECT_TRUE(TestWaitUntil([&] { return client.refs.load() == 0; }));
}

TEST_F(StsConnectionTlsTest, AnUntrustedServerEndsTheLinkOnceWithNoPlainTextDelivered) {
    // A chain for another authority: the client refuses it.
    const TlsTestChain other = TlsTestMakeChain(EVP_sha256(), "portal.test");
    // SetUp has trusted the standard chain; it is dropped so that the stranger's certificate is
    // the only anchor left.
    TrTrustAnchorsClear();
    TlsTestCertPlan plan;
    plan.commonName = "Someone Else";
    plan.ca = true;
    // The same key serves as subject and signer with no issuer certificate, giving a self-signed
    // authority unrelated to the server's chain. The refusal is thus tested against a filled
    // anchor list, not an empty one.
    const TlsTestCert stranger = TlsTestMakeCert(plan, TlsTestSharedKey(3), nullptr, TlsTestSharedKey(3));
    const std::string pem = TlsTestPem(stranger.get());
    TrTrustAnchorsLoadPem(pem.data(), static_cast<uint32_t>(pem.size()));

    TlsServerPeerOptions options;
    options.plainReply = "OK\n";
    CTlsServerPeer server(other.leafKey, other.ServerChain(), options);
    CUpgradingClient client;
    ASSERT_TRUE(client.Connect(server.Port()));
    ASSERT_TRUE(TestWaitUntil([&] { return client.disconnected.load(); }));
    EXPECT_FALSE(client.complete.load());
    EXPECT_GE(client.error.load(), 0);
    // The server's plain answer went to m_plain, so anything found here would have been delivered
    // through the layer despite the failed handshake.
    EXPECT_TRUE(client.Received(0).empty());
    EXPECT_EQ(client.disconnects.load(), 1);
    // Polled because the server notes the failure on its own side, possibly after the client has
    // seen the disconnect.
    EXPECT_TRUE(TestWaitUntil([&] { return server.Failures() == 1; }));
}

}  // namespace StsConnectionTlsTestLocal
