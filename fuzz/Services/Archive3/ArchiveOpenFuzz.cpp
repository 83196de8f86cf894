// Opens damaged archive images. The input either is an image (its header's
// checksum fixed, so that the tables are reached) or builds a real archive
// through the store, then damages bytes of it and, on request, reseals the
// table and directory checksums so that damage inside them is believed.
// Whatever opens is read in full; a writable open then makes changes, and
// what it committed must open again cleanly. The store may only read inside
// the file.
//
// Input: mode byte (bit 0 raw image; bit 1 reseal tables; bit 2 reseal
// header); raw: the image. Built: op count, ops of 4 bytes {kind, id,
// stream, size}, then damage records of 4 bytes {position (2), value, how}.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Services/Archive3/Archive.h"
#include "Services/Archive3/ArchiveFormat.h"
#include "Services/Crc/Crc.h"
#include "fuzz/FuzzSeeds.h"

namespace {

constexpr uint32_t PROGRAM = 111;

struct MemFile {
    std::vector<uint8_t> bytes;
    CArchive* archive = nullptr;
    std::vector<unsigned> held;  // completions asked for while the store was being opened
};

MemFile* Self(void* user) { return static_cast<MemFile*>(user); }

void Read(void* user, void* buffer, uint64_t offset, uint32_t length) {
    const std::vector<uint8_t>& bytes = Self(user)->bytes;
    if (offset > bytes.size() || length > bytes.size() - offset)
        abort();
    memcpy(buffer, bytes.data() + offset, length);
}

void Write(void* user, const void* data, uint64_t offset, uint32_t length) {
    std::vector<uint8_t>& bytes = Self(user)->bytes;
    if (offset > (1u << 28))
        abort();
    if (bytes.size() < offset + length)
        bytes.resize(offset + length);
    memcpy(bytes.data() + offset, data, length);
}

void Complete(void* user, unsigned kind) {
    MemFile* file = Self(user);
    if (file->archive && file->held.empty())
        ArchiveIoComplete(file->archive, kind);
    else
        file->held.push_back(kind);
}

void Flush(void* user) { Complete(user, ARCHIVE_IO_FLUSH); }
void Barrier(void* user) { Complete(user, ARCHIVE_IO_BARRIER); }

const ArchiveIoHooks HOOKS{Read, Read, Write, Write, Flush, Barrier};

bool Open(MemFile* file, bool writable) {
    bool corrupt;
    file->archive = nullptr;
    CArchive* archive;
    if (!ArchiveOpen(PROGRAM, writable, file->bytes.size(), HOOKS, nullptr, file, 1, &archive, &corrupt))
        return false;
    file->archive = archive;
    // A writable open may have committed before the store was known.
    while (!file->held.empty()) {
        const unsigned kind = file->held.front();
        file->held.erase(file->held.begin());
        ArchiveIoComplete(archive, kind);
    }
    return true;
}

void Close(MemFile* file) {
    ArchiveClose(file->archive, nullptr);
    file->archive = nullptr;
}

void ReadEverything(MemFile* file) {
    TArray<ArchiveFileRecord> records;
    ArchiveEnumerateFiles(file->archive, &records);
    std::vector<uint8_t> buffer;
    for (const ArchiveFileRecord& record : records) {
        for (uint32_t id : {record.lowestId, record.highestId}) {
            uint32_t index, extra, size, low, high;
            uint64_t offset;
            if (!ArchiveGetFileInfo(file->archive, id, record.stream, &index, &extra, &size, &offset))
                abort();
            if (extra > size || !ArchiveGetFileIdRange(file->archive, id, &low, &high) || low != record.lowestId)
                abort();
            buffer.resize(size);
            if (size) {
                uint32_t length;
                ArchiveReadFileDirect(file->archive, index, 0, buffer.data(), size);
                ArchiveReadFile(file->archive, index, size / 2, size, buffer.data(), &length);
            }
        }
    }
}

void Reseal(std::vector<uint8_t>& image, bool tables, bool header) {
    if (image.size() < ARCHIVE_HEADER_SIZE)
        return;
    if (header) {
        ArchivePutU32(image.data(), ARCHIVE_MAGIC_BASE + PROGRAM, false);
        if (BytesLoadLe32(image.data() + 8) == ARCHIVE_VERSION_0_WORD)
            ArchivePutU32(image.data() + 12, CrcCompute(0, image.data(), 12), false);
        else
            ArchivePutU32(image.data() + 16, CrcComputeC(0, image.data(), 16), false);
    }
    if (!tables)
        return;
    ArchiveHeader h;
    ArchiveHeaderDecode(image.data(), &h);
    if (!ArchiveRangeWithin(h.mftOffset, h.mftSize, image.size()) || h.mftSize < 16 * MFT_ENTRY_SIZE)
        return;
    uint8_t* table = image.data() + h.mftOffset;
    MftEntry dir;
    MftEntryDecode(table + INDEX_DIRECTORY * MFT_ENTRY_SIZE, &dir);
    if (ArchiveRangeWithin(dir.offset, dir.size, image.size()))
        ArchivePutU32(table + INDEX_DIRECTORY * MFT_ENTRY_SIZE + 20,
                      CrcComputeC(0, image.data() + dir.offset, dir.size), false);
    uint32_t crc = CrcComputeC(0, table, INDEX_MFT * MFT_ENTRY_SIZE);
    crc = CrcComputeC(crc, table + (INDEX_MFT + 1) * MFT_ENTRY_SIZE, h.mftSize - (INDEX_MFT + 1) * MFT_ENTRY_SIZE);
    ArchivePutU32(table + INDEX_MFT * MFT_ENTRY_SIZE + 20, crc, false);
}

std::vector<uint8_t> Build(const uint8_t*& data, const uint8_t* end) {
    MemFile file;
    Open(&file, true);
    const unsigned ops = data < end ? *data++ % 32 : 0;
    std::vector<uint8_t> content(5000);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>(i * 7);
    for (unsigned i = 0; i < ops && end - data >= 4; ++i, data += 4) {
        const uint32_t id = 1 + data[1] % 8;
        switch (data[0] % 3) {
        case 0:
            ArchiveWriteFile(file.archive, id, data[2] % 3, nullptr, content.data(), data[3] * 19u, 0);
            break;
        case 1:
            ArchiveDeleteFile(file.archive, id);
            break;
        default:
            ArchiveLinkFileId(file.archive, id, 1 + data[2] % 8);
            break;
        }
    }
    Close(&file);
    return file.bytes;
}

// A version-0 header in front of a built image: the same table, found
// through the older header's fields.
FuzzBytes WithVersion0Header(FuzzBytes image) {
    ArchiveHeader header;
    ArchiveHeaderDecode(image.data(), &header);
    ArchivePutU32(image.data() + 4, 0, false);
    ArchivePutU32(image.data() + 8, ARCHIVE_VERSION_0_WORD, false);
    ArchivePutU32(image.data() + 12, CrcCompute(0, image.data(), 12), false);
    ArchivePutU64(image.data() + 16, header.mftOffset, false);
    ArchivePutU32(image.data() + 24, header.mftSize, false);
    ArchivePutU32(image.data() + 28, header.flags, false);
    return image;
}

}  // namespace

