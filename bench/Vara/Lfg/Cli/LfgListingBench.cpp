// A search's 5,000 listings: ordering them as a fresh page is ordered against std::sort over keys computed once
// beforehand, the floor of any order; and the default filter with a search
// text against the loop a user would write: lower-cased copies searched
// with std::u16string::find.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Vara/Content/ContentArena.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "bench/Support/BenchPlatform.h"

namespace {

using namespace LfgClient;

// Both pairs loop over this many listings, and no item count is reported, so a time is for one
// pass over the whole set, not for one listing.
constexpr unsigned LISTINGS = 5000;

// Derived from the id alone, so a member has the same relation in every run: data1 of 32 gives 4,
// 33 gives 2, and 34 to 47 give the empty relation. With random ids, about one member in sixteen
// falls in each of the first two cases.
int Relation(const Guid& member) {
    const uint32_t n = member.data1 % 16;
    return n == 0 ? 4 : n == 1 ? 2 : LFG_RELATION_EMPTY;
}
const Guid* LocalUser() {
    // Static because callers get its address. Its remainder by 16 is 15, so Relation would give it
    // the empty relation.
    static const Guid self{0xFFFFFFFF, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    return &self;
}

// A party reason (group type 0: the arena's zeroed record).
const LfgReasonRecord* PartyReason() {
    // The initializer runs once, so the listings and the filter share one record.
    static const LfgReasonRecord* s_party = [] {
        const uint32_t at = ContentArenaStartup() ? ContentArenaAlloc(LFG_REASON_RECORD_BYTES) : 0;
        return static_cast<const LfgReasonRecord*>(ContentArenaRange(at, LFG_REASON_RECORD_BYTES));
    }();
    return s_party;
}

// m_listings owns the listings; m_pointers borrows them in the same order. Each listing is a heap
// object of its own, so growth of the vectors leaves the borrowed addresses valid.
struct CBenchListings {
    CBenchListings() {
        BenchPlatformStartup();
        // SortKeysFloor has this 1002 written into its key as well, so the two must change
        // together.
        LfgSetServices({&Relation, &LocalUser, nullptr, [] { return 1002u; }});
        // The fixed seed and plain remainders, in place of library distributions, give the same
        // listings on every run.
        std::mt19937 random(11);
        static const char16_t* const WORDS[] = {u"Dungeon", u"raid", u"FRACTALS", u"world boss", u"casual",
                                                u"speed run", u"story", u"explorable"};
        for (unsigned i = 0; i < LISTINGS; ++i) {
            auto listing = std::make_unique<CLfgGroupData>();
            std::u16string name = u"vl2cn:party-";
            for (char c : std::to_string(i))
                name += static_cast<char16_t>(c);
            listing->SetGroupName(name.c_str());
            std::u16string description = u"00000000-0000-0000-0000-000000000001;LF ";
            // Two independent draws that may repeat a word: 15 of 64 descriptions on average,
            // about 1,170 of the 5,000, name FRACTALS and can match the search.
            description += WORDS[random() % 8];
            description += u" then ";
            description += WORDS[random() % 8];
            listing->SetEncodedDescription(description.c_str());
            listing->SetReason(PartyReason());
            listing->SetWorldId(1000 + random() % 4);
            listing->SetOpen(1);
            const unsigned members = 1 + random() % 4;
            for (unsigned m = 0; m < members; ++m)
                (void)listing->SetMember(m, Guid{static_cast<uint32_t>(random()), 0, 0, {}}, 1, u"Member");
            // The pointer is taken before the move below, which leaves this unique_ptr null.
            m_pointers.push_back(listing.get());
            m_lowered.push_back(Lower(listing->GetDescription().Str()));
            m_listings.push_back(std::move(listing));
        }
    }
    // Folds ASCII letters only and leaves every other character as it is, so the length never
    // changes.
    static std::u16string Lower(const char16_t* text) {
        std::u16string out(text);
        for (char16_t& c : out)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c + 32);
        return out;
    }
    std::vector<std::unique_ptr<CLfgGroupData>> m_listings;
    std::vector<const CLfgGroupData*> m_pointers;
    std::vector<std::u16string> m_lowered;
};

CBenchListings& Listings() {
    // Built by whichever benchmark asks first, before its timed loop, and then shared by the rest.
    static CBenchListings listings;
    return listings;
}

void SortOwn(benchmark::State& state) {
    const CBenchListings& all = Listings();
    std::vector<const CLfgGroupData*> page;
    for (auto _ : state) {
        // Starts each round from the unsorted order again; otherwise every round after the first
        // would sort a page already in order. The copy is part of the measured time.
        page = all.m_pointers;
        LfgSortListings(page.data(), static_cast<unsigned>(page.size()));
        benchmark::DoNotOptimize(page.data());
    }
}

// The same order's inputs computed once per listing, then sorted.
void SortKeysFloor(benchmark::State& state) {
    const CBenchListings& all = Listings();
    using Key = std::tuple<int, int, int, int, int, uintptr_t>;
    std::vector<std::pair<Key, const CLfgGroupData*>> keyed;
    for (auto _ : state) {
        keyed.clear();
        // Counts are negated so that an ascending sort puts the larger first. One member of
        // relation 4, none of relation 2, three members in all, some description and world 1002
        // give (-1, 0, -3, 0, 0, address). The address makes every key distinct, so the unstable
        // sort has just one possible result.
        for (const CLfgGroupData* l : all.m_pointers)
            keyed.push_back({Key{-static_cast<int>(l->CountMembersRelationAtLeast4()),
                                 -static_cast<int>(l->CountMembersRelation2()),
                                 -static_cast<int>(l->GetMemberCount()), l->GetDescription().IsEmpty() ? 1 : 0,
                                 l->GetWorldId() == 1002 ? 0 : 1, reinterpret_cast<uintptr_t>(l)},
                             l});
        std::sort(keyed.begin(), keyed.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(keyed.data());
    }
}

void FilterOwn(benchmark::State& state) {
    const CBenchListings& all = Listings();
    LfgFilter filter;
    // Any reason will do: without a portal there is no own group to show.
    CContext::InitFilter(&filter, u"fractals", PartyReason());
    unsigned shown = 0;
    for (auto _ : state)
        for (const CLfgGroupData* l : all.m_pointers)
            shown += DefaultFilter(*l, filter) ? 1 : 0;
    // Using the total keeps the compiler from dropping the loop's work.
    benchmark::DoNotOptimize(shown);
}

void FilterPeer(benchmark::State& state) {
    const CBenchListings& all = Listings();
    // Must be lower case already, since only the descriptions are folded.
    const std::u16string text = u"fractals";
    unsigned shown = 0;
    for (auto _ : state) {
        for (const CLfgGroupData* l : all.m_pointers) {
            // Folded anew for each listing in each round, so the copy counts in the time.
            const std::u16string lowered = CBenchListings::Lower(l->GetDescription().Str());
            if (lowered.find(text) != std::u16string::npos && l->GetMemberCount() && !l->HasZeroRelationMember())
                ++shown;
        }
    }
    benchmark::DoNotOptimize(shown);
}

}  // namespace

// The 5000 in these names is plain text and does not follow LISTINGS.
BENCHMARK(SortOwn)->Name("LfgPageSort/Listings5000/Vl");
BENCHMARK(SortKeysFloor)->Name("LfgPageSort/Listings5000/Peer");
BENCHMARK(FilterOwn)->Name("LfgDefaultFilter/Listings5000/Vl");
BENCHMARK(FilterPeer)->Name("LfgDefaultFilter/Listings5000/Peer");
