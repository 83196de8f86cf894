// Durability: a writer stopped at any point reopens to a committed state.
//
// Two forms. A power cut simulated in memory keeps only what was flushed
// plus any subset of the sectors written since, at many points of random
// workloads. And a real writer process on a real file kills itself with
// SIGKILL at a random write (sometimes after writing the first half of its
// sectors); the parent then reopens the file and finds the state of the last
// commit it was told about, or of the one that was in flight. Every other
// round gathers its commits under commit limits, as a patch does: what it
// held back since the last commit is all it may lose.
// VL_ARCHIVE_CRASH_ROUNDS sets how many writer processes run (20 by default);
// VL_ARCHIVE_CRASH_SEED, when set, seeds the random workloads of both forms,
// so that longer runs explore new sequences (a fixed seed by default). A
// failure names the seed it ran with.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/Services/Archive3/ArchiveTestFile.h"
#include "tests/Services/Archive3/ArchiveTestModel.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestTempFolder.h"

namespace {

constexpr uint32_t CRASH_IDS = 40;
// Small enough that the random workloads commit every few changes.
constexpr ArchiveCommitLimits CRASH_LIMITS = {4, 64 << 10, 0};

uint32_t CrashSeed(uint32_t fixed) {
    const char* env = getenv("VL_ARCHIVE_CRASH_SEED");
    return env && *env ? static_cast<uint32_t>(strtoul(env, nullptr, 0)) : fixed;
}

}  // namespace

TEST(ArchiveCrash, PowerCutKeepsACommittedState) {
    const uint32_t seed = CrashSeed(77);
    SCOPED_TRACE("VL_ARCHIVE_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        CArchiveTestFile file;
        ASSERT_TRUE(file.Open(true));
        file.deferCompletions = true;
        if (round % 2)
            ArchiveSetCommitLimits(file.archive, &CRASH_LIMITS);
        std::map<uint32_t, ArchiveTestModel> snapshots;  // by generation, taken as each commit starts
        ArchiveTestModelState model;
        uint32_t committed = file.State().generation;
        snapshots[committed] = model.Files();
        const auto track = [&] {
            const ArchiveState state = file.State();
            if (!snapshots.count(state.generation))
                snapshots[state.generation] = model.Files();
            // A commit is done once its barrier has completed; one in flight
            // may or may not have reached the header.
            committed = state.writeState == ARCHIVE_STATE_READY ? state.generation : state.generation - 1;
        };
        const int ops = 1 + random() % 40;
        for (int i = 0; i < ops; ++i) {
            const ArchiveTestOp op = ArchiveTestNextOp(random, CRASH_IDS);
            model.Apply(op);
            ArchiveTestRunOp(file.archive, op);
            track();
            for (unsigned steps = random() % 4; steps && file.PumpOne(); --steps)
                track();
        }
        // Cut the power: reopen what a disk could hold now.
        std::mt19937 cut(seed + static_cast<uint32_t>(round));
        CArchiveTestFile after(file.CrashImage(cut));
        CLogCapture log;
        ASSERT_TRUE(after.Open(false));
        const std::vector<std::string> lines = CLogCapture::Take();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Perf:Repairing corrupt archive"), 0);
        const uint32_t generation = after.State().generation;
        EXPECT_GE(generation, committed);
        EXPECT_LE(generation, committed + 1);
        ASSERT_TRUE(snapshots.count(generation));
        const ArchiveTestModel found = ArchiveTestReadAll(
            after.archive, CRASH_IDS,
            [&](uint64_t offset, void* out, uint32_t size) { std::memcpy(out, after.bytes.data() + offset, size); });
        EXPECT_TRUE(found == snapshots[generation]) << "generation " << generation;
        file.Close();
    }
}

namespace {

// A writer process's store over a real file: every hook is synchronous.
struct CrashWriter {
    int fd;
    int report;  // pipe: {generation, op count} as a commit starts, {generation, ~0} once it is on disk
    CArchive* archive = nullptr;
    uint32_t opCount = 0;
    uint64_t writes = 0;
    uint64_t killAt;
    bool killHalfway;

