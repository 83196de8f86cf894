#include "tests/Peers/MsgPeer.h"

#include <arpa/inet.h>
#include <lz4.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/bn.h>
#include <openssl/rand.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <set>

namespace {

// A 512-bit prime of the peer's own and generator 2.
constexpr char PEER_PRIME_HEX[] =
    "CA96FA384FF534029263B90174541BD8EE1ADC67FBC9CCA5971BB1BCE920D1C1"
    "5F63C49BE9A23D96653E38B967BD5B2D5654C314D4964D6BE7FD4F2A7689474F";
constexpr uint32_t PEER_GENERATOR = 2;

struct PeerGroup {
    BIGNUM* p = nullptr;
    BIGNUM* b = nullptr;  // the server's secret
    std::string block;    // version, generator, p, B
};

const PeerGroup& Group() {
    static const PeerGroup group = [] {
        PeerGroup made;
        BN_hex2bn(&made.p, PEER_PRIME_HEX);
        made.b = BN_new();
        BN_rand(made.b, 256, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY);
        BIGNUM* g = BN_new();
        BN_set_word(g, PEER_GENERATOR);
        BIGNUM* pub = BN_new();
        BN_CTX* ctx = BN_CTX_new();
        BN_mod_exp(pub, g, made.b, made.p, ctx);
        uint8_t block[136] = {};
        block[0] = 1;
        block[4] = PEER_GENERATOR;
        BN_bn2lebinpad(made.p, block + 8, 64);
        BN_bn2lebinpad(pub, block + 72, 64);
        made.block.assign(reinterpret_cast<char*>(block), sizeof block);
        BN_CTX_free(ctx);
        BN_free(pub);
        BN_free(g);
        return made;
    }();
    return group;
}

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint32_t Rotl(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

// The key keying of the protocol: the 20 key bytes as five words, mixed
// with the first five steps of SHA-1's compression, their sum the RC4 key.
void MixKey(const uint8_t (&key)[20], uint8_t (&out)[20]) {
    uint32_t w[5];
    for (int i = 0; i < 5; ++i)
        w[i] = Le32(key + 4 * i);
    uint32_t a = 0x67452301, b = 0xEFCDAB89, c = 0x98BADCFE, d = 0x10325476, e = 0xC3D2E1F0;
    for (int i = 0; i < 5; ++i) {
        const uint32_t t = Rotl(a, 5) + ((b & c) | (~b & d)) + e + 0x5A827999 + w[i];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = t;
    }
    const uint32_t sum[5] = {w[0] + a, w[1] + b, w[2] + c, w[3] + d, w[4] + e};
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 4; ++k)
            out[4 * i + k] = static_cast<uint8_t>(sum[i] >> (8 * k));
}

void PutLe16(std::string* s, uint16_t v) {
    s->push_back(static_cast<char>(v));
    s->push_back(static_cast<char>(v >> 8));
}

// The size of one message at the front of the bytes; 0 incomplete, -1 invalid.
long ParseFields(const MsgPeerFields& fields, const uint8_t* p, size_t n, std::vector<MsgPeerValue>* out);

long ParseField(const MsgPeerField& field, const uint8_t* p, size_t n, MsgPeerValue* v) {
    switch (field.type) {
        case PEER_PACKED: {
            uint32_t value = 0;
            for (size_t i = 0; i < 5; ++i) {
                if (i >= n)
                    return 0;
                value |= static_cast<uint32_t>(p[i] & 0x7F) << (7 * i);
                if (!(p[i] & 0x80)) {
                    v->number = value;
                    return static_cast<long>(i + 1);
                }
            }
            return -1;
        }
        case PEER_BYTE:
        case PEER_WORD:
        case PEER_DWORD:
        case PEER_QWORD: {
            const size_t size = field.type == PEER_BYTE ? 1 : field.type == PEER_WORD ? 2 : field.type == PEER_DWORD ? 4 : 8;
            if (n < size)
                return 0;
            uint64_t value = 0;
            for (size_t i = 0; i < size; ++i)
                value |= static_cast<uint64_t>(p[i]) << (8 * i);
            v->number = value;
            return static_cast<long>(size);
        }
        case PEER_BYTES:
            if (n < field.param)
                return 0;
            v->bytes.assign(reinterpret_cast<const char*>(p), field.param);
            return static_cast<long>(field.param);
        case PEER_STRING:
            for (size_t i = 0; i < field.param; ++i) {
                if (2 * i + 2 > n)
                    return 0;
                const char16_t unit = static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8);
                if (!unit)
                    return static_cast<long>(2 * i + 2);
                v->text.push_back(unit);
            }
            return -1;
        case PEER_CSTRING:
            for (size_t i = 0; i < field.param; ++i) {
                if (i >= n)
                    return 0;
                if (!p[i])
                    return static_cast<long>(i + 1);
                v->bytes.push_back(static_cast<char>(p[i]));
            }
            return -1;
        case PEER_BUFFER8:
        case PEER_BUFFER16: {
            const size_t head = field.type == PEER_BUFFER8 ? 1 : 2;
            if (n < head)
                return 0;
            const size_t length = head == 1 ? p[0] : (p[0] | p[1] << 8);
            if (length > field.param)
                return -1;
            if (n < head + length)
                return 0;
            v->bytes.assign(reinterpret_cast<const char*>(p + head), length);
            v->number = length;
            return static_cast<long>(head + length);
        }
        default: {
            const size_t head = field.type == PEER_ARRAY16 ? 2 : 1;
            if (n < head)
                return 0;
            const size_t count = field.type == PEER_ARRAY16 ? (p[0] | p[1] << 8) : p[0];
            if (field.type != PEER_OPTIONAL && count > field.param)
                return -1;
            const size_t items = field.type == PEER_OPTIONAL ? (count ? 1 : 0) : count;
            v->number = count;
            size_t used = head;
            for (size_t i = 0; i < items; ++i) {
                std::vector<MsgPeerValue> item;
                const long got = ParseFields(field.element, p + used, n - used, &item);
                if (got <= 0)
                    return got;
                used += static_cast<size_t>(got);
                v->items.push_back(std::move(item));
            }
            return static_cast<long>(used);
        }
    }
}

