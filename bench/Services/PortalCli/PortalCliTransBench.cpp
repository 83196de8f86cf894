// The portal client on loopback against an OpenSSL client that speaks the
// same bytes to the same portal peer, both over TLS after StartTls (RSA key
// transport, the peer's test chain checked against the test authority):
//
// - Login: from the login call to the logged-in answer and the announced
//   srp2 token. The conversation is StartTls, the TLS handshake,
//   GetHostname and StartSsoLogin by password; the reply's srp token makes
//   the client upgrade the account, so a fresh SRP salt, verifier and legacy
//   hash are computed and sent (ChangeMyPassword) and the reply awaited. The
//   OpenSSL client does the same with OpenSSL's SRP verifier and SHA-1. A new
//   link for each login (the TCP connect) is outside the timed part on both
//   sides.
// - Transaction round trip on a logged-in TLS link: one request, its reply
//   handed to the caller.
//
// Each waits for its reply before the next request (real time compared). The
// client's round trip crosses the transport's threads (its socket pool reads
// the reply, the caller is woken), which the blocking OpenSSL client does
// not.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/srp.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/PortalCli/PortalCliAuth.h"
#include "Services/PortalCli/PortalCliAuthRequests.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/PortalHelpers/PhPresence.h"
#include "Services/StsLib/StsMain.h"
#include "Services/StsLib/StsTimer.h"
#include "Services/TlsRsa/TrX509.h"
#include "tests/Peers/PortalPeer.h"
#include "tests/Services/Tls/TlsTestChain.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

constexpr char PORTAL_BENCH_REPLY[] = "<Reply><Status>online</Status><Nickname>Pal</Nickname></Reply>";
constexpr char PORTAL_BENCH_USER[] = "ABCDEF01-2345-6789-ABCD-EF0001020304";
constexpr char PORTAL_BENCH_LOGIN[] = "ann";
constexpr char16_t PORTAL_BENCH_LOGIN_W[] = u"ann";
constexpr char PORTAL_BENCH_PASSWORD[] = "s3cret-Pass";
constexpr char16_t PORTAL_BENCH_PASSWORD_W[] = u"s3cret-Pass";

// Counts the answers it hears; Wait takes count of them. A transaction
// holds a reference until the client lets it go, which may come after its
// answer: the destructor waits for the last.
class CBenchResult final : public IPortalCliResultNotify {
public:
    ~CBenchResult() {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [&] { return m_refs == 0; });
    }
    void AddRef() override {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_refs;
    }
    void Release() override {
        std::lock_guard<std::mutex> lock(m_lock);
        --m_refs;
        m_changed.notify_all();
    }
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
    unsigned m_refs = 0;
};

// How long a wait on the client or the peer may take before the run fails:
// long enough for a busy machine, short of a run that hangs.
constexpr int BENCH_WAIT_MS = 30000;

[[noreturn]] void BenchGiveUp(const char* what) {
    std::fprintf(stderr, "svc_portal_bench: %s did not come within %d s\n", what, BENCH_WAIT_MS / 1000);
    std::exit(1);
}

// A login's (or logout's) result and the listeners' srp2 token: Wait returns
// once the login answered and, when asked, the new token came.
class CBenchLogin final : public IPortalCliAuthNotify, public IPortalCliEventNotify {
public:
    void Release() override { Signal(m_released); }
    void OnDone(const PortalCliShortError& error) override { failed = failed || error.code != 0; }
    void OnError(const StsError& error) override { failed = failed || error.code != 0; }
    void OnPasswordToken(uint32_t version, const uint8_t*, unsigned) override {
        if (version == PH_PASSWORD_SRP2)
            Signal(m_token);
    }
    void Reset() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_released = m_token = false;
    }
    void Wait(bool token) {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(BENCH_WAIT_MS),
                                [&] { return m_released && (!token || m_token); }))
            BenchGiveUp(token && m_released ? "the srp2 token of a login" : "the answer of a login or logout");
    }
    std::atomic<bool> failed{false};

private:
    void Signal(bool& flag) {
        std::lock_guard<std::mutex> lock(m_lock);
        flag = true;
        m_changed.notify_all();
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_released = false;
    bool m_token = false;
};

// The clock of the STS library is set by hand, so that a new link comes up
// at once after a logout instead of after the reconnect delay.
CFakeClock& BenchClock() {
    static CFakeClock* clock = new CFakeClock(100000);
    return *clock;
}

