// Archive file systems over real files: streamed reads with checksums and
// decoding, partial reads, sharing, consumers, writes and their completions,
// and corrupt-file reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Services/Archive3/ArchiveFormat.h"
#include "Services/Crc/Crc.h"
#include "tests/Services/File3/FileTestArchive.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/LogCapture.h"

namespace {

// Drives an archive file system through its own calls: writes streams, reads them back whole, in
// ranges or through consumer callbacks, and damages stored data to see how reads fail. The
// fixture's Open sets m_fs, and some tests reopen the archive so that the content must come from
// the file. A read goes through OpenForRead, then a wait or a Lock with its Unlock, then Close.
// Consumed gathers on the callback side what a test compares after WaitRead, while the captured
// log and the report files show what a failure left behind.
bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
    // Whole lines are compared, so the text must include the level in front, as in "Error:File
    // 0x2a stream 0x1 is corrupt".
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Collects what a consumer is handed.
struct Consumed {
    // The pieces joined in the order they came. Take expects an offset equal to the size gathered
    // so far, so a gap, a repeat or a swap of pieces fails at that call.
    std::vector<uint8_t> data;
    // One entry for each call of Take, with or without data. The last one shows how the read
    // ended: FILE_DATA_CLOSED after a good read, FILE_DATA_ABORTED after a corrupt or stopped one.
    std::vector<unsigned> modes;
    // Grows with the calls that carry data, so it can be shorter than modes.
    std::vector<uint32_t> totals;
    // What Take returns: 0 lets the read go on, and ConsumersAndSharing sets
    // FILE_DATA_STOP_CANCELLED to end one early.
    unsigned answer = 0;
    unsigned completions = 0;

    // Takes no lock on the fields, so the tests wait with WaitRead before they look at them.
    static unsigned Take(const void* data, uint32_t size, uint32_t offset, uint32_t total, unsigned mode, void* user) {
        auto* self = static_cast<Consumed*>(user);
        self->modes.push_back(mode);
        if (data) {
            // Offsets count from the start of the range asked for, not of the stream: a read of
            // 100 bytes at 65500 begins with offset 0.
            EXPECT_EQ(offset, self->data.size());
            self->data.insert(self->data.end(), static_cast<const uint8_t*>(data),
                              static_cast<const uint8_t*>(data) + size);
            self->totals.push_back(total);
        }
        return self->answer;
    }
    // Counted rather than flagged, so that a completion called twice shows.
    static void Done(void* user) { ++static_cast<Consumed*>(user)->completions; }
};

// The search goes on one character past the last match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Waits for a stream's read to finish.
void WaitRead(IFileSystem* fs, uint32_t fileId, unsigned stream) {
    uint32_t total, extra;
    fs->WaitAndGet(fileId, stream, &total, &extra);
}

}  // namespace

using FileArchive = FileTestArchive;

