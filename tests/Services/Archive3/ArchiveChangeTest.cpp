// Changes to archives: the commit sequence, automatic and held commits, the
// space allocator, deletes and links, and a long random workload checked
// against a model after reopening.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Services/Archive3/ArchiveInt.h"
#include "tests/Services/Archive3/ArchiveTestFile.h"
#include "tests/Services/Archive3/ArchiveTestModel.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/LogCapture.h"

namespace {

uint32_t HeaderFlags(const CArchiveTestFile& file) { return BytesLoadLe32(file.bytes.data() + 36); }
uint64_t HeaderTable(const CArchiveTestFile& file) { return BytesLoadLe64(file.bytes.data() + 24); }

std::vector<uint8_t> Pattern(uint32_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    for (uint32_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>((i * 31 + seed * 17) ^ (i >> 8) ^ seed);
    return out;
}

uint64_t OffsetOf(CArchiveTestFile& file, uint32_t fileId) {
    uint32_t index, extra, size;
    uint64_t offset = 0;
    EXPECT_TRUE(ArchiveGetFileInfo(file.archive, fileId, 0, &index, &extra, &size, &offset));
    return offset;
}

}  // namespace

TEST(ArchiveChange, CommitSequence) {
    CArchiveTestFile file;
    ASSERT_TRUE(file.Open(true));
    file.deferCompletions = true;
    const uint64_t oldTable = HeaderTable(file);
    EXPECT_EQ(HeaderFlags(file), 0u);

    const std::vector<uint8_t> data = Pattern(1000, 1);
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 7, 0, nullptr, data.data(), 1000, 0));
    // Tables written, flush asked for; the header still names the old table.
    EXPECT_EQ(file.State().writeState, ARCHIVE_STATE_FLUSHING_TABLES);
    EXPECT_EQ(HeaderFlags(file), ARCHIVE_FLAG_MODIFYING);
    EXPECT_EQ(HeaderTable(file), oldTable);
    EXPECT_FALSE(ArchiveIsIdle(file.archive));

    ASSERT_TRUE(file.PumpOne());  // the flush: the header switches to the new table
    EXPECT_EQ(file.State().writeState, ARCHIVE_STATE_FLUSHING_HEADER);
    EXPECT_EQ(HeaderTable(file), file.State().mftOffset);
    EXPECT_NE(HeaderTable(file), oldTable);
    EXPECT_EQ(HeaderFlags(file), ARCHIVE_FLAG_MODIFYING);

    ASSERT_TRUE(file.PumpOne());  // the header's flush
    EXPECT_EQ(file.State().writeState, ARCHIVE_STATE_FLUSHING_HEADER);
    ASSERT_TRUE(file.PumpOne());  // the barrier
    EXPECT_EQ(file.State().writeState, ARCHIVE_STATE_READY);
    EXPECT_EQ(HeaderFlags(file), 0u);
    EXPECT_TRUE(ArchiveIsIdle(file.archive));
    EXPECT_FALSE(file.HasQueued());
}

TEST(ArchiveChange, ChangeDuringCommitFollowsIt) {
    CArchiveTestFile file;
    ASSERT_TRUE(file.Open(true));
    file.deferCompletions = true;
    const uint32_t generation = file.State().generation;
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 1, 0, nullptr, "one", 3, 0));
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 2, 0, nullptr, "two", 3, 0));
    EXPECT_TRUE(file.State().dirty);
    EXPECT_EQ(file.State().generation, generation + 1);

    // The first commit's barrier starts the second one; the flag stays set.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(file.PumpOne());
    EXPECT_EQ(file.State().writeState, ARCHIVE_STATE_FLUSHING_TABLES);
    EXPECT_EQ(file.State().generation, generation + 2);
    EXPECT_EQ(HeaderFlags(file), ARCHIVE_FLAG_MODIFYING);
    file.Pump();
    EXPECT_EQ(HeaderFlags(file), 0u);
    EXPECT_TRUE(ArchiveIsIdle(file.archive));

    file.Close();
    ASSERT_TRUE(file.Open(false));
    EXPECT_TRUE(ArchiveFindFile(file.archive, 1, 0, nullptr));
    EXPECT_TRUE(ArchiveFindFile(file.archive, 2, 0, nullptr));
}

