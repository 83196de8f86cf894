// Reads arbitrary stored streams through an archive file system: the block
// checksums, the header records, the streaming decoder, partial and raw reads.
// The input is stored as a stream (as given, or framed with valid checksums,
// optionally behind a header that claims compressed content) and read back
// every way a caller can. Whatever the bytes, the reads must end cleanly; a
// framed plain stream must read back as it was.
//
// Input: mode (bit 0 frame it, bit 1 add a compressed-data header, bit 2 also
// a record to skip, the bits above: a consumer read, a raw read or a range
// read besides the plain one), two bytes of extraBytes for unframed input, four bytes
// of claimed size, two of range offset and two of range length, then the bytes.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Archive3/ArchiveFormat.h"
#include "Services/Crc/Crc.h"
#include "Services/File3/FileArchive.h"
#include "Services/Compress/CmpApi.h"
#include "Services/File3/FileStored.h"
#include "fuzz/FuzzSeeds.h"

namespace {

constexpr uint32_t FUZZ_ID = 77;

uint32_t FixedMs() { return 0x4242; }  // one report file, overwritten

IFileSystem* Archive() {
    static IFileSystem* fs = [] {
        ExeThreadStartup();
        ExeWorkerProcStartup();
        ExePlatformStartup();
        ExeFileStartup();
        CrcStartup();
        TimeSetOverride(FixedMs, nullptr);
        static char folder[] = "/dev/shm/vl-fuzz-XXXXXX";  // memory: flushes cost nothing
        mkdtemp(folder);
        atexit([] { std::filesystem::remove_all(folder); });
        char16_t wide[512];
        StrConvertUtf8ToWide(wide, folder, 512);
        EnvSetUserDataFolder(wide);
        StrConvertUtf8ToWide(wide, (std::string(folder) + "/Fuzz.dat").c_str(), 512);
        unsigned error;
        IFileSystem* archive = FileArchiveOpen(wide, 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                               nullptr, nullptr, 1);
        archive->SetAutoCommit(false);  // commits now and then, below
        return archive;
    }();
    return fs;
}

unsigned Consume(const void* data, uint32_t size, uint32_t, uint32_t, unsigned, void* user) {
    auto* total = static_cast<uint64_t*>(user);
    if (data)
        *total += size;
    return 0;
}

// Reads with a consumer; returns once the read has finished.
void ReadWith(IFileSystem* fs, uint32_t offset, uint32_t length, bool raw) {
    uint64_t total = 0;
    if (!fs->OpenForRead(FUZZ_ID, 0, offset, length, Consume, nullptr, &total, raw, nullptr))
        return;
    uint32_t size, extra;
    fs->WaitAndGet(FUZZ_ID, 0, &size, &extra);
    fs->Close(FUZZ_ID, 0);
}

// The target's head: mode, two bytes of extraBytes, the claimed size (as
// stored: one less), range offset and length.
FuzzBytes Head(uint8_t mode, uint16_t extra, uint32_t claimed, uint16_t rangeOffset, uint16_t rangeLength) {
    FuzzBytes head(11);
    head[0] = mode;
    BytesStoreLe16(head.data() + 1, extra);
    BytesStoreLe32(head.data() + 3, claimed - 1);
    BytesStoreLe16(head.data() + 7, rangeOffset);
    BytesStoreLe16(head.data() + 9, rangeLength);
    return head;
}

FuzzBytes Cat(FuzzBytes head, const FuzzBytes& body) {
    head.insert(head.end(), body.begin(), body.end());
    return head;
}

FuzzBytes Compressed(const FuzzBytes& content) {
    FuzzBytes packed(content.size());
    uint32_t bytes = 0;
    CmpCompress(packed.data(), &bytes, content.data(), static_cast<uint32_t>(content.size()), nullptr, 0, 0);
    packed.resize(bytes);
    return packed;
}

}  // namespace