TEST_F(FileArchive, WritesReadBackAcrossReopen) {
    Open();
    struct Case {
        uint32_t id;
        unsigned stream;
        std::vector<uint8_t> content;
    };
    // The sizes sit around the 65532 content bytes that a 65536-byte block holds beside its 4-byte
    // checksum: 65531 leaves a byte free, 65532 fills the block, 65533 needs a second one. File 7
    // has three streams, which must not mix.
    const std::vector<Case> cases = {
        {1, 0, {}},
        {2, 0, TestRandomBytes(1, 1)},
        {3, 0, TestRandomBytes(65531, 2)},
        {4, 0, TestRandomBytes(65532, 3)},
        {5, 0, TestRandomBytes(65533, 4)},
        {6, 0, TestRandomBytes(200000, 5)},
        {7, 0, FileTestText(100000, 6)},
        {7, 3, FileTestText(300000, 7)},
        {7, 255, TestRandomBytes(70000, 8)},
    };
    for (const Case& c : cases)
        Write(c.id, c.stream, c.content);
    // Decoded on jobs, then (the manager stopped) on the I/O threads.
    for (int pass = 0; pass < 3; ++pass) {
        // Pass 0 reads through the file system that wrote, pass 1 through a reopened one with the
        // job manager running, pass 2 through another with it stopped. The manager is not started
        // again here, so this has to be the last pass.
        if (pass == 2)
            JmShutdown();
        for (const Case& c : cases) {
            // Holds both keys in one number: 7255 is file 7, stream 255.
            SCOPED_TRACE(c.id * 1000 + c.stream);
            std::vector<uint8_t> back;
            ASSERT_TRUE(Read(c.id, c.stream, &back));
            EXPECT_EQ(back, c.content);
            uint32_t size = 0;
            EXPECT_TRUE(m_fs->GetFileSize(c.id, c.stream, &size));
            EXPECT_EQ(size, c.content.size());
        }
        // Runs after the last pass too, so the stored forms below also come from a reopened
        // archive.
        Open(FILE_OPEN_FLAG_READ);
    }

    // The stored forms: 65532 random bytes fill one block exactly; text is
    // stored compressed behind its 8-byte header.
    TArray<uint8_t> stored;
    ASSERT_TRUE(m_fs->ReadStoredBytes(4, 0, &stored));
    EXPECT_EQ(stored.Count(), 65536u);
    ASSERT_TRUE(m_fs->ReadStoredBytes(5, 0, &stored));
    // The second block holds the one byte left over and its own 4-byte checksum.
    EXPECT_EQ(stored.Count(), 65536u + 5);
    ASSERT_TRUE(m_fs->ReadStoredBytes(1, 0, &stored));
    // An empty stream still has a block, made of the checksum alone.
    EXPECT_EQ(stored.Count(), 4u);
    ASSERT_TRUE(m_fs->ReadStoredBytes(7, 0, &stored));
    EXPECT_LT(stored.Count(), 100000u);
    // The bytes are 08 00 01 80: the low half is the record's size, 8, and the high half its type.
    // The next four bytes are the uncompressed size.
    EXPECT_EQ(BytesLoadLe32(stored.Data()), 0x80010008u);
    EXPECT_EQ(BytesLoadLe32(stored.Data() + 4), 100000u);
}