CPortalPeer& BenchPeer() {
    static CPortalPeer* peer = [] {
        BenchClock();
        TestPlatformStartup();
        StsAppStartConsole(u"VlBench");
        TlsTestStandardChain().Trust();
        CPortalPeer* made = new CPortalPeer;
        made->Answer("Presence/GetUserInfo", PORTAL_PEER_BODY, PORTAL_BENCH_REPLY);
        made->Answer("Auth/GetHostname", PORTAL_PEER_BODY, "<Reply><Hostname>portal.test</Hostname><Local/></Reply>");
        // An srp token: the login upgrades the account to srp2.
        made->Answer("Auth/StartSsoLogin", PORTAL_PEER_BODY,
                     std::string("<Reply><UserId>") + PORTAL_BENCH_USER +
                         "</UserId><PasswordToken>BQYH</PasswordToken><PasswordTokenVersion>srp"
                         "</PasswordTokenVersion></Reply>");
        made->Answer("Auth/ChangeMyPassword", PORTAL_PEER_PASS);
        made->Answer("Auth/LogoutMyClient", PORTAL_PEER_PASS);
        return made;
    }();
    return *peer;
}

// Waits until the client has one link up and the peer has taken at least
// this many links, moving the STS clock on.
void BenchLinkUp(unsigned accepted = 1) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BENCH_WAIT_MS);
    while (PortalCliGetStat(PORTAL_CLI_STAT_CONNECTIONS) != 1 || BenchPeer().Connections() < accepted) {
        if (std::chrono::steady_clock::now() > deadline)
            BenchGiveUp("the client's link to the portal");
        CFakeClock::AdvanceMs(500);
        StsTimerWake();
        usleep(200);
    }
}

void BenchClientStart() {
    CPortalPeer& peer = BenchPeer();
    static bool started = false;
    if (!started) {
        started = true;
        const std::string address = "127.0.0.1:" + std::to_string(peer.Port());
        PortalCliInitialize(111, address.c_str(), 6112, false, "portal.test");
    }
    BenchLinkUp();
}

PortalCliProvider BenchProvider() {
    PortalCliProvider provider;
    provider.name = "Portal";
    return provider;
}

// Whether the transaction pairs left the client logged in.
bool s_loggedIn = false;

// Logs the client in, once until a logout; the link stays logged in over TLS.
void BenchClientLoggedIn() {
    BenchClientStart();
    if (s_loggedIn)
        return;
    s_loggedIn = true;
    static CBenchLogin login;
    login.Reset();
    const PortalCliProvider provider = BenchProvider();
    PortalCliLogin(PORTAL_BENCH_LOGIN_W, PORTAL_BENCH_PASSWORD_W, -1, &login, &provider);
    login.Wait(false);
}

// Logs the client out and waits for a fresh link: the state a login starts
// from. (A login over a logged-in session closes that session's link and
// waits for a new one, which comes after the reconnect delay of the STS
// clock; here that clock moves only by hand.) The logout closes the link
// and the client may connect again at once, so the client's count of links
// can pass 0 between two looks: the fresh link is the one more the peer took.
void BenchLoggedOut() {
    const unsigned accepted = BenchPeer().Connections();
    CBenchLogin logout;
    PortalCliLogout(&logout);
    logout.Wait(false);
    BenchLinkUp(accepted + 1);
}

void BuildUserInfo(CInetMsgOut* msg) {
    PhUserRef user;
    user.SetName(u"Pal");
    PhPresenceBuildGetUserInfo(msg, user, PH_USER_PART_STATUS);
}

// ---- The OpenSSL client ----

std::string MessageBytes(CInetMsgOut* msg, uint32_t txn) {
    msg->SetTxn(txn, 30000);
    TArray<uint8_t> bytes;
    msg->CopyBytes(&bytes);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
}

// Reads one STS message (headers, then "l:" bytes of body); false when the
// link ends first.
bool ReadMessage(const std::function<int(char*, int)>& read, std::string* pending) {
    for (;;) {
        const size_t end = pending->find("\r\n\r\n");
        if (end != std::string::npos) {
            const size_t at = pending->find("\nl:");
            const size_t length = at < end ? std::stoul(pending->substr(at + 3)) : 0;
            if (pending->size() >= end + 4 + length) {
                pending->erase(0, end + 4 + length);
                return true;
            }
        }
        char buffer[16384];
        const int got = read(buffer, sizeof buffer);
        if (got <= 0)
            return false;
        pending->append(buffer, static_cast<size_t>(got));
    }
}