long ParseFields(const MsgPeerFields& fields, const uint8_t* p, size_t n, std::vector<MsgPeerValue>* out) {
    size_t used = 0;
    for (const MsgPeerField& field : fields) {
        MsgPeerValue value;
        const long got = ParseField(field, p + used, n - used, &value);
        if (got <= 0)
            return got;
        used += static_cast<size_t>(got);
        out->push_back(std::move(value));
    }
    return static_cast<long>(used);
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::mutex s_fdLock;
std::set<int> s_openFds;

}  // namespace

// ---- Writer ----

std::string MsgPeerPackedBytes(uint32_t value) {
    std::string out;
    while (value >= 0x80) {
        out.push_back(static_cast<char>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
    return out;
}

MsgPeerWriter& MsgPeerWriter::Packed(uint32_t value) {
    m_bytes += MsgPeerPackedBytes(value);
    return *this;
}
MsgPeerWriter& MsgPeerWriter::Byte(uint8_t value) {
    m_bytes.push_back(static_cast<char>(value));
    return *this;
}
MsgPeerWriter& MsgPeerWriter::Word(uint16_t value) {
    PutLe16(&m_bytes, value);
    return *this;
}
MsgPeerWriter& MsgPeerWriter::Dword(uint32_t value) {
    Word(static_cast<uint16_t>(value));
    return Word(static_cast<uint16_t>(value >> 16));
}
MsgPeerWriter& MsgPeerWriter::Qword(uint64_t value) {
    Dword(static_cast<uint32_t>(value));
    return Dword(static_cast<uint32_t>(value >> 32));
}
MsgPeerWriter& MsgPeerWriter::Raw(const std::string& bytes) {
    m_bytes += bytes;
    return *this;
}
MsgPeerWriter& MsgPeerWriter::String(const std::u16string& text) {
    for (char16_t unit : text)
        PutLe16(&m_bytes, unit);
    return Word(0);
}
MsgPeerWriter& MsgPeerWriter::Buffer8(const std::string& bytes) {
    Byte(static_cast<uint8_t>(bytes.size()));
    return Raw(bytes);
}
MsgPeerWriter& MsgPeerWriter::Buffer16(const std::string& bytes) {
    Word(static_cast<uint16_t>(bytes.size()));
    return Raw(bytes);
}

const std::string& MsgPeerKeyParams() { return Group().block; }

// ---- Script ----

CMsgPeerScript& CMsgPeerScript::Expect(uint16_t id, std::function<void(const MsgPeerMessage&)> check) {
    m_steps.push_back([id, check](CMsgPeerSession& session) {
        MsgPeerMessage message;
        if (!session.Next(&message)) {
            session.Fail("expected message " + std::to_string(id) + ", the link ended");
            return;
        }
        if (message.id != id) {
            session.Fail("expected message " + std::to_string(id) + ", got " + std::to_string(message.id));
            return;
        }
        if (check)
            check(message);
    });
    return *this;
}

CMsgPeerScript& CMsgPeerScript::Ignore(uint16_t id) {
    m_ignored.push_back(id);
    return *this;
}

CMsgPeerScript& CMsgPeerScript::Send(const std::string& message, MsgPeerSendOptions options) {
    m_steps.push_back([message, options](CMsgPeerSession& session) { session.Send(message, options); });
    return *this;
}

CMsgPeerScript& CMsgPeerScript::SendRecords(const std::string& records, uint32_t writeBytes) {
    m_steps.push_back([records, writeBytes](CMsgPeerSession& session) { session.SendRecords(records, writeBytes); });
    return *this;
}

CMsgPeerScript& CMsgPeerScript::Drop() {
    m_steps.push_back([](CMsgPeerSession& session) { session.Drop(); });
    return *this;
}

CMsgPeerScript& CMsgPeerScript::Do(MsgPeerAction action) {
    m_steps.push_back(std::move(action));
    return *this;
}

namespace {
std::atomic<int> s_serveWaitMs{60000};
}  // namespace

void MsgPeerSetServeWaitMs(int ms) { s_serveWaitMs.store(ms, std::memory_order_relaxed); }

CMsgPeerScript& CMsgPeerScript::Serve(std::map<uint16_t, MsgPeerHandler> handlers) {
    m_steps.push_back([handlers](CMsgPeerSession& session) {
        MsgPeerMessage message;
        // A served link lasts as long as the client keeps it: a client that
        // has nothing to say for a while (its keep-alive comes every two
        // minutes) is no client that went, and dropping it would have it
        // reconnect and log in again.
        while (!session.Closed()) {
            if (!session.Next(&message, s_serveWaitMs.load(std::memory_order_relaxed)))
                continue;
            const auto handler = handlers.find(message.id);
            if (handler != handlers.end())
                handler->second(session, message);
            else
                session.NoteUnhandled(message);
        }
    });
    return *this;
}

CMsgPeerScript& CMsgPeerScript::RefuseWithError(uint16_t error, uint16_t product, uint16_t module, uint16_t line) {
    m_refuse = true;
    m_refusal[0] = error;
    m_refusal[1] = product;
    m_refusal[2] = module;
    m_refusal[3] = line;
    return *this;
}

// ---- Session ----

CMsgPeerSession::CMsgPeerSession(int fd, const MsgPeerSchema* schema, uint32_t connectBytes,
                                 const CMsgPeerScript* script)
    : m_fd(fd), m_schema(schema), m_connectBytes(connectBytes), m_script(script) {}

CMsgPeerSession::~CMsgPeerSession() { Drop(); }

void CMsgPeerSession::Rc4::Crypt(char* data, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        i = static_cast<uint8_t>(i + 1);
        j = static_cast<uint8_t>(j + s[i]);
        std::swap(s[i], s[j]);
        data[k] = static_cast<char>(data[k] ^ s[static_cast<uint8_t>(s[i] + s[j])]);
    }
}

bool CMsgPeerSession::ReadExact(size_t count, std::string* out, int timeoutMs) {
    const int64_t end = NowMs() + timeoutMs;
    out->clear();
    while (out->size() < count) {
        pollfd pfd = {m_fd, POLLIN, 0};
        const int64_t left = end - NowMs();
        if (left <= 0 || poll(&pfd, 1, static_cast<int>(left)) <= 0)
            return false;
        char chunk[4096];
        const ssize_t got = recv(m_fd, chunk, std::min(sizeof chunk, count - out->size()), 0);
        if (got <= 0) {
            m_peerClosed = true;
            return false;
        }
        out->append(chunk, static_cast<size_t>(got));
    }
    return true;
}

bool CMsgPeerSession::FillStream(int timeoutMs) {
    if (m_fd < 0)
        return false;
    pollfd pfd = {m_fd, POLLIN, 0};
    if (poll(&pfd, 1, timeoutMs) <= 0)
        return false;
    char chunk[8192];
    const ssize_t got = recv(m_fd, chunk, sizeof chunk, 0);
    if (got <= 0) {
        m_peerClosed = true;
        return false;
    }
    m_recv.Crypt(chunk, static_cast<size_t>(got));
    m_stream.append(chunk, static_cast<size_t>(got));
    return true;
}

bool CMsgPeerSession::WriteAll(const std::string& bytes, uint32_t writeBytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t piece = writeBytes ? std::min<size_t>(writeBytes, bytes.size() - done) : bytes.size() - done;
        size_t sent = 0;
        while (sent < piece) {
            const ssize_t n = send(m_fd, bytes.data() + done + sent, piece - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        done += piece;
        // Separate writes give the client separate reads (mostly): a
        // coalesced read still tests the same path, only less of it.
        if (writeBytes && done < bytes.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return true;
}

bool CMsgPeerSession::Handshake() {
    if (!ReadExact(m_connectBytes, &m_connectData, 20000))
        return false;
    std::string header;
    if (!ReadExact(2, &header, 20000) || header[0] != 0 || static_cast<uint8_t>(header[1]) < 2)
        return false;
    std::string publicValue;
    if (!ReadExact(static_cast<uint8_t>(header[1]) - 2u, &publicValue, 20000))
        return false;
    if (m_script && m_script->m_refuse) {
        std::string record = {2, 10};
        for (uint16_t value : m_script->m_refusal)
            PutLe16(&record, value);
        WriteAll(record, 0);
        return false;
    }
    const PeerGroup& group = Group();
    BIGNUM* a = BN_lebin2bn(reinterpret_cast<const uint8_t*>(publicValue.data()),
                            static_cast<int>(publicValue.size()), nullptr);
    BIGNUM* k = BN_new();
    BN_CTX* ctx = BN_CTX_new();
    BN_mod_exp(k, a, group.b, group.p, ctx);
    uint8_t secret[64] = {};
    BN_bn2lebinpad(k, secret, sizeof secret);
    BN_CTX_free(ctx);
    BN_free(k);
    BN_free(a);

    uint8_t serverSeed[20];
    RAND_bytes(serverSeed, sizeof serverSeed);
    std::string record = {1, 22};
    record.append(reinterpret_cast<char*>(serverSeed), sizeof serverSeed);
    if (!WriteAll(record, 0))
        return false;
    uint8_t key[20];
    for (int i = 0; i < 20; ++i)
        key[i] = secret[i] ^ serverSeed[i];
    uint8_t mixed[20];
    MixKey(key, mixed);
    for (int i = 0; i < 256; ++i)
        m_recv.s[i] = static_cast<uint8_t>(i);
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + m_recv.s[i] + mixed[i % 20]);
        std::swap(m_recv.s[i], m_recv.s[j]);
    }
    m_send = m_recv;
    return true;
}

bool CMsgPeerSession::Next(MsgPeerMessage* out, int timeoutMs) {
    const int64_t end = NowMs() + timeoutMs;
    for (;;) {
        if (m_stream.size() >= 2) {
            const auto* p = reinterpret_cast<const uint8_t*>(m_stream.data());
            MsgPeerMessage message;
            message.id = static_cast<uint16_t>(p[0] | p[1] << 8);
            const auto schema = m_schema->find(message.id);
            if (schema == m_schema->end()) {
                Fail("unknown client message " + std::to_string(message.id));
                Drop();
                return false;
            }
            const long used = ParseFields(schema->second, p + 2, m_stream.size() - 2, &message.fields);
            if (used < 0) {
                Fail("malformed client message " + std::to_string(message.id));
                Drop();
                return false;
            }
            if (used > 0 || schema->second.empty()) {
                message.wire.assign(m_stream, 0, static_cast<size_t>(used) + 2);
                m_stream.erase(0, static_cast<size_t>(used) + 2);
                m_received.push_back(message);
                const auto& ignored = m_script ? m_script->m_ignored : std::vector<uint16_t>();
                if (std::find(ignored.begin(), ignored.end(), message.id) != ignored.end())
                    continue;
                *out = std::move(message);
                return true;
            }
        }
        const int64_t left = end - NowMs();
        if (left <= 0 || !FillStream(static_cast<int>(left)))
            return false;
    }
}

void CMsgPeerSession::Send(const std::string& message, MsgPeerSendOptions options) {
    std::string records;
    const size_t cut = options.recordBytes ? options.recordBytes : std::max<size_t>(message.size(), 1);
    for (size_t at = 0; at < message.size() || (at == 0 && message.empty()); at += cut) {
        const std::string body = message.substr(at, cut);
        if (options.compress) {
            std::string packed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(body.size()))), '\0');
            const int n = LZ4_compress_default(body.data(), packed.data(), static_cast<int>(body.size()),
                                               static_cast<int>(packed.size()));
            packed.resize(static_cast<size_t>(n));
            PutLe16(&records, static_cast<uint16_t>(packed.size()));
            PutLe16(&records, static_cast<uint16_t>(body.size()));
            records += packed;
        } else {
            PutLe16(&records, 0);
            PutLe16(&records, static_cast<uint16_t>(body.size()));
            records += body;
        }
        if (message.empty())
            break;
    }
    SendRecords(records, options.writeBytes);
}

