// Thousands of files through the file layer: empty to hundreds of KiB,
// compressible and random, several streams, linked ids; every one read back
// byte for byte, before and after the archive is opened again. Reads are
// queued a hundred at a time and locked in reverse order, so the scheduler
// moves waited-for requests to the front. VL_ARCHIVE_BULK_FILES sets how
// many files (2500 by default).

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <vector>

#include "tests/Services/File3/FileTestArchive.h"

namespace {

struct BulkFile {
    uint32_t id;
    unsigned stream;
    uint32_t source;  // the id whose content this id shows (itself unless linked)
};

std::vector<uint8_t> BulkContent(uint32_t id, unsigned stream) {
    std::mt19937 random(id * 31 + stream);
    const unsigned kind = random() % 100;
    const size_t size = kind < 5 ? 0 : kind < 40 ? random() % 512 : kind < 80 ? random() % 16384
                                                  : kind < 95 ? random() % 65536 : 65536 + random() % 250000;
    return random() % 2 ? FileTestText(size, id) : TestRandomBytes(size, id ^ (stream << 24));
}

}  // namespace

using FileArchiveBulk = FileTestArchive;

TEST_F(FileArchiveBulk, ThousandsOfFilesAcrossReopen) {
    const char* env = getenv("VL_ARCHIVE_BULK_FILES");
    const uint32_t count = env ? static_cast<uint32_t>(atoi(env)) : 2500;
    Open();
    std::vector<BulkFile> files;
    std::mt19937 random(99);
    for (uint32_t id = 1; id <= count; ++id) {
        if (id > 10 && random() % 10 == 0) {
            // A second name for an earlier file.
            const uint32_t target = 1 + random() % (id - 1);
            ASSERT_TRUE(m_fs->LinkFileId(id, files[target - 1].source));
            files.push_back({id, 0, files[target - 1].source});
            continue;
        }
        const unsigned streams = random() % 8 == 0 ? 3 : 1;
        for (unsigned stream = 0; stream < streams; ++stream) {
            const std::vector<uint8_t> content = BulkContent(id, stream);
            if (id % 2) {
                Write(id, stream, content);
            } else {
                unsigned error = 0;
                CFileHandle* handle = FileOpenArchiveFile(m_fs, id, stream, FILE_OPEN_FLAG_WRITE, &error);
                ASSERT_NE(handle, nullptr);
                FileWrite(handle, content.data(), static_cast<uint32_t>(content.size()), 0);
                FileHandleRelease(handle);
            }
        }
        files.push_back({id, 0, id});
        for (unsigned stream = 1; stream < streams; ++stream)
            files.push_back({id, stream, id});
    }

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        for (size_t first = 0; first < files.size(); first += 100) {
            const size_t last = std::min(files.size(), first + 100);
            std::vector<CFileHandle*> handles;
            for (size_t i = first; i < last; ++i) {
                unsigned error = 0;
                handles.push_back(FileOpenArchiveFile(m_fs, files[i].id, files[i].stream, FILE_OPEN_FLAG_READ, &error));
                ASSERT_NE(handles.back(), nullptr) << files[i].id << " error " << error;
            }
            for (size_t i = last; i-- > first;) {
                const BulkFile& file = files[i];
                uint32_t size = 0;
                const auto* data = static_cast<const uint8_t*>(FileLock(handles[i - first], &size));
                ASSERT_NE(data, nullptr) << file.id;
                EXPECT_TRUE(std::vector<uint8_t>(data, data + size) == BulkContent(file.source, file.stream))
                    << "id " << file.id << " stream " << file.stream;
                FileUnlock(handles[i - first], data);
                FileHandleRelease(handles[i - first]);
            }
        }
        Open(FILE_OPEN_FLAG_READ);
    }
    EXPECT_TRUE(m_fs->IsIdle());
}
