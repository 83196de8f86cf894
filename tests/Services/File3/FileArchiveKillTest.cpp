// A writer that fills an archive as a patch does, through the file system and
// the platform's asynchronous file (commits gathered under the patch's limits,
// queued writes gathered by the File threads), killed with SIGKILL just
// before one of its disk writes. The archive then opens without repair and
// holds the files of a commit: the first k files written, each whole, and at
// least every file the writer had seen flushed before it died.
//
// How many disk writes the writer makes depends on how many queued writes
// the File threads find to gather, so on the machine's load: about 3,040
// with 2 s commits and 3,070 to 3,100 with 1 ms ones (12 runs at once on 15
// cores). A kill point near the end can lie past a loaded run's last write;
// such a writer dies at its end instead, after its last flush.

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "Core/Platform/Linux/Exe/ExeFileInt.h"
#include "tests/Services/File3/FileTestArchive.h"

namespace {

constexpr uint32_t KILL_FILES = 3000;
// Where the writer makes sure of what it wrote so far (a flush).
constexpr uint32_t KILL_FLUSH_EVERY = 1000;

// The write at which the writer dies, and the time limit of its commits: the
// patch's 2 s, or 1 ms, which makes a commit of its own at almost every file,
// so that the flushes meet commits in flight.
struct KillPoint {
    uint32_t write;
    uint32_t commitMs;
};

void PrintTo(const KillPoint& point, std::ostream* out) {
    *out << "write " << point.write << ", commits after " << point.commitMs << " ms";
}

constinit std::atomic<uint32_t> s_killAt{0};
constinit std::atomic<uint32_t> s_writes{0};

int KillAtWrite(bool write, uint64_t, uint32_t) {
    if (write && s_writes.fetch_add(1, std::memory_order_seq_cst) + 1 == s_killAt.load(std::memory_order_seq_cst))
        raise(SIGKILL);
    return 0;
}

std::vector<uint8_t> KillContent(uint32_t id) {
    const size_t size = 1 + (id * 7919u) % 6000u;
    return id % 3 ? TestRandomBytes(size, id) : FileTestText(size, id);
}

class FileArchiveKill : public FileTestArchive, public testing::WithParamInterface<KillPoint> {
protected:
    std::string FlushedPath() const { return m_root + "/flushed"; }

    // The writer: files 1 to KILL_FILES in order, a flush every
    // KILL_FLUSH_EVERY files with the count written down once it returned.
    void RunWriter() {
        Open();
        // The patch's limits on the main archive, but for the time.
        const ArchiveCommitLimits limits = {256, 32u << 20, GetParam().commitMs};
        m_fs->SetCommitLimits(&limits);
        s_killAt.store(GetParam().write, std::memory_order_seq_cst);
        FileAsyncSetTransferHook(KillAtWrite);
        for (uint32_t id = 1; id <= KILL_FILES; ++id) {
            Write(id, 0, KillContent(id));
            if (id % KILL_FLUSH_EVERY == 0) {
                m_fs->Flush();
                std::ofstream(FlushedPath()) << id;
            }
        }
        m_fs->Flush();
        raise(SIGKILL);
    }
};

}  // namespace

TEST_P(FileArchiveKill, AKilledPatchReopensToAPrefixOfItsFilesWithEveryFlushedOne) {
    EXPECT_EXIT(RunWriter(), testing::KilledBySignal(SIGKILL), "");
    uint32_t flushed = 0;
    std::ifstream(FlushedPath()) >> flushed;

    bool corrupt = true;
    Open(FILE_OPEN_FLAG_READ, &corrupt);
    ASSERT_NE(m_fs, nullptr);
    EXPECT_FALSE(corrupt);
    TArray<ArchiveFileRecord> records;
    m_fs->EnumerateFiles(&records);
    const uint32_t kept = records.Count();
    EXPECT_GE(kept, flushed) << "a flushed file was lost";
    EXPECT_LE(kept, KILL_FILES);
    for (uint32_t id = 1; id <= KILL_FILES; ++id) {
        std::vector<uint8_t> content;
        if (id > kept) {
            EXPECT_FALSE(m_fs->FindFile(id, 0)) << "file " << id << " after the " << kept << " kept";
            continue;
        }
        ASSERT_TRUE(Read(id, 0, &content)) << "file " << id << " of " << kept;
        ASSERT_TRUE(content == KillContent(id)) << "file " << id << " of " << kept;
    }
}

// Kill points from the first commits' writes to the last flush's.
INSTANTIATE_TEST_SUITE_P(KillPoints, FileArchiveKill,
                         testing::Values(KillPoint{40, 2000}, KillPoint{600, 2000}, KillPoint{1300, 2000},
                                         KillPoint{2200, 2000}, KillPoint{2950, 2000}, KillPoint{3010, 2000},
                                         KillPoint{1100, 1}, KillPoint{2100, 1}, KillPoint{2400, 1},
                                         KillPoint{3010, 1}));
