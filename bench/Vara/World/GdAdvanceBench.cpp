// The gadget context's frame step over 2,000 gadgets whose barriers decay
// (each recomputes its decay rate from the configured ramp), against the
// floor: a plain loop doing the same computation over a std::vector of the
// same health records.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Core/Platform/Common/Time.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Combat/CombatGeometry.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "bench/Vara/World/WldBenchContext.h"

namespace {

// CGadgetSet builds two matching populations once: gadgets that the gadget context advances, and
// plain records with the same barrier amounts and start times. AdvanceOwn steps the context over
// the first, while AdvanceFloor works out each rate by hand over the second. Both run under a
// fixed clock, so the barriers do not drain from one iteration to the next.
constexpr unsigned GADGETS = 2000;
constexpr uint32_t NOW_MS = 100000;

uint32_t FixedMs() { return NOW_MS; }

struct PlainBarrier {
    GdHealth barrier;
    uint32_t startMs;
    float amount;
};

struct CGadgetSet {
    std::vector<GadgetClient::CGadget*> gadgets;
    std::vector<PlainBarrier> plain;
    CGadgetSet() {
        CfgTableStartup();
        // A clock that stands still keeps every barrier above zero.
        TimeSetOverride(&FixedMs, nullptr);
        for (unsigned i = 0; i < GADGETS; ++i) {
            uint8_t record[GadgetClient::GADGET_BASE_BYTES] = {};
            const float health[] = {50, 100, 0, 40, 40, 5.0f + float(i % 7), 40};
            // The floats begin at byte 17, which is not aligned for a float, so they are copied in
            // as bytes.
            std::memcpy(record + 17, health, sizeof health);
            gadgets.push_back(MemNew<GadgetClient::CGadget>(WldMemCategory(), nullptr, 0u, record));
            PlainBarrier entry;
            entry.barrier.SetMax(NOW_MS, 40);
            entry.barrier.SetCurrent(NOW_MS, 40);
            // The same age as in the gadget's record, in milliseconds: for i = 3 it is 8 seconds,
            // giving a start of 92000. Ages run from 5 to 11 seconds, so the unsigned start cannot
            // wrap.
            entry.startMs = NOW_MS - static_cast<uint32_t>((5.0f + float(i % 7)) * 1000);
            entry.amount = 40;
            plain.push_back(entry);
        }
        // A different count would leave the two sides doing unequal work, so the run stops.
        if (GadgetClient::GadgetClientContext()->GetAdvanceCount() != GADGETS)
            std::abort();
    }
};

CGadgetSet& Set() {
    static CGadgetSet set;
    return set;
}

void AdvanceOwn(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    (void)Set();
    GadgetClient::CContext* context = GadgetClient::GadgetClientContext();
    for (auto _ : state) {
        context->Advance();
        benchmark::ClobberMemory();
    }
}

void AdvanceFloor(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    std::vector<PlainBarrier>& plain = Set().plain;
    for (auto _ : state) {
        for (PlainBarrier& entry : plain) {
            // Clock and configured value are read again for each barrier, not once ahead of the
            // loop. An empty barrier skips the lookup and gets a zero rate.
            const uint32_t now = TimeGetMs();
            const float value = entry.barrier.Compute(now);
            float rate = 0.0f;
            if (value > 0.0f) {
                const ContentValueCell* cell =
                    CfgTableGetValue(GadgetClient::GADGET_CONFIG_BARRIER_DECAY, Content::CONTENT_TYPE_NUMBER);
                rate = CombatClient::CombatRegenRamp(entry.amount, ContentValueGetNumber(*cell),
                                                     float(now - entry.startMs) * 0.001f);
            }
            entry.barrier.SetRate(now, -rate);
        }
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(AdvanceOwn)->Name("GdAdvance2000/VsFloor/Vl");
BENCHMARK(AdvanceFloor)->Name("GdAdvance2000/VsFloor/Peer");
