// Matching a received reply to its transaction: the transport's table keyed
// by {id, second number, protocol, reply address} against a standard
// unordered map keyed by id and reply address (a transparent hash, so that a
// look-up builds no string). Twenty transactions wait: the manager's own
// (argument 0, no reply address) or requests sent on for other requesters
// (argument 1, a route name of 22 characters); every look-up finds one.
//
// The table's hash is the byte-table hash over the id, the second number and
// the reply address: each byte's step waits on a table load indexed by the
// step before (8 bytes, or 30 with the route name), where the peer's hash
// takes eight bytes a step. The "VsFloor" pair runs the same unordered map
// with that hash in place of its own: the floor that hash sets, which the
// table has to meet.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Core/Collections/Hash.h"
#include "Services/StsInetSocket/StsInetInt.h"

namespace {

constexpr unsigned KEY_BENCH_TRANS = 20;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr int KEY_BENCH_LINK = static_cast<int>(offsetof(StsInetTrans, hashLink));
#pragma GCC diagnostic pop

std::string KeyBenchReplyTo(unsigned i, bool routed) {
    return routed ? "*10.0.0." + std::to_string(10 + i) + ":6112 7 0 0 0" : std::string();
}

void TransKeyOwn(benchmark::State& state) {
    std::vector<StsInetTrans> txns(KEY_BENCH_TRANS);
    std::vector<std::string> replyTos;
    StsInetTransTable table;
    table.Setup(32, KEY_BENCH_LINK);
    for (unsigned i = 0; i < KEY_BENCH_TRANS; ++i) {
        replyTos.push_back(KeyBenchReplyTo(i, state.range(0) != 0));
        txns[i].id = 1000 + i;
        txns[i].replyTo.Assign(replyTos[i].c_str(), static_cast<unsigned>(replyTos[i].size()) + 1);
        txns[i].protocol.Assign("Chat", 5);
        table.Add(&txns[i]);
    }
    unsigned i = 0;
    for (auto _ : state) {
        const StsInetTransKey key = {1000 + i, 0, "Chat", replyTos[i].c_str()};
        benchmark::DoNotOptimize(table.Find(key));
        i = (i + 1) % KEY_BENCH_TRANS;
    }
    table.Clear();
}

struct PeerKey {
    uint32_t id;
    std::string replyTo;
};
struct PeerKeyView {
    uint32_t id;
    std::string_view replyTo;
};
struct PeerHash {
    using is_transparent = void;
    size_t operator()(const PeerKeyView& key) const {
        return std::hash<std::string_view>()(key.replyTo) ^ (key.id * 0x9E3779B97F4A7C15ull);
    }
    size_t operator()(const PeerKey& key) const { return (*this)(PeerKeyView{key.id, key.replyTo}); }
};
struct PeerEqual {
    using is_transparent = void;
    static PeerKeyView View(const PeerKey& key) { return {key.id, key.replyTo}; }
    static PeerKeyView View(const PeerKeyView& key) { return key; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return View(a).id == View(b).id && View(a).replyTo == View(b).replyTo;
    }
};

void TransKeyPeer(benchmark::State& state) {
    std::unordered_map<PeerKey, std::string, PeerHash, PeerEqual> table;
    std::vector<std::string> replyTos;
    for (unsigned i = 0; i < KEY_BENCH_TRANS; ++i) {
        replyTos.push_back(KeyBenchReplyTo(i, state.range(0) != 0));
        table.emplace(PeerKey{1000 + i, replyTos[i]}, "Chat");
    }
    unsigned i = 0;
    for (auto _ : state) {
        const auto found = table.find(PeerKeyView{1000 + i, replyTos[i]});
        // The protocol takes part as in the transport's table.
        benchmark::DoNotOptimize(found != table.end() && found->second == "Chat" ? &found->second : nullptr);
        i = (i + 1) % KEY_BENCH_TRANS;
    }
}

// The byte-table hash over the id, the second number (0) and the reply
// address, in the fewest steps it takes.
struct FloorHash {
    using is_transparent = void;
    size_t operator()(const PeerKeyView& key) const {
        uint32_t h = HashDword(key.id);
        for (int i = 0; i < 4; ++i)
            h = HashStep(h, 0);
        for (const char c : key.replyTo)
            h = HashStep(h, static_cast<uint8_t>(c));
        return h;
    }
    size_t operator()(const PeerKey& key) const { return (*this)(PeerKeyView{key.id, key.replyTo}); }
};

void TransKeyFloor(benchmark::State& state) {
    std::unordered_map<PeerKey, std::string, FloorHash, PeerEqual> table;
    std::vector<std::string> replyTos;
    for (unsigned i = 0; i < KEY_BENCH_TRANS; ++i) {
        replyTos.push_back(KeyBenchReplyTo(i, state.range(0) != 0));
        table.emplace(PeerKey{1000 + i, replyTos[i]}, "Chat");
    }
    unsigned i = 0;
    for (auto _ : state) {
        const auto found = table.find(PeerKeyView{1000 + i, replyTos[i]});
        benchmark::DoNotOptimize(found != table.end() && found->second == "Chat" ? &found->second : nullptr);
        i = (i + 1) % KEY_BENCH_TRANS;
    }
}

}  // namespace

BENCHMARK(TransKeyOwn)->Name("StsInet/TransKeyFind/Vl")->Arg(0)->Arg(1);
BENCHMARK(TransKeyPeer)->Name("StsInet/TransKeyFind/Peer")->Arg(0)->Arg(1);
BENCHMARK(TransKeyOwn)->Name("StsInet/TransKeyFindVsFloor/Vl")->Arg(0)->Arg(1);
BENCHMARK(TransKeyFloor)->Name("StsInet/TransKeyFindVsFloor/Peer")->Arg(0)->Arg(1);
