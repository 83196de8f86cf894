// State lookup by name in a machine of the 186 character states, written by
// the pack writer and read back, against std::unordered_map over the same
// names with the same case-insensitive hashing and comparison. The Vl/Peer
// pair gets its ratio printed after the run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Services/Packfile/Packfile.h"
#include "Vara/Animation/AnimManager.h"
#include "Vara/Animation/AnimPackWriter.h"
#include "Vara/Animation/AvCharMachine.h"
#include "bench/Support/BenchPlatform.h"

namespace {

// Builds one machine and one hash map from the same state names, then times lookups in both with
// the same random sequence of names. The shared fixture is made on first use, before the timed
// loop of whichever benchmark asks for it, so packing and loading stay out of the figures. Each
// probe is the name of an added state, so only successful lookups are measured.
constexpr unsigned PROBES = 4096;

// Folds ASCII letters only: 'i' (105) becomes 'I' (73), and any other character passes unchanged.
char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
// Hashes the folded characters, because names that FoldEqual calls equal must land in the same
// bucket.
struct FoldHash {
    size_t operator()(const std::u16string& s) const {
        size_t hash = 14695981039346656037ull;
        for (char16_t c : s)
            hash = (hash ^ Fold(c)) * 1099511628211ull;
        return hash;
    }
};
struct FoldEqual {
    bool operator()(const std::u16string& a, const std::u16string& b) const {
        // The sizes are compared first because std::equal reads as many characters from b as a
        // has.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                                  [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
    }
};

class CBenchMachine {
public:
    CBenchMachine() {
        BenchPlatformStartup();
        PackfileStartup();
        AnimPackDesc desc;
        AnimPackMachine& machine = desc.AddMachine();
        for (uint32_t s = 0; s < CHAR_STATES; ++s)
            machine.AddState(CharStateGetName(s)).actions.Play("idle", 0, 0, 0);
        TArray<uint8_t> bytes;
        AnimPackWrite(desc, &bytes);
        m_file = PackFileCreate(PACKFILE_CREATE_READ_ONLY, bytes.Count(), bytes.Data());
        m_manager.LoadFrom(m_file, true);
        // Everything below needs this pointer. The manager it was found through is a member, so it
        // lives as long as the fixture.
        m_machine = m_manager.FindMachine(u"any");
        std::mt19937 random(5);
        for (unsigned i = 0; i < PROBES; ++i) {
            const uint32_t s = random() % CHAR_STATES;
            m_probes.push_back(CharStateGetName(s));
            // The peer's keys are built as strings here, so that its timed find does not construct
            // one for each lookup.
            m_peerProbes.push_back(CharStateGetName(s));
        }
        // The map stores what the machine itself returns, so it can only be filled after loading.
        for (uint32_t s = 0; s < CHAR_STATES; ++s)
            m_peer.emplace(CharStateGetName(s), m_machine->FindState(CharStateGetName(s), 0));
    }

    const CAnimMachine* m_machine = nullptr;
    std::vector<const char16_t*> m_probes;
    std::vector<std::u16string> m_peerProbes;
    std::unordered_map<std::u16string, const void*, FoldHash, FoldEqual> m_peer;

private:
    IPackFile* m_file = nullptr;
    CAnimManager m_manager;
};

CBenchMachine& Machine() {
    static CBenchMachine machine;
    return machine;
}

void FindStateOwn(benchmark::State& state) {
    CBenchMachine& bench = Machine();
    unsigned i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.m_machine->FindState(bench.m_probes[i], 0));
        // The index wraps, so long runs repeat the same 4096 names in the same order.
        i = (i + 1) % PROBES;
    }
}

void FindStatePeer(benchmark::State& state) {
    CBenchMachine& bench = Machine();
    unsigned i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.m_peer.find(bench.m_peerProbes[i]));
        i = (i + 1) % PROBES;
    }
}

}  // namespace

BENCHMARK(FindStateOwn)->Name("Anim/FindStateByName/Vl");
BENCHMARK(FindStatePeer)->Name("Anim/FindStateByName/Peer");