TEST_F(FileArchive, CorruptBlockIsReportedAndTheReadFails) {
    // One flipped byte in a stored block. Streams of two blocks are read in
    // one go: either of their blocks is reported on its own.
    struct Case {
        const char* what;
        uint32_t contentSize;
        uint32_t flipAt;  // in the stored stream
        // Where the bad block ends in the stored stream, not where it starts. 70000 bytes with two
        // checksums are 70008 stored, so the second block runs from 65536 to 70008 and has 4472
        // bytes.
        uint32_t blockOffset;
        uint32_t blockBytes;
    };
    const Case cases[] = {
        {"second of four blocks", 200000, 65536 + 1000, 131072, 65536},
        {"first of two blocks", 70000, 1000, 65536, 65536},
        {"second of two blocks", 70000, 65536 + 100, 70008, 70008 - 65536},
    };
    // Raised before each use, so that the cases get block files with different names.
    uint32_t clockValue = 0x1234;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        const std::vector<uint8_t> content = TestRandomBytes(c.contentSize, 11);
        Write(42, 1, content);
        TArray<ArchiveFileRecord> records;
        m_fs->EnumerateFiles(&records);
        // The flip needs the stream's place in the archive file. Test.dat is removed at the end of
        // a case, so the one record is this stream.
        ASSERT_EQ(records.Count(), 1u);
        const uint64_t offset = records[0].offset;
        // The written archive is opened once more and then let go, so m_fs holds nothing while the
        // test changes the file beneath it.
        Open(FILE_OPEN_FLAG_READ);
        m_fs->Release();
        m_fs = nullptr;

        {
            std::fstream file(m_root + "/Test.dat", std::ios::binary | std::ios::in | std::ios::out);
            char byte = 0;
            file.seekg(static_cast<std::streamoff>(offset + c.flipAt));
            file.read(&byte, 1);
            // A flip changes the byte whatever it held, where a fixed value could equal the old
            // one.
            byte ^= 0x10;
            file.seekp(static_cast<std::streamoff>(offset + c.flipAt));
            file.write(&byte, 1);
        }

        CFakeClock clock(++clockValue);
        CLogCapture log;
        Open(FILE_OPEN_FLAG_READ);
        std::vector<uint8_t> back;
        EXPECT_FALSE(Read(42, 1, &back));
        EXPECT_TRUE(HasLine(CLogCapture::Take(), "Error:File 0x2a stream 0x1 is corrupt"));
        unsigned result = 99;
        ASSERT_TRUE(m_fs->OpenForRead(42, 1, 0, 0, nullptr, nullptr, nullptr, false, nullptr));
        // Starts at 7 to show that a failed Lock sets the size to 0.
        uint32_t size = 7;
        EXPECT_EQ(m_fs->Lock(42, 1, &size), nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_TRUE(m_fs->IsReadDone(42, 1, false, &result));
        EXPECT_EQ(result, FILE_READ_CORRUPT);
        m_fs->Close(42, 1);
        // A consumer hears of the failure once, after no data of the bad block.
        Consumed got;
        ASSERT_TRUE(m_fs->OpenForRead(42, 1, 0, 0, Consumed::Take, Consumed::Done, &got, false, nullptr));
        WaitRead(m_fs, 42, 1);
        m_fs->Close(42, 1);
        EXPECT_EQ(got.completions, 1u);
        // The stored bytes before the bad block, less 4 checksum bytes for each block among them:
        // 65536 - 4 = 65532 when the second block is bad, 0 when the first is.
        EXPECT_EQ(got.data.size(), c.blockOffset - c.blockBytes - 4 * ((c.blockOffset - c.blockBytes) / 65536));
        EXPECT_EQ(got.modes.back(), FILE_DATA_ABORTED);

        // With the clock at 0x1235 this is 0x12351235, and the block file is Corrupt-12351235.dat.
        // The eight digits start at index 8 of the name and serve again as the Xid in the report.
        const uint32_t id = (clockValue << 16) ^ clockValue;
        char name[32];
        snprintf(name, sizeof(name), "Corrupt-%08x.dat", id);
        const std::string expected = "Reason: 1\r\nFileId: 0x0000002a (1)\r\nTotalBytes: " +
                                     std::to_string(FileExpandedSize(c.contentSize)) +
                                     "\r\nBlockOffset: " + std::to_string(c.blockOffset) +
                                     "\r\nBlockBytes: " + std::to_string(c.blockBytes) +
                                     "\r\nDecodeOffset: 0\r\nDecodeBytes: 0\r\nReadOffset: 0\r\nReadLength: " +
                                     std::to_string(FileExpandedSize(c.contentSize)) + "\r\nXid: 2-0x" +
                                     std::string(name + 8, 8) + "\r\n\r\n";
        // One report per failed read.
        EXPECT_EQ(ReadText("CorruptArchive.log"), expected + expected + expected);
        const std::string block = ReadText(name);
        // The block as read: the stored bytes with the flipped one.
        std::vector<uint8_t> framed(FileGetStoredCapacity(c.contentSize));
        uint32_t stored = static_cast<uint32_t>(framed.size()), header;
        // Encoding the same content again gives the bytes the archive was meant to hold, without
        // reading them from it. stored goes in as the capacity of framed.
        FileCompressAndEncode(c.contentSize, content.data(), &stored, framed.data(), &header);
        framed[c.flipAt] ^= 0x10;
        EXPECT_TRUE(std::vector<uint8_t>(block.begin(), block.end()) ==
                    std::vector<uint8_t>(framed.begin() + c.blockOffset - c.blockBytes,
                                         framed.begin() + c.blockOffset));
        // The next case expects an archive with one record and a log with just its own three
        // reports, so both files have to go.
        m_fs->Release();
        m_fs = nullptr;
        std::filesystem::remove(m_root + "/Test.dat");
        std::filesystem::remove(m_root + "/CorruptArchive.log");
    }
}

