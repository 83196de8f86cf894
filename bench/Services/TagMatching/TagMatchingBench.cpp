// The tag index: filing 2,000 sets of 8 tags each (tags drawn from 512),
// retagging some, and asking every tag for its sets. The program's index
// against std::unordered_map of std::unordered_set. Each Vl/Peer pair gets its
// ratio printed after the run.

#include "Services/TagMatching/TagMatching.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Both benchmarks go through the same steps in every iteration: fill and file the sets, move one
// tag in every fourth set, walk the tags 0 to 1023 counting the sets found, and take the sets out
// again. CTagSetIndex is given a set once and later finds its changed tags, whereas a PeerSet
// passes its changes to the indexes in its listeners. Building and destroying the containers is
// inside the timing on both sides.
constexpr unsigned SETS = 2000;
constexpr unsigned TAGS_PER_SET = 8;
constexpr uint32_t TAG_RANGE = 512;

// The eight tags of a set are distinct: 40503 leaves 55 modulo 512, so k moves the tag by 0, 55,
// up to 385. Set 1 starts at 433, then 488, then 31. Unsigned wrap-around does no harm, as 512
// divides 2^32.
uint32_t TagOf(unsigned set, unsigned k) { return (set * 2654435761u + k * 40503u) % TAG_RANGE; }

void IndexOwn(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<TagMatching::CTagSet> sets(SETS);
        TagMatching::CTagSetIndex index;
        for (unsigned s = 0; s < SETS; ++s) {
            for (unsigned k = 0; k < TAGS_PER_SET; ++k)
                sets[s].AddTag(TagOf(s, k));
            index.Register(&sets[s]);
        }
        for (unsigned s = 0; s < SETS; s += 4) {
            sets[s].RemoveTag(TagOf(s, 0));
            // The new tag lies in 512 to 1023, where the first filling puts none, so the set
            // cannot hold it yet. Set 4 trades tag 196 for 708. This is why the walk below covers
            // twice TAG_RANGE.
            sets[s].AddTag(TagOf(s, 0) + TAG_RANGE);
        }
        size_t found = 0;
        for (uint32_t tag = 0; tag < 2 * TAG_RANGE; ++tag) {
            // The cursor carries the position between calls and must restart at 0 for each tag.
            unsigned cursor = 0;
            while (index.NextSetForTag(tag, &cursor))
                ++found;
        }
        benchmark::DoNotOptimize(found);
        for (auto& set : sets)
            index.Unregister(&set);
    }
}

// The same with the standard containers: each set tells the index directly.
struct PeerSet;
struct PeerIndex {
    std::unordered_map<uint32_t, std::unordered_set<PeerSet*>> setsByTag;
};
struct PeerSet {
    std::unordered_set<uint32_t> tags;
    std::vector<PeerIndex*> listeners;
    void AddTag(uint32_t tag) {
        // Only a real change is passed on; a tag the set already holds leaves the indexes alone.
        if (tags.insert(tag).second)
            for (PeerIndex* index : listeners)
                index->setsByTag[tag].insert(this);
    }
    void RemoveTag(uint32_t tag) {
        if (tags.erase(tag))
            for (PeerIndex* index : listeners) {
                // A find, since operator[] would create an empty entry for an unknown tag.
                auto it = index->setsByTag.find(tag);
                if (it != index->setsByTag.end())
                    it->second.erase(this);
            }
    }
};

void IndexPeer(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<PeerSet> sets(SETS);
        PeerIndex index;
        for (unsigned s = 0; s < SETS; ++s) {
            for (unsigned k = 0; k < TAGS_PER_SET; ++k)
                sets[s].AddTag(TagOf(s, k));
            // The tags were added before the set had a listener, so the index has not heard of
            // them and they are filed here by hand.
            for (uint32_t tag : sets[s].tags)
                index.setsByTag[tag].insert(&sets[s]);
            sets[s].listeners.push_back(&index);
        }
        for (unsigned s = 0; s < SETS; s += 4) {
            sets[s].RemoveTag(TagOf(s, 0));
            sets[s].AddTag(TagOf(s, 0) + TAG_RANGE);
        }
        size_t found = 0;
        for (uint32_t tag = 0; tag < 2 * TAG_RANGE; ++tag) {
            auto it = index.setsByTag.find(tag);
            if (it != index.setsByTag.end())
                for (PeerSet* set : it->second) {
                    benchmark::DoNotOptimize(set);
                    ++found;
                }
        }
        benchmark::DoNotOptimize(found);
        for (auto& set : sets) {
            for (uint32_t tag : set.tags) {
                // No check for the end is needed: every tag a set still holds was filed above or
                // through AddTag. The entry goes with its last set, after which the iterator is
                // not used again.
                auto it = index.setsByTag.find(tag);
                it->second.erase(&set);
                if (it->second.empty())
                    index.setsByTag.erase(it);
            }
            set.listeners.clear();
        }
    }
}

}  // namespace

BENCHMARK(IndexOwn)->Name("TagMatching/Index/Vl");
BENCHMARK(IndexPeer)->Name("TagMatching/Index/Peer");
