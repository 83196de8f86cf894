// Portal transactions per second on loopback: the portal client sending a
// request and handing its reply to a result object, against a plain
// blocking socket client that writes the same request bytes to the same
// peer and reads the reply. Each waits for its reply before the next
// request, so an iteration is one round trip (real time compared). The
// client's round trip crosses the transport's threads (its socket pool
// reads the reply, the caller is woken), which the blocking client does not.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/PortalHelpers/PhPresence.h"
#include "Services/StsLib/StsMain.h"
#include "tests/Peers/PortalPeer.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

constexpr char PORTAL_BENCH_REPLY[] = "<Reply><Status>online</Status><Nickname>Pal</Nickname></Reply>";

// Counts the answers it hears; Wait takes count of them.
class CBenchResult final : public IPortalCliResultNotify {
public:
    void AddRef() override {}
    void Release() override {}
    void OnResult(const StsError&) override { Done(); }
    void OnReply(CInetMsg*, const IXmlNode*) override { Done(); }
    void Wait(unsigned count = 1) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [&] { return m_done >= count; });
        m_done -= count;
    }

private:
    void Done() {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_done;
        m_changed.notify_all();
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    unsigned m_done = 0;
};

CPortalPeer& BenchPeer() {
    static CPortalPeer* peer = [] {
        TestPlatformStartup();
        StsAppStartConsole(u"VlBench");
        CPortalPeer* made = new CPortalPeer;
        made->Answer("Presence/GetUserInfo", PORTAL_PEER_BODY, PORTAL_BENCH_REPLY);
        return made;
    }();
    return *peer;
}

void BuildRequest(CInetMsgOut* msg) {
    PhUserRef user;
    user.SetName(u"Pal");
    PhPresenceBuildGetUserInfo(msg, user, PH_USER_PART_STATUS);
}

void TransStart() {
    CPortalPeer& peer = BenchPeer();
    static bool started = false;
    if (!started) {
        started = true;
        const std::string address = "127.0.0.1:" + std::to_string(peer.Port());
        PortalCliInitialize(111, address.c_str(), 6112, false, "bench.test");
        while (PortalCliGetStat(PORTAL_CLI_STAT_CONNECTIONS) != 1)
            usleep(1000);
    }
}

void TransOwn(benchmark::State& state) {
    TransStart();
    const unsigned batch = unsigned(state.range(0));
    CBenchResult result;
    for (auto _ : state) {
        for (unsigned i = 0; i < batch; ++i) {
            CInetMsgOut msg;
            BuildRequest(&msg);
            PortalCliSendTransaction(&msg, PORTAL_CLI_REPLY_ONE, &result);
        }
        result.Wait(batch);
    }
}

void TransSocket(benchmark::State& state) {
    CPortalPeer& peer = BenchPeer();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(peer.Port());
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        state.SkipWithError("connect");
        return;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    CInetMsgOut msg;
    BuildRequest(&msg);
    msg.SetTxn(7, 30000);
    TArray<uint8_t> request;
    msg.CopyBytes(&request);
    // The reply's size, from the first exchange.
    const std::string reply = CStsPeer::Reply(7, true, 0, std::string(PORTAL_BENCH_REPLY) + "\n");
    const unsigned batch = unsigned(state.range(0));
    std::string requests;
    for (unsigned i = 0; i < batch; ++i)
        requests.append(reinterpret_cast<const char*>(request.Data()), request.Count());
    char buffer[65536];
    for (auto _ : state) {
        if (send(fd, requests.data(), requests.size(), MSG_NOSIGNAL) != ssize_t(requests.size()))
            break;
        size_t got = 0;
        while (got < reply.size() * batch) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            got += size_t(n);
        }
    }
    close(fd);
}

}  // namespace

BENCHMARK(TransOwn)->Name("PortalTransaction/RoundTrip/Vl")->Arg(1)->UseRealTime();
BENCHMARK(TransSocket)->Name("PortalTransaction/RoundTrip/Peer")->Arg(1)->UseRealTime();