int ConnectPeer() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(BenchPeer().Port());
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

SSL_CTX* OpenSslContext() {
    static SSL_CTX* context = [] {
        SSL_CTX* made = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_min_proto_version(made, TLS1_2_VERSION);
        SSL_CTX_set_max_proto_version(made, TLS1_2_VERSION);
        // The suites the portal client offers.
        SSL_CTX_set_cipher_list(made, "AES128-SHA:AES256-SHA:AES128-SHA256:AES256-SHA256");
        SSL_CTX_set_options(made, SSL_OP_NO_TICKET);
        SSL_CTX_set_session_cache_mode(made, SSL_SESS_CACHE_OFF);
        X509_STORE_add_cert(SSL_CTX_get_cert_store(made), TlsTestStandardChain().authority.get());
        SSL_CTX_set_verify(made, SSL_VERIFY_PEER, nullptr);
        return made;
    }();
    return context;
}

// A link of the OpenSSL client: StartTls in plain text, then TLS.
class COpenSslLink {
public:
    explicit COpenSslLink(int fd) : m_fd(fd) {}
    ~COpenSslLink() {
        if (m_ssl)
            SSL_free(m_ssl);
        if (m_fd >= 0)
            close(m_fd);
    }
    bool StartTls(const std::string& startTls) {
        if (send(m_fd, startTls.data(), startTls.size(), MSG_NOSIGNAL) != ssize_t(startTls.size()) ||
            !ReadMessage([&](char* b, int n) { return int(recv(m_fd, b, size_t(n), 0)); }, &m_pending))
            return false;
        m_ssl = SSL_new(OpenSslContext());
        SSL_set_fd(m_ssl, m_fd);
        SSL_set_tlsext_host_name(m_ssl, "portal.test");
        SSL_set1_host(m_ssl, "portal.test");
        return SSL_connect(m_ssl) == 1;
    }
    // One request and its reply.
    bool Exchange(const std::string& request) {
        return SSL_write(m_ssl, request.data(), int(request.size())) == int(request.size()) &&
               ReadMessage([&](char* b, int n) { return SSL_read(m_ssl, b, n); }, &m_pending);
    }

private:
    int m_fd;
    SSL* m_ssl = nullptr;
    std::string m_pending;
};

std::string OpenSslBase64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(written));
    return out;
}

std::string OpenSslSha1(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned bytes = 0;
    EVP_Digest(data.data(), data.size(), digest, &bytes, EVP_sha1(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), bytes);
}

// The password upgrade with OpenSSL's SRP verifier (a fresh 8-byte salt)
// and SHA-1 legacy hash (the state words little-endian), as the same
// request the client writes.
std::string OpenSslChangeMyPassword(uint32_t txn) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    unsigned char saltBytes[8];
    RAND_bytes(saltBytes, sizeof saltBytes);
    const SRP_gN* group = SRP_get_default_gN("1024");
    BIGNUM* salt = BN_bin2bn(saltBytes, sizeof saltBytes, nullptr);
    BIGNUM* verifier = nullptr;
    SRP_create_verifier_BN(PORTAL_BENCH_LOGIN, PORTAL_BENCH_PASSWORD, &salt, &verifier, group->N, group->g);
    std::string verifierBytes(size_t(BN_num_bytes(verifier)), '\0');
    BN_bn2bin(verifier, reinterpret_cast<unsigned char*>(verifierBytes.data()));
    BN_clear_free(verifier);
    BN_free(salt);
#pragma GCC diagnostic pop
    std::string wide;
    for (const char c : std::string(PORTAL_BENCH_PASSWORD) + PORTAL_BENCH_LOGIN) {
        wide += c;
        wide += '\0';
    }
    std::string legacy = OpenSslSha1(wide);
    for (size_t i = 0; i + 4 <= legacy.size(); i += 4)
        std::swap(legacy[i], legacy[i + 3]), std::swap(legacy[i + 1], legacy[i + 2]);
    const std::string body = "<Request>\n<OldPasswordHash>BQYH</OldPasswordHash>\n"
                             "<OldPasswordType>srp</OldPasswordType>\n<Salt>" +
                             OpenSslBase64(std::string(reinterpret_cast<const char*>(saltBytes), sizeof saltBytes)) +
                             "</Salt>\n<Verifier>" + OpenSslBase64(verifierBytes) +
                             "</Verifier>\n<PasswordType>srp2</PasswordType>\n<Vl1PasswordHash>" +
                             OpenSslBase64(legacy) + "</Vl1PasswordHash>\n</Request>\n";
    return CStsPeer::Request("Auth", "ChangeMyPassword", txn, body);
}

