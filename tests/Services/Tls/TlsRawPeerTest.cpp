// The TLS client against a scripted server of the tests' own: malformed
// handshake messages and records end the session with the right alert; a
// resumed session whose master secret the test chose runs the abbreviated
// handshake and carries data through records the peer protects itself.

#include <gtest/gtest.h>

#include <string>

#include "Services/TlsRsa/TrClient.h"
#include "Services/Timer/Timer.h"
#include "tests/Peers/TlsRawPeer.h"
#include "tests/Services/Tls/TlsTestChain.h"
#include "tests/Services/Tls/TlsTestClient.h"
#include "tests/Support/FakeClock.h"

// Apart from the other test files built in the same unit.
namespace TlsRawPeerTestLocal {

namespace {

class TlsRawPeerTest : public TestPlatformFixture {};

// A TLS 1.2 master secret has 48 bytes. Client and peer both hold this value, so the peer can
// derive the record keys without an RSA key exchange.
const std::string MASTER(48, '\x42');
// 32 bytes is the longest session id TLS allows; one case below sends 33.
const std::string SESSION_ID(32, '\x17');

// Builds a ServerHello with a fixed random, which suits replies that need no keys. Tests that
// derive keys put peer.serverRandom in the message instead, since both sides must use the same
// one.
std::string Hello(uint16_t suite = TLS_RSA_WITH_AES_128_CBC_SHA, const std::string& id = "",
                  uint8_t compression = 0, const std::string& extras = "", uint8_t minor = 3) {
    return TlsRawHandshake(2, TlsRawServerHello(3, minor, std::string(32, '\x5A'), id, suite, compression, extras));
}

// Content types used below: 20 ChangeCipherSpec, 21 alert, 22 handshake, 23 application data.
// minor sets the version in the record header, apart from the version inside a ServerHello.
std::string Record(uint8_t type, const std::string& fragment, uint8_t minor = 3) {
    return TlsRawRecordBytes(type, fragment, 3, minor);
}

std::string Handshake(const std::string& message) { return Record(22, message); }

// A client offering a session the peer will resume.
void OfferSession(CTlsTestClient* client) {
    // Has to come before Connect, because the ClientHello carries the session id.
    client->Session()->SetSession(SESSION_ID.data(), 32, MASTER.data(), 48);
}

}  // namespace

// Each row runs on a new peer and client: the client sends its ClientHello, the peer answers with
// the row's bytes, and the client must refuse them with the row's alert and not complete.
TEST_F(TlsRawPeerTest, MalformedServerMessagesEndTheHandshakeWithTheirAlert) {
    const TlsTestChain& chain = TlsTestStandardChain();
    const std::string leaf = TlsTestDer(chain.leaf.get());
    // An EC leaf: its key takes no RSA key transport.
    EVP_PKEY* ec = EVP_EC_gen("P-256");
    TlsTestCertPlan ecPlan;
    ecPlan.commonName = "portal.test";
    ecPlan.dnsNames = {"portal.test"};
    const std::string ecLeaf = TlsTestDer(TlsTestMakeCert(ecPlan, ec, chain.intermediate.get(), TlsTestSharedKey(1)).get());
    EVP_PKEY_free(ec);
    const struct {
        const char* what;
        // A literal with zero bytes needs an explicit length, or std::string stops at the first
        // one. Extension blocks start with a two-byte length: 00 05 ff 01 00 01 00 is a block of 5
        // bytes holding type ff01, length 1 and one zero byte.
        std::string bytes;
        // The size limits are passed by one: 0x4801 is 18433 for a record of at most 18432 bytes,
        // and 0x010001 is 65537 for a message of at most 65536. The overlong extension claims 5
        // bytes with none left in its block of 4.
        uint32_t alert;
    } cases[] = {
        {"ServerHello of TLS 1.0", Handshake(Hello(0x2F, "", 0, "", 1)), TLS_ALERT_PROTOCOL_VERSION},
        {"bytes after the extensions", Handshake(Hello(0x2F, "", 0, std::string("\x00\x00X", 3))),
         TLS_ALERT_DECODE_ERROR},
        {"a 33-byte session id", Handshake(Hello(0x2F, std::string(33, 'i'))), TLS_ALERT_DECODE_ERROR},
        // Extensions the ClientHello never offered, signature_algorithms
        // above all, which a server must not send.
        {"renegotiation_info never offered", Handshake(Hello(0x2F, "", 0, std::string("\x00\x05\xff\x01\x00\x01\x00", 7))),
         TLS_ALERT_UNSUPPORTED_EXTENSION},
        {"extended_master_secret never offered", Handshake(Hello(0x2F, "", 0, std::string("\x00\x04\x00\x17\x00\x00", 6))),
         TLS_ALERT_UNSUPPORTED_EXTENSION},
        {"signature_algorithms sent back",
         Handshake(Hello(0x2F, "", 0, std::string("\x00\x08\x00\x0d\x00\x04\x00\x02\x04\x01", 10))),
         TLS_ALERT_UNSUPPORTED_EXTENSION},
        {"an extension longer than its block", Handshake(Hello(0x2F, "", 0, std::string("\x00\x04\x00\x17\x00\x05", 6))),
         TLS_ALERT_DECODE_ERROR},
        // An empty block is no extension: the handshake goes on to its next refusal.
        {"an empty extensions block, then ServerHelloDone",
         Handshake(Hello(0x2F, "", 0, std::string("\x00\x00", 2)) + TlsRawHandshake(14, "")), TLS_ALERT_HANDSHAKE_FAILURE},
        {"a ServerHello cut short", Handshake(TlsRawHandshake(2, std::string("\x03\x03", 2) + std::string(20, 'r'))),
         TLS_ALERT_DECODE_ERROR},
        {"a suite not offered", Handshake(Hello(0x0005)), TLS_ALERT_HANDSHAKE_FAILURE},
        {"a compression method", Handshake(Hello(0x2F, "", 1)), TLS_ALERT_ILLEGAL_PARAMETER},
        {"a certificate before the ServerHello", Handshake(TlsRawHandshake(11, TlsTestCertificateList({leaf}))),
         TLS_ALERT_HANDSHAKE_FAILURE},
        {"ServerHelloDone without a certificate", Handshake(Hello() + TlsRawHandshake(14, "")),
         TLS_ALERT_HANDSHAKE_FAILURE},
        {"a ServerKeyExchange", Handshake(Hello() + TlsRawHandshake(12, std::string(8, 'k'))),
         TLS_ALERT_UNEXPECTED_MESSAGE},
        {"a message type nobody handles", Handshake(Hello() + TlsRawHandshake(99, "")),
         TLS_ALERT_UNEXPECTED_MESSAGE},
        {"an empty certificate list", Handshake(Hello() + TlsRawHandshake(11, std::string(3, '\0'))),
         TLS_ALERT_BAD_CERTIFICATE},
        {"an EC leaf",
         Handshake(Hello() + TlsRawHandshake(11, TlsTestCertificateList({ecLeaf, TlsTestDer(chain.intermediate.get())}))),
         TLS_ALERT_UNSUPPORTED_CERTIFICATE},
        {"a certificate that is not DER",
         Handshake(Hello() + TlsRawHandshake(11, TlsTestCertificateList({std::string(40, '\x30')}))),
         TLS_ALERT_DECODE_ERROR},
        // Refused on its header, before 16 MiB are gathered.
        {"a handshake message declaring 16 MiB",
         Handshake(Hello()) + Record(22, std::string("\x0b\xff\xff\xff", 4) + std::string(16000, 'c')),
         TLS_ALERT_ILLEGAL_PARAMETER},
        {"a handshake message one byte over 64 KiB",
         Handshake(Hello()) + Record(22, std::string("\x0b\x01\x00\x01", 4) + std::string(16000, 'c')),
         TLS_ALERT_ILLEGAL_PARAMETER},
        {"an unknown content type", Record(99, "??"), TLS_ALERT_UNEXPECTED_MESSAGE},
        {"application data before the handshake", Record(23, "early"), TLS_ALERT_UNEXPECTED_MESSAGE},
        {"a record longer than 18432 bytes", std::string("\x16\x03\x03\x48\x01", 5), TLS_ALERT_RECORD_OVERFLOW},
        {"a ChangeCipherSpec of two bytes", Handshake(Hello()) + Record(20, "\x01\x01"), TLS_ALERT_DECODE_ERROR},
        {"a ChangeCipherSpec before the ServerHello", Record(20, "\x01"), TLS_ALERT_HANDSHAKE_FAILURE},
        {"another record version after the ServerHello", Handshake(Hello()) + Record(22, "\x0e\0\0\0", 1),
         TLS_ALERT_PROTOCOL_VERSION},
    };
    for (const auto& c : cases) {
        CTlsRawPeer peer;
        CTlsTestClient client;
        ASSERT_TRUE(client.Connect(peer.Port())) << c.what;
        ASSERT_TRUE(peer.Accept()) << c.what;
        ASSERT_TRUE(peer.ReadHandshake(1, nullptr)) << c.what;
        peer.SendRaw(c.bytes);
        EXPECT_EQ(peer.ReadAlert(), static_cast<int>(c.alert)) << c.what;
        EXPECT_EQ(client.error, static_cast<int>(c.alert)) << c.what;
        EXPECT_FALSE(client.complete) << c.what;
    }
}

TEST_F(TlsRawPeerTest, TheClientHelloOffersTheFourSuitesAndTheSignatureAlgorithmsItChecks) {
    CTlsRawPeer peer;
    CTlsTestClient client;
    ASSERT_TRUE(client.Connect(peer.Port()));
    ASSERT_TRUE(peer.Accept());
    std::string body;
    ASSERT_TRUE(peer.ReadHandshake(1, &body));
    // Version, random, an empty session id, the suites, one compression
    // method (none), then one extension: signature_algorithms with RSA and
    // SHA-256, SHA-384 and SHA-512, RSASSA-PSS with each, then RSA and SHA-1.
    ASSERT_EQ(body.size(), 2u + 32 + 1 + 2 + 8 + 2 + 2 + 20);
    EXPECT_EQ(body.substr(0, 2), std::string("\x03\x03", 2));
    // Offset 34 is 2 bytes of version plus 32 of random. The session id length is 0 because no
    // session was offered.
    EXPECT_EQ(body[34], '\0');
    // A length of 8 for four suites of two bytes, then one compression method, 0.
    EXPECT_EQ(body.substr(35, 12), std::string("\x00\x08\x00\x2F\x00\x35\x00\x3C\x00\x3D\x01\x00", 12));
    // Starts at 35 + 12 = 47. The lengths nest: 0x14 = 20 for the block, 0x10 = 16 for the
    // extension after its 4-byte header, 0x0e = 14 for the list of seven pairs.
    EXPECT_EQ(body.substr(47), std::string("\x00\x14\x00\x0d\x00\x10\x00\x0e\x04\x01\x05\x01\x06\x01"
                                           "\x08\x04\x08\x05\x08\x06\x02\x01",
                                           22));
}

TEST_F(TlsRawPeerTest, AResumedSessionRunsTheAbbreviatedHandshakeAndProtectsDataInEachSuite) {
    // In order, AES-128 and AES-256 with SHA-1 MACs, then both with SHA-256. Key and MAC sizes
    // differ between the suites, so the record layout is checked for each.
    for (const uint16_t suite : {0x2F, 0x35, 0x3C, 0x3D}) {
        CTlsRawPeer peer;
        CTlsTestClient client;
        OfferSession(&client);
        ASSERT_TRUE(client.Connect(peer.Port()));
        ASSERT_TRUE(peer.ResumeSession(suite, MASTER)) << suite;
        ASSERT_TRUE(client.WaitComplete()) << suite << " error " << client.error;
        EXPECT_EQ(client.suite, suite);

        // 40000 bytes go out as records of 16384, 16384 and 7232 bytes.
        const std::string data(40000, 'd');
        ASSERT_TRUE(client.Send(data));
        // TLS limits a record's plaintext to 16384 bytes, and 40000 - 2 * 16384 leaves 7232.
        for (const size_t expected : {16384u, 16384u, 7232u}) {
            TlsRawRecord record;
            ASSERT_TRUE(peer.ReadRecord(&record));
            EXPECT_EQ(record.type, 23);
            EXPECT_TRUE(record.macOk);
            EXPECT_EQ(record.fragment.size(), expected);
        }
        // Any padding length is taken, up to the longest; records come in
        // one piece.
        std::string records = peer.Protect(23, "short pad,");
        records += peer.Protect(23, " long pad", 255);
        records += peer.Protect(23, " and a middle one", 100);
        peer.SendRaw(records);
        // 10 + 9 + 17 = 36 characters, out of three records that went in one send.
        EXPECT_EQ(client.Received(36), "short pad, long pad and a middle one") << "error " << client.error;
    }
}

TEST_F(TlsRawPeerTest, DamagedProtectedRecordsEndTheSessionWithTheirAlert) {
    struct Case {
        const char* what;
        // Wrong padding, a wrong MAC and a partial block share one alert, so the reply doesn't
        // tell which it was.
        uint32_t alert;
    };
    // The order matters: the switch below picks the damage by index, so a row and its case have to
    // move together, and default serves the last row.
    const Case cases[] = {
        {"a padding byte changed", TLS_ALERT_BAD_RECORD_MAC},
        {"a MAC byte changed", TLS_ALERT_BAD_RECORD_MAC},
        {"padding that leaves no room for the MAC", TLS_ALERT_BAD_RECORD_MAC},
        {"a fragment shorter than the IV", TLS_ALERT_DECODE_ERROR},
        {"cipher text of part of a block", TLS_ALERT_BAD_RECORD_MAC},
        {"a Finished of 13 bytes", TLS_ALERT_DECODE_ERROR},
        {"a Finished of 11 bytes", TLS_ALERT_DECODE_ERROR},
        {"a Finished that does not verify", TLS_ALERT_BAD_RECORD_MAC},
    };
    for (unsigned index = 0; index < sizeof cases / sizeof cases[0]; ++index) {
        const Case& c = cases[index];
        CTlsRawPeer peer;
        CTlsTestClient client;
        OfferSession(&client);
        ASSERT_TRUE(client.Connect(peer.Port()));
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(peer.ReadHandshake(1, nullptr));
        // Echoing the offered session id is what makes the client resume. DeriveKeys needs the
        // randoms of both sides, so it follows the reading of the ClientHello.
        peer.SendHandshake(2, TlsRawServerHello(3, 3, peer.serverRandom, peer.offeredSessionId, 0x2F, 0));
        peer.DeriveKeys(0x2F, MASTER);
        // The ChangeCipherSpec itself goes out in the clear; protection starts with the record
        // after it.
        peer.SendRecord(20, "\x01");
        peer.StartWriteProtection();
        // The verify data covers the handshake messages so far, ClientHello and ServerHello, and
        // is 12 bytes long. The 4-byte header brings the message to 16.
        const std::string finished = TlsRawHandshake(20, peer.FinishedVerify("server finished"));
        std::string bytes;
        switch (index) {
            // Protect's fourth argument damages a padding byte, its fifth a MAC byte.
            case 0:
                bytes = peer.Protect(22, finished, 15, true);
                break;
            case 1:
                bytes = peer.Protect(22, finished, -1, false, true);
                break;
            // 31 padding bytes and the length byte fill the 32 bytes, leaving 0 where a SHA-1 MAC
            // needs 20.
            case 2:
                // 32 bytes that are all padding: a length byte of 31.
                bytes = peer.EncryptRaw(22, std::string(32, '\x1F'));
                break;
            // A record in these suites starts with a 16-byte IV, which 5 bytes can't hold.
            case 3:
                bytes = TlsRawRecordBytes(22, std::string(5, 'x'));
                break;
            // After the 16 bytes of IV, 33 bytes are two cipher blocks and one byte over.
            case 4:
                bytes = TlsRawRecordBytes(22, std::string(16 + 33, 'x'));
                break;
            // One extra byte makes 13, and the next case drops one for 11. Both records are
            // protected correctly, so the length is what gets them refused.
            case 5:
                bytes = peer.Protect(22, TlsRawHandshake(20, peer.FinishedVerify("server finished") + "+"));
                break;
            case 6:
                bytes = peer.Protect(22, TlsRawHandshake(20, peer.FinishedVerify("server finished").substr(1)));
                break;
            // The right length, but computed with the client's label, so only the comparison
            // fails.
            default:
                bytes = peer.Protect(22, TlsRawHandshake(20, peer.FinishedVerify("client finished")));
                break;
        }
        peer.SendRaw(bytes);
        // The client has not switched its own writing yet: its alert is plain.
        EXPECT_EQ(peer.ReadAlert(), static_cast<int>(c.alert)) << c.what;
        EXPECT_EQ(client.error, static_cast<int>(c.alert)) << c.what;
        EXPECT_FALSE(client.complete) << c.what;
    }
}

TEST_F(TlsRawPeerTest, AResumedHandshakeTakesNoKeyExchangeMessages) {
    // ServerKeyExchange, ServerHelloDone and Certificate. For a Certificate the three zero bytes
    // are an empty list, which the full handshake above answers with a bad-certificate alert; here
    // the type alone decides.
    for (const uint8_t type : {uint8_t{12}, uint8_t{14}, uint8_t{11}}) {
        CTlsRawPeer peer;
        CTlsTestClient client;
        OfferSession(&client);
        ASSERT_TRUE(client.Connect(peer.Port()));
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(peer.ReadHandshake(1, nullptr));
        peer.SendRaw(Handshake(Hello(0x2F, peer.offeredSessionId) + TlsRawHandshake(type, std::string(3, '\0'))));
        EXPECT_EQ(peer.ReadAlert(), static_cast<int>(TLS_ALERT_UNEXPECTED_MESSAGE)) << int{type};
        EXPECT_EQ(client.error, static_cast<int>(TLS_ALERT_UNEXPECTED_MESSAGE)) << int{type};
    }
}

TEST_F(TlsRawPeerTest, RecordsThatArriveWhileTheOwnerDecidesWaitAndFollowInOrder) {
    CTlsRawPeer peer;
    CTlsTestClient client;
    // Makes the client wait for Continue, so the records that arrive meanwhile have to be kept.
    client.manualContinue = true;
    OfferSession(&client);
    ASSERT_TRUE(client.Connect(peer.Port()));
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(peer.ReadHandshake(1, nullptr));
    // The ServerHello split over two records, then ChangeCipherSpec,
    // Finished and two records of data, sent a byte at a time.
    const std::string hello = TlsRawHandshake(2, TlsRawServerHello(3, 3, peer.serverRandom, peer.offeredSessionId,
                                                                   TLS_RSA_WITH_AES_128_CBC_SHA256, 0));
    // The hello goes out in raw records, so the transcript is kept up by hand. It must hold the
    // hello before the server's verify data is computed.
    peer.transcript += hello;
    // The first 7 bytes are the 4-byte handshake header and 3 bytes of the body, so the client has
    // to join the message across records.
    std::string flight = Record(22, hello.substr(0, 7)) + Record(22, hello.substr(7)) + Record(20, "\x01");
    peer.DeriveKeys(TLS_RSA_WITH_AES_128_CBC_SHA256, MASTER);
    peer.StartWriteProtection();
    const std::string finished = TlsRawHandshake(20, peer.FinishedVerify("server finished"));
    // Added after its own verify data was computed: the server's Finished doesn't cover itself,
    // but the client's covers it.
    peer.transcript += finished;
    // The MAC of a protected record includes a running sequence number, so Protect has to be
    // called in sending order.
    flight += peer.Protect(22, finished);
    flight += peer.Protect(23, "first ");
    flight += peer.Protect(23, "second");
    for (const char byte : flight)
        peer.SendRaw(std::string(1, byte));

    ASSERT_TRUE(TestWaitUntil([&] { return client.keyExchangeDone.load(); }));
    // Nothing is delivered while the owner has not continued.
    EXPECT_EQ(client.Received(0), "");
    EXPECT_FALSE(client.complete);
    client.Session()->Continue();
    ASSERT_TRUE(client.WaitComplete());
    EXPECT_EQ(client.Received(12), "first second");
    TlsRawRecord record;
    ASSERT_TRUE(peer.ReadRecord(&record));
    EXPECT_EQ(record.type, 20);
    // Switched on once the client's ChangeCipherSpec has been read, as the Finished behind it is
    // the client's first encrypted record.
    peer.StartReadProtection();
    // Computed before the client's Finished is read, so that message can't get into the transcript
    // it is checked against.
    const std::string expected = peer.FinishedVerify("client finished");
    std::string body;
    ASSERT_TRUE(peer.ReadHandshake(20, &body));
    EXPECT_EQ(body, expected);
}

TEST_F(TlsRawPeerTest, DataTheOwnerSendsDuringTheHandshakeFollowsTheFinished) {
    CTlsRawPeer peer;
    CTlsTestClient client;
    OfferSession(&client);
    client.beforeHandshake = "queued";
    ASSERT_TRUE(client.Connect(peer.Port()));
    ASSERT_TRUE(peer.ResumeSession(TLS_RSA_WITH_AES_256_CBC_SHA, MASTER));
    TlsRawRecord record;
    ASSERT_TRUE(peer.ReadRecord(&record));
    EXPECT_EQ(record.type, 23);
    // A valid MAC shows that the text waited for the new keys instead of going out in plain.
    EXPECT_TRUE(record.macOk);
    EXPECT_EQ(record.fragment, "queued");
}

TEST_F(TlsRawPeerTest, ADamagedRecordAfterTheHandshakeEndsTheSessionAndNothingAfterItArrives) {
    CTlsRawPeer peer;
    CTlsTestClient client;
    OfferSession(&client);
    ASSERT_TRUE(client.Connect(peer.Port()));
    ASSERT_TRUE(peer.ResumeSession(TLS_RSA_WITH_AES_128_CBC_SHA, MASTER));
    ASSERT_TRUE(client.WaitComplete());
    std::string records = peer.Protect(23, "kept ");
    // Damages the MAC, as in the table above. A good record follows in the same send, so the
    // client may already hold it when it refuses this one.
    records += peer.Protect(23, "damaged", -1, false, true);
    records += peer.Protect(23, "dropped");
    peer.SendRaw(records);
    // The client's alert is protected now; the peer reads through it.
    EXPECT_EQ(peer.ReadAlert(), static_cast<int>(TLS_ALERT_BAD_RECORD_MAC));
    EXPECT_EQ(client.error, static_cast<int>(TLS_ALERT_BAD_RECORD_MAC));
    EXPECT_EQ(client.Received(5), "kept ");
    EXPECT_FALSE(client.Send("after the fault"));
}

TEST_F(TlsRawPeerTest, AFatalAlertFromTheServerClosesTheLink) {
    CTlsRawPeer peer;
    CTlsTestClient client;
    ASSERT_TRUE(client.Connect(peer.Port()));
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(peer.ReadHandshake(1, nullptr));
    // Level 2 is fatal, and 0x28 = 40 is handshake_failure.
    peer.SendRaw(Record(21, std::string("\x02\x28", 2)));
    EXPECT_TRUE(peer.WaitClosed());
    // An alert received goes to peerAlert; error, used above, holds the one the client raised.
    EXPECT_EQ(client.peerAlert, static_cast<int>(TLS_ALERT_HANDSHAKE_FAILURE));
    ASSERT_TRUE(TestWaitUntil([&] { return client.closed.load(); }));
}

TEST_F(TlsRawPeerTest, AHandshakeThatDoesNotCompleteInSixtySecondsEndsTheLink) {
    // Created before Connect so that the handshake timeout counts on this clock: from 100000, the
    // moves below reach 159000 and then 160000.
    CFakeClock clock(100000);
    CTlsRawPeer peer;
    CTlsTestClient client;
    ASSERT_TRUE(client.Connect(peer.Port()));
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(peer.ReadHandshake(1, nullptr));
    CFakeClock::AdvanceMs(TLS_HANDSHAKE_TIMEOUT_MS - 1000);
    TimerWake();
    EXPECT_FALSE(peer.WaitClosed(200));
    CFakeClock::AdvanceMs(1000);
    TimerWake();
    EXPECT_TRUE(peer.WaitClosed());
    ASSERT_TRUE(TestWaitUntil([&] { return client.disconnected.load(); }));
    EXPECT_FALSE(client.complete);
}

}  // namespace TlsRawPeerTestLocal
