// The main of every benchmark program. Benchmarks come in pairs whose names
// differ in one part, "Vl" for the program's own code and "Peer" for what a user
// would otherwise pick (the C library, the standard containers); after the run
// each pair's ratio of CPU time per iteration (of the two medians when the
// run has repetitions) is printed, Vl over Peer, so a ratio below 1 means the
// program's own code is faster. A pair whose benchmarks report the quality
// of what they made (the counter "rmse") has both sides' quality printed
// beside its ratio, so that a faster side is not taken for the better one.
// Benchmarks that measure wall-clock time
// (UseRealTime: work spread over other threads) compare their real time
// instead.
//
// Ratios mean something only at the benchmark configuration (tools/bench.sh:
// -O2 throughout, like the program players run and like a user's build of a
// header-only peer); the run's context names the flags it was built with.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/Support/BenchRunEnd.h"

namespace {

class CRatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: tools/bench.sh keeps the output in files.
    CRatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the median stands for the side; without, its
            // one run does.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred)
                continue;
            std::string name = run.run_name.str();
            bool own;
            if (!Replace(&name, &own))
                continue;
            Side& side = own ? m_pairs[name].first : m_pairs[name].second;
            if (side.median && !median)
                continue;
            const bool realTime = name.find("/real_time") != std::string::npos;
            side.time = realTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            side.median = median;
            const auto rmse = run.counters.find("rmse");
            side.rmse = rmse != run.counters.end() ? static_cast<double>(rmse->second) : -1;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, sides] : m_pairs) {
            if (sides.first.time <= 0 || sides.second.time <= 0)
                continue;
            std::printf("ratio %-48s Vl/Peer = %.2f%s", name.c_str(), sides.first.time / sides.second.time,
                        sides.first.median && sides.second.median ? " (medians)" : "");
            if (sides.first.rmse >= 0 && sides.second.rmse >= 0)
                std::printf("  rmse Vl %.2f Peer %.2f", sides.first.rmse, sides.second.rmse);
            std::printf("\n");
        }
        std::fflush(stdout);
    }

private:
    // Puts '*' in place of the part that names the side ("Vl" or "Peer").
    static bool Replace(std::string* name, bool* own) {
        size_t start = 0;
        while (start <= name->size()) {
            size_t end = name->find('/', start);
            if (end == std::string::npos)
                end = name->size();
            const std::string_view part = std::string_view(*name).substr(start, end - start);
            if (part == "Vl" || part == "Peer") {
                *own = part == "Vl";
                std::string pairName = name->substr(0, start);
                pairName += '*';
                pairName.append(*name, end, std::string::npos);
                *name = std::move(pairName);
                return true;
            }
            start = end + 1;
        }
        return false;
    }

    struct Side {
        double time = 0;
        bool median = false;
        double rmse = -1;  // none reported
    };
    std::map<std::string, std::pair<Side, Side>> m_pairs;
};

// Freed memory stays in the C library's heap for the whole run, and blocks up
// to the largest mapping threshold come from that heap rather than from fresh
// mappings. Otherwise a benchmark whose working set crosses the trim or mapping
// threshold pays page faults on every iteration, and whichever side of a pair
// happens to cross them loses for a reason that is not its code.
void KeepHeapResident() {
    constexpr int MAX_MMAP_THRESHOLD = 32 << 20;  // glibc's upper limit on 64-bit
    mallopt(M_MMAP_THRESHOLD, MAX_MMAP_THRESHOLD);
    mallopt(M_TRIM_THRESHOLD, -1);  // never give freed memory back
}

// Benchmarks run in a shuffled order, their repetitions interleaved with
// the others' (--benchmark_enable_random_interleaving=false keeps the order
// they are written in): a pair whose ratio changes with its place in the
// program then shows it from run to run, and with repetitions each side's
// median is taken over the same spread of places.
std::vector<char*> WithInterleaving(int argc, char** argv) {
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with("--benchmark_enable_random_interleaving"))
            return args;
    }
    args.push_back(interleave);
    return args;
}

std::vector<void (*)()>& RunEndWork() {
    static std::vector<void (*)()> work;
    return work;
}

}  // namespace

void BenchAtRunEnd(void (*end)()) {
    for (void (*known)() : RunEndWork()) {
        if (known == end)
            return;
    }
    RunEndWork().push_back(end);
}

int main(int argc, char** argv) {
    KeepHeapResident();
    std::vector<char*> args = WithInterleaving(argc, argv);
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
#ifdef VL_BENCH_BUILD
    benchmark::AddCustomContext("build", VL_BENCH_BUILD);
#endif
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    while (!RunEndWork().empty()) {
        void (*end)() = RunEndWork().back();
        RunEndWork().pop_back();
        end();
    }
    benchmark::Shutdown();
    return 0;
}