// Seeds: plain content framed by the target, compressed content behind the
// header the writer emits (and a record to skip), stored forms the encoder
// made, and the three further kinds of read; one plain stream crosses a
// stored block.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const FuzzBytes text = FuzzSampleText(3000);
        const FuzzBytes runs = FuzzSampleRuns(20000);
        seeds.Add(Cat(Head(1, 0, 1, 0, 0), text));
        seeds.Add(Cat(Head(1 | 1 << 3, 0, 1, 0, 0), text));
        seeds.Add(Cat(Head(1 | 2 << 3, 0, 1, 700, 900), text));
        seeds.Add(Cat(Head(1 | 2, 0, static_cast<uint32_t>(runs.size()), 0, 0), Compressed(runs)));
        seeds.Add(Cat(Head(1 | 2 | 4 | 1 << 3, 0, static_cast<uint32_t>(text.size()), 0, 0), Compressed(text)));
        for (const FuzzBytes* content : {&text, &runs}) {
            uint32_t stored = FileGetStoredCapacity(static_cast<uint32_t>(content->size()));
            FuzzBytes buffer(stored);
            uint32_t header;
            FileCompressAndEncode(static_cast<uint32_t>(content->size()), content->data(), &stored, buffer.data(),
                                  &header);
            buffer.resize(stored);
            seeds.Add(Cat(Head(0, static_cast<uint16_t>(header), 1, 0, 0), buffer));
        }
        seeds.Add(Cat(Head(1 | 2 << 3, 0, 1, 65000, 1000), FuzzSampleText(FILE_STORED_PIECE + 600)));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t HEAD = 11;
    if (size < HEAD || size > (1u << 18))
        return 0;
    IFileSystem* fs = Archive();
    const uint8_t mode = data[0];
    const uint32_t claimed = 1 + (BytesLoadLe32(data + 3) & 0x3FFFF);
    const uint32_t rangeOffset = BytesLoadLe16(data + 7);
    const uint32_t rangeLength = BytesLoadLe16(data + 9);
    std::vector<uint8_t> content(data + HEAD, data + size);

    std::vector<uint8_t> stored;
    uint32_t extraBytes;
    if (mode & 1) {
        std::vector<uint8_t> body;
        if (mode & 4) {
            const uint8_t skipped[] = {6, 0, 0x34, 0x12, 0xAB, 0xCD};
            body.insert(body.end(), skipped, skipped + sizeof(skipped));
        }
        if (mode & 2) {
            uint8_t header[8];
            ArchivePutU16(header, 8, false);
            ArchivePutU16(header + 2, 0x8001, false);
            ArchivePutU32(header + 4, claimed, false);
            body.insert(body.end(), header, header + 8);
        }
        extraBytes = static_cast<uint32_t>(body.size());
        body.insert(body.end(), content.begin(), content.end());
        const uint32_t length = static_cast<uint32_t>(body.size());
        stored.assign(FileGetStoredCapacity(length), 0);
        std::copy(body.begin(), body.end(), stored.begin());
        uint32_t storedSize, header;
        FileEncodeStored(length, length, static_cast<uint32_t>(stored.size()), stored.data(), &storedSize, &header);
        stored.resize(storedSize);
    } else {
        stored = content;
        extraBytes = BytesLoadLe16(data + 1) % (stored.size() + 1);
    }
    fs->WriteStored(FUZZ_ID, 0, stored.data(), static_cast<uint32_t>(stored.size()), extraBytes, nullptr);

    // A plain read: a framed stream without header reads back as it was.
    if (fs->OpenForRead(FUZZ_ID, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr)) {
        uint32_t got = 0;
        const void* back = fs->Lock(FUZZ_ID, 0, &got);
        if ((mode & 7) == 1 && (!back || got != content.size() || (got && memcmp(back, content.data(), got))))
            abort();
        if (back)
            fs->Unlock(FUZZ_ID, 0, back);
        fs->Close(FUZZ_ID, 0);
    }
    // Then one other way, as the mode's upper bits choose.
    switch ((mode >> 3) % 3) {
    case 0:
        ReadWith(fs, 0, 0, false);
        break;
    case 1:
        ReadWith(fs, 0, 0, true);
        break;
    default:
        ReadWith(fs, rangeOffset, rangeLength, false);
        break;
    }
    uint32_t contentSize;
    fs->GetFileSize(FUZZ_ID, 0, &contentSize);
    fs->DeleteFile(FUZZ_ID);

    static unsigned runs = 0;
    if (++runs % 256 == 0) {
        fs->SetAutoCommit(false);  // commits once: the space of old runs comes back
        fs->Flush();
        char16_t folder[512];
        char16_t log[600];
        EnvGetUserDataFolder(512, folder);
        StrPrintf(log, 600, u"%s/CorruptArchive.log", folder);
        char narrow[1200];
        StrConvertWideToUtf8(narrow, log, sizeof(narrow));
        unlink(narrow);
    }
    return 0;
}
