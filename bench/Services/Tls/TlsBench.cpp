// The TLS client against OpenSSL's client, each talking to OpenSSL's server
// in this process over memory (no sockets, so only the two clients' work
// differs):
// - Handshake: a full handshake with the RSA key exchange and the chain
//   check, and a resumed one (no RSA, the client's protocol work shows).
// - Seal: 1 MiB of application data into records.
// - Open: 1 MiB of the server's records read back to plain text.
// Each runs with the suites 0x002F (AES-128, HMAC-SHA1) and 0x003D
// (AES-256, HMAC-SHA256).

#include <benchmark/benchmark.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <string>

#include "Services/Tls/Tls.h"
#include "Services/TlsRsa/TrClient.h"
#include "Services/TolmSocket/TolmSocket.h"
#include "bench/Support/BenchPlatform.h"
#include "tests/Peers/TlsTestPki.h"

namespace {

// Each benchmark joins an OpenSSL server Endpoint to either a CVlClient or a second Endpoint and
// carries the bytes between them by hand. Start has to come first, since it makes the certificates
// and loads the authority that the program's client checks against. The handshake and resumption
// benchmarks build both ends anew in every iteration and keep only the contexts, so setup,
// teardown and the server's share are timed on both sides. The bulk benchmarks shake hands once
// before the loop and go on using that connection, whose record numbering runs on from one
// iteration to the next.
constexpr size_t BULK_BYTES = 1 << 20;

// Any value other than 0x2F selects the second suite; the registrations below pass only 0x2F and
// 0x3D.
const char* CipherName(int64_t suite) { return suite == 0x2F ? "AES128-SHA" : "AES256-SHA256"; }

struct Pki {
    TlsTestCert authority;
    TlsTestCert intermediate;
    TlsTestCert leaf;
    std::string authorityPem;
};

// Made on the first call and kept for the life of the process. The authority signs itself with key
// 0, the intermediate has key 1 and is signed with key 0, and the leaf has key 2 and is signed
// with key 1.
const Pki& GetPki() {
    static const Pki* pki = [] {
        auto* made = new Pki;
        TlsTestCertPlan authority;
        authority.commonName = "Bench Authority";
        authority.ca = true;
        made->authority = TlsTestMakeCert(authority, TlsTestSharedKey(0), nullptr, TlsTestSharedKey(0));
        TlsTestCertPlan intermediate;
        intermediate.commonName = "Bench Intermediate";
        intermediate.ca = true;
        made->intermediate =
            TlsTestMakeCert(intermediate, TlsTestSharedKey(1), made->authority.get(), TlsTestSharedKey(0));
        TlsTestCertPlan leaf;
        leaf.commonName = "portal.test";
        leaf.dnsNames = {"portal.test"};
        made->leaf = TlsTestMakeCert(leaf, TlsTestSharedKey(2), made->intermediate.get(), TlsTestSharedKey(1));
        made->authorityPem = TlsTestPem(made->authority.get());
        // The authority is handed over here once, not per client: CVlClient passes no anchor of
        // its own.
        TrTrustAnchorsLoadPem(made->authorityPem.data(), static_cast<uint32_t>(made->authorityPem.size()));
        return made;
    }();
    return *pki;
}

SSL_CTX* ServerContext(int64_t suite) {
    const Pki& pki = GetPki();
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    // Both bounds are pinned to TLS 1.2. Otherwise two OpenSSL ends would settle on TLS 1.3, whose
    // suites the cipher list below does not govern.
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_cipher_list(context, CipherName(suite));
    // Without tickets a session can be resumed only by its id from the server's cache, which is
    // the way CVlClient offers one.
    SSL_CTX_set_options(context, SSL_OP_NO_TICKET);
    static const unsigned char id[] = "bench";
    // One less than the array's size, to leave out the terminating zero: the context is the 5
    // bytes of the word.
    SSL_CTX_set_session_id_context(context, id, sizeof id - 1);
    SSL_CTX_use_certificate(context, pki.leaf.get());
    // Must be the key the leaf was made with, key 2, as OpenSSL checks it against the certificate
    // set just before.
    SSL_CTX_use_PrivateKey(context, TlsTestSharedKey(2));
    // The clients know only the authority, so the server has to send the intermediate along or the
    // chain could not be built. The add1 form takes its own reference and leaves the one in Pki
    // alone.
    SSL_CTX_add1_chain_cert(context, pki.intermediate.get());
    return context;
}

SSL_CTX* ClientContext(int64_t suite) {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_cipher_list(context, CipherName(suite));
    SSL_CTX_set_options(context, SSL_OP_NO_TICKET);
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_CLIENT);
    // The same checks as the program's client: the chain up to the
    // authority and the host name.
    X509_STORE_add_cert(SSL_CTX_get_cert_store(context), GetPki().authority.get());
    // By default an OpenSSL client carries on after a failed chain check; this makes it a failed
    // handshake. The host name is set per connection, with SSL_set1_host.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    return context;
}

