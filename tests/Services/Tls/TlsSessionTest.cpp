// The TLS client against OpenSSL's TLS 1.2 server on loopback, at OpenSSL's
// default security level.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "Services/TlsRsa/TrClient.h"
#include "tests/Peers/TlsServerPeer.h"
#include "tests/Services/Tls/TlsTestChain.h"
#include "tests/Services/Tls/TlsTestClient.h"
#include "tests/Support/LogCapture.h"

// Apart from the other test files built in the same unit.
namespace TlsSessionTestLocal {

namespace {

// Trust anchors are shared by the whole process. Each test starts with the standard authority
// trusted, and the anchors are cleared afterwards, whatever the test put in their place.
class TlsSessionTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        TlsTestStandardChain().Trust();
    }
    void TearDown() override { TrTrustAnchorsClear(); }
};

// Bytes of i * 7 alone would repeat every 256, so i / 251 shifts them slowly. Byte 0 is 0, byte
// 256 is 1 and byte 16384 is 65, which makes a swapped or repeated record show up in a comparison.
std::string Pattern(size_t bytes) {
    std::string text(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        text[i] = static_cast<char>(i * 7 + i / 251);
    return text;
}

}  // namespace

TEST_F(TlsSessionTest, EachSuiteHandshakesAndCarriesDataBothWays) {
    // Pairs OpenSSL's name for a suite with the client's number. The server is limited to that one
    // suite, so the handshake can't settle on another.
    const struct {
        const char* openssl;
        uint32_t suite;
    } suites[] = {
        {"AES128-SHA", TLS_RSA_WITH_AES_128_CBC_SHA},
        {"AES256-SHA", TLS_RSA_WITH_AES_256_CBC_SHA},
        {"AES128-SHA256", TLS_RSA_WITH_AES_128_CBC_SHA256},
        {"AES256-SHA256", TLS_RSA_WITH_AES_256_CBC_SHA256},
    };
    const TlsTestChain& chain = TlsTestStandardChain();
    for (const auto& entry : suites) {
        TlsServerPeerOptions options;
        options.cipherList = entry.openssl;
        CTlsServerPeer server(chain.leafKey, chain.ServerChain(), options);
        CTlsTestClient client;
        ASSERT_TRUE(client.Connect(server.Port())) << entry.openssl;
        // The wait also ends on an alert or a disconnect, so a failed handshake is reported with
        // its error and doesn't have to run into the time limit.
        ASSERT_TRUE(client.WaitComplete()) << entry.openssl << " error " << client.error;
        EXPECT_EQ(client.suite, entry.suite);
        // The server notes its handshake after the client's completion.
        EXPECT_TRUE(TestWaitUntil([&] { return server.LastSuite() == entry.suite; })) << entry.openssl;
        // Three records each way, the last one short.
        const std::string data = Pattern(40000);
        // A TLS record holds at most 16384 bytes of plain text, so 40000 bytes go as 16384, 16384
        // and 7232.
        ASSERT_TRUE(client.Send(data));
        // Received returns all that has come so far, which may be less after a disconnect or more
        // than asked for. The size is checked first, and the bytes are compared as a bool so that
        // a mismatch doesn't print 40000 bytes.
        const std::string echoed = client.Received(data.size());
        EXPECT_EQ(echoed.size(), data.size()) << entry.openssl;
        EXPECT_TRUE(echoed == data) << entry.openssl;
    }
}

TEST_F(TlsSessionTest, AStoredSessionIsResumedWithoutAKeyExchange) {
    const TlsTestChain& chain = TlsTestStandardChain();
    CTlsServerPeer server(chain.leafKey, chain.ServerChain());
    std::string sessionId;
    std::string masterSecret;
    {
        // The scope ends the first connection before the second begins; only the copied id and
        // secret live on.
        CTlsTestClient first;
        ASSERT_TRUE(first.Connect(server.Port()));
        ASSERT_TRUE(first.WaitComplete());
        // These two come from the extension handler, the id parsed from the ServerHello and the
        // secret from the negotiation event. They are compared below with what OnSessionData hands
        // to the owner, which arrives by another route.
        sessionId = first.sessionId;
        masterSecret = first.masterSecret;
        // The owner is handed what it needs to resume later.
        EXPECT_EQ(first.resumed.load(), 0);
        EXPECT_EQ(first.dataSessionId, sessionId);
        // Compared as a bool, so a failure doesn't print the secret.
        EXPECT_TRUE(first.dataMasterSecret == masterSecret);
    }
    ASSERT_FALSE(sessionId.empty());
    ASSERT_EQ(masterSecret.size(), TLS_MASTER_SECRET_LENGTH);

    // No trust anchor now: a full handshake would be refused.
    TrTrustAnchorsClear();
    CTlsTestClient second;
    // The session must be set before Connect, because the client starts the handshake from its
    // connect callback.
    second.Session()->SetSession(sessionId.data(), static_cast<unsigned>(sessionId.size()), masterSecret.data(),
                                 static_cast<unsigned>(masterSecret.size()));
    ASSERT_TRUE(second.Connect(server.Port()));
    ASSERT_TRUE(second.WaitComplete()) << "error " << second.error;
    // The server counts once it has read the client's Finished, which
    // follows the client's completion.
    EXPECT_TRUE(TestWaitUntil([&] { return server.Resumed() == 1; }));
    // A server that resumes answers with the id it was offered; a full handshake would bring
    // another one.
    EXPECT_EQ(second.sessionId, sessionId);
    EXPECT_EQ(second.resumed.load(), 1);
    EXPECT_EQ(second.dataSessionId, sessionId);
    EXPECT_TRUE(second.dataMasterSecret == masterSecret);
    ASSERT_TRUE(second.Send("after resumption"));
    EXPECT_EQ(second.Received(16), "after resumption");
}

