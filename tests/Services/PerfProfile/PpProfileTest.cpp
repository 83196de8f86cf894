#include "Services/PerfProfile/PpProfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/Thread.h"
#include "Services/PerfProfile/PpFormat.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestText.h"

// The busy worker's loop sits in a section of its own, so that a sample's
// instruction pointer can be matched against it exactly.
extern "C" char __start_pp_busy_text[];
extern "C" char __stop_pp_busy_text[];

namespace {

__attribute__((noinline, section("pp_busy_text"))) void BusyLoop(const std::atomic<bool>* stop, uint64_t* sink) {
    uint64_t x = 1;
    while (!stop->load(std::memory_order_relaxed))
        x = x * 6364136223846793005ull + 1;
    *sink = x;
}

bool InBusyLoop(uint64_t address) {
    return address >= reinterpret_cast<uintptr_t>(__start_pp_busy_text) &&
           address < reinterpret_cast<uintptr_t>(__stop_pp_busy_text);
}

// ---- A reader of the profile file ----

struct Module {
    std::string path;
    uint64_t bytes;
};

struct Region {
    uint32_t module;
    uint64_t base;
    uint64_t size;
    uint32_t state;
    uint32_t protection;
};

struct Profile {
    uint64_t loadAddress = 0;
    std::string program;
    std::vector<std::string> typeNames;
    std::vector<PerfEventRecord> events;
    std::vector<PerfSampleRecord> samples;
    bool hasMap = false;
    std::vector<Module> modules;
    std::vector<Region> regions;
    uint32_t heapEntries = 0;
};

class CReader {
public:
    explicit CReader(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    bool Need(size_t bytes) {
        if (m_at + bytes > m_bytes.size())
            m_error = "truncated at " + std::to_string(m_at);
        return m_error.empty();
    }
    uint32_t U32() {
        uint32_t v = 0;
        if (Need(4))
            std::memcpy(&v, &m_bytes[m_at], 4);
        m_at += 4;
        return v;
    }
    uint64_t U64() {
        const uint64_t low = U32();
        return low | (uint64_t{U32()} << 32);
    }
    std::string Text(size_t chars) {
        std::string text;
        if (Need(chars))
            text.assign(reinterpret_cast<const char*>(&m_bytes[m_at]), strnlen(reinterpret_cast<const char*>(&m_bytes[m_at]), chars));
        m_at += chars;
        return text;
    }
    template <class T>
    void Records(std::vector<T>* out, uint32_t count) {
        if (!Need(size_t{count} * sizeof(T)))
            return;
        out->resize(count);
        if (count)
            std::memcpy(out->data(), &m_bytes[m_at], size_t{count} * sizeof(T));
        m_at += size_t{count} * sizeof(T);
    }
    void Expect(bool ok, const std::string& what) {
        if (!ok && m_error.empty())
            m_error = what;
    }
    size_t At() const { return m_at; }
    bool AtEnd() const { return m_at == m_bytes.size(); }
    const std::string& Error() const { return m_error; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_at = 0;
    std::string m_error;
};

std::string ReadProfile(const std::string& path, Profile* profile) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot open " + path;
    CReader r(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));

    r.Expect(r.U32() == PERF_CHUNK_PERF, "PERF tag");
    r.Expect(r.U32() == PERF_PERF_LENGTH, "PERF length");
    profile->loadAddress = r.U64();
    profile->program = r.Text(PERF_PROGRAM_PATH_CHARS);

    size_t chunk = r.At();
    r.Expect(r.U32() == PERF_CHUNK_EVNT, "EVNT tag");
    const uint32_t eventLength = r.U32();
    r.Expect(r.U32() == PERF_STACK_FRAMES, "EVNT frames");
    r.Expect(r.U32() == PERF_EVENT_TYPES, "EVNT type count");
    for (unsigned i = 0; i < PERF_EVENT_TYPES; ++i)
        profile->typeNames.push_back(r.Text(PERF_TYPE_NAME_CHARS));
    r.Records(&profile->events, r.U32());
    r.Expect(r.At() - chunk == eventLength, "EVNT length");