TEST_F(FileArchive, DamagedHeaderRecordsFailWithReasonTwo) {
    Open();
    struct Case {
        const char* what;
        std::vector<uint8_t> header;
        uint32_t extraBytes;
    };
    // The first four header bytes give the record's size and type, the next four the uncompressed
    // size. The 65533 extra bytes of the third case are one more than the first block can hold.
    const std::vector<Case> cases = {
        {"an unknown record type", {8, 0, 0x03, 0x80, 1, 0, 0, 0}, 8},
        {"a record of size 0", {0, 0, 0x01, 0x80, 1, 0, 0, 0}, 8},
        {"records past the first block", {8, 0, 0x01, 0x80, 1, 0, 0, 0}, 65533},
        // Read whole, it would ask the heap for 2 GiB: past any one block.
        {"an uncompressed size of 2 GiB", {8, 0, 0x01, 0x80, 0, 0, 0, 0x80}, 8},
        // 40 bytes of stream hold at most 9 blocks, well below 1.5 GiB.
        {"a few bytes that claim 1.5 GiB", {8, 0, 0x01, 0x80, 0, 0, 0, 0x60}, 8},
    };
    uint32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> data = c.header;
        // Adds 40 bytes behind the extra ones: 48 bytes in all for most cases, 65573 for the one
        // with 65533.
        data.resize(std::max<size_t>(data.size(), c.extraBytes) + 40, 'x');
        std::vector<uint8_t> framed(FileGetStoredCapacity(static_cast<uint32_t>(data.size())));
        std::copy(data.begin(), data.end(), framed.begin());
        uint32_t stored, header;
        // Frames the data in place with matching checksums, so that the reads get past them and
        // fail on the header itself: reason 2, not the reason 1 of a bad block.
        FileEncodeStored(static_cast<uint32_t>(data.size()), static_cast<uint32_t>(data.size()),
                         static_cast<uint32_t>(framed.size()), framed.data(), &stored, &header);
        m_fs->WriteStored(++id, 0, framed.data(), stored, c.extraBytes, nullptr);
        m_fs->Flush();

        CLogCapture log;
        uint32_t size = 0;
        EXPECT_FALSE(m_fs->GetFileSize(id, 0, &size));
        std::vector<uint8_t> back;
        EXPECT_FALSE(Read(id, 0, &back));
        char line[64];
        snprintf(line, sizeof(line), "Error:File 0x%x stream 0x0 cancelled/failed", id);
        EXPECT_TRUE(HasLine(CLogCapture::Take(), line));
        const std::string reports = ReadText("CorruptArchive.log");
        // The log grows over the cases and id - 100 counts them, so case 101 expects 1.
        // GetFileSize and Read both fail but add one report between them; the second count rules
        // out reports with another reason.
        EXPECT_EQ(Occurrences(reports, "Reason: 2\r\n"), id - 100);
        EXPECT_EQ(Occurrences(reports, "Reason: "), id - 100);
    }
}

TEST_F(FileArchive, PartialReads) {
    Open();
    const std::vector<uint8_t> content = TestRandomBytes(200000, 21);
    Write(9, 0, content, FILE_WRITE_NO_COMPRESS);
    struct Case {
        uint32_t offset, length;
    };
    // Set against blocks of 65532 content bytes: 65500 with 100 takes 32 bytes from the first
    // block and 68 from the second, 65532 with 65532 is the second block exactly, and 131000 with
    // 69000 ends at the last byte.
    for (const Case c : {Case{0, 100}, Case{100, 100}, Case{65500, 100}, Case{65532, 1000}, Case{65532, 65532},
                         Case{131000, 69000}, Case{199999, 1}}) {
        SCOPED_TRACE(c.offset);
        Consumed got;
        ASSERT_TRUE(m_fs->OpenForRead(9, 0, c.offset, c.length, Consumed::Take, Consumed::Done, &got, false, nullptr));
        unsigned result = 99;
        WaitRead(m_fs, 9, 0);
        EXPECT_TRUE(m_fs->IsReadDone(9, 0, false, &result));
        EXPECT_EQ(result, FILE_READ_OK);
        m_fs->Close(9, 0);
        EXPECT_EQ(got.completions, 1u);
        ASSERT_EQ(got.data.size(), c.length);
        EXPECT_TRUE(std::equal(got.data.begin(), got.data.end(), content.begin() + c.offset));
        EXPECT_EQ(got.totals.back(), c.length);
        EXPECT_EQ(got.modes.back(), FILE_DATA_CLOSED);
    }
    // A range past the end finishes at once without data.
    Consumed none;
    // The range ends at 201000, 1000 past the end. It is not cut down to the bytes that exist: the
    // read fails as a whole. The opening itself succeeds, so a Close is still owed.
    ASSERT_TRUE(m_fs->OpenForRead(9, 0, 199000, 2000, Consumed::Take, Consumed::Done, &none, false, nullptr));
    unsigned result = 0;
    WaitRead(m_fs, 9, 0);
    EXPECT_TRUE(m_fs->IsReadDone(9, 0, false, &result));
    EXPECT_EQ(result, FILE_READ_FAILED);
    m_fs->Close(9, 0);
    EXPECT_TRUE(none.data.empty());
}