// Seeds: workloads for the store to build (plain, and with damage under
// resealed tables), and the images they build (also under a version-0 header).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const FuzzBytes workloads[] = {
            {3, 0, 0, 0, 20, 0, 1, 1, 3, 0, 2, 0, 90},
            {9, 0, 0, 0, 40, 0, 1, 1, 10, 0, 2, 0, 200, 2, 3, 0, 0, 1, 1, 0, 0, 0, 4, 2, 99, 0, 0, 1, 7, 2, 5, 4, 0,
             0, 6, 0, 255},
            {6, 0, 7, 0, 0, 0, 7, 1, 1, 2, 0, 7, 0, 1, 7, 0, 0, 0, 3, 2, 30, 0, 3, 2, 31},
        };
        for (const FuzzBytes& workload : workloads) {
            seeds.Add(FuzzJoin({0}, workload));
            FuzzBytes damaged = FuzzJoin({2}, workload);
            damaged.insert(damaged.end(), {0x80, 0x01, 0x11, 1, 0x30, 0x02, 0x00, 0});
            seeds.Add(damaged);
            const uint8_t* cursor = workload.data();
            const FuzzBytes image = Build(cursor, workload.data() + workload.size());
            seeds.Add(FuzzJoin({1}, image));
        }
        const uint8_t* cursor = workloads[1].data();
        seeds.Add(FuzzJoin({1}, WithVersion0Header(Build(cursor, workloads[1].data() + workloads[1].size()))));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size || size > (1u << 20))
        return 0;
    const uint8_t mode = data[0];
    const uint8_t* cursor = data + 1;
    const uint8_t* end = data + size;
    MemFile file;
    if (mode & 1) {
        file.bytes.assign(cursor, end);
    } else {
        file.bytes = Build(cursor, end);
        for (; end - cursor >= 4; cursor += 4) {
            const size_t position = (cursor[0] | cursor[1] << 8) % file.bytes.size();
            if (cursor[3] & 1)
                file.bytes[position] ^= cursor[2];
            else
                file.bytes[position] = cursor[2];
        }
    }
    Reseal(file.bytes, mode & 2, mode & 4 || mode & 1);

    if (Open(&file, false)) {
        ReadEverything(&file);
        Close(&file);
    }
    if (!Open(&file, true))
        abort();  // a writable open always ends with an archive
    ReadEverything(&file);
    static const uint8_t content[300] = {1, 2, 3};
    ArchiveWriteFile(file.archive, 3, 1, nullptr, content, sizeof(content), 4);
    ArchiveWriteFile(file.archive, 0x12345678, 0, nullptr, content, 0, 0);
    ArchiveLinkFileId(file.archive, 4, 3);
    ArchiveDeleteFile(file.archive, 1);
    ArchiveDeleteFile(file.archive, 3);
    ArchiveWriteFile(file.archive, 2, 2, nullptr, content, 100, 0);
    ArchiveState before;
    ArchiveGetState(file.archive, &before);
    Close(&file);
    if (!Open(&file, false))
        abort();
    ArchiveState after;
    ArchiveGetState(file.archive, &after);
    if (after.generation != before.generation)
        abort();  // what was committed opens without a repair
    ReadEverything(&file);
    Close(&file);
    return 0;
}
