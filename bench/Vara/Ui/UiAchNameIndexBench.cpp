// The achievement name index's sort of 10,000 decoded names (words of
// mixed case, some outside the basic plane, a few without a name) against
// std::sort of the same names as string views by their 16-bit units, the
// order the index keeps. The ratio is printed after the run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Vara/Ui/Services/AchievementManager/AchManager.h"

namespace {

constexpr uint32_t NAME_COUNT = 10000;

const std::vector<std::u16string>& Names() {
    static const std::vector<std::u16string> names = [] {
        std::mt19937 random(127);
        std::vector<std::u16string> out;
        for (uint32_t i = 0; i < NAME_COUNT; ++i) {
            std::u16string name;
            if (i % 97 == 0) {  // a failed decode
                out.push_back(name);
                continue;
            }
            const uint32_t words = 1 + random() % 4;
            for (uint32_t w = 0; w < words; ++w) {
                if (w)
                    name += u' ';
                const uint32_t letters = 3 + random() % 8;
                for (uint32_t l = 0; l < letters; ++l)
                    name += static_cast<char16_t>((l ? u'a' : u'A') + random() % 26);
            }
            if (i % 50 == 0)
                name += u"\U0001F3C6";
            out.push_back(name);
        }
        return out;
    }();
    return names;
}

void NameIndexSort(benchmark::State& state) {
    std::vector<Ui::AchNameKey> base;
    for (uint32_t i = 0; i < NAME_COUNT; ++i)
        base.push_back(Ui::AchNameKey{i + 1, Names()[i].empty() ? nullptr : Names()[i].c_str()});
    std::vector<Ui::AchNameKey> work;
    for (auto _ : state) {
        work = base;
        Ui::AchSortNames(work.data(), NAME_COUNT);
        benchmark::DoNotOptimize(work.data());
    }
}

void StdSortViews(benchmark::State& state) {
    using Key = std::pair<std::u16string_view, uint32_t>;
    std::vector<Key> base;
    for (uint32_t i = 0; i < NAME_COUNT; ++i)
        base.push_back(Key{Names()[i], i + 1});
    std::vector<Key> work;
    for (auto _ : state) {
        work = base;
        // Unnamed last, as the index orders them.
        std::sort(work.begin(), work.end(), [](const Key& a, const Key& b) {
            if (a.first.empty() != b.first.empty())
                return b.first.empty();
            return a.first < b.first;
        });
        benchmark::DoNotOptimize(work.data());
    }
}

}  // namespace

BENCHMARK(NameIndexSort)->Name("UiAchNameIndex10000/VsStdSort/Vl");
BENCHMARK(StdSortViews)->Name("UiAchNameIndex10000/VsStdSort/Peer");
