// The drop list's natural text order: 10,000 entry texts ("Rank 12 of
// tier 3", names with numbers in them) sorted with TextNaturalCompare,
// against ICU's collator with numeric ordering, the library a user would
// pick for "2 before 10". The ratio is printed after the run.

#include <benchmark/benchmark.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Vara/Ui/Controls/CtlGameDropList.h"

namespace {

// Built on the first call and shared by both benchmarks, so each side sorts the same strings. The
// list is const and static, so the c_str() pointers taken from it stay valid for the whole run.
const std::vector<std::u16string>& Texts() {
    static const std::vector<std::u16string> texts = [] {
        static const char16_t* const words[] = {u"Rank", u"Slot", u"Tier", u"Bag", u"Guild hall", u"Page"};
        std::vector<std::u16string> out;
        uint32_t seed = 12345;
        // The fixed seed and wrapping 32-bit arithmetic repeat the same sequence each run. The
        // shift drops the low bits, which have very short cycles in a generator of this kind and
        // would show through the small remainders taken below.
        auto next = [&] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        // Gives 0 to limit - 1 without leading zeros; the digits are ASCII, so widening each char
        // is exact.
        auto number = [&](uint32_t limit) {
            std::u16string digits;
            for (char c : std::to_string(next() % limit))
                digits.push_back(static_cast<char16_t>(c));
            return digits;
        };
        for (int i = 0; i < 10000; ++i)
            out.push_back(std::u16string(words[next() % 6]) + u" " + number(5000) + u" of tier " + number(40));
        return out;
    }();
    return texts;
}

void NaturalOrder(benchmark::State& state) {
    const auto& texts = Texts();
    std::vector<const char16_t*> order;
    for (auto _ : state) {
        // Refilled each pass because the sort leaves the pointers ordered, and later passes would
        // otherwise time sorted input. The refill is timed on both sides; clear() keeps the
        // capacity.
        order.clear();
        for (const auto& t : texts)
            order.push_back(t.c_str());
        std::sort(order.begin(), order.end(),
                  [](const char16_t* a, const char16_t* b) { return TextNaturalCompare(a, b) < 0; });
        benchmark::DoNotOptimize(order.data());
    }
}

void IcuNumericCollator(benchmark::State& state) {
    const auto& texts = Texts();
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("", &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    // One check covers both calls, since ICU functions do nothing when handed a status that
    // already failed.
    if (U_FAILURE(status)) {
        state.SkipWithError("no collator");
        return;
    }
    std::vector<const char16_t*> order;
    for (auto _ : state) {
        order.clear();
        for (const auto& t : texts)
            order.push_back(t.c_str());
        // The -1 lengths tell ICU the strings are null-terminated. Equal texts yield false, as
        // std::sort requires.
        std::sort(order.begin(), order.end(), [&](const char16_t* a, const char16_t* b) {
            return ucol_strcoll(collator, reinterpret_cast<const UChar*>(a), -1, reinterpret_cast<const UChar*>(b),
                                -1) == UCOL_LESS;
        });
        benchmark::DoNotOptimize(order.data());
    }
    ucol_close(collator);
}

}  // namespace

BENCHMARK(NaturalOrder)->Name("UiNaturalOrder10000/VsIcuNumericCollator/Vl");
BENCHMARK(IcuNumericCollator)->Name("UiNaturalOrder10000/VsIcuNumericCollator/Peer");
