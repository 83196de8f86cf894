// Writing log lines to a file: the log dispatcher with the product log's
// file writer open (formatted into 1024 characters, stamped, turned to UTF-8
// with CR LF and appended under the file lock) against spdlog's thread-safe
// basic file logger, which a user would otherwise pick, with a pattern of the
// same shape ("<ms>: <level>: <text>") and the same message. Both files are
// /dev/null, so that the pair measures each side's formatting and buffered
// writing and not the disk; neither flushes per line.

#include <benchmark/benchmark.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include "Core/Platform/Common/Log.h"
#include "Services/Log/LogProduct.h"

namespace {

constexpr const char* NULL_FILE = "/dev/null";

void Line_Vl(benchmark::State& state) {
    static const bool started = [] {
        LogStartup();
        LogProductStartup();
        return true;
    }();
    benchmark::DoNotOptimize(started);
    const uint32_t file = LogFileOpen(u"/dev/null", false);
    if (!file) {
        state.SkipWithError("the log file did not open");
        return;
    }
    uint32_t frame = 0;
    for (auto _ : state) {
        ++frame;
        LogPrintf(LOG_DEBUG, u"frame %u: %S moved to %d,%d", frame, "creature", static_cast<int>(frame & 1023), -7);
    }
    LogFileClose(file);
}

void Line_Peer(benchmark::State& state) {
    auto logger = spdlog::basic_logger_mt("bench", NULL_FILE, true);
    logger->set_pattern("%08o: %l: %v");
    logger->set_level(spdlog::level::debug);
    uint32_t frame = 0;
    for (auto _ : state) {
        ++frame;
        logger->debug("frame {}: {} moved to {},{}", frame, "creature", static_cast<int>(frame & 1023), -7);
    }
    spdlog::drop("bench");
}

}  // namespace

BENCHMARK(Line_Vl)->Name("LogLine/Vl");
BENCHMARK(Line_Peer)->Name("LogLine/Peer");