void CMsgPeerSession::SendRecords(const std::string& records, uint32_t writeBytes) {
    if (m_fd < 0)
        return;
    std::string enciphered = records;
    m_send.Crypt(enciphered.data(), enciphered.size());
    WriteAll(enciphered, writeBytes);
}

void CMsgPeerSession::Drop() {
    if (m_fd < 0)
        return;
    {
        std::lock_guard<std::mutex> lock(s_fdLock);
        s_openFds.erase(m_fd);
    }
    shutdown(m_fd, SHUT_RDWR);
    close(m_fd);
    m_fd = -1;
}

void CMsgPeerSession::Fail(const std::string& what) { m_failures.push_back(what); }

bool CMsgPeerSession::WaitClosed(int timeoutMs) {
    const int64_t end = NowMs() + timeoutMs;
    while (!Closed()) {
        const int64_t left = end - NowMs();
        if (left <= 0)
            return false;
        FillStream(static_cast<int>(std::min<int64_t>(left, 100)));
    }
    return true;
}

// ---- Peer ----

CMsgPeer::CMsgPeer(MsgPeerSchema schema, uint32_t connectBytes)
    : m_schema(std::move(schema)), m_connectBytes(connectBytes) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 16);
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    Group();
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

CMsgPeer::~CMsgPeer() {
    m_stop = true;
    shutdown(m_listener, SHUT_RDWR);
    close(m_listener);
    m_acceptThread.join();
    {
        // Scripts still blocked in a read end with their links.
        std::lock_guard<std::mutex> lock(s_fdLock);
        for (int fd : s_openFds)
            shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& thread : m_threads)
        thread.join();
}