// The three pieces enter at different times: the first from the connect callback ahead of
// StartHandshake, the second as soon as Connect returns, possibly in the middle of the handshake,
// and the third after completion. The echo must join them in that order, 7 + 8 + 5 = 20 bytes.
TEST_F(TlsSessionTest, DataSentDuringTheHandshakeFollowsItInOrder) {
    const TlsTestChain& chain = TlsTestStandardChain();
    CTlsServerPeer server(chain.leafKey, chain.ServerChain());
    CTlsTestClient client;
    client.beforeHandshake = "first, ";
    ASSERT_TRUE(client.Connect(server.Port()));
    ASSERT_TRUE(client.Send("second, "));
    ASSERT_TRUE(client.WaitComplete());
    ASSERT_TRUE(client.Send("third"));
    EXPECT_EQ(client.Received(20), "first, second, third");
}

TEST_F(TlsSessionTest, PlainTextTheReaderLeavesComesAgainAheadOfNewBytes) {
    const TlsTestChain& chain = TlsTestStandardChain();
    CTlsServerPeer server(chain.leafKey, chain.ServerChain());
    CTlsTestClient client;
    client.wholeLines = true;
    ASSERT_TRUE(client.Connect(server.Port()));
    ASSERT_TRUE(client.WaitComplete());
    // The reader takes the 6 bytes up to the line end and reports only those as used, so "be"
    // stays with the session.
    ASSERT_TRUE(client.Send("alpha\nbe"));
    EXPECT_EQ(client.Received(6), "alpha\n");
    // The next read must start with the "be" left behind, followed by "ta". Were it dropped or put
    // after the new bytes, "beta" would not come out. The whole is 6 + 5 + 6 = 17 bytes.
    ASSERT_TRUE(client.Send("ta\ngamma\n"));
    EXPECT_EQ(client.Received(17), "alpha\nbeta\ngamma\n");
}

TEST_F(TlsSessionTest, AServerThatAsksForAClientCertificateIsRefused) {
    const TlsTestChain& chain = TlsTestStandardChain();
    TlsServerPeerOptions options;
    options.requestClientCertificate = true;
    CTlsServerPeer server(chain.leafKey, chain.ServerChain(), options);
    CTlsTestClient client;
    ASSERT_TRUE(client.Connect(server.Port()));
    ASSERT_TRUE(client.WaitError());
    // This is the client's own verdict, set by OnError, not an alert received from the server.
    EXPECT_EQ(client.error, static_cast<int>(TLS_ALERT_UNEXPECTED_MESSAGE));
    EXPECT_FALSE(client.complete);
    // After the failure the session takes no more data: Send reports false and doesn't queue the
    // bytes.
    EXPECT_FALSE(client.Send("refused"));
}