TEST_F(FileArchive, ConsumersAndSharing) {
    Open();
    const std::vector<uint8_t> text = FileTestText(300000, 3);
    Write(5, 0, text);
    Consumed got;
    ASSERT_TRUE(m_fs->OpenForRead(5, 0, 0, 0, Consumed::Take, Consumed::Done, &got, false, nullptr));
    // A second opening of a stream that has a consumer is refused.
    CLogCapture log;
    unsigned error = 0;
    EXPECT_FALSE(m_fs->OpenForRead(5, 0, 0, 0, nullptr, nullptr, nullptr, false, &error));
    EXPECT_EQ(error, FILE_OPEN_ERROR_NOT_SHAREABLE);
    EXPECT_TRUE(HasLine(CLogCapture::Take(),
                        "Perf:Failed to open file [5,0] because it's already open and cannot be shared. Try again."));
    uint32_t size;
    WaitRead(m_fs, 5, 0);
    m_fs->Close(5, 0);
    EXPECT_EQ(got.data, text);
    // Decoded windows of 64 KiB: the first marked first, the last one last.
    ASSERT_GE(got.modes.size(), 6u);
    EXPECT_EQ(got.modes.front(), FILE_DATA_FIRST);
    EXPECT_EQ(got.modes[got.modes.size() - 2], FILE_DATA_LAST);
    EXPECT_EQ(got.modes.back(), FILE_DATA_CLOSED);
    EXPECT_EQ(got.totals.front(), 300000u);

    // Plain openings share one read.
    ASSERT_TRUE(m_fs->OpenForRead(5, 0, 0, 0, nullptr, nullptr, nullptr, false, &error));
    ASSERT_TRUE(m_fs->OpenForRead(5, 0, 0, 0, nullptr, nullptr, nullptr, false, &error));
    const void* first = m_fs->Lock(5, 0, &size);
    const void* second = m_fs->Lock(5, 0, &size);
    // One pointer means that one decoded copy serves both openings. Each Lock still needs its
    // Unlock and each opening its Close.
    EXPECT_EQ(first, second);
    EXPECT_EQ(size, 300000u);
    m_fs->Unlock(5, 0, first);
    m_fs->Unlock(5, 0, second);
    m_fs->Close(5, 0);
    m_fs->Close(5, 0);

    // A consumer that stops: no report, the stop's result.
    Consumed stop;
    // Set before the opening, since Take may be called as soon as the read starts.
    stop.answer = FILE_DATA_STOP_CANCELLED;
    ASSERT_TRUE(m_fs->OpenForRead(5, 0, 0, 0, Consumed::Take, nullptr, &stop, false, &error));
    unsigned result = 0;
    WaitRead(m_fs, 5, 0);
    EXPECT_TRUE(m_fs->IsReadDone(5, 0, false, &result));
    EXPECT_EQ(result, FILE_READ_CANCELLED);
    m_fs->Close(5, 0);
    EXPECT_EQ(stop.modes.back(), FILE_DATA_ABORTED);
    EXPECT_EQ(ReadText("CorruptArchive.log"), "");
}

