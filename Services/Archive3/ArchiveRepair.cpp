// Repair of a damaged archive: find the newest complete file table anywhere
// in the file (unless the header's table loaded), then check every stored
// stream against its checksum and delete the files that fail, and those
// whose entries cannot be right.

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Log.h"
#include "Services/Archive3/ArchiveInt.h"
#include "Services/Crc/Crc.h"

namespace {

constexpr uint32_t REPAIR_PIECE = 0x100000;  // a multiple of every block size
constexpr uint32_t REPAIR_MIN_FILE_STEPS = 10;
constexpr uint32_t REPAIR_PROGRESS_SCALE = 65536;

}  // namespace

void CArchive::ReportProgress(uint32_t numerator, uint32_t denominator) const {
    if (m_progress)
        m_progress(m_user, numerator, denominator);
}

// Candidates start on a block boundary with the table signature, a zero word
// and at least 16 entries; each is loaded with its directory, and the newest
// generation (in wrap-around order) that loads wins.
bool CArchive::RepairScanTables(uint32_t* numerator, uint32_t denominator) {
    if (!m_fileSize)
        return false;
    TArchiveArray<uint8_t> piece;
    piece.SetCount(REPAIR_PIECE);
    bool found = false;
    bool holdsBest = false;  // the tables in memory are the best candidate's
    uint32_t bestGeneration = 0;
    uint64_t bestOffset = 0;
    uint64_t bestSize = 0;
    for (uint64_t position = 0; position < m_fileSize; position += REPAIR_PIECE) {
        ReportProgress((*numerator)++, denominator);
        const uint64_t left = m_fileSize - position;
        const uint32_t length = left < REPAIR_PIECE ? static_cast<uint32_t>(left) : REPAIR_PIECE;
        m_hooks.directRead(m_user, piece.Data(), position, length);
        for (uint32_t at = 0; at < length && length - at >= MFT_ENTRY_SIZE; at += m_blockSize) {
            const uint8_t* p = piece.Data() + at;
            if (BytesLoadLe32(p) != MFT_SIGNATURE || BytesLoadLe32(p + 8) != 0)
                continue;
            const uint32_t count = BytesLoadLe32(p + 12);
            const uint64_t size = uint64_t{count} * MFT_ENTRY_SIZE;
            if (count < MFT_FIXED_ENTRIES || size > m_fileSize)
                continue;
            uint32_t generation;
            const bool loaded = LoadTables(position + at, size, &generation);
            holdsBest = false;
            if (!loaded)
                continue;
            if (!found || static_cast<int32_t>(generation - bestGeneration) > 0) {
                found = true;
                holdsBest = true;
                bestGeneration = generation;
                bestOffset = position + at;
                bestSize = size;
            }
        }
    }
    if (!found)
        return false;
    uint32_t generation;
    return holdsBest || LoadTables(bestOffset, bestSize, &generation);
}

void CArchive::RepairScanFiles(uint32_t* numerator, uint32_t tableScan, uint32_t fileScan, uint32_t denominator) {
    const uint32_t count = m_entryArray.Count();
    TArchiveArray<uint32_t> previous;  // the entry whose chain link names this one
    previous.SetCount(count);
    for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) {
        const MftEntry& entry = m_entryArray[i];
        if ((entry.flags & FLAG_ENTRY_USED) && entry.nextStream)
            previous[entry.nextStream] = i;
    }
    TArchiveArray<uint8_t> piece;
    piece.SetCount(REPAIR_PIECE);
    for (uint32_t i = INDEX_FIRST_FILE; i < m_entryArray.Count(); ++i) {
        const MftEntry entry = m_entryArray[i];
        if (!(entry.flags & FLAG_ENTRY_USED))
            continue;
        if (uint64_t{i} * REPAIR_PROGRESS_SCALE / count >=
            uint64_t{*numerator - tableScan} * REPAIR_PROGRESS_SCALE / fileScan)
            ReportProgress((*numerator)++, denominator);
        uint32_t crcC = 0;
        uint32_t crc32 = 0;
        if (entry.size && ArchiveRangeWithin(entry.offset, entry.size, m_fileSize)) {
            for (uint32_t done = 0; done < entry.size;) {
                const uint32_t left = entry.size - done;
                const uint32_t length = left < REPAIR_PIECE ? left : REPAIR_PIECE;
                m_hooks.directRead(m_user, piece.Data(), entry.offset + done, length);
                crcC = CrcComputeC(crcC, piece.Data(), length);
                crc32 = CrcCompute(crc32, piece.Data(), length);
                done += length;
            }
        }
        // A stream that claims more header-record bytes than it stores would
        // be read past its end: it goes like one whose bytes are damaged.
        if (entry.extraBytes <= entry.size && (entry.crc == crcC || entry.crc == crc32))
            continue;
        uint32_t first = i;
        while (!(m_entryArray[first].flags & FLAG_FIRST_STREAM) && previous[first])
            first = previous[first];
        DeleteFileEntry(first);
    }
}

bool CArchive::Repair(bool tableLoaded) {
    LogPrintfA(LOG_PERF, "Repairing corrupt archive");
    const uint64_t mebibytes = (m_fileSize + REPAIR_PIECE - 1) / REPAIR_PIECE;
    const uint32_t steps = mebibytes > 0x10000000 ? 0x10000000 : static_cast<uint32_t>(mebibytes);
    const uint32_t tableScan = tableLoaded ? 0 : steps;
    const uint32_t fileScan = steps > REPAIR_MIN_FILE_STEPS ? steps : REPAIR_MIN_FILE_STEPS;
    const uint32_t denominator = tableScan + fileScan;
    uint32_t numerator = 0;
    if (!tableLoaded && !RepairScanTables(&numerator, denominator))
        return false;
    RepairScanFiles(&numerator, tableScan, fileScan, denominator);
    ReportProgress(denominator, denominator);
    if (m_writable) {
        ArchiveBeginModification(this);
        ArchiveCommit(this);
    }
    return true;
}