TEST(ArchiveChange, HeldCommits) {
    CArchiveTestFile file;
    ASSERT_TRUE(file.Open(true));
    file.deferCompletions = true;
    const uint32_t generation = file.State().generation;
    ArchiveSetAutoCommit(file.archive, false);
    EXPECT_FALSE(ArchiveGetAutoCommit(file.archive));
    EXPECT_FALSE(file.HasQueued());  // nothing was pending

    ASSERT_TRUE(ArchiveWriteFile(file.archive, 1, 0, nullptr, "one", 3, 0));
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 2, 0, nullptr, "two", 3, 0));
    EXPECT_EQ(file.State().writeState, ARCHIVE_STATE_READY);
    EXPECT_TRUE(file.State().dirty);
    EXPECT_EQ(HeaderFlags(file), ARCHIVE_FLAG_MODIFYING);

    ArchiveSetAutoCommit(file.archive, false);  // commits once
    EXPECT_EQ(file.State().generation, generation + 1);
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 3, 0, nullptr, "three", 5, 0));
    file.Pump();
    EXPECT_EQ(file.State().generation, generation + 1);  // the later change waits
    EXPECT_TRUE(file.State().dirty);
    EXPECT_FALSE(ArchiveIsIdle(file.archive));
    EXPECT_EQ(HeaderFlags(file), ARCHIVE_FLAG_MODIFYING);

    ArchiveSetAutoCommit(file.archive, true);
    file.Pump();
    EXPECT_EQ(file.State().generation, generation + 2);
    EXPECT_TRUE(ArchiveIsIdle(file.archive));
    EXPECT_EQ(HeaderFlags(file), 0u);
}

// Each case writes `writes` files of `size` bytes into a new archive, the
// clock moving `stepMs` before each, and counts the commits made.
TEST(ArchiveChange, CommitLimits) {
    struct Case {
        const char* name;
        ArchiveCommitLimits limits;
        uint32_t size, writes, stepMs;
        uint32_t commits, pending;
    };
    const Case cases[] = {
        {"by count", {3, 0, 0}, 1000, 7, 0, 2, 1},
        {"by bytes", {0, 2500, 0}, 1000, 7, 0, 2, 1},
        // 2 s after the oldest held change: the fourth write commits.
        {"by time", {0, 0, 2000}, 1000, 7, 700, 1, 3},
        // 37 files of 10 bytes (42 with their records) outweigh four times
        // the empty table's 384 bytes; the next commit needs four times the
        // 53 entries and 37 pairs.
        {"tiny files wait for the tables' weight", {1, 0, 0}, 10, 40, 0, 1, 3},
        {"no limit reached", {0, 0, 0}, 1000, 5, 1000, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeClock clock(1000);
        CArchiveTestFile file;
        ASSERT_TRUE(file.Open(true));
        ArchiveSetCommitLimits(file.archive, &c.limits);
        const uint32_t generation = file.State().generation;
        const std::vector<uint8_t> data = Pattern(c.size, 3);
        for (uint32_t i = 0; i < c.writes; ++i) {
            CFakeClock::AdvanceMs(c.stepMs);
            ASSERT_TRUE(ArchiveWriteFile(file.archive, 100 + i, 0, nullptr, data.data(), c.size, 0));
        }
        EXPECT_EQ(file.State().generation - generation, c.commits);
        EXPECT_EQ(file.State().pendingChanges, c.pending);
        EXPECT_EQ(file.State().pendingBytes, uint64_t{c.pending} * c.size);
        EXPECT_EQ(HeaderFlags(file), ARCHIVE_FLAG_MODIFYING);
        // Clearing the limits commits what they held back.
        ArchiveSetCommitLimits(file.archive, nullptr);
        EXPECT_EQ(file.State().generation - generation, c.commits + 1);
        EXPECT_TRUE(ArchiveIsIdle(file.archive));
        EXPECT_EQ(HeaderFlags(file), 0u);
        file.Close();
        ASSERT_TRUE(file.Open(false));
        EXPECT_EQ(file.State().pairCount, c.writes);
    }
}

TEST(ArchiveChange, HeldChangesCommitWhenDueOrFlushed) {
    CFakeClock clock(5000);
    CArchiveTestFile file;
    ASSERT_TRUE(file.Open(true));
    file.deferCompletions = true;
    const ArchiveCommitLimits limits = {2, 0, 2000};
    ArchiveSetCommitLimits(file.archive, &limits);
    const uint32_t generation = file.State().generation;
    const std::vector<uint8_t> data = Pattern(4000, 4);

    // The time limit passes without a change: the owner's check commits.
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 1, 0, nullptr, data.data(), 4000, 0));
    CFakeClock::AdvanceMs(1999);
    ArchiveCommitWhenDue(file.archive);
    EXPECT_EQ(file.State().generation, generation);
    CFakeClock::AdvanceMs(1);
    ArchiveCommitWhenDue(file.archive);
    EXPECT_EQ(file.State().generation, generation + 1);

    // A change made while that commit is in flight stays held after it,
    // with the in-progress flag still set on disk, until it is due.
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 2, 0, nullptr, data.data(), 4000, 0));
    file.Pump();
    EXPECT_EQ(file.State().generation, generation + 1);
    EXPECT_TRUE(file.State().dirty);
    EXPECT_EQ(HeaderFlags(file), ARCHIVE_FLAG_MODIFYING);
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 3, 0, nullptr, data.data(), 4000, 0));
    EXPECT_EQ(file.State().generation, generation + 2);
    file.Pump();

    // The owner's flush commits whatever the limits say.
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 4, 0, nullptr, data.data(), 4000, 0));
    ArchiveSetAutoCommit(file.archive, true);
    file.Pump();
    EXPECT_EQ(file.State().generation, generation + 3);
    EXPECT_TRUE(ArchiveIsIdle(file.archive));
}

