// The corruption analyser reads the log the archive layer writes.

#include <gtest/gtest.h>

#include <string>

#include "Services/File3/FileArchive.h"
#include "Vara/Main/Launch/LaunchAnalyzer.h"

namespace {

std::string Entry(const FileCorruptReport& report) {
    char text[512];
    const int length = FileFormatCorruptReport(report, text, sizeof text);
    return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

// The archive layer's entries carry the read position between the numbers
// and the xid line: every record of it is read, and a damaged one between
// them costs only itself.
TEST(LaunchAnalyzer, TheArchiveLayersOwnEntriesAreRead) {
    const FileCorruptReport first = {2, 0x1234, 0, 900, 400, 120, 16, 32, 100, 500, 0x00c0ffee};
    const FileCorruptReport second = {5, 0xabcdef, 1, 70, 70, 70, 0, 0, 0, 70, 0x12345678};
    const std::string damaged = "Reason: 1\r\nFileId: zz\r\nXid: 2-0x0badf00d\r\n\r\n";
    const std::string log = Entry(first) + damaged + Entry(second);
    TArray<LaunchCorruptRecord> records;
    LaunchAnalyzerParseLog(log.c_str(), &records);
    ASSERT_EQ(records.Count(), 2u) << log;
    const LaunchCorruptRecord& a = records[0];
    EXPECT_EQ(a.reason, 2u);
    EXPECT_EQ(a.fileId, 0x1234u);
    EXPECT_EQ(a.baseId, 0x1234u);
    EXPECT_EQ(a.totalBytes, 900u);
    EXPECT_EQ(a.blockOffset, 400u);
    EXPECT_EQ(a.blockBytes, 120u);
    EXPECT_EQ(a.decodeOffset, 16u);
    EXPECT_EQ(a.decodeBytes, 32u);
    EXPECT_STREQ(a.xid, "00c0ffee");
    EXPECT_EQ(records[1].fileId, 0xabcdefu);
    EXPECT_STREQ(records[1].xid, "12345678");
}

}  // namespace