    static CrashWriter* Self(void* user) { return static_cast<CrashWriter*>(user); }
    static void Read(void* user, void* buffer, uint64_t offset, uint32_t length) {
        if (pread(Self(user)->fd, buffer, length, static_cast<off_t>(offset)) != static_cast<ssize_t>(length))
            _exit(3);
    }
    static void Write(void* user, const void* data, uint64_t offset, uint32_t length) {
        CrashWriter* self = Self(user);
        if (++self->writes == self->killAt) {
            // Torn at a sector boundary: a disk writes whole sectors.
            const uint32_t torn = length / 2 / 512 * 512;
            if (self->killHalfway && torn)
                (void)!pwrite(self->fd, data, torn, static_cast<off_t>(offset));
            raise(SIGKILL);
        }
        if (pwrite(self->fd, data, length, static_cast<off_t>(offset)) != static_cast<ssize_t>(length))
            _exit(3);
    }
    void Send(uint32_t generation, uint32_t ops) const {
        const uint32_t record[2] = {generation, ops};
        if (write(report, record, sizeof(record)) != sizeof(record))
            _exit(3);
    }
    static void Flush(void* user) {
        CrashWriter* self = Self(user);
        ArchiveState state;
        ArchiveGetState(self->archive, &state);
        if (state.writeState == ARCHIVE_STATE_FLUSHING_TABLES)
            self->Send(state.generation, self->opCount);
        fdatasync(self->fd);
        ArchiveIoComplete(self->archive, ARCHIVE_IO_FLUSH);
    }
    static void Barrier(void* user) {
        CrashWriter* self = Self(user);
        ArchiveState state;
        ArchiveGetState(self->archive, &state);
        self->Send(state.generation, ~0u);
        ArchiveIoComplete(self->archive, ARCHIVE_IO_BARRIER);
    }
};

ArchiveIoHooks CrashHooks() {
    return ArchiveIoHooks{CrashWriter::Read, CrashWriter::Read, CrashWriter::Write, CrashWriter::Write,
                          CrashWriter::Flush, CrashWriter::Barrier};
}

[[noreturn]] void RunCrashWriter(const std::string& path, int report, uint32_t seed, uint32_t ops, uint64_t killAt,
                                 bool halfway, bool limited) {
    CrashWriter writer{open(path.c_str(), O_RDWR), report, nullptr, 0, 0, killAt, halfway};
    bool corrupt;
    const uint64_t size = static_cast<uint64_t>(lseek(writer.fd, 0, SEEK_END));
    if (!ArchiveOpen(ARCHIVE_TEST_PROGRAM, true, size, CrashHooks(), nullptr, &writer, 1, &writer.archive, &corrupt))
        _exit(4);
    if (limited)
        ArchiveSetCommitLimits(writer.archive, &CRASH_LIMITS);
    std::mt19937 random(seed);
    for (uint32_t i = 0; i < ops; ++i) {
        const ArchiveTestOp op = ArchiveTestNextOp(random, CRASH_IDS);
        writer.opCount = i + 1;
        ArchiveTestRunOp(writer.archive, op);
    }
    _exit(0);  // the kill point lay beyond the workload
}

}  // namespace

TEST(ArchiveCrash, KilledWriterReopensToItsLastCommit) {
    const char* env = getenv("VL_ARCHIVE_CRASH_ROUNDS");
    const int rounds = env ? atoi(env) : 20;
    const std::string dir = TestMakeTempFolder("vl-archive-crash");
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/Crash.dat";
    const uint32_t baseSeed = CrashSeed(4242);
    SCOPED_TRACE("VL_ARCHIVE_CRASH_SEED=" + std::to_string(baseSeed));
    std::mt19937 random(baseSeed);
    int killed = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        // An empty archive to start from.
        {
            CArchiveTestFile fresh;
            ASSERT_TRUE(fresh.Open(true));
            fresh.Close();
            FILE* out = fopen(path.c_str(), "wb");
            ASSERT_NE(out, nullptr);
            fwrite(fresh.bytes.data(), 1, fresh.bytes.size(), out);
            fclose(out);
        }
        const uint32_t seed = random();
        const uint32_t ops = 20 + random() % 60;
        uint64_t killAt = 1 + random() % (ops * 4);
        const bool halfway = random() % 2;
        // Held-back commits write their tables less often.
        const bool limited = round % 2;
        if (limited)
            killAt = 1 + (killAt - 1) / 3;
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            RunCrashWriter(path, pipeFds[1], seed, ops, killAt, halfway, limited);
        }
        close(pipeFds[1]);
        std::map<uint32_t, uint32_t> started;  // generation -> ops done when its commit started
        uint32_t onDisk = 1;
        uint32_t record[2];
        while (read(pipeFds[0], record, sizeof(record)) == sizeof(record)) {
            if (record[1] == ~0u)
                onDisk = record[0];
            else
                started[record[0]] = record[1];
        }
        close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), SIGKILL);
            ++killed;
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_EQ(WEXITSTATUS(status), 0);
        }

        const int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        CrashWriter reader{fd, -1, nullptr, 0, 0, 0, false};
        const uint64_t size = static_cast<uint64_t>(lseek(fd, 0, SEEK_END));
        bool corrupt = true;
        CLogCapture log;
        ASSERT_TRUE(ArchiveOpen(ARCHIVE_TEST_PROGRAM, false, size, CrashHooks(), nullptr, &reader, 1, &reader.archive,
                                &corrupt));
        EXPECT_FALSE(corrupt);
        const std::vector<std::string> lines = CLogCapture::Take();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Perf:Repairing corrupt archive"), 0);
        ArchiveState state;
        ArchiveGetState(reader.archive, &state);
        EXPECT_GE(state.generation, onDisk);
        EXPECT_LE(state.generation, onDisk + 1);
        const uint32_t opsDone = state.generation == 1 ? 0 : started[state.generation];
        ASSERT_TRUE(state.generation == 1 || started.count(state.generation));

        std::mt19937 replay(seed);
        ArchiveTestModelState model;
        for (uint32_t i = 0; i < opsDone; ++i)
            model.Apply(ArchiveTestNextOp(replay, CRASH_IDS));
        const ArchiveTestModel found =
            ArchiveTestReadAll(reader.archive, CRASH_IDS, [fd](uint64_t offset, void* out, uint32_t length) {
                ASSERT_EQ(pread(fd, out, length, static_cast<off_t>(offset)), static_cast<ssize_t>(length));
            });
        EXPECT_TRUE(found == model.Files()) << "generation " << state.generation << " after " << opsDone << " ops";
        ArchiveClose(reader.archive, nullptr);
        close(fd);
    }
    EXPECT_GT(killed, rounds / 2);
    std::filesystem::remove_all(dir);
}