    chunk = r.At();
    r.Expect(r.U32() == PERF_CHUNK_SAMP, "SAMP tag");
    const uint32_t sampleLength = r.U32();
    r.Expect(r.U32() == PERF_STACK_FRAMES, "SAMP frames");
    r.Records(&profile->samples, r.U32());
    r.Expect(r.At() - chunk == sampleLength, "SAMP length");

    chunk = r.At();
    r.Expect(r.U32() == PERF_CHUNK_MMAP, "MMAP tag");
    const uint32_t mapLength = r.U32();
    profile->hasMap = mapLength != chunk;  // without the map: its own offset
    if (profile->hasMap) {
        const uint32_t modules = r.U32();
        for (uint32_t i = 0; i < modules && r.Error().empty(); ++i) {
            Module module;
            module.path = r.Text(PERF_MODULE_PATH_CHARS);
            module.bytes = r.U64();
            profile->modules.push_back(module);
        }
        const uint32_t regions = r.U32();
        for (uint32_t i = 0; i < regions && r.Error().empty(); ++i) {
            Region region;
            region.module = r.U32();
            region.base = r.U64();
            region.size = r.U64();
            region.state = r.U32();
            region.protection = r.U32();
            profile->regions.push_back(region);
        }
        r.Expect(r.At() - chunk == mapLength, "MMAP length");
    }

    chunk = r.At();
    r.Expect(r.U32() == PERF_CHUNK_MDMP, "MDMP tag");
    const uint32_t heapLength = r.U32();
    profile->heapEntries = r.U32();
    if (profile->hasMap) {
        for (uint32_t i = 0; i < profile->heapEntries && r.Error().empty(); ++i) {
            r.Text(PERF_MODULE_PATH_CHARS);
            r.U32();
            r.U32();
            r.U32();
        }
        r.Expect(r.At() - chunk == heapLength, "MDMP length");
    } else {
        r.Expect(heapLength == chunk && profile->heapEntries == 0, "MDMP without the map");
    }
    r.Expect(r.AtEnd(), "bytes after MDMP");
    return r.Error();
}

std::string ProgramPath() {
    char path[1024];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, length > 0 ? static_cast<size_t>(length) : 0);
}


class PerfProfileTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        TestPlatformStartup();
    }
    std::string File(const char* name) const { return m_root + "/" + name; }
    Profile Write(const char* name, bool map) {
        EXPECT_TRUE(PerfWriteProfile(TestWide(File(name)).c_str(), map));
        Profile profile;
        const std::string error = ReadProfile(File(name), &profile);
        EXPECT_EQ(error, "");
        return profile;
    }
};

constexpr uint32_t EventBudget(unsigned events) { return events * 2 * sizeof(PerfEventRecord); }

}  // namespace

