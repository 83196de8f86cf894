// Arbitrary runs of match-table operations against a model of std::maps:
// after every step each world the model knows leads to its match and team,
// no other world has an entry, and each match holds the worlds it was last
// given. Ids are drawn from a small range so that matches, worlds and
// re-recorded matches collide often.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "Vara/World/Wvw/WvwMatchTable.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

struct CModel {
    std::map<uint32_t, std::array<uint32_t, 3>> matches;
    std::map<uint32_t, uint32_t> worlds;  // world -> match

    void Add(uint32_t matchId, const std::array<uint32_t, 3>& named) {
        auto found = matches.find(matchId);
        if (found != matches.end())
            for (uint32_t old : found->second) {
                const bool kept = old == named[0] || old == named[1] || old == named[2];
                auto world = worlds.find(old);
                if (!kept && world != worlds.end() && world->second == matchId)
                    worlds.erase(world);
            }
        matches[matchId] = named;
        for (uint32_t world : named)
            worlds[world] = matchId;
    }
};

void Check(const WvwMatchTable& table, const CModel& model, uint32_t probe) {
    if (table.GetMatchCount() != model.matches.size() || table.GetWorldCount() != model.worlds.size())
        std::abort();
    for (const auto& [worldId, matchId] : model.worlds) {
        unsigned team = 0;
        const WvwMatchRecord* record = table.FindWorld(worldId, &team);
        const auto& named = model.matches.at(matchId);
        unsigned expected = 0;
        for (unsigned i = 0; i < 3 && !expected; ++i)
            if (named[i] == worldId)
                expected = i + 1;
        if (!record || record->matchId != matchId || team != expected)
            std::abort();
    }
    for (const auto& [matchId, named] : model.matches) {
        const WvwMatchRecord* record = table.FindMatch(matchId);
        if (!record || record->worlds[0] || record->worlds[4])
            std::abort();
        for (unsigned i = 0; i < 3; ++i)
            if (record->worlds[i + 1] != named[i])
                std::abort();
    }
    if (!model.worlds.count(probe) && table.FindWorld(probe))
        std::abort();
    if (!model.matches.count(probe) && table.FindMatch(probe))
        std::abort();
}

void MakeSeeds(CFuzzSeeds& seeds) {
    seeds.Add({0, 1, 2, 3, 4, 0, 5, 6, 7, 8, 0, 1, 9, 3, 10, 0, 2, 1, 2, 2, 0xFF, 0, 0, 4, 5, 6, 7});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

// Each step: an operation byte, then its ids (one byte each, 0-31): 0-14
// add (match, three worlds), 15 clear, others a probe of one id.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WvwMatchTable table;
    CModel model;
    for (size_t at = 0; at < size;) {
        const uint8_t op = data[at++] % 17;
        if (op < 15) {
            if (size - at < 4)
                break;
            table.Add(data[at] % 32, data[at + 1] % 32, data[at + 2] % 32, data[at + 3] % 32);
            model.Add(data[at] % 32, {data[at + 1] % 32u, data[at + 2] % 32u, data[at + 3] % 32u});
            at += 4;
            Check(table, model, op);
        } else if (op == 15) {
            table.Clear();
            model = CModel();
            Check(table, model, 0);
        } else if (at < size) {
            Check(table, model, data[at++] % 40);
        }
    }
    return 0;
}
