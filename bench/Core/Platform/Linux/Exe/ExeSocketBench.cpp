// Loopback throughput: 4 MiB per iteration from a connection of the Socket
// pool to an accepted one of the same layer, against a plain blocking socket
// pair (a sending thread and a receiving one).

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "bench/Support/BenchPlatform.h"
#include "tests/Peers/TcpPeer.h"

namespace {

constexpr uint32_t ROUND_BYTES = 4u << 20;
constexpr uint32_t WRITE_BYTES = 64u << 10;

// Counts what the accepted side receives.
struct Sink : ISocketNotify, ISocketNotifyFactory {
    bool OnConnect(ISocket*, const SocketConnectInfo&) override { return true; }
    void OnConnectFailed(const SocketConnectInfo&) override {}
    void OnClose(ISocket*) override { closed = true; }
    bool OnRead(ISocket*, uint32_t available, const uint8_t*, uint32_t* processed) override {
        received.fetch_add(available);
        *processed = available;
        return true;
    }
    void OnWriteState(ISocket*, const uint32_t*) override {}
    ISocketNotify* CreateNotify(ISocket*, const SocketConnectInfo&) override { return this; }
    void Release() override { released = true; }
    std::atomic<uint64_t> received{0};
    std::atomic<bool> closed{false};
    std::atomic<bool> released{false};  // by the listener, on its thread
};

// Keeps the connecting side's socket.
struct Source : ISocketNotify {
    bool OnConnect(ISocket* s, const SocketConnectInfo&) override {
        s->AddRef();
        socket = s;
        return true;
    }
    void OnConnectFailed(const SocketConnectInfo&) override { failed = true; }
    void OnClose(ISocket*) override { closed = true; }
    bool OnRead(ISocket*, uint32_t, const uint8_t*, uint32_t* processed) override {
        *processed = 0;
        return true;
    }
    void OnWriteState(ISocket*, const uint32_t*) override {}
    std::atomic<ISocket*> socket{nullptr};
    std::atomic<bool> failed{false};
    std::atomic<bool> closed{false};
};

void Throughput_Vl(benchmark::State& state) {
    BenchPlatformStartup();
    Sink sink;
    ISocketListener* listener = nullptr;
    NetAddress loopback;
    AddressMakeIPv4(&loopback, 0x7F000001, 0);
    SocketCreateListener(0, &sink, &listener, 0, 0, &loopback, 0);
    Source source;
    AddressSetPort(&loopback, listener->GetPort());
    SocketConnect(nullptr, loopback, &source, 0, nullptr, 0, nullptr, 0, 0, 0, 0);
    while (!source.socket && !source.failed)
        std::this_thread::yield();
    ISocket* socket = source.socket;
    std::vector<uint8_t> chunk(WRITE_BYTES, 's');
    uint64_t expected = 0;
    for (auto _ : state) {
        for (uint32_t sent = 0; sent < ROUND_BYTES; sent += WRITE_BYTES)
            socket->Write(WRITE_BYTES, chunk.data());
        expected += ROUND_BYTES;
        while (sink.received.load() < expected)
            std::this_thread::yield();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ROUND_BYTES);
    // Both notify objects live on this stack: the pool's threads tell both
    // sides' close, and the listener's thread releases its factory, after
    // the calls here return; the benchmark waits for all three.
    socket->Close();
    socket->Release();
    listener->Close();
    listener->Release();
    while (!sink.closed || !source.closed || !sink.released)
        std::this_thread::yield();
}

void Throughput_Peer(benchmark::State& state) {
    CTcpPeerListener listener;
    std::atomic<uint64_t> received{0};
    CTcpPeerConn client;
    std::thread server([&] {
        CTcpPeerConn connection = listener.Accept();
        std::vector<char> buffer(WRITE_BYTES);
        for (;;) {
            const ssize_t got = recv(connection.Fd(), buffer.data(), buffer.size(), 0);
            if (got <= 0)
                return;
            received.fetch_add(static_cast<uint64_t>(got));
        }
    });
    client = TcpPeerConnect(listener.Port());
    const std::string chunk(WRITE_BYTES, 's');
    uint64_t expected = 0;
    for (auto _ : state) {
        for (uint32_t sent = 0; sent < ROUND_BYTES; sent += WRITE_BYTES)
            client.Send(chunk);
        expected += ROUND_BYTES;
        while (received.load() < expected)
            std::this_thread::yield();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ROUND_BYTES);
    client.Close();
    server.join();
}

}  // namespace

BENCHMARK(Throughput_Vl)->Name("SocketLoopback/Vl")->UseRealTime();
BENCHMARK(Throughput_Peer)->Name("SocketLoopback/Peer")->UseRealTime();