// An OpenSSL endpoint whose transport is two memory buffers.
struct Endpoint {
    Endpoint(SSL_CTX* context, bool server) : ssl(SSL_new(context)), in(BIO_new(BIO_s_mem())), out(BIO_new(BIO_s_mem())) {
        // The SSL object takes ownership of both buffers. It reads from in and writes to out, and
        // an empty in makes a handshake step stop and return instead of blocking.
        SSL_set_bio(ssl, in, out);
        if (server)
            SSL_set_accept_state(ssl);
        else
            SSL_set_connect_state(ssl);
    }
    ~Endpoint() {
        // A session ended without this stays out of the server's cache.
        if (SSL_is_init_finished(ssl))
            SSL_shutdown(ssl);
        // Frees the two buffers as well, so they must not be freed separately.
        SSL_free(ssl);
    }
    // Moves what this side wrote out.
    std::string Take() {
        std::string bytes;
        char chunk[65536];
        int got;
        // An empty memory buffer gives a result of zero or less, which ends the loop.
        while ((got = BIO_read(out, chunk, sizeof chunk)) > 0)
            bytes.append(chunk, static_cast<size_t>(got));
        return bytes;
    }
    void Give(const std::string& bytes) {
        if (!bytes.empty())
            BIO_write(in, bytes.data(), static_cast<int>(bytes.size()));
    }
    SSL* ssl;
    BIO* in;
    BIO* out;
};

// ---- The program's client over memory ----

class CMemorySocket final : public ISocket {
public:
    // The socket is a member of CVlClient and lives as long as it does, so counting references has
    // no effect and the count stays at 1.
    void Release() override {}
    void AddRef() override {}
    unsigned GetRefCount() override { return 1; }
    void Close() override {}
    void SetNagle(bool) override {}
    // The pieces are joined in order, as on a stream, so the server sees no border between them.
    bool Write(unsigned count, const SocketBuffer* buffers) override {
        for (unsigned i = 0; i < count; ++i)
            written.append(static_cast<const char*>(buffers[i].data), buffers[i].length);
        return true;
    }
    bool Write(uint32_t length, const void* data) override {
        written.append(static_cast<const char*>(data), length);
        return true;
    }
    bool WriteAsync(ISocketWriteNotify*, uint32_t, const void*) override { return false; }
    uint64_t ReceivedBytes() override { return 0; }
    bool Duplicate(TArray<uint8_t>*, uint32_t) override { return false; }
    void CloseDuplicated() override {}
    // What the client has sent and the server has not been given yet. Whoever delivers the bytes
    // clears it, or they would be sent twice.
    std::string written;
};

