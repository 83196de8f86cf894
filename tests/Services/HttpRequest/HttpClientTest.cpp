#include "Services/HttpRequest/HttpRequest.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Process.h"
#include "Services/InetMsg/InetMsg.h"
#include "tests/Peers/HttpPeer.h"
#include "tests/Peers/TcpPeer.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestTempFolder.h"

namespace {

// Records what one request heard. Collects the body through the standard
// collector unless told to keep the raw calls only.
class CTestNotify final : public IHttpNotify {
public:
    explicit CTestNotify(uint32_t maxBytes = UINT32_MAX) : m_maxBytes(maxBytes) {}

    void AddRef() override { ++m_refs; }
    void Release() override { --m_refs; }
    void OnResponse(CInetMsg* response, CChunkedBuffer* body) override {
        std::lock_guard<std::mutex> lock(m_lock);
        status = response->GetStatusCode();
        this->body.resize(body->Count());
        body->CopyOut(this->body.data(), 0, body->Count());
        done = true;
    }
    void OnError(const StsError& error) override {
        std::lock_guard<std::mutex> lock(m_lock);
        errors.push_back(error.code);
        done = true;
    }
    bool OnData(CChunkedBuffer* buffer, CInetMsg* response, const uint8_t* bytes, uint32_t count,
                uint32_t flags) override {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            calls.push_back({flags, std::string(reinterpret_cast<const char*>(bytes), count)});
        }
        return HttpCollectResponse(this, buffer, response, bytes, count, flags, m_maxBytes);
    }

    bool Done() const { return done.load(); }
    size_t BodyBytes() {
        std::lock_guard<std::mutex> lock(m_lock);
        size_t bytes = 0;
        for (const auto& call : calls)
            bytes += call.bytes.size();
        return bytes;
    }
    bool Idle() const { return done.load() && m_refs.load() == 0; }
    std::vector<uint32_t> Errors() {
        std::lock_guard<std::mutex> lock(m_lock);
        return errors;
    }
    // The flags of every OnData call.
    std::vector<uint32_t> Flags() {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<uint32_t> flags;
        for (const auto& call : calls)
            flags.push_back(call.flags);
        return flags;
    }

    struct Call {
        uint32_t flags;
        std::string bytes;
    };
    std::atomic<bool> done{false};
    uint32_t status = 0;
    std::string body;
    std::vector<uint32_t> errors;
    std::vector<Call> calls;

private:
    std::atomic<int> m_refs{0};
    std::mutex m_lock;
    uint32_t m_maxBytes;
};

class HttpClientTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        HttpRequestStartup();
    }
    void TearDown() override {
        HttpCloseAll();
        ASSERT_TRUE(TestWaitUntil([] { return HttpGetCounters().clients == 0 && HttpGetCounters().connections == 0; }));
        TestPlatformFixture::TearDown();
    }

    static CHttpClient* Create(std::vector<std::string> hosts, unsigned limit = HTTP_DEFAULT_CONNECTION_LIMIT,
                               bool removeSlow = false) {
        std::vector<const char*> names;
        for (const std::string& host : hosts)
            names.push_back(host.c_str());
        return HttpClientCreate(static_cast<unsigned>(names.size()), names.data(), "content.example.", limit,
                                removeSlow);
    }

    static void Get(CHttpClient* client, const char* path, CTestNotify* notify, uint32_t timeoutMs = 20000) {
        HttpRequestDesc desc;
        HttpRequestDescInit(&desc, path);
        desc.timeoutMs = timeoutMs;
        client->SendRequest(desc, notify);
    }

    static bool WaitAll(std::vector<CTestNotify>& notifies) {
        return TestWaitUntil([&] {
            for (const CTestNotify& notify : notifies) {
                if (!notify.Idle())
                    return false;
            }
            return true;
        });
    }
};

std::string Pattern(size_t size, unsigned seed) {
    std::string text(size, 0);
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
    return text;
}

}  // namespace