// The login requests the client writes, with transaction ids.
struct LoginBytes {
    std::string startTls, getHostname, startSsoLogin;
};

const LoginBytes& BenchLoginBytes() {
    static const LoginBytes bytes = [] {
        LoginBytes made;
        CInetMsgOut startTls, host, login;
        PortalCliAuthBuildStartTls(&startTls);
        made.startTls = MessageBytes(&startTls, 1);
        PortalCliAuthBuildGetHostname(&host, PORTAL_BENCH_LOGIN, "Portal");
        made.getHostname = MessageBytes(&host, 2);
        CPortalSecret password;
        password.AssignWide(PORTAL_BENCH_PASSWORD_W, PORTAL_PASSWORD_CHARS);
        PortalCliCredential credential;
        credential.password = &password;
        PortalCliAuthBuildStartSsoLogin(&login, "Portal", PORTAL_BENCH_LOGIN, -1, credential, false);
        made.startSsoLogin = MessageBytes(&login, 3);
        return made;
    }();
    return bytes;
}

// ---- The pairs ----

void LoginOwn(benchmark::State& state) {
    BenchClientStart();
    if (s_loggedIn) {
        BenchLoggedOut();
        s_loggedIn = false;
    }
    CBenchLogin login;
    PortalCliRegisterListener(&login);
    const PortalCliProvider provider = BenchProvider();
    for (auto _ : state) {
        login.Reset();
        PortalCliLogin(PORTAL_BENCH_LOGIN_W, PORTAL_BENCH_PASSWORD_W, -1, &login, &provider);
        login.Wait(true);
        state.PauseTiming();
        // The logout closes the link; the next login waits for a new one.
        BenchLoggedOut();
        state.ResumeTiming();
    }
    PortalCliUnregisterListener(&login);
    if (login.failed)
        state.SkipWithError("a login failed");
}

void LoginOpenSsl(benchmark::State& state) {
    BenchClientStart();
    const LoginBytes& bytes = BenchLoginBytes();
    std::unique_ptr<COpenSslLink> link;
    for (auto _ : state) {
        state.PauseTiming();
        link.reset();
        const int fd = ConnectPeer();
        link = std::make_unique<COpenSslLink>(fd);
        state.ResumeTiming();
        if (fd < 0 || !link->StartTls(bytes.startTls) || !link->Exchange(bytes.getHostname) ||
            !link->Exchange(bytes.startSsoLogin) || !link->Exchange(OpenSslChangeMyPassword(4))) {
            state.SkipWithError("the OpenSSL login failed");
            break;
        }
    }
}

void TransOwn(benchmark::State& state) {
    BenchClientLoggedIn();
    CBenchResult result;
    for (auto _ : state) {
        CInetMsgOut msg;
        BuildUserInfo(&msg);
        PortalCliSendTransaction(&msg, PORTAL_CLI_REPLY_ONE, &result);
        result.Wait();
    }
}

void TransOpenSsl(benchmark::State& state) {
    // The request helpers' tables come with the client's start.
    BenchClientStart();
    COpenSslLink link(ConnectPeer());
    CInetMsgOut msg;
    BuildUserInfo(&msg);
    const std::string request = MessageBytes(&msg, 7);
    if (!link.StartTls(BenchLoginBytes().startTls)) {
        state.SkipWithError("StartTls");
        return;
    }
    for (auto _ : state) {
        if (!link.Exchange(request)) {
            state.SkipWithError("exchange");
            break;
        }
    }
}

}  // namespace

BENCHMARK(LoginOwn)->Name("PortalLogin/TlsSrpUpgrade/Vl")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(LoginOpenSsl)->Name("PortalLogin/TlsSrpUpgrade/Peer")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TransOwn)->Name("PortalTransaction/RoundTripTls/Vl")->UseRealTime();
BENCHMARK(TransOpenSsl)->Name("PortalTransaction/RoundTripTls/Peer")->UseRealTime();
