#include "Core/include/CoreThread.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Core/Platform/Linux/Exe/ExeDebugHelp.h"
#include "Core/src/debug/CoreInt.h"
#include "tests/Support/TestTempFolder.h"

namespace {

struct Record {
    uint8_t kind;
    uint32_t sequence;
    uint32_t index;
};

uint32_t Word(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (unsigned i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return value;
}

// Each check answers 0 or the number of the check that failed; they run in a
// fresh copy of the test program, whose first registered thread is its own.
int CheckIndexes() {
    if (CoreThreadGetIndex() != 0)
        return 1;
    CoreThreadTraceBegin();
    if (CoreThreadGetIndex() != 1)
        return 2;
    for (uint32_t expected = 2; expected < 4; ++expected) {
        CoreThread thread;
        if (!thread.Start([](void*) {}, nullptr, 0, "Indexed") || thread.GetIndex() != expected || thread.GetId() <= 0)
            return 3;
    }
    return 0;
}

int CheckTraceFile(const std::string& folder) {
    if (chdir(folder.c_str()) != 0)
        return 1;
    CoreThreadTraceSetEnabled(true);
    CoreThreadTraceBegin();  // the first traced thread starts the writer
    {
        CoreThread thread;
        thread.Start([](void*) {}, nullptr, 0, "Traced");
    }
    CoreThreadTraceEnd();
    CoreThreadTraceStop();

    std::ifstream in(CORE_TRACE_FILE_NAME, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 5 || static_cast<uint8_t>(bytes[0]) != CORE_TRACE_FILE_MAGIC ||
        Word(bytes, 1) != static_cast<uint32_t>(DebugHelpGetProgramBase()))
        return 2;
    if ((bytes.size() - 5) % CORE_TRACE_RECORD_BYTES)
        return 3;
    std::vector<Record> records;
    for (size_t at = 5; at < bytes.size(); at += CORE_TRACE_RECORD_BYTES)
        records.push_back({static_cast<uint8_t>(bytes[at]), Word(bytes, at + 1), Word(bytes, at + 5)});
    // The writer's begin, the main thread's begin and end, the thread's begin and end.
    if (records.size() != 5)
        return 4;
    std::set<uint32_t> sequences;
    unsigned begins = 0;
    for (const Record& r : records) {
        sequences.insert(r.sequence);
        begins += r.kind == CORE_TRACE_THREAD_BEGIN;
    }
    if (sequences.size() != 5 || *sequences.begin() != 1 || *sequences.rbegin() != 5 || begins != 3)
        return 5;
    // Each end record has a begin of the same thread with an earlier sequence.
    for (const Record& end : records) {
        if (end.kind != CORE_TRACE_THREAD_END)
            continue;
        bool matched = false;
        for (const Record& begin : records)
            matched |= begin.kind == CORE_TRACE_THREAD_BEGIN && begin.index == end.index &&
                       begin.sequence < end.sequence;
        if (!matched)
            return 6;
    }
    return 0;
}

int CheckFullBuffer(const std::string& folder) {
    if (chdir(folder.c_str()) != 0)
        return 1;
    CoreThreadTraceSetEnabled(true);
    CoreThreadTraceBegin();
    // 3640 records fill a buffer; the 3641st starts a new one and sends the
    // full one to the writer. The thread keeps the new one.
    for (unsigned i = 1; i < 3641; ++i)
        CoreThreadTraceWriteRecord(CORE_TRACE_THREAD_BEGIN);
    CoreThreadTraceStop();
    const uintmax_t expected = 5 + CORE_TRACE_RECORD_BYTES /* the writer's own */ + 3640 * CORE_TRACE_RECORD_BYTES;
    return std::filesystem::file_size(CORE_TRACE_FILE_NAME) == expected ? 0 : 2;
}

class CoreThreadTraceDeathTest : public testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        m_root = TestMakeTempFolder("vl-trace");
        ASSERT_FALSE(m_root.empty());
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }
    std::string m_root;
};

}  // namespace

TEST_F(CoreThreadTraceDeathTest, ThreadsGetIndexesFromOne) {
    EXPECT_EXIT(_exit(CheckIndexes()), testing::ExitedWithCode(0), "");
}

TEST_F(CoreThreadTraceDeathTest, EnabledTraceWritesBeginAndEndRecords) {
    EXPECT_EXIT(_exit(CheckTraceFile(m_root)), testing::ExitedWithCode(0), "");
}

TEST_F(CoreThreadTraceDeathTest, A3641stRecordStartsANewBuffer) {
    EXPECT_EXIT(_exit(CheckFullBuffer(m_root)), testing::ExitedWithCode(0), "");
}

TEST(CoreEvent, AutoAndManualReset) {
    CoreEvent manual;
    manual.Create(false);
    EXPECT_FALSE(manual.Wait(0));
    manual.Signal();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));

    CoreEvent automatic;
    automatic.Create(true);
    automatic.Signal();
    EXPECT_TRUE(automatic.Wait(-1));
    EXPECT_FALSE(automatic.Wait(0));
}