TEST_F(HttpClientTest, ParallelGetsAcrossTwoAddressesWithChunksAndA404) {
    CHttpPeer first("127.0.0.2");
    CHttpPeer second("127.0.0.3");
    ASSERT_TRUE(first.Valid() && second.Valid());
    // A link that is idle again takes the next request itself: the answers
    // wait until both addresses have one, so that the first link is still
    // busy when the next request asks for a link of its own.
    const auto bothAsked = [&first, &second] {
        TestWaitUntil([&] { return first.Requests() > 0 && second.Requests() > 0; });
    };
    for (CHttpPeer* peer : {&first, &second}) {
        for (unsigned i = 0; i < 6; ++i) {
            HttpPeerRoute route;
            route.body = Pattern(30000 + i * 1000, i);
            route.chunked = i % 2 == 1;
            route.chunks = {1000, 7, 4096};
            route.before = bothAsked;
            peer->SetRoute("/file/" + std::to_string(i), route);
        }
    }
    CHttpClient* client = Create({first.HostPort(), second.HostPort()}, 3);
    std::vector<CTestNotify> notifies(7);
    for (unsigned i = 0; i < 6; ++i)
        Get(client, ("/file/" + std::to_string(i)).c_str(), &notifies[i]);
    Get(client, "/missing", &notifies[6]);
    ASSERT_TRUE(WaitAll(notifies));
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(notifies[i].status, 200u) << i;
        EXPECT_TRUE(notifies[i].body == Pattern(30000 + i * 1000, i)) << i;
    }
    EXPECT_EQ(notifies[6].Errors(), std::vector<uint32_t>{HTTP_ERROR_NOT_FOUND});
    // Both addresses served, within the connection limit.
    EXPECT_GT(first.Requests(), 0u);
    EXPECT_GT(second.Requests(), 0u);
    EXPECT_LE(first.Connections() + second.Connections(), 3u);
    const std::string head = first.Heads()[0];
    EXPECT_EQ(head.rfind("GET /", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nHost: content.example\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nConnection: keep-alive\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nContent-Length: 0\r\n"), std::string::npos) << head;
    client->Release();
}

TEST_F(HttpClientTest, ChunkedBodiesReachTheNotifyPieceByPiece) {
    CHttpPeer peer;
    HttpPeerRoute route;
    route.body = "hello";
    route.chunked = true;
    route.chunkExtension = ";name=\"value\"";
    route.trailers = {"X-Checksum: 1234", "X-Other: 5"};
    peer.SetRoute("/chunks", route);
    HttpPeerRoute empty;
    peer.SetRoute("/empty", empty);
    HttpPeerRoute unbounded;
    unbounded.body = "ignored tail";
    unbounded.noLength = true;
    peer.SetRoute("/unbounded", unbounded);
    // One link at most: a request made as the last one completes waits for
    // the link to come back rather than opening one of its own, so the peer's
    // count tells reuse from a new link.
    CHttpClient* client = Create({peer.HostPort()}, 1);

    std::vector<CTestNotify> notifies(3);
    Get(client, "/chunks", &notifies[0]);
    ASSERT_TRUE(TestWaitUntil([&] { return notifies[0].Idle(); }));
    EXPECT_EQ(notifies[0].Flags(), (std::vector<uint32_t>{HTTP_DATA_HEAD, 0, HTTP_DATA_COMPLETE}));
    EXPECT_EQ(notifies[0].calls[1].bytes, "hello");
    EXPECT_EQ(notifies[0].body, "hello");
    // A head-only response: one call with both flags.
    Get(client, "/empty", &notifies[1]);
    ASSERT_TRUE(TestWaitUntil([&] { return notifies[1].Idle(); }));
    EXPECT_EQ(notifies[1].Flags(), std::vector<uint32_t>{HTTP_DATA_HEAD | HTTP_DATA_COMPLETE});
    EXPECT_EQ(peer.Connections(), 1u);
    // Neither a length nor chunks: the body is not read and the link not kept.
    Get(client, "/unbounded", &notifies[2]);
    ASSERT_TRUE(TestWaitUntil([&] { return notifies[2].Idle(); }));
    EXPECT_EQ(notifies[2].Flags(), std::vector<uint32_t>{HTTP_DATA_HEAD | HTTP_DATA_COMPLETE});
    EXPECT_EQ(notifies[2].body, "");
    CTestNotify after;
    Get(client, "/empty", &after);
    ASSERT_TRUE(TestWaitUntil([&] { return after.Idle(); }));
    EXPECT_EQ(after.status, 200u);
    EXPECT_EQ(peer.Connections(), 2u);
    client->Release();
}

TEST_F(HttpClientTest, KeepAliveIsReusedAndConnectionCloseIsNot) {
    CHttpPeer peer;
    HttpPeerRoute keep;
    keep.body = "kept";
    peer.SetRoute("/keep", keep);
    HttpPeerRoute close;
    close.body = "closing";
    close.close = true;
    peer.SetRoute("/close", close);
    CHttpClient* client = Create({peer.HostPort()}, 1);
    const char* paths[] = {"/keep", "/keep", "/close", "/keep", "/keep"};
    const unsigned connections[] = {1, 1, 1, 2, 2};
    for (unsigned i = 0; i < 5; ++i) {
        CTestNotify notify;
        Get(client, paths[i], &notify);
        ASSERT_TRUE(TestWaitUntil([&] { return notify.Idle(); }));
        EXPECT_EQ(notify.status, 200u) << i;
        EXPECT_EQ(peer.Connections(), connections[i]) << i;
    }
    client->Release();
}

TEST_F(HttpClientTest, StatusErrorsAndTheBodyCap) {
    CLogCapture log;
    CHttpPeer peer;
    HttpPeerRoute failing;
    failing.status = 500;
    failing.reason = "Internal Server Error";
    failing.body = "broken";
    peer.SetRoute("/fail", failing);
    HttpPeerRoute big;
    big.body = Pattern(100000, 3);
    peer.SetRoute("/big", big);
    CHttpClient* client = Create({peer.HostPort()});
    CTestNotify error;
    Get(client, "/fail", &error);
    CTestNotify missing;
    Get(client, "/nothing", &missing);
    CTestNotify capped(65536);
    Get(client, "/big", &capped);
    // An error's body is not held: its status is what a small cap hears.
    CTestNotify cappedError(4);
    Get(client, "/fail", &cappedError);
    ASSERT_TRUE(TestWaitUntil([&] { return error.Idle() && missing.Idle() && capped.Idle() && cappedError.Idle(); }));
    EXPECT_EQ(error.Errors(), std::vector<uint32_t>{HTTP_ERROR_STATUS});
    EXPECT_EQ(cappedError.Errors(), std::vector<uint32_t>{HTTP_ERROR_STATUS});
    EXPECT_EQ(missing.Errors(), std::vector<uint32_t>{HTTP_ERROR_NOT_FOUND});
    EXPECT_EQ(capped.Errors(), std::vector<uint32_t>{HTTP_ERROR_TOO_LARGE});
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged |= line.find("HTTP error status code 500 {Internal Server Error}") != std::string::npos;
    EXPECT_TRUE(logged);
    // The address keeps serving: a dropped response is not a fault of it.
    CTestNotify after;
    Get(client, "/fail", &after);
    ASSERT_TRUE(TestWaitUntil([&] { return after.Idle(); }));
    NetAddress address;
    uint32_t failures = 9;
    EXPECT_EQ(HttpClientGetAddresses(client, 1, &address, &failures), 1u);
    EXPECT_EQ(failures, 0u);
    client->Release();
}

TEST_F(HttpClientTest, SilenceTimesOutButASlowDripDoesNot) {
    CHttpPeer peer;
    HttpPeerRoute silent;
    silent.silent = true;
    peer.SetRoute("/silent", silent);
    HttpPeerRoute drip;
    drip.body = Pattern(40, 1);
    drip.dripBytes = 8;
    drip.dripMs = 60;
    peer.SetRoute("/drip", drip);
    CHttpClient* client = Create({peer.HostPort()}, 2);
    CTestNotify quiet;
    Get(client, "/silent", &quiet, 300);
    CTestNotify slow;
    Get(client, "/drip", &slow, 2000);
    ASSERT_TRUE(TestWaitUntil([&] { return quiet.Idle() && slow.Idle(); }));
    EXPECT_EQ(quiet.Errors(), std::vector<uint32_t>{HTTP_ERROR_TIMEOUT});
    EXPECT_EQ(slow.status, 200u);
    EXPECT_EQ(slow.body, drip.body);
    peer.Release();
    client->Release();
}

TEST_F(HttpClientTest, AnAddressThatFailsThreeTimesLeavesThePool) {
    CLogCapture log;
    // A port that refuses: a listener opened and closed again.
    uint16_t refused;
    {
        CTcpPeerListener listener;
        refused = listener.Port();
    }
    CHttpClient* client = Create({"127.0.0.1:" + std::to_string(refused)}, 1);
    std::vector<CTestNotify> notifies(4);
    for (CTestNotify& notify : notifies)
        Get(client, "/x", &notify);
    ASSERT_TRUE(WaitAll(notifies));
    // The first request waits in the queue through the failures; a later one
    // may find the client closed already.
    EXPECT_EQ(notifies[0].Errors(), std::vector<uint32_t>{HTTP_ERROR_CONNECTION});
    for (CTestNotify& notify : notifies) {
        ASSERT_EQ(notify.Errors().size(), 1u);
        EXPECT_TRUE(notify.Errors()[0] == HTTP_ERROR_CONNECTION || notify.Errors()[0] == HTTP_ERROR_CLOSED);
    }
    EXPECT_TRUE(client->IsClosed());
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged |= line.find("Removing faulty IP {127.0.0.1:" + std::to_string(refused) + "} from IP pool.") !=
                  std::string::npos;
    EXPECT_TRUE(logged);
    client->Release();
}

TEST_F(HttpClientTest, ABadResponseEndsTheLinkAndCountsAgainstTheAddress) {
    // Not a chunk size, and a size beyond 32 bits.
    const char* const bodies[] = {"zz\r\n", "100000000\r\n"};
    for (const char* body : bodies) {
        CHttpPeer peer;
        HttpPeerRoute bad;
        bad.headers = {"Transfer-Encoding: chunked"};
        bad.noLength = true;
        bad.body = body;
        peer.SetRoute("/bad", bad);
        CHttpClient* client = Create({peer.HostPort()});
        CTestNotify notify;
        Get(client, "/bad", &notify);
        ASSERT_TRUE(TestWaitUntil([&] { return notify.Idle(); }));
        EXPECT_EQ(notify.Errors(), std::vector<uint32_t>{HTTP_ERROR_CONNECTION}) << body;
        NetAddress address;
        uint32_t failures = 0;
        ASSERT_EQ(HttpClientGetAddresses(client, 1, &address, &failures), 1u);
        EXPECT_EQ(failures, 1u) << body;
        client->Release();
    }
}

TEST_F(HttpClientTest, TheConnectionLimitHoldsForManyRequests) {
    CHttpPeer first("127.0.0.4");
    CHttpPeer second("127.0.0.5");
    HttpPeerRoute route;
    route.body = Pattern(5000, 2);
    route.dripBytes = 2000;
    route.dripMs = 5;
    first.SetRoute("/f", route);
    second.SetRoute("/f", route);
    CHttpClient* client = Create({first.HostPort(), second.HostPort()}, 8);
    std::vector<CTestNotify> notifies(20);
    for (CTestNotify& notify : notifies)
        Get(client, "/f", &notify);
    ASSERT_TRUE(WaitAll(notifies));
    for (CTestNotify& notify : notifies)
        EXPECT_TRUE(notify.body == route.body);
    EXPECT_LE(first.Connections() + second.Connections(), 8u);
    EXPECT_EQ(first.Requests() + second.Requests(), 20u);
    client->Release();
}

TEST_F(HttpClientTest, TheSlowAddressIsEvictedAndItsLinksDropped) {
    // Rates are measured on the program's clock, which the test sets: each
    // address receives all but its last bytes at once, then 31 s pass and
    // the last bytes come. The fast address sends 400000 bytes, the slow one
    // 90000 (less than a quarter: evicted) or 110000 (kept). The link that
    // connects first takes the first request, so either request may reach
    // either address: the waits and checks go by what each notify heard.
    for (const bool evicted : {true, false}) {
        CLogCapture log;
        // The clock only moves forward: connects in flight keep deadlines on it.
        static uint32_t s_fakeStart = 0;
        const uint32_t real = TimeGetMsRaw();
        s_fakeStart = static_cast<int32_t>(real - s_fakeStart) > 0 ? real : s_fakeStart;
        CFakeClock clock(s_fakeStart);
        // Before the peers, whose threads wait on them until they go.
        std::vector<CTestNotify> notifies(2);
        std::atomic<bool> abandoned{false};
        CHttpPeer fast("127.0.0.6");
        CHttpPeer slow("127.0.0.7");
        HttpPeerRoute fastRoute;
        fastRoute.body = Pattern(400000, 1);
        fastRoute.dripBytes = 399990;
        const size_t slowBytes = evicted ? 90000 : 110000;
        // Each last piece is the few bytes the head shifted out of the first.
        fastRoute.beforePiece = [&](size_t) {
            TestWaitUntil([&] {
                const size_t a = notifies[0].BodyBytes();
                const size_t b = notifies[1].BodyBytes();
                return abandoned.load() ||
                       (std::max(a, b) + 100 >= 400000 && std::min(a, b) + 100 >= slowBytes);
            });
            CFakeClock::AdvanceMs(31000);
        };
        fast.SetRoute("/f", fastRoute);
        HttpPeerRoute slowRoute;
        slowRoute.body = Pattern(slowBytes, 2);
        slowRoute.dripBytes = slowRoute.body.size();
        // Only the fast address's answer can be complete before this one's.
        slowRoute.beforePiece = [&](size_t) {
            TestWaitUntil([&] { return abandoned.load() || notifies[0].Idle() || notifies[1].Idle(); });
        };
        slow.SetRoute("/f", slowRoute);
        CHttpClient* client = Create({fast.HostPort(), slow.HostPort()}, 2, true);
        // A failed check returns from here: the links still deliver to the
        // notifies until they are closed, and the client must go with them,
        // or every later test finds it still registered.
        struct CloseOnFailure {
            CHttpClient* client;
            std::atomic<bool>* abandoned;
            bool armed = true;
            ~CloseOnFailure() {
                if (!armed)
                    return;
                abandoned->store(true);
                HttpCloseAll();
                client->Release();
                TestWaitUntil([] { return HttpGetCounters().clients == 0 && HttpGetCounters().connections == 0; });
            }
        } closeOnFailure{client, &abandoned};
        // Both addresses must be in the pool before the requests go out, or
        // both connections open to the one looked up first.
        ASSERT_TRUE(TestWaitUntil([&] {
            NetAddress pooled[2];
            return HttpClientGetAddresses(client, 2, pooled, nullptr) == 2;
        }));
        Get(client, "/f", &notifies[0], 600000);
        Get(client, "/f", &notifies[1], 600000);
        ASSERT_TRUE(WaitAll(notifies));
        const std::set<std::string> bodies = {notifies[0].body, notifies[1].body};
        EXPECT_TRUE(bodies == (std::set<std::string>{fastRoute.body, slowRoute.body}));
        EXPECT_EQ(fast.Requests(), 1u);
        EXPECT_EQ(slow.Requests(), 1u);
        NetAddress addresses[2];
        EXPECT_EQ(HttpClientGetAddresses(client, 2, addresses, nullptr), evicted ? 1u : 2u);
        bool removed = false;
        bool dropped = false;
        ASSERT_TRUE(TestWaitUntil([&] {
            for (const std::string& line : CLogCapture::Take()) {
                removed |= line.find("Removing slow IP {" + slow.HostPort() + "}") != std::string::npos;
                dropped |= line.find("Forcing disconnect on {" + slow.HostPort() + "}, reason: 7.") != std::string::npos;
            }
            return !evicted || (removed && dropped);
        }));
        EXPECT_EQ(removed, evicted);
        closeOnFailure.armed = false;
        client->Release();
        HttpCloseAll();
        ASSERT_TRUE(TestWaitUntil([] { return HttpGetCounters().clients == 0 && HttpGetCounters().connections == 0; }));
        HttpRequestStartup();
        s_fakeStart = CFakeClock::Ms() + 1;
    }
}

TEST_F(HttpClientTest, AClosedClientFailsAtOnceAndShutdownWaits) {
    CHttpPeer peer;
    CHttpClient* client = Create({peer.HostPort()});
    client->Close();
    CTestNotify notify;
    client->SendGet("/x", &notify);
    EXPECT_TRUE(notify.Done());
    EXPECT_EQ(notify.Errors(), std::vector<uint32_t>{HTTP_ERROR_CLOSED});
    client->Release();
    EXPECT_TRUE(HttpShutdown(5000));
    // After shutdown a new client is closed from the start.
    CHttpClient* late = Create({peer.HostPort()});
    EXPECT_TRUE(late->IsClosed());
    late->Release();
}

TEST_F(HttpClientTest, CookiesAndHeadersAreSent) {
    CHttpPeer peer;
    HttpPeerRoute route;
    peer.SetRoute("/c%20d?x=1", route);
    CHttpClient* client = Create({peer.HostPort()});
    HttpRequestDesc desc;
    HttpRequestDescInit(&desc, "/c d?x=1");
    HttpRequestDescSetCookieText(&desc, "auth=token");
    HttpRequestDescAddHeader(&desc, "Range", "bytes=0-9");
    HttpRequestDescAddHeader(&desc, "X-Evil", "a\r\nInjected: 1");
    CTestNotify notify;
    client->SendRequest(desc, &notify);
    ASSERT_TRUE(TestWaitUntil([&] { return notify.Idle(); }));
    EXPECT_EQ(notify.status, 200u);
    const std::string head = peer.Heads()[0];
    EXPECT_EQ(head.rfind("GET /c%20d?x=1 HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nCookie: auth=token\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nRange: bytes=0-9\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("Injected"), std::string::npos) << head;
    client->Release();
}

TEST_F(HttpClientTest, DownloadsFromDebiansHttpServer) {
    // python3's http.server serves a folder the test fills; it speaks
    // HTTP/1.0 and ends every link after its response.
    CTestTempFolder folder;
    const std::string big = Pattern(300000, 5);
    {
        std::ofstream(folder.Path() + "/big.bin", std::ios::binary) << big;
        std::ofstream(folder.Path() + "/small.txt", std::ios::binary) << "small file\n";
    }
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    CFd readEnd(pipeFds[0]);
    CFd writeEnd(pipeFds[1]);
    const char* argv[] = {"python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                          "--directory", folder.Path().c_str(), nullptr};
    const int stdio[3] = {-1, writeEnd.Get(), writeEnd.Get()};
    CProcess server;
    ASSERT_TRUE(ProcessSpawnStdio("/usr/bin/python3", argv, stdio, &server));
    writeEnd.Reset();
    // "Serving HTTP on 127.0.0.1 port 41234 (http://127.0.0.1:41234/) ..."
    std::string banner;
    while (banner.find(") ...") == std::string::npos) {
        char chunk[256];
        const ssize_t got = read(readEnd.Get(), chunk, sizeof chunk);
        ASSERT_GT(got, 0) << banner;
        banner.append(chunk, static_cast<size_t>(got));
    }
    const size_t at = banner.find(" port ");
    ASSERT_NE(at, std::string::npos) << banner;
    const std::string port = std::to_string(std::stoul(banner.substr(at + 6)));

    CHttpClient* client = Create({"127.0.0.1:" + port}, 2);
    std::vector<CTestNotify> notifies(4);
    Get(client, "/big.bin", &notifies[0]);
    Get(client, "/small.txt", &notifies[1]);
    Get(client, "/missing.bin", &notifies[2]);
    Get(client, "/small.txt", &notifies[3]);
    ASSERT_TRUE(WaitAll(notifies));
    EXPECT_EQ(notifies[0].status, 200u);
    EXPECT_TRUE(notifies[0].body == big);
    EXPECT_EQ(notifies[1].body, "small file\n");
    EXPECT_EQ(notifies[2].Errors(), std::vector<uint32_t>{HTTP_ERROR_NOT_FOUND});
    EXPECT_EQ(notifies[3].body, "small file\n");
    // Links the server ended after each answer are no fault of its address.
    NetAddress address;
    uint32_t failures = 9;
    ASSERT_EQ(HttpClientGetAddresses(client, 1, &address, &failures), 1u);
    EXPECT_EQ(failures, 0u);
    client->Release();
}

TEST_F(HttpClientTest, InterimRepliesAreSkippedAndTheFinalOneAnswers) {
    CHttpPeer peer;
    HttpPeerRoute hinted;
    hinted.interim = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n";
    hinted.body = "the final body";
    peer.SetRoute("/hinted", hinted);
    HttpPeerRoute plain;
    plain.body = "next";
    peer.SetRoute("/next", plain);
    HttpPeerRoute switching;
    switching.interim = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: other\r\n\r\n";
    switching.body = "never read";
    peer.SetRoute("/switch", switching);
    CHttpClient* client = Create({peer.HostPort()}, 1);
    CTestNotify first;
    Get(client, "/hinted", &first);
    ASSERT_TRUE(TestWaitUntil([&] { return first.Idle(); }));
    EXPECT_EQ(first.status, 200u);
    EXPECT_EQ(first.body, hinted.body);
    // One head: the interim ones never reach the notify.
    EXPECT_EQ(first.Flags(), (std::vector<uint32_t>{HTTP_DATA_HEAD, HTTP_DATA_COMPLETE}));
    // The link stays in step for the next request.
    CTestNotify second;
    Get(client, "/next", &second);
    ASSERT_TRUE(TestWaitUntil([&] { return second.Idle(); }));
    EXPECT_EQ(second.body, "next");
    EXPECT_EQ(peer.Connections(), 1u);
    // A protocol switch nobody asked for ends the link.
    CTestNotify third;
    Get(client, "/switch", &third);
    ASSERT_TRUE(TestWaitUntil([&] { return third.Idle(); }));
    EXPECT_EQ(third.Errors(), std::vector<uint32_t>{HTTP_ERROR_CONNECTION});
    client->Release();
}

TEST_F(HttpClientTest, BodilessRepliesCompleteOnTheirHeadWhateverLengthTheyDeclare) {
    CHttpPeer peer;
    HttpPeerRoute notModified;
    notModified.status = 304;
    notModified.reason = "Not Modified";
    notModified.declaredLength = 5000;
    peer.SetRoute("/304", notModified);
    HttpPeerRoute noContent;
    noContent.status = 204;
    noContent.reason = "No Content";
    noContent.declaredLength = 10;
    peer.SetRoute("/204", noContent);
    HttpPeerRoute chunkedNotModified;
    chunkedNotModified.status = 304;
    chunkedNotModified.reason = "Not Modified";
    chunkedNotModified.noLength = true;
    chunkedNotModified.headers = {"Transfer-Encoding: chunked"};
    peer.SetRoute("/304-chunked", chunkedNotModified);
    HttpPeerRoute plain;
    plain.body = "after";
    peer.SetRoute("/after", plain);
    CHttpClient* client = Create({peer.HostPort()}, 1);
    for (const char* path : {"/304", "/204", "/after", "/304-chunked"}) {
        CTestNotify notify;
        // A wait for a body that never comes would end in this time-out.
        Get(client, path, &notify, 3000);
        ASSERT_TRUE(TestWaitUntil([&] { return notify.Idle(); })) << path;
        if (!std::strcmp(path, "/after")) {
            EXPECT_EQ(notify.body, "after");
            continue;
        }
        EXPECT_EQ(notify.Flags(), std::vector<uint32_t>{HTTP_DATA_HEAD | HTTP_DATA_COMPLETE}) << path;
        EXPECT_EQ(notify.Errors(), std::vector<uint32_t>{HTTP_ERROR_STATUS}) << path;
    }
    // All on one link until the one that closes.
    EXPECT_EQ(peer.Connections(), 1u);
    client->Release();
}

TEST_F(HttpClientTest, ATransferCodingOtherThanChunkedIsRefusedAndTheLinkNotReused) {
    const struct {
        const char* what;
        std::vector<std::string> headers;
        bool noLength;
    } cases[] = {
        {"gzip beside a length", {"Transfer-Encoding: gzip"}, false},
        {"gzip without a length", {"Transfer-Encoding: gzip"}, true},
        {"chunked, then gzip", {"Transfer-Encoding: chunked, gzip"}, false},
        {"gzip, then chunked", {"Transfer-Encoding: gzip", "Transfer-Encoding: chunked"}, true},
    };
    for (const auto& c : cases) {
        CHttpPeer peer;
        HttpPeerRoute coded;
        coded.headers = c.headers;
        coded.noLength = c.noLength;
        // Bytes that read as a response head if the link were reused.
        coded.body = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nforged";
        peer.SetRoute("/coded", coded);
        HttpPeerRoute plain;
        plain.body = "genuine";
        peer.SetRoute("/next", plain);
        CHttpClient* client = Create({peer.HostPort()}, 1);
        CTestNotify first;
        Get(client, "/coded", &first, 3000);
        ASSERT_TRUE(TestWaitUntil([&] { return first.Idle(); })) << c.what;
        EXPECT_EQ(first.Errors(), std::vector<uint32_t>{HTTP_ERROR_CONNECTION}) << c.what;
        CTestNotify second;
        Get(client, "/next", &second, 3000);
        ASSERT_TRUE(TestWaitUntil([&] { return second.Idle(); })) << c.what;
        EXPECT_EQ(second.status, 200u) << c.what;
        EXPECT_EQ(second.body, "genuine") << c.what;
        client->Release();
    }
}

TEST_F(HttpClientTest, ALinkTheReplyLeavesInDoubtIsNotReused) {
    // Chunks beside a length are read by their chunks; a reply that says
    // close ends its link here even while the server keeps it open. Either
    // way the next request, with one link allowed, gets a new one.
    HttpPeerRoute both;
    both.chunked = true;
    both.body = "chunked body";
    both.headers = {"Content-Length: 3"};
    HttpPeerRoute closing;
    closing.body = "last on this link";
    closing.headers = {"Connection: close"};
    const struct {
        const char* what;
        HttpPeerRoute route;
    } cases[] = {{"chunks beside a length", both}, {"close said, the link kept open", closing}};
    for (const auto& c : cases) {
        CHttpPeer peer;
        peer.SetRoute("/first", c.route);
        HttpPeerRoute plain;
        plain.body = "next";
        peer.SetRoute("/next", plain);
        CHttpClient* client = Create({peer.HostPort()}, 1);
        for (const char* path : {"/first", "/next"}) {
            CTestNotify notify;
            Get(client, path, &notify, 3000);
            ASSERT_TRUE(TestWaitUntil([&] { return notify.Idle(); })) << c.what << " " << path;
            EXPECT_EQ(notify.status, 200u) << c.what << " " << path;
            EXPECT_EQ(notify.body, std::strcmp(path, "/next") ? c.route.body : plain.body) << c.what << " " << path;
        }
        EXPECT_EQ(peer.Connections(), 2u) << c.what;
        client->Release();
    }
}

TEST_F(HttpClientTest, AResponseThatDripsPastItsDeadlineFails) {
    EXPECT_EQ(HttpGetResponseDeadline(), HTTP_DEFAULT_DEADLINE_MS);
    CLogCapture log;
    CHttpPeer peer;
    // A byte every 40 ms: never silent for the time-out, 10 s in all.
    HttpPeerRoute drip;
    drip.body = Pattern(200, 2);
    drip.dripBytes = 1;
    drip.dripMs = 40;
    peer.SetRoute("/drip", drip);
    HttpPeerRoute quick;
    quick.body = "in time";
    peer.SetRoute("/quick", quick);
    CHttpClient* client = Create({peer.HostPort()}, 2);
    HttpSetResponseDeadline(600);
    CTestNotify dripping;
    Get(client, "/drip", &dripping, 5000);
    CTestNotify inTime;
    Get(client, "/quick", &inTime, 5000);
    HttpSetResponseDeadline(HTTP_DEFAULT_DEADLINE_MS);
    ASSERT_TRUE(TestWaitUntil([&] { return dripping.Idle() && inTime.Idle(); }));
    EXPECT_EQ(dripping.Errors(), std::vector<uint32_t>{HTTP_ERROR_TIMEOUT});
    EXPECT_LT(dripping.BodyBytes(), drip.body.size());
    EXPECT_EQ(inTime.body, "in time");
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged |= line.find("still incomplete after 600 ms") != std::string::npos;
    EXPECT_TRUE(logged);
    peer.Release();
    client->Release();
}

TEST_F(HttpClientTest, AnAnswerNobodyAskedForEndsTheLinkAndNeverAnswersTheNextRequest) {
    // After its genuine answer a server sends one more on the kept link: in
    // the same read, at the end of a full read buffer (the next read holds
    // only the extra answer), or after a pause while the link is idle. The
    // next request, queued behind or made later, gets its own answer on a
    // new link.
    const std::string extra = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nworld";
    // "HTTP/1.1 200 OK\r\nContent-Length: 2879\r\n\r\n" is 41 bytes: with
    // the body, two read buffers of 1460 bytes exactly.
    const size_t fillsTwoBuffers = 2 * 1460 - 41;
    const struct {
        const char* what;
        size_t bodyBytes;
        bool queued;
        bool pause;
    } cases[] = {
        {"in the same read", 5, false, false},
        {"in the same read, the next request queued", 5, true, false},
        {"after a full read buffer", fillsTwoBuffers, false, false},
        {"after a full read buffer, the next request queued", fillsTwoBuffers, true, false},
        {"after a pause", 5, false, true},
    };
    const std::string genuine = Pattern(100000, 3);
    for (const auto& c : cases) {
        CHttpPeer peer;
        CTestNotify first;
        HttpPeerRoute twice;
        twice.body = Pattern(c.bodyBytes, 1) + extra;
        twice.declaredLength = static_cast<long long>(c.bodyBytes);
        if (c.pause) {
            // The extra answer waits until the first request is done.
            const size_t head = std::string("HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\n").size() +
                                std::to_string(c.bodyBytes).size();
            twice.dripBytes = head + c.bodyBytes;
            twice.beforePiece = [&first](size_t) { TestWaitUntil([&] { return first.Idle(); }); };
        }
        peer.SetRoute("/twice", twice);
        HttpPeerRoute ok;
        ok.body = genuine;
        peer.SetRoute("/ok", ok);
        CHttpClient* client = Create({peer.HostPort()}, 1);
        CTestNotify second;
        Get(client, "/twice", &first, 5000);
        if (c.queued)
            Get(client, "/ok", &second, 5000);
        ASSERT_TRUE(TestWaitUntil([&] { return first.Idle(); })) << c.what;
        EXPECT_EQ(first.status, 200u) << c.what;
        EXPECT_EQ(first.body, Pattern(c.bodyBytes, 1)) << c.what;
        if (c.pause) {
            ASSERT_TRUE(TestWaitUntil([] { return HttpGetCounters().connections == 0; })) << c.what;
        }
        if (!c.queued)
            Get(client, "/ok", &second, 5000);
        ASSERT_TRUE(TestWaitUntil([&] { return second.Idle(); })) << c.what;
        EXPECT_EQ(second.status, 200u) << c.what;
        EXPECT_EQ(second.body.size(), genuine.size()) << c.what;
        EXPECT_TRUE(second.body == genuine) << c.what;
        EXPECT_EQ(peer.Connections(), 2u) << c.what;
        client->Release();
    }
}