TEST(ArchiveChange, ReplacedSpaceWaitsForTheNextCommit) {
    CArchiveTestFile file;
    ASSERT_TRUE(file.Open(true));
    file.deferCompletions = true;
    ArchiveSetAutoCommit(file.archive, false);
    const std::vector<uint8_t> data = Pattern(1024, 2);

    ASSERT_TRUE(ArchiveWriteFile(file.archive, 9, 0, nullptr, data.data(), 1024, 0));
    ArchiveSetAutoCommit(file.archive, false);
    file.Pump();
    const uint64_t first = OffsetOf(file, 9);

    ASSERT_TRUE(ArchiveWriteFile(file.archive, 9, 0, nullptr, data.data(), 1024, 0));
    EXPECT_NE(OffsetOf(file, 9), first);
    ArchiveSetAutoCommit(file.archive, false);  // in flight, held
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 10, 0, nullptr, data.data(), 1024, 0));
    const uint64_t during = OffsetOf(file, 10);
    EXPECT_TRUE(during + 1024 <= first || during >= first + 1024) << "space reused before its commit reached disk";
    EXPECT_EQ(file.State().freeBytes, 0u);

    file.Pump();
    EXPECT_GE(file.State().freeBytes, 1024u);
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 11, 0, nullptr, data.data(), 1024, 0));
    const uint64_t after = OffsetOf(file, 11);
    EXPECT_TRUE(after < first + 1024 && first < after + 1024) << "released space not reused";
}

TEST(ArchiveChange, SpaceIsReusedOverManyRewrites) {
    CArchiveTestFile file;
    ASSERT_TRUE(file.Open(true));
    for (uint32_t round = 0; round < 300; ++round) {
        const std::vector<uint8_t> data = Pattern(700 + round % 5 * 300, round);
        ASSERT_TRUE(ArchiveWriteFile(file.archive, 1 + round % 3, 0, nullptr, data.data(),
                                     static_cast<uint32_t>(data.size()), 0));
    }
    // Three files of at most 2 KiB, their tables and one commit's worth of
    // freed space: the file does not grow with the number of rewrites.
    EXPECT_LE(file.State().highWater, 24u * 512);
    EXPECT_LE(file.bytes.size(), 24u * 512);
}

TEST(ArchiveChange, ZeroByteFile) {
    CArchiveTestFile file;
    ASSERT_TRUE(file.Open(true));
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 5, 2, nullptr, "abc", 3, 0));
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 5, 2, nullptr, nullptr, 0, 0));
    file.Close();
    ASSERT_TRUE(file.Open(false));
    uint32_t index, extra, size;
    uint64_t offset;
    ASSERT_TRUE(ArchiveGetFileInfo(file.archive, 5, 2, &index, &extra, &size, &offset));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(offset, ~0ull);
    const ArchiveTestTables tables = ArchiveTestTables::Read(file.bytes);
    EXPECT_EQ(tables.entries[index].crc, 0u);
    EXPECT_EQ(tables.entries[index].offset, 0u);
}