TEST_F(PerfProfileTest, SamplesOfABusyWorkerAreReadBack) {
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    std::atomic<uint32_t> workerId{0};
    uint64_t sink = 0;
    std::thread worker([&] {
        workerId = static_cast<uint32_t>(ThreadGetCurrentId());
        PerfStart(1, 1 << 20);
        started = true;
        BusyLoop(&stop, &sink);
    });
    ASSERT_TRUE(TestWaitUntil([&] { return started.load() && PerfGetCounts().samples >= 40; }));
    PerfStop();
    stop = true;
    worker.join();

    const Profile profile = Write("busy.dat", true);
    EXPECT_EQ(profile.program, ProgramPath());
    ASSERT_GE(profile.samples.size(), 40u);
    unsigned inLoop = 0;
    unsigned walked = 0;
    std::set<uint32_t> sequences;
    for (const PerfSampleRecord& sample : profile.samples) {
        EXPECT_EQ(sample.threadId, workerId.load());
        // The loop is where the worker was, or (under sanitizers, which take
        // signals in their own runtime) a caller of where it was.
        bool holdsLoop = false;
        for (uint64_t frame : sample.stack)
            holdsLoop |= InBusyLoop(frame);
        inLoop += holdsLoop;
        walked += sample.stack[1] != 0;
        sequences.insert(sample.sequence);
    }
    EXPECT_EQ(sequences.size(), profile.samples.size());
    EXPECT_GE(inLoop * 10, profile.samples.size() * 8) << inLoop << " of " << profile.samples.size();
    EXPECT_GE(walked * 10, profile.samples.size() * 8);

    // The map: regions follow each other from address 0; the busy loop lies in
    // an executable region of the program's module, whose bytes add up.
    ASSERT_TRUE(profile.hasMap);
    ASSERT_FALSE(profile.regions.empty());
    EXPECT_EQ(profile.regions.front().base, 0u);
    uint64_t lowestOfProgram = ~uint64_t{0};
    std::vector<uint64_t> moduleBytes(profile.modules.size());
    bool loopFound = false;
    for (size_t i = 0; i < profile.regions.size(); ++i) {
        const Region& region = profile.regions[i];
        if (i) {
            EXPECT_EQ(region.base, profile.regions[i - 1].base + profile.regions[i - 1].size);
        }
        ASSERT_LE(region.module, profile.modules.size());
        if (region.module < profile.modules.size()) {
            moduleBytes[region.module] += region.size;
            if (profile.modules[region.module].path == profile.program)
                lowestOfProgram = std::min(lowestOfProgram, region.base);
        }
        const uint64_t loop = reinterpret_cast<uintptr_t>(__start_pp_busy_text);
        if (loop >= region.base && loop < region.base + region.size) {
            loopFound = true;
            EXPECT_EQ(region.state, PERF_MEM_COMMIT);
            EXPECT_EQ(region.protection, PERF_PAGE_EXECUTE_READ);
            ASSERT_LT(region.module, profile.modules.size());
            EXPECT_EQ(profile.modules[region.module].path, profile.program);
        }
    }
    EXPECT_TRUE(loopFound);
    EXPECT_EQ(profile.loadAddress, lowestOfProgram);
    for (size_t i = 0; i < profile.modules.size(); ++i)
        EXPECT_EQ(profile.modules[i].bytes, moduleBytes[i]) << profile.modules[i].path;
}

TEST_F(PerfProfileTest, RingsHoldTheirCapacityWhileRunningAndWhatWasTakenAfterwards) {
    PerfStart(1000, EventBudget(4));
    PerfRecordEvent(PERF_EVENT_DX_BUFFER_ALLOC, 10);
    PerfRecordEvent(PERF_EVENT_MEMORY_ALLOC, 20);
    PerfRecordEvent(PERF_EVENT_MEMORY_RESIZE, 30);
    Profile running = Write("running.dat", false);
    EXPECT_FALSE(running.hasMap);
    ASSERT_EQ(running.events.size(), 4u);
    EXPECT_EQ(running.events[3].type, 0u);
    EXPECT_EQ(running.events[3].stack[0], 0u);
    EXPECT_EQ((std::vector<std::string>(running.typeNames.begin(), running.typeNames.begin() + 3)),
              (std::vector<std::string>{"DX_BUFFER_ALLOC", "DX_BUFFER_FREE", "DX_TEXTURE_ALLOC"}));
    EXPECT_EQ(running.typeNames[8], "MEMORY_RESIZE");
    PerfStop();

    Profile stopped = Write("stopped.dat", false);
    ASSERT_EQ(stopped.events.size(), 3u);
    const uint32_t types[] = {PERF_EVENT_DX_BUFFER_ALLOC, PERF_EVENT_MEMORY_ALLOC, PERF_EVENT_MEMORY_RESIZE};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(stopped.events[i].type, types[i]);
        EXPECT_EQ(stopped.events[i].value, 10u * (i + 1));
        // Copied out: the records are packed as in the file.
        const uint64_t top = stopped.events[i].stack[0];
        const uint64_t caller = stopped.events[i].stack[1];
        EXPECT_NE(top, 0u);
        EXPECT_NE(caller, 0u);
    }
    PerfRecordEvent(PERF_EVENT_FRAME_BEGIN, 0);  // not running: ignored
    EXPECT_EQ(Write("ignored.dat", false).events.size(), 3u);

    // A ring that wrapped keeps its capacity; the oldest record sits at the
    // write index and the sequence numbers give the order.
    PerfStart(1000, EventBudget(4));
    for (uint32_t v = 1; v <= 6; ++v)
        PerfRecordEvent(PERF_EVENT_MEMORY_FREE, v);
    PerfStop();
    Profile wrapped = Write("wrapped.dat", false);
    ASSERT_EQ(wrapped.events.size(), 4u);
    std::vector<uint32_t> values;
    for (const PerfEventRecord& e : wrapped.events)
        values.push_back(e.value);
    EXPECT_EQ(values, (std::vector<uint32_t>{5, 6, 3, 4}));
    EXPECT_LT(wrapped.events[2].sequence, wrapped.events[3].sequence);
    EXPECT_LT(wrapped.events[3].sequence, wrapped.events[0].sequence);
}