// Fills the place of the ITolmSocket that the filter's Attach and Receive ask for. Its own sends
// refuse, because the client's output is collected by the CMemorySocket handed to Attach and Send.
class CNullTolmSocket final : public ITolmSocket {
public:
    void Release() override {}
    void AddRef() override {}
    unsigned GetRefCount() override { return 1; }
    void Close() override {}
    void SetNagle(bool) override {}
    bool SendBuffers(unsigned, const SocketBuffer*) override { return false; }
    bool Send(uint32_t, const void*) override { return false; }
    bool SendNotify(ISocketWriteNotify*, uint32_t, const void*) override { return false; }
    bool Duplicate(TArray<uint8_t>*, uint32_t) override { return false; }
    void CloseDuplicated() override {}
    void SetNotify(ITolmSocketNotify*) override {}
    void SetFilter(ITolmSocketFilter*) override {}
};

class CVlClient final : public ITolmSocketNotify, public ITlsHandshakeNotify, public ITlsExtensionHandler {
public:
    // To resume, both strings must be given: master is followed whenever sessionId is set. The
    // members the body uses, m_tolm among them, are constructed by then, and the stored session is
    // set before Handshake starts the exchange.
    explicit CVlClient(const std::string* sessionId = nullptr, const std::string* master = nullptr)
        : m_session(TlsClientCreate(this, CryptRandomSecure)) {
        TrClientInstall(m_session, CryptRandomSecure, "portal.test");
        m_session->AddExtensionHandler(0, this);
        if (sessionId)
            m_session->SetSession(sessionId->data(), static_cast<unsigned>(sessionId->size()), master->data(),
                                  static_cast<unsigned>(master->size()));
        m_session->GetFilter()->Attach(&m_tolm, this, &socket);
    }
    // The session is released in the destructor's body, which runs before the two sockets it was
    // attached to are destroyed.
    ~CVlClient() { m_session->Release(); }

    // Runs the handshake against the server endpoint.
    bool Handshake(Endpoint* server) {
        // The start puts the first message into socket.written. Each round then hands that to the
        // server, lets it take a step and feeds its reply back, and the callbacks set complete or
        // failed from inside Receive.
        m_session->StartHandshake();
        while (!complete && !failed) {
            server->Give(socket.written);
            socket.written.clear();
            SSL_do_handshake(server->ssl);
            const std::string reply = server->Take();
            // The client's output was cleared above, so an empty reply means that neither side has
            // anything to say. Returning here keeps a stuck handshake from looping forever.
            if (reply.empty() && socket.written.empty())
                return false;
            Receive(reply);
        }
        // The client's Finished, which a resumed server still waits for.
        server->Give(socket.written);
        socket.written.clear();
        // After a full handshake the server is already finished and this call returns at once;
        // there the client's Finished goes out before the server's.
        SSL_do_handshake(server->ssl);
        return complete;
    }
    // Serves the handshake and the bulk data alike: decrypted application data comes back through
    // OnRead on this same object.
    void Receive(const std::string& bytes) {
        uint32_t used = 0;
        if (!bytes.empty())
            m_session->GetFilter()->Receive(this, &m_tolm, static_cast<uint32_t>(bytes.size()),
                                            reinterpret_cast<const uint8_t*>(bytes.data()), &used);
    }
    bool Send(const std::string& bytes) {
        // The buffer points into the caller's string without copying it. The finished records land
        // in socket.written.
        const SocketBuffer buffer = {static_cast<uint32_t>(bytes.size()), bytes.data()};
        return m_session->GetFilter()->Send(&socket, 1, &buffer);
    }