TEST(ArchiveChange, DeletesAndLinks) {
    CArchiveTestFile file;
    ASSERT_TRUE(file.Open(true));
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 50, 0, nullptr, "fifty", 5, 0));
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 50, 1, nullptr, "fifty-one", 9, 0));
    const uint32_t entries = file.State().entryCount;
    const uint32_t generation = file.State().generation;

    EXPECT_TRUE(ArchiveLinkFileId(file.archive, 50, 50));  // no change
    EXPECT_EQ(file.State().generation, generation);
    EXPECT_FALSE(ArchiveLinkFileId(file.archive, 52, 49));
    EXPECT_FALSE(ArchiveDeleteFile(file.archive, 49));
    EXPECT_EQ(file.State().generation, generation);

    ASSERT_TRUE(ArchiveLinkFileId(file.archive, 51, 50));
    ASSERT_TRUE(ArchiveDeleteFile(file.archive, 50));  // the first of two names: the file stays
    std::vector<uint8_t> data;
    ASSERT_TRUE(file.ReadStream(51, 1, &data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "fifty-one");
    EXPECT_EQ(file.State().entryCount, entries);

    // Relinking a name drops the file it named when that was its last name.
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 60, 0, nullptr, "sixty", 5, 0));
    ASSERT_TRUE(ArchiveLinkFileId(file.archive, 60, 51));
    ASSERT_TRUE(file.ReadStream(60, 0, &data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "fifty");
    EXPECT_EQ(file.State().entryCount, entries);  // sixty's entry was the last and went

    ASSERT_TRUE(ArchiveDeleteFile(file.archive, 51));
    ASSERT_TRUE(ArchiveDeleteFile(file.archive, 60));  // the last name: the chain goes
    // Entry 16 is free for reuse; entry 17 was the last and left the table.
    EXPECT_EQ(file.State().entryCount, INDEX_FIRST_FILE + 1);
    file.Close();
    ASSERT_TRUE(file.Open(false));
    EXPECT_FALSE(ArchiveFindFile(file.archive, 51, 0, nullptr));
    EXPECT_FALSE(ArchiveFindFile(file.archive, 60, 0, nullptr));
}

// The allocator's rules, on a store without a file: best fit with the lowest
// offset among equal sizes, merging with both neighbours on release, and the
// end of used space moving back over a free range that ends there.
TEST(ArchiveChange, AllocatorRules) {
    ArchiveIoHooks hooks{};
    CArchive store(hooks, nullptr, nullptr, ARCHIVE_TEST_PROGRAM, true, 0, 1);
    store.m_highWater = 100 * 512;
    for (const FreeRange& range : {FreeRange{1024, 1536}, FreeRange{5120, 1024}, FreeRange{8192, 1024},
                                      FreeRange{20480, 4096}})
        store.InsertFree(range);
    EXPECT_EQ(ArchiveAllocate(&store, 1000), 5120u);  // the smallest that fits, the lowest of equals
    EXPECT_EQ(ArchiveAllocate(&store, 600), 8192u);   // rounded to two blocks
    EXPECT_EQ(ArchiveAllocate(&store, 1), 1024u);     // a remainder stays free
    EXPECT_EQ(ArchiveAllocate(&store, 3000), 20480u);
    EXPECT_EQ(ArchiveAllocate(&store, 4096), 100u * 512);  // nothing fits: the end grows
    ArchiveState state;
    store.GetState(&state);
    EXPECT_EQ(state.highWater, 108u * 512);
    EXPECT_EQ(state.freeRanges, 2u);  // [1536, 2560), [23552, 24576)

    // Merging both ways.
    store.ReleaseRange({1024, 512});
    store.ReleaseRange({2560, 512});
    store.GetState(&state);
    EXPECT_EQ(state.freeRanges, 2u);  // [1024, 3072), [23552, 24576)
    EXPECT_EQ(ArchiveAllocate(&store, 2048), 1024u);

    // The last range before the end moves it back, over the free range below it.
    store.InsertFree({104 * 512, 2 * 512});
    store.ReleaseRange({106 * 512, 2 * 512});
    store.GetState(&state);
    EXPECT_EQ(state.highWater, 104u * 512);
    EXPECT_EQ(state.freeRanges, 1u);
}

TEST(ArchiveChange, RandomWorkloadMatchesModel) {
    constexpr uint32_t IDS = 200;
    std::mt19937 random(20240611);
    CArchiveTestFile file;
    ASSERT_TRUE(file.Open(true));
    ArchiveTestModelState model;
    for (int i = 0; i < 2000; ++i) {
        file.deferCompletions = random() % 4 == 0;
        if (random() % 50 == 0)
            ArchiveSetAutoCommit(file.archive, random() % 2);
        const ArchiveTestOp op = ArchiveTestNextOp(random, IDS);
        ASSERT_EQ(ArchiveTestRunOp(file.archive, op), model.Apply(op)) << i;
        if (!file.deferCompletions)
            file.Pump();
    }
    ArchiveSetAutoCommit(file.archive, true);
    file.deferCompletions = false;
    file.Pump();
    file.Close();

    CLogCapture log;
    ASSERT_TRUE(file.Open(false));
    EXPECT_EQ(CLogCapture::Take(), std::vector<std::string>{"Perf:Archive has version 1 header"});
    const ArchiveTestModel found = ArchiveTestReadAll(
        file.archive, IDS,
        [&](uint64_t offset, void* out, uint32_t size) { std::memcpy(out, file.bytes.data() + offset, size); });
    EXPECT_TRUE(found == model.Files());
}