void CMsgPeer::AddScript(CMsgPeerScript script) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_scripts.push_back(std::move(script));
}

void CMsgPeer::SetDefaultHandlers(std::map<uint16_t, MsgPeerHandler> handlers) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_defaults = std::move(handlers);
}

void CMsgPeer::StopAccepting() { m_refuse = true; }

void CMsgPeer::AcceptLoop() {
    while (!m_stop) {
        const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (m_stop)
                return;
            continue;
        }
        if (m_refuse) {
            close(fd);
            continue;
        }
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        {
            std::lock_guard<std::mutex> lock(s_fdLock);
            s_openFds.insert(fd);
        }
        std::lock_guard<std::mutex> lock(m_lock);
        const size_t index = m_results.size();
        m_results.emplace_back();
        m_finished.push_back(false);
        m_threads.emplace_back([this, fd, index] { Run(fd, index); });
    }
}

void CMsgPeer::Run(int fd, size_t index) {
    CMsgPeerScript script;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_scripts.empty()) {
            script = std::move(m_scripts.front());
            m_scripts.pop_front();
        } else {
            script.Serve(m_defaults);
        }
    }
    MsgPeerResult result;
    {
        CMsgPeerSession session(fd, &m_schema, m_connectBytes, &script);
        result.handshake = session.Handshake();
        if (result.handshake) {
            for (const MsgPeerAction& step : script.m_steps) {
                if (session.Closed())
                    break;
                step(session);
            }
        } else if (script.m_refuse) {
            session.WaitClosed(5000);
        }
        result.connectData = session.m_connectData;
        result.failures = session.m_failures;
        result.received = session.m_received;
        result.unhandled = session.m_unhandled;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_results[index] = std::move(result);
    m_finished[index] = true;
    m_changed.notify_all();
}

size_t CMsgPeer::Accepted() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_results.size();
}

bool CMsgPeer::WaitFinished(size_t count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return static_cast<size_t>(std::count(m_finished.begin(), m_finished.end(), true)) >= count;
    });
}

MsgPeerResult CMsgPeer::Result(size_t index) {
    std::lock_guard<std::mutex> lock(m_lock);
    return index < m_results.size() ? m_results[index] : MsgPeerResult();
}