    bool OnConnect(ITolmSocket*, const TolmConnectInfo&) override { return true; }
    void OnConnectFailed(const TolmConnectInfo&) override {}
    bool OnAccept(ITolmSocket*, const TolmAcceptInfo&) override { return false; }
    void OnDisconnect(ITolmSocket*) override {}
    bool OnRead(ITolmSocket*, uint32_t bytes, const uint8_t*, uint32_t* used) override {
        // Only the plain bytes are counted, for Open_Vl to compare at its end, and all of them are
        // reported as used.
        received += bytes;
        *used = bytes;
        return true;
    }
    void OnSendQueue(ITolmSocket*, uint32_t) override {}
    void OnPeerAlert(ITlsSession*, uint32_t, uint32_t) override { failed = true; }
    // An alert from either side ends the loop in Handshake, which then returns false.
    void OnError(ITlsSession*, const TlsAlert&) override { failed = true; }
    // Answered on the spot from within the callback, so the handshake goes on without waiting for
    // other work.
    void OnKeyExchangeDone(ITlsSession* session) override { TlsNotifyContinue(session); }
    void OnHandshakeComplete(ITlsSession*, uint32_t) override { complete = true; }
    void OnClosed(ITlsSession*) override {}
    bool OnHandshakeMessage(ITlsSession*, uint32_t type, TlsReader* body) override {
        if (type == TLS_HANDSHAKE_SERVER_HELLO) {
            // Skips the version (2 bytes) and the server's random (32 bytes), which stand before
            // the session id in a ServerHello. The id itself is at most 32 bytes long.
            body->ReadBytes(34);
            TlsReader id = body->ReadVector(32);
            // Taken before the read, which moves the reader and changes what remains.
            const unsigned bytes = id.Remaining();
            sessionId.assign(reinterpret_cast<const char*>(id.ReadBytes(bytes)), bytes);
        }
        return false;
    }
    void OnClientHello(ITlsSession*) override {}
    void OnSessionNegotiated(ITlsSession* session, uint32_t, uint32_t, const uint8_t* secret, unsigned bytes) override {
        // Kept as a copy, since Resumed_Vl needs it together with sessionId after the handshake is
        // over.
        master.assign(reinterpret_cast<const char*>(secret), bytes);
        session->NextExtensionEvent();
    }

    CMemorySocket socket;
    bool complete = false;
    bool failed = false;
    size_t received = 0;
    std::string sessionId;
    std::string master;

private:
    ITlsSession* m_session;
    CNullTolmSocket m_tolm;
};

bool PeerHandshake(Endpoint* client, Endpoint* server) {
    // A full handshake takes three rounds, as the client learns of the server's Finished only at
    // the start of the third; a resumed one takes two. The limit of ten ends a handshake that has
    // failed, which would otherwise repeat without progress.
    for (int round = 0; round < 10; ++round) {
        const int done = SSL_do_handshake(client->ssl);
        server->Give(client->Take());
        SSL_do_handshake(server->ssl);
        client->Give(server->Take());
        if (done == 1 && SSL_is_init_finished(server->ssl))
            return true;
    }
    return false;
}

void Start() {
    BenchPlatformStartup();
    GetPki();
}

// ---- Handshakes ----

void Handshake_Vl(benchmark::State& state) {
    Start();
    SSL_CTX* serverContext = ServerContext(state.range(0));
    for (auto _ : state) {
        Endpoint server(serverContext, true);
        CVlClient client;
        if (!client.Handshake(&server)) {
            state.SkipWithError("handshake failed");
            // SkipWithError does not leave the loop by itself, so the break is needed; the context
            // is still freed below.
            break;
        }
    }
    SSL_CTX_free(serverContext);
}

void Handshake_Peer(benchmark::State& state) {
    Start();
    SSL_CTX* serverContext = ServerContext(state.range(0));
    SSL_CTX* clientContext = ClientContext(state.range(0));
    for (auto _ : state) {
        Endpoint server(serverContext, true);
        Endpoint client(clientContext, false);
        SSL_set1_host(client.ssl, "portal.test");
        if (!PeerHandshake(&client, &server)) {
            state.SkipWithError("handshake failed");
            break;
        }
    }
    SSL_CTX_free(clientContext);
    SSL_CTX_free(serverContext);
}

