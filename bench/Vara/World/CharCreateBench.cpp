// Two readers of the creation and collection data: a preset look's
// appearance string (45 values and 240 colour ids) read into the creation's
// arrays, against a std::from_chars loop over the same numbers (the floor
// any reader of the text has to pay); and the collection store's counts of
// 64 slots in four collections, against a std::unordered_map keyed by
// collection and slot (one lookup a count), and against the same two levels
// the store keeps, a std::unordered_map of collections each holding one of
// slots, which also lists a collection's slots.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "Vara/World/CharCreate/CcContext.h"
#include "Vara/World/Collection/CsCollection.h"
#include "bench/Support/BenchPlatform.h"

namespace CharCreateBench {
namespace {

// Measures reading a look string and summing collection counts, with inputs fixed so that runs can
// be compared. LookText builds the string once per look benchmark, before timing: comma-separated
// numbers between single quotes, with the appearance values wrapped to stay under 256 and every
// ninth colour set to 0 so that empty colours occur. The count benchmarks fill their tables before
// timing and then look up the same 64 pairs of collection and slot, collections 10 to 13 and slot
// ids 100 to 205 in steps of 7. Those ids are written out separately in each function and must be
// changed together.
std::string LookText() {
    std::string text = "appearanceV0='";
    for (unsigned i = 0; i < CharCreate::CHAR_APPEARANCES; ++i)
        text += (i ? "," : "") + std::to_string(i * 37 % 256);
    text += "' armorColorV0='";
    for (unsigned i = 0; i < CHAR_EQUIP_SLOTS * CharCreate::CHAR_COLOR_SLOTS; ++i)
        text += (i ? "," : "") + std::to_string(i % 9 ? 1000 + i * 13 : 0);
    return text + "'";
}

void LookOwn(benchmark::State& state) {
    BenchPlatformStartup();
    const std::string narrow = LookText();
    // Widening character by character is enough because the text is plain ASCII, and it happens
    // before timing.
    const std::u16string text(narrow.begin(), narrow.end());
    uint8_t appearance[CharCreate::CHAR_APPEARANCES];
    uint32_t colors[CHAR_EQUIP_SLOTS][CharCreate::CHAR_COLOR_SLOTS];
    for (auto _ : state) {
        benchmark::DoNotOptimize(CharCreate::CharCreateParseAppearance(text.c_str(), appearance, colors));
        // Reading the last cell of the colour array keeps the parser's writes from being optimised
        // away.
        benchmark::DoNotOptimize(colors[59][3]);
    }
}

void LookPeer(benchmark::State& state) {
    const std::string text = LookText();
    uint32_t values[CharCreate::CHAR_APPEARANCES + CHAR_EQUIP_SLOTS * CharCreate::CHAR_COLOR_SLOTS];
    for (auto _ : state) {
        const char* at = text.data() + text.find('\'') + 1;
        const char* end = text.data() + text.size();
        unsigned count = 0;
        // The count limit keeps from_chars from writing past the 285 entries of values (45 + 240).
        while (at < end && count < sizeof values / sizeof values[0]) {
            while (at < end && (*at < '0' || *at > '9'))
                ++at;
            // If the skip above ran to the end of the text, from_chars gets an empty range,
            // reports an error and ends the loop.
            const auto result = std::from_chars(at, end, values[count]);
            if (result.ec != std::errc())
                break;
            at = result.ptr;
            ++count;
        }
        benchmark::DoNotOptimize(values[count - 1]);
    }
}

// The slots store this address and the definitions store a pointer to g_slots, so all three live
// at namespace scope and stay valid for any store built on them.
const int ITEM = 0;
CsCollectionSlotDef g_slots[16];
CsCollectionDef g_defs[4];

void CountsOwn(benchmark::State& state) {
    BenchPlatformStartup();
    for (uint32_t s = 0; s < 16; ++s)
        g_slots[s] = {100 + s * 7, &ITEM};
    CsCollection store(0, 0xFFFF);
    for (uint32_t c = 0; c < 4; ++c) {
        // The definition points at the shared slot array, so the slots are filled first, and the
        // collection is added before its items.
        g_defs[c] = {10 + c, 0, 0, g_slots, 16};
        store.AddCollection(&g_defs[c]);
        for (uint32_t s = 0; s < 16; ++s)
            store.AddItem(&g_defs[c], g_slots[s].id, c + s + 1);
    }
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const CsCollectionDef& def : g_defs)
            for (const CsCollectionSlotDef& slot : g_slots)
                sum += store.GetCount(&def, slot.id);
        benchmark::DoNotOptimize(sum);
    }
}

// Counts run from 1 to 19 and each round adds up to 640. All 64 keys are present, so the not-found
// branch is there for the cost of the check.
void CountsPeer(benchmark::State& state) {
    std::unordered_map<uint64_t, uint16_t> counts;
    for (uint32_t c = 0; c < 4; ++c)
        for (uint32_t s = 0; s < 16; ++s)
            counts[uint64_t{10 + c} << 32 | (100 + s * 7)] = static_cast<uint16_t>(c + s + 1);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t c = 0; c < 4; ++c)
            for (uint32_t s = 0; s < 16; ++s) {
                // The collection goes in the upper 32 bits and the slot in the lower, widened
                // before the shift so no bits are lost: c = 1, s = 2 gives 11 << 32 | 114.
                const auto found = counts.find(uint64_t{10 + c} << 32 | (100 + s * 7));
                sum += found == counts.end() ? 0 : found->second;
            }
        benchmark::DoNotOptimize(sum);
    }
}

void CountsNestedPeer(benchmark::State& state) {
    std::unordered_map<uint32_t, std::unordered_map<uint32_t, uint16_t>> collections;
    for (uint32_t c = 0; c < 4; ++c)
        for (uint32_t s = 0; s < 16; ++s)
            collections[10 + c][100 + s * 7] = static_cast<uint16_t>(c + s + 1);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t c = 0; c < 4; ++c)
            for (uint32_t s = 0; s < 16; ++s) {
                // The outer lookup is repeated for each slot on purpose: GetCount also receives
                // the collection on each call, so finding it once per collection would make this
                // side cheaper.
                const auto held = collections.find(10 + c);
                if (held == collections.end())
                    continue;
                const auto found = held->second.find(100 + s * 7);
                sum += found == held->second.end() ? 0 : found->second;
            }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace
}  // namespace CharCreateBench

BENCHMARK(CharCreateBench::LookOwn)->Name("AppearanceString/VsFromChars/Vl");
BENCHMARK(CharCreateBench::LookPeer)->Name("AppearanceString/VsFromChars/Peer");
BENCHMARK(CharCreateBench::CountsOwn)->Name("CollectionCounts/VsUnorderedMap/Vl");
BENCHMARK(CharCreateBench::CountsPeer)->Name("CollectionCounts/VsUnorderedMap/Peer");
// CountsOwn is registered again to pair with the nested map; it refills the shared definitions
// with the same values, so running it twice does no harm.
BENCHMARK(CharCreateBench::CountsOwn)->Name("CollectionCounts/VsNestedUnorderedMap/Vl");
BENCHMARK(CharCreateBench::CountsNestedPeer)->Name("CollectionCounts/VsNestedUnorderedMap/Peer");