TEST_F(PerfProfileTest, HitchesInsideTheWindowWriteAProfile) {
    CLogCapture log;
    CFakeClock clock(0xFFFFFFFFu - 50);  // frames across the clock's wrap
    const std::u16string prefix = TestWide(File("hitch_"));
    const struct {
        uint32_t minMs, maxMs, length;
        bool written;
    } cases[] = {{100, 200, 100, false}, {100, 200, 101, true},  {100, 200, 199, true},
                 {100, 200, 200, false}, {0, 0, 150, false},     {0, 0, 0, false}};
    for (const auto& c : cases) {
        PerfSetHitchCapture(prefix.c_str(), c.minMs, c.maxMs);
        PerfStart(1000, EventBudget(8));
        PerfRecordEvent(PERF_EVENT_FRAME_BEGIN, 0);
        CFakeClock::AdvanceMs(c.length);
        PerfRecordEvent(PERF_EVENT_FRAME_END, 0);
        const PerfCounts counts = PerfGetCounts();
        PerfStop();

        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_root)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("hitch_", 0) == 0)
                files.push_back(name);
        }
        // The hitch lines only: a sample of this thread may time out and say so.
        std::vector<std::string> lines;
        for (const std::string& line : CLogCapture::Take()) {
            if (line.rfind("Perf:", 0) == 0)
                lines.push_back(line);
        }
        if (!c.written) {
            EXPECT_TRUE(files.empty()) << c.length;
            EXPECT_TRUE(lines.empty()) << c.length;
            continue;
        }
        ASSERT_EQ(files.size(), 1u) << c.length;
        const std::string suffix = "_" + std::to_string(c.length) + "ms.perf";
        EXPECT_EQ(files[0].substr(files[0].size() - suffix.size()), suffix);
        Profile hitch;
        EXPECT_EQ(ReadProfile(m_root + "/" + files[0], &hitch), "");
        EXPECT_EQ(hitch.events.size(), 8u);  // written while running: full capacity
        EXPECT_EQ(hitch.events[1].type, static_cast<uint32_t>(PERF_EVENT_FRAME_END));
        EXPECT_FALSE(hitch.hasMap);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "Perf:Hitch detected: " + std::to_string(c.length) + " ms");
        EXPECT_EQ(counts.events, 2u);
        EXPECT_EQ(Write("after.dat", false).events.size(), 0u);  // the rings were cleared
        std::filesystem::remove(m_root + "/" + files[0]);
    }
    PerfSetHitchCapture(nullptr, 0, 0);
}

TEST_F(PerfProfileTest, AProfileThatCannotBeWrittenFails) {
    EXPECT_FALSE(PerfWriteProfile(u"/proc/no such folder/profile.dat", false));
}

using PerfProfileDeathTest = PerfProfileTest;

TEST_F(PerfProfileDeathTest, StartingTwiceIsRefused) {
    EXPECT_ASSERTION(
        {
            PerfStart(1000, EventBudget(4));
            PerfStart(1000, EventBudget(4));
        },
        "!m_active");
}