void Resumed_Vl(benchmark::State& state) {
    Start();
    SSL_CTX* serverContext = ServerContext(state.range(0));
    // The cache belongs to the context, so a session made on one Endpoint can be found by later
    // ones on the same context.
    SSL_CTX_set_session_cache_mode(serverContext, SSL_SESS_CACHE_SERVER);
    std::string id;
    std::string master;
    {
        // The scope ends this connection before the loop, so that its server has shut down
        // properly and the session stays in the cache. The id and the master secret are copied out
        // before the first client goes.
        Endpoint server(serverContext, true);
        CVlClient first;
        first.Handshake(&server);
        id = first.sessionId;
        master = first.master;
    }
    for (auto _ : state) {
        Endpoint server(serverContext, true);
        CVlClient client(&id, &master);
        // A server that does not know the id falls back to a full handshake, which also succeeds.
        // Without the second check the benchmark would then time the RSA work it means to leave
        // out.
        if (!client.Handshake(&server) || !SSL_session_reused(server.ssl)) {
            state.SkipWithError("resumption failed");
            break;
        }
    }
    SSL_CTX_free(serverContext);
}

void Resumed_Peer(benchmark::State& state) {
    Start();
    SSL_CTX* serverContext = ServerContext(state.range(0));
    SSL_CTX_set_session_cache_mode(serverContext, SSL_SESS_CACHE_SERVER);
    SSL_CTX* clientContext = ClientContext(state.range(0));
    SSL_SESSION* session = nullptr;
    {
        Endpoint server(serverContext, true);
        Endpoint client(clientContext, false);
        SSL_set1_host(client.ssl, "portal.test");
        PeerHandshake(&client, &server);
        // The get1 form adds a reference, so the session outlives the client that made it;
        // SSL_SESSION_free gives it back at the end.
        session = SSL_get1_session(client.ssl);
    }
    for (auto _ : state) {
        Endpoint server(serverContext, true);
        Endpoint client(clientContext, false);
        SSL_set1_host(client.ssl, "portal.test");
        // Has to come before the first handshake step, as the session id goes out in the client's
        // first message.
        SSL_set_session(client.ssl, session);
        if (!PeerHandshake(&client, &server) || !SSL_session_reused(client.ssl)) {
            state.SkipWithError("resumption failed");
            break;
        }
    }
    SSL_SESSION_free(session);
    SSL_CTX_free(clientContext);
    SSL_CTX_free(serverContext);
}

// ---- Bulk data ----

const std::string& Bulk() {
    static const std::string data = [] {
        std::string bytes(BULK_BYTES, '\0');
        // The multiple of 31 repeats every 256 bytes, and the second term shifts the pattern by
        // one every 512: byte 0 is 0 and byte 512 is 1.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 31 + (i >> 9));
        return bytes;
    }();
    return data;
}

void Seal_Vl(benchmark::State& state) {
    Start();
    SSL_CTX* serverContext = ServerContext(state.range(0));
    Endpoint server(serverContext, true);
    CVlClient client;
    client.Handshake(&server);
    // Leaves 128 KiB for what the records add. With the largest plain size TLS allows, 16,384
    // bytes, 1 MiB makes 64 records with 2,048 spare bytes each. As clear keeps the capacity, the
    // string need not grow inside the timing.
    client.socket.written.reserve(BULK_BYTES + BULK_BYTES / 8);
    for (auto _ : state) {
        client.socket.written.clear();
        client.Send(Bulk());
        benchmark::DoNotOptimize(client.socket.written.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BULK_BYTES));
    SSL_CTX_free(serverContext);
}

void Seal_Peer(benchmark::State& state) {
    Start();
    SSL_CTX* serverContext = ServerContext(state.range(0));
    SSL_CTX* clientContext = ClientContext(state.range(0));
    Endpoint server(serverContext, true);
    Endpoint client(clientContext, false);
    SSL_set1_host(client.ssl, "portal.test");
    PeerHandshake(&client, &server);
    for (auto _ : state) {
        // The write takes the whole MiB at once, as a memory buffer never fills. The records are
        // then dropped, so they do not pile up over the iterations.
        SSL_write(client.ssl, Bulk().data(), static_cast<int>(BULK_BYTES));
        (void)BIO_reset(client.out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BULK_BYTES));
    SSL_CTX_free(clientContext);
    SSL_CTX_free(serverContext);
}

