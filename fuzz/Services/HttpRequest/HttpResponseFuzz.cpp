// Arbitrary bytes as what a content server sends back on one connection:
// the connection's reader (heads, interim replies, bodies by length or in
// chunks) hands each response to the standard collector, in pieces of a
// size the input chooses. Each request hears at most one outcome, a body
// never passes the collector's limit, and nothing may crash.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/HttpRequest/HttpRequestInt.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

constexpr uint32_t FUZZ_BODY_LIMIT = 4096;
constexpr unsigned FUZZ_REQUESTS = 3;

// A socket that takes every write and remembers a close.
class CFuzzSocket final : public ISocket {
public:
    void Release() override {}
    void AddRef() override {}
    unsigned GetRefCount() override { return 1; }
    void Close() override { closed = true; }
    void SetNagle(bool) override {}
    bool Write(unsigned, const SocketBuffer*) override { return !closed; }
    bool Write(uint32_t, const void*) override { return !closed; }
    bool WriteAsync(ISocketWriteNotify*, uint32_t, const void*) override { return !closed; }
    uint64_t ReceivedBytes() override { return received; }
    bool Duplicate(TArray<uint8_t>*, uint32_t) override { return false; }
    void CloseDuplicated() override {}
    bool closed = false;
    uint64_t received = 0;  // the stream bytes handed out so far
};

class CFuzzNotify final : public IHttpNotify {
public:
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    void OnResponse(CInetMsg*, CChunkedBuffer* body) override {
        if (body->Count() > FUZZ_BODY_LIMIT)
            __builtin_trap();
        Outcome();
    }
    void OnError(const StsError&) override { Outcome(); }
    bool OnData(CChunkedBuffer* body, CInetMsg* response, const uint8_t* bytes, uint32_t count,
                uint32_t flags) override {
        if (outcomes)
            __builtin_trap();  // nothing after the outcome
        return HttpCollectResponse(this, body, response, bytes, count, flags, FUZZ_BODY_LIMIT);
    }
    void Outcome() {
        if (++outcomes > 1)
            __builtin_trap();
    }
    int refs = 0;
    unsigned outcomes = 0;
};

FuzzBytes Reply(uint32_t status, const std::string& body, const char* extra = nullptr) {
    CInetMsgOut out(INET_OUT_HTTP);
    out.StartReply(status);
    if (extra)
        out.AddHeader(extra, "1");
    out.Write(body.data(), static_cast<unsigned>(body.size()));
    out.EndHead();
    FuzzBytes bytes(out.TotalBytes());
    out.CopyBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

FuzzBytes Chunked(const std::string& body) {
    FuzzBytes bytes;
    for (const std::string& piece : {body, std::string()}) {
        CInetMsgOut out(INET_OUT_HTTP_CHUNK);
        if (bytes.empty())
            out.StartReply(200);
        out.Write(piece.data(), static_cast<unsigned>(piece.size()));
        out.EndHead();
        const size_t at = bytes.size();
        bytes.resize(at + out.TotalBytes());
        out.CopyBytes(bytes.data() + at, out.TotalBytes());
    }
    return bytes;
}

// The piece size byte, then the stream.
FuzzBytes Seed(unsigned piece, std::initializer_list<FuzzBytes> replies) {
    FuzzBytes seed(1, static_cast<uint8_t>(piece));
    for (const FuzzBytes& reply : replies)
        seed.insert(seed.end(), reply.begin(), reply.end());
    return seed;
}

void Request(CHttpConnection* connection, CFuzzNotify* notify) {
    static const char text[] = "GET / HTTP/1.1\r\nHost: fuzz\r\n\r\n";
    HttpQueuedRequest request = {};
    request.length = sizeof text - 1;
    request.bytes = static_cast<uint8_t*>(MEM_ALLOC(request.length, MemCategoryGetNetworking()));
    std::memcpy(request.bytes, text, request.length);
    notify->AddRef();
    request.notify = notify;
    request.timeoutMs = HTTP_DEFAULT_TIMEOUT_MS;
    request.deadlineMs = HTTP_DEFAULT_DEADLINE_MS;
    connection->Send(request);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    HttpRequestStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(0, {Reply(200, "hello world"), Reply(404, "missing")}));
        seeds.Add(Seed(3, {Reply(100, ""), Reply(200, "after an interim reply")}));
        seeds.Add(Seed(1, {Chunked("in chunks"), Reply(304, "", "ETag")}));
        seeds.Add(Seed(7, {Reply(206, std::string(300, 'r'), "Content-Range"), Reply(204, "")}));
        // Reads that end with each reply: the next request goes out before
        // the next reply comes, which answers it; then a second reply
        // behind the first in one read, which nothing asked for.
        const FuzzBytes first = Reply(200, "hello world");
        seeds.Add(Seed(static_cast<unsigned>(first.size()), {first, Reply(404, "missing")}));
        seeds.Add(Seed(static_cast<unsigned>(first.size()), {first, Reply(200, "kept"), Reply(200, "world")}));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size || size > 0x10000)
        return 0;
    const unsigned piece = data[0] ? data[0] : 0xFFFF;
    ++data;
    --size;
    const char* host = "127.0.0.1:1";
    CHttpClient* client = HttpClientCreate(0, &host, "fuzz", 1, false);
    NetAddress address = {};
    auto* connection =
        MemNew<CHttpConnection>(MemCategoryGetNetworking(), static_cast<CHttpClientImpl*>(client), address);
    CFuzzSocket socket;
    connection->AddRef();  // the socket layer's, which OnClose gives back
    connection->OnConnect(&socket, SocketConnectInfo{});
    CFuzzNotify notifies[FUZZ_REQUESTS];
    unsigned sent = 0;
    Request(connection, &notifies[sent++]);
    // Bytes the reader left unused come again ahead of the next piece, as
    // the socket layer hands them.
    std::string pending;
    size_t at = 0;
    bool reading = true;
    while (reading && !socket.closed && (at < size || !pending.empty())) {
        const size_t take = size - at < piece ? size - at : piece;
        pending.append(reinterpret_cast<const char*>(data + at), take);
        at += take;
        socket.received = at;
        uint32_t used = 0;
        reading = connection->OnRead(&socket, static_cast<uint32_t>(pending.size()),
                                     reinterpret_cast<const uint8_t*>(pending.data()), &used);
        if (used > pending.size())
            __builtin_trap();
        pending.erase(0, used);
        if (reading && notifies[sent - 1].refs == 0 && sent < FUZZ_REQUESTS)
            Request(connection, &notifies[sent++]);
        else if (reading && !used && take == 0)
            break;  // nothing more to give, and the reader waits for more
    }
    connection->OnClose(&socket);
    connection->Release();
    client->Close();
    client->Release();
    for (unsigned i = 0; i < sent; ++i) {
        if (notifies[i].refs != 0 || notifies[i].outcomes > 1)
            __builtin_trap();
    }
    return 0;
}
