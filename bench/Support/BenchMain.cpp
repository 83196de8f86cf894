// The main of every benchmark program. Benchmarks come in pairs whose names
// differ in one part, "Vl" for the program's own code and "Peer" for what a user
// would otherwise pick (the C library, the standard containers); after the run
// each pair's ratio of CPU time per iteration is printed, Vl over Peer, so a
// ratio below 1 means the program's own code is faster. Benchmarks that
// measure wall-clock time (UseRealTime: work spread over other threads)
// compare their real time instead.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace {

class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            std::string name = run.benchmark_name();
            bool own;
            if (!Replace(&name, &own))
                continue;
            auto& pair = m_pairs[name];
            const bool realTime = name.find("/real_time") != std::string::npos;
            (own ? pair.first : pair.second) = realTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, times] : m_pairs) {
            if (times.first > 0 && times.second > 0)
                std::printf("ratio %-48s Vl/Peer = %.2f\n", name.c_str(), times.first / times.second);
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
            const std::string part = name->substr(start, end - start);
            if (part == "Vl" || part == "Peer") {
                *own = part == "Vl";
                name->replace(start, end - start, "*");
                return true;
            }
            start = end + 1;
        }
        return false;
    }

    std::map<std::string, std::pair<double, double>> m_pairs;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