// The server's records of 1 MiB, made outside the timing.
std::string ServerRecords(benchmark::State& state, Endpoint* server) {
    // Needs a finished handshake. Take empties the server's buffer, so each call returns only the
    // records of its own MiB.
    state.PauseTiming();
    SSL_write(server->ssl, Bulk().data(), static_cast<int>(BULK_BYTES));
    std::string records = server->Take();
    state.ResumeTiming();
    return records;
}

void Open_Vl(benchmark::State& state) {
    Start();
    SSL_CTX* serverContext = ServerContext(state.range(0));
    Endpoint server(serverContext, true);
    CVlClient client;
    client.Handshake(&server);
    // A record's check covers its sequence number, so records have to arrive in order and each
    // just once. One batch could not be made ahead and read again; every iteration needs new ones.
    for (auto _ : state) {
        const std::string records = ServerRecords(state, &server);
        client.Receive(records);
    }
    // A client that rejected records would otherwise look fast. For 10 iterations the count must
    // be exactly 10,485,760.
    if (client.received != state.iterations() * BULK_BYTES)
        state.SkipWithError("data lost");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BULK_BYTES));
    SSL_CTX_free(serverContext);
}

void Open_Peer(benchmark::State& state) {
    Start();
    SSL_CTX* serverContext = ServerContext(state.range(0));
    SSL_CTX* clientContext = ClientContext(state.range(0));
    Endpoint server(serverContext, true);
    Endpoint client(clientContext, false);
    SSL_set1_host(client.ssl, "portal.test");
    PeerHandshake(&client, &server);
    static char plain[1 << 16];
    size_t received = 0;
    for (auto _ : state) {
        const std::string records = ServerRecords(state, &server);
        client.Give(records);
        int got;
        // SSL_read returns at most one record's data at a time, so a MiB takes at least 64 calls.
        // The loop ends when the input is used up and the result is no longer positive.
        while ((got = SSL_read(client.ssl, plain, sizeof plain)) > 0)
            received += static_cast<size_t>(got);
    }
    if (received != state.iterations() * BULK_BYTES)
        state.SkipWithError("data lost");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BULK_BYTES));
    SSL_CTX_free(clientContext);
    SSL_CTX_free(serverContext);
}

}  // namespace

// The arguments are the suite numbers, which reach the benchmark through state.range(0).
BENCHMARK(Handshake_Vl)->Name("TlsHandshake/Vl")->Arg(0x2F)->Arg(0x3D)->Unit(benchmark::kMicrosecond);
BENCHMARK(Handshake_Peer)->Name("TlsHandshake/Peer")->Arg(0x2F)->Arg(0x3D)->Unit(benchmark::kMicrosecond);
BENCHMARK(Resumed_Vl)->Name("TlsResumed/Vl")->Arg(0x2F)->Arg(0x3D)->Unit(benchmark::kMicrosecond);
BENCHMARK(Resumed_Peer)->Name("TlsResumed/Peer")->Arg(0x2F)->Arg(0x3D)->Unit(benchmark::kMicrosecond);
BENCHMARK(Seal_Vl)->Name("TlsSeal/Vl")->Arg(0x2F)->Arg(0x3D)->Unit(benchmark::kMicrosecond);
BENCHMARK(Seal_Peer)->Name("TlsSeal/Peer")->Arg(0x2F)->Arg(0x3D)->Unit(benchmark::kMicrosecond);
BENCHMARK(Open_Vl)->Name("TlsOpen/Vl")->Arg(0x2F)->Arg(0x3D)->Unit(benchmark::kMicrosecond);
BENCHMARK(Open_Peer)->Name("TlsOpen/Peer")->Arg(0x2F)->Arg(0x3D)->Unit(benchmark::kMicrosecond);