TEST_F(FileArchive, WritesWhileOpen) {
    Open();
    const std::vector<uint8_t> before = FileTestText(80000, 1);
    const std::vector<uint8_t> after = TestRandomBytes(90000, 2);
    Write(3, 0, before);
    ASSERT_TRUE(m_fs->OpenForRead(3, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr));
    uint32_t size = 0;
    // This lock is held across both writes, so that old and new content have to exist side by
    // side.
    const auto* held = static_cast<const uint8_t*>(m_fs->Lock(3, 0, &size));
    ASSERT_NE(held, nullptr);

    // Two completion records on the stream are both called, once.
    struct Count {
        unsigned calls = 0;
        static void Call(void* user, uint32_t fileId, unsigned stream) {
            EXPECT_EQ(fileId, 3u);
            EXPECT_EQ(stream, 0u);
            ++static_cast<Count*>(user)->calls;
        }
    } count;
    // The records and the counter are locals passed by address, so they must live until the calls
    // are made; the Flush below waits for that.
    FileWriteCompletion one{{}, Count::Call, &count};
    FileWriteCompletion two{{}, Count::Call, &count};
    m_fs->Write(3, 0, static_cast<uint32_t>(after.size()), after.data(), 0, nullptr, &one);
    m_fs->Write(3, 0, static_cast<uint32_t>(after.size()), after.data(), 0, nullptr, &two);
    m_fs->Flush();
    EXPECT_EQ(count.calls, 2u);

    // The content locked before the write stays valid; a new lock sees the new one.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), held));
    uint32_t newSize = 0;
    const auto* fresh = static_cast<const uint8_t*>(m_fs->Lock(3, 0, &newSize));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(fresh, fresh + newSize), after);
    // With two different contents locked under one opening, the pointer tells Unlock which one is
    // meant.
    m_fs->Unlock(3, 0, fresh);
    m_fs->Unlock(3, 0, held);
    m_fs->Close(3, 0);
    EXPECT_TRUE(m_fs->IsIdle());

    // A deleted file keeps its content for those who hold it open.
    ASSERT_TRUE(m_fs->OpenForRead(3, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr));
    EXPECT_TRUE(m_fs->DeleteFile(3));
    // The first Lock of this opening comes after the delete, so it is the opening, not a lock,
    // that keeps the content alive.
    held = static_cast<const uint8_t*>(m_fs->Lock(3, 0, &size));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(size, after.size());
    m_fs->Unlock(3, 0, held);
    m_fs->Close(3, 0);
    unsigned error = 0;
    EXPECT_FALSE(m_fs->OpenForRead(3, 0, 0, 0, nullptr, nullptr, nullptr, false, &error));
    EXPECT_EQ(error, FILE_OPEN_ERROR_NOT_FOUND);
}

// A read's completion callback may start the next operation on the same
// stream: its waiters then wait for that operation, and nothing waits for the
// signal of the read that is still owed on the callback's own thread.
TEST_F(FileArchive, CompletionCallbackWritesTheSameStream) {
    Open();
    const std::vector<uint8_t> before = FileTestText(70000, 3);
    const std::vector<uint8_t> after = TestRandomBytes(5000, 4);
    Write(9, 0, before);
    // Finishes the first write, so that the operation under test on this stream is the read.
    m_fs->Flush();
    struct Rewrite {
        IFileSystem* fs;
        const std::vector<uint8_t>* content;
        Consumed got;
        static unsigned Take(const void* data, uint32_t size, uint32_t offset, uint32_t total, unsigned mode,
                             void* user) {
            return Consumed::Take(data, size, offset, total, mode, &static_cast<Rewrite*>(user)->got);
        }
        static void Done(void* user) {
            auto* self = static_cast<Rewrite*>(user);
            Consumed::Done(&self->got);
            // Enters the file system again from inside its own callback. If Done were called with
            // a lock held that Write needs, the test would hang here.
            self->fs->Write(9, 0, static_cast<uint32_t>(self->content->size()), self->content->data(), 0, nullptr,
                            nullptr);
        }
    } rewrite{m_fs, &after, {}};
    ASSERT_TRUE(m_fs->OpenForRead(9, 0, 0, 0, Rewrite::Take, Rewrite::Done, &rewrite, false, nullptr));
    WaitRead(m_fs, 9, 0);
    m_fs->Close(9, 0);
    // The callback's write may still be under way after the Close, and this waits for it before
    // the content is checked.
    m_fs->Flush();
    EXPECT_EQ(rewrite.got.completions, 1u);
    // The write begins after the last piece was handed over, so the consumer has the old content
    // whole.
    EXPECT_EQ(rewrite.got.data, before);
    std::vector<uint8_t> back;
    ASSERT_TRUE(Read(9, 0, &back));
    EXPECT_EQ(back, after);
    EXPECT_TRUE(m_fs->IsIdle());
}