TEST_F(TlsSessionTest, ARefusedChainEndsTheHandshakeAndTheServerHearsWhy) {
    const TlsTestChain& chain = TlsTestStandardChain();
    TlsTestCertPlan expired;
    expired.commonName = "portal.test";
    expired.dnsNames = {"portal.test"};
    // The validity ended a minute ago, while the name, issuer and signing key are all right, so
    // the date is the only ground for refusal.
    expired.notAfter = std::time(nullptr) - 60;
    const TlsTestCert expiredLeaf =
        TlsTestMakeCert(expired, TlsTestSharedKey(2), chain.intermediate.get(), TlsTestSharedKey(1));
    // Named as the intermediate's, signed by another key.
    TlsTestCertPlan forged = expired;
    // Zero drops the past end date copied from the expired plan. The signature, made with key 4
    // where the intermediate holds key 1, is then the only thing wrong.
    forged.notAfter = 0;
    const TlsTestCert forgedLeaf =
        TlsTestMakeCert(forged, TlsTestSharedKey(2), chain.intermediate.get(), TlsTestSharedKey(4));
    // Each row breaks one thing and gives the alert both sides must see, with a phrase that the
    // client's log line must hold.
    const struct {
        const char* what;
        const char* host;
        std::vector<X509*> served;
        bool trusted;
        uint32_t alert;
        const char* logged;
    } cases[] = {
        {"another host", "other.test", chain.ServerChain(), true, TLS_ALERT_BAD_CERTIFICATE, "does not name the host"},
        {"an expired leaf", "portal.test", {expiredLeaf.get(), chain.intermediate.get()}, true,
         TLS_ALERT_CERTIFICATE_EXPIRED, "expired"},
        {"a forged leaf", "portal.test", {forgedLeaf.get(), chain.intermediate.get()}, true,
         TLS_ALERT_BAD_CERTIFICATE, "does not verify"},
        {"no trusted authority", "portal.test", chain.ServerChain(), false, TLS_ALERT_UNKNOWN_CA, "no trusted"},
    };
    for (const auto& c : cases) {
        // Set anew for each row, since the anchors are shared by the process and would otherwise
        // carry over from the row before.
        if (c.trusted)
            chain.Trust();
        else
            TrTrustAnchorsClear();
        CTlsServerPeer server(chain.leafKey, c.served);
        // Begins before the client connects, so that the line written during the refusal is
        // captured.
        CLogCapture log;
        CTlsTestClient client(c.host);
        ASSERT_TRUE(client.Connect(server.Port())) << c.what;
        ASSERT_TRUE(client.WaitError()) << c.what;
        EXPECT_EQ(client.error, static_cast<int>(c.alert)) << c.what;
        // The client notes its error before it sends the alert, so the server's counters are read
        // only once it has recorded the failure.
        ASSERT_TRUE(TestWaitUntil([&] { return server.Failures() == 1; })) << c.what;
        EXPECT_EQ(server.Handshakes(), 0) << c.what;
        EXPECT_EQ(server.LastAlert(), static_cast<int>(c.alert)) << c.what;
        // One line names the reason; none carries key material.
        size_t reasons = 0;
        // Adds one for a line that holds both "certificate" and the row's phrase. A total of 1
        // also rules out the same reason being logged twice.
        for (const std::string& line : CLogCapture::Take())
            reasons += line.find("certificate") != std::string::npos && line.find(c.logged) != std::string::npos;
        EXPECT_EQ(reasons, 1u) << c.what;
    }
}

}  // namespace TlsSessionTestLocal

namespace TlsSessionTestLocal {

TEST_F(TlsSessionTest, ChainsOfTheSha2HashesAndPssAndCommonNamesAndAddressesHandshake) {
    // OpenSSL serves each chain; the client checks it against its authority.
    EVP_PKEY* authorityKey = TlsTestSharedKey(0);
    EVP_PKEY* intermediateKey = TlsTestSharedKey(1);
    EVP_PKEY* leafKey = TlsTestSharedKey(2);
    // Returns authority, intermediate and leaf in that order, all signed with the same digest and
    // salt setting. The rows below rely on the indices 0, 1 and 2.
    const auto chainOf = [&](const EVP_MD* digest, int pssSalt, const TlsTestCertPlan& leafPlan, time_t authorityEnd) {
        std::vector<TlsTestCert> made;
        TlsTestCertPlan authority;
        authority.commonName = "Vorlane Test Authority";
        authority.ca = true;
        authority.digest = digest;
        authority.pssSaltLength = pssSalt;
        // A nonzero end gives the authority a validity of one day up to that time. With now - 3600
        // it ran from 25 hours ago to one hour ago.
        if (authorityEnd) {
            authority.notBefore = authorityEnd - 86400;
            authority.notAfter = authorityEnd;
        }
        made.push_back(TlsTestMakeCert(authority, authorityKey, nullptr, authorityKey));
        // The copy keeps the CA flag, digest and salt length. The dates are reset, so in the
        // expired row the authority alone is out of date.
        TlsTestCertPlan intermediate = authority;
        intermediate.commonName = "Vorlane Test Intermediate";
        intermediate.notBefore = intermediate.notAfter = 0;
        made.push_back(TlsTestMakeCert(intermediate, intermediateKey, made[0].get(), authorityKey));
        TlsTestCertPlan leaf = leafPlan;
        leaf.digest = digest;
        leaf.pssSaltLength = pssSalt;
        made.push_back(TlsTestMakeCert(leaf, leafKey, made[1].get(), intermediateKey));
        return made;
    };
    TlsTestCertPlan named;
    named.commonName = "portal.test";
    named.dnsNames = {"portal.test"};
    TlsTestCertPlan commonNameOnly;
    commonNameOnly.commonName = "portal.test";
    TlsTestCertPlan addressed;
    // The common name can't match the host of this row, so only the address entry can let the
    // chain pass.
    addressed.commonName = "gate";
    addressed.ipAddresses = {"127.0.0.1"};
    const time_t now = std::time(nullptr);
    const struct {
        const char* what;
        std::vector<TlsTestCert> chain;
        const char* host;
        int alert;  // -1: the handshake completes
    } cases[] = {
        {"SHA-384", chainOf(EVP_sha384(), -2, named, 0), "portal.test", -1},
        {"SHA-512", chainOf(EVP_sha512(), -2, named, 0), "portal.test", -1},
        {"PSS with SHA-256", chainOf(EVP_sha256(), RSA_PSS_SALTLEN_DIGEST, named, 0), "portal.test", -1},
        {"PSS with SHA-512", chainOf(EVP_sha512(), 20, named, 0), "portal.test", -1},
        {"a common name only", chainOf(EVP_sha256(), -2, commonNameOnly, 0), "portal.test", -1},
        {"an address", chainOf(EVP_sha256(), -2, addressed, 0), "127.0.0.1", -1},
        {"an expired authority", chainOf(EVP_sha256(), -2, named, now - 3600), "portal.test",
         TLS_ALERT_CERTIFICATE_EXPIRED},
    };
    for (const auto& c : cases) {
        const std::string pem = TlsTestPem(c.chain[0].get());
        // All these authorities share one name and one key. The load has to replace the anchor of
        // the row before, or a valid authority left over could stand in for the expired one.
        ASSERT_TRUE(TrTrustAnchorsLoadPem(pem.data(), static_cast<uint32_t>(pem.size()))) << c.what;
        // The server sends leaf and intermediate only, so the authority, expired or not, reaches
        // the client through its anchors alone.
        CTlsServerPeer server(leafKey, {c.chain[2].get(), c.chain[1].get()});
        CTlsTestClient client(c.host);
        ASSERT_TRUE(client.Connect(server.Port())) << c.what;
        // Alert codes are never negative, so -1 can mark the rows that must complete.
        if (c.alert < 0) {
            ASSERT_TRUE(client.WaitComplete()) << c.what << " error " << client.error;
            ASSERT_TRUE(client.Send("over the chain"));
            EXPECT_EQ(client.Received(14), "over the chain") << c.what;
            continue;
        }
        ASSERT_TRUE(client.WaitError()) << c.what;
        EXPECT_EQ(client.error, c.alert) << c.what;
        // The alert reaches the server after the client has noted its error, so its arrival is
        // waited for.
        ASSERT_TRUE(TestWaitUntil([&] { return server.LastAlert() == c.alert; })) << c.what;
    }
}

TEST_F(TlsSessionTest, AnEcLeafNeedsSuitesTheClientDoesNotOfferAndIsRefused) {
    const TlsTestChain& chain = TlsTestStandardChain();
    // Only the leaf has an EC key; the intermediate that signs it still uses RSA, so the chain
    // itself is an ordinary one.
    EVP_PKEY* ec = EVP_EC_gen("P-256");
    ASSERT_NE(ec, nullptr);
    TlsTestCertPlan plan;
    plan.commonName = "portal.test";
    plan.dnsNames = {"portal.test"};
    const TlsTestCert leaf = TlsTestMakeCert(plan, ec, chain.intermediate.get(), TlsTestSharedKey(1));
    // Offered its ECDSA suites and the RSA ones, OpenSSL finds none it can
    // serve with the key the client can use.
    TlsServerPeerOptions options;
    // The ECDSA suite fits the server's key but isn't offered by the client, and the RSA suites
    // are offered but need an RSA key. No suite is left that suits both.
    options.cipherList = "ECDHE-ECDSA-AES128-SHA256:AES128-SHA:AES128-SHA256";
    CTlsServerPeer server(ec, {leaf.get(), chain.intermediate.get()}, options);
    CTlsTestClient client;
    ASSERT_TRUE(client.Connect(server.Port()));
    ASSERT_TRUE(client.WaitError());
    // Here the server gives up first, so the failure shows in peerAlert. WaitError ends on that as
    // well as on the client's own errors.
    EXPECT_EQ(client.peerAlert, static_cast<int>(TLS_ALERT_HANDSHAKE_FAILURE));
    EXPECT_FALSE(client.complete);
    EVP_PKEY_free(ec);
}

}  // namespace TlsSessionTestLocal
