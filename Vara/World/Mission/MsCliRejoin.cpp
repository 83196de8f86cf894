// The rejoin record: its bytes, its checks and file 11 of the local archive.

#include "Vara/World/Mission/MsCliRejoin.h"

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Crc/Crc.h"
#include "Services/File3/FileArchive.h"
#include "Vara/Content/Content.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace {

// Holds one counted reference. While it is null, reads fail, and writes and deletes do nothing.
constinit IFileSystem* s_rejoinArchive = nullptr;
constinit uint32_t s_rejoinBuild = 0;

// Fields follow each other without padding, so many are unaligned and must go through the byte
// helpers or memcpy. The version byte at offset 0 has no constant.
constexpr uint32_t OFFSET_BUILD = 1, OFFSET_KIND = 5, OFFSET_DATA = 9, OFFSET_MAP = 13, OFFSET_ADDRESS = 17,
                   OFFSET_VALUE = 45, OFFSET_EXTRA = 49, OFFSET_CHARACTER = 53, OFFSET_TIME = 69, OFFSET_CRC = 73;
// A NetAddress of another size would run into the connect value at 45, so the build stops here
// instead.
static_assert(sizeof(NetAddress) == 28 && OFFSET_ADDRESS + 28 == OFFSET_VALUE && OFFSET_CRC + 4 == MS_REJOIN_RECORD_BYTES);

uint32_t MinutesNow() {
    // The division drops the part minute, so ages are coarse: a record written at minute 100.0 and
    // read at 110.9 counts as 10 minutes old and still passes.
    return static_cast<uint32_t>((TimeGetRealFileTimeUtc() - TIME_FILETIME_2001) / TIME_TICKS_PER_MINUTE);
}

// The whole file, or false when it cannot be read; at most a record and one byte.
bool ReadFile(uint8_t* buffer, uint32_t capacity, uint32_t* bytes) {
    *bytes = 0;
    if (!s_rejoinArchive || !s_rejoinArchive->GetFileSize(MS_REJOIN_FILE_ID, 0, bytes))
        return false;
    // The buffer stays unfilled on this path, so decoding must test the size before it touches a
    // byte. Answering true lets the caller delete the oversized file.
    if (*bytes > capacity)
        return true;  // too long to be a record; the caller refuses it by its size
    unsigned error = 0;
    if (!s_rejoinArchive->OpenForRead(MS_REJOIN_FILE_ID, 0, 0, 0, nullptr, nullptr, nullptr, false, &error))
        return false;
    unsigned result = FILE_READ_OK;
    // Blocks the calling thread, polling about every millisecond until the read is done.
    while (!s_rejoinArchive->IsReadDone(MS_REJOIN_FILE_ID, 0, false, &result))
        ThreadSleep(1);
    uint32_t size = 0;
    const void* data = result == FILE_READ_OK ? s_rejoinArchive->Lock(MS_REJOIN_FILE_ID, 0, &size) : nullptr;
    // The size given by the lock replaces the earlier one. If the file has grown to 80 bytes, a
    // capacity of 77 reports 78, which decoding refuses, and the copy stops at 77.
    if (data) {
        *bytes = size <= capacity ? size : capacity + 1;
        std::memcpy(buffer, data, size <= capacity ? size : capacity);
        s_rejoinArchive->Unlock(MS_REJOIN_FILE_ID, 0, data);
    }
    // Pairs with OpenForRead, also when the read or the lock failed.
    s_rejoinArchive->Close(MS_REJOIN_FILE_ID, 0);
    return data != nullptr;
}

}  // namespace

void MissionCliSetRejoinStore(IFileSystem* archive, uint32_t buildId) {
    // The new reference is taken before the old one is dropped, so setting the same archive again
    // cannot release its last reference in between.
    if (archive)
        archive->AddRef();
    if (s_rejoinArchive)
        s_rejoinArchive->Release();
    s_rejoinArchive = archive;
    s_rejoinBuild = buildId;
}

void MissionCliEncodeRejoinRecord(const MsRejoinConnect& connect, uint32_t buildId, uint32_t minutesSince2001,
                                  uint8_t out[MS_REJOIN_RECORD_BYTES]) {
    // Also writes the version: byte 0 is not stored again, and 0 is what decoding expects.
    std::memset(out, 0, MS_REJOIN_RECORD_BYTES);
    BytesStoreLe32(out + OFFSET_BUILD, buildId);
    BytesStoreLe32(out + OFFSET_KIND, connect.kind);
    BytesStoreLe32(out + OFFSET_DATA, connect.data);
    BytesStoreLe32(out + OFFSET_MAP, connect.mapId);
    std::memcpy(out + OFFSET_ADDRESS, &connect.address, sizeof connect.address);
    BytesStoreLe32(out + OFFSET_VALUE, connect.value);
    BytesStoreLe32(out + OFFSET_EXTRA, connect.extra);
    std::memcpy(out + OFFSET_CHARACTER, &connect.character, sizeof connect.character);
    BytesStoreLe32(out + OFFSET_TIME, minutesSince2001);
    // Comes last because it covers bytes 0 to 72; a field stored after it would make the record
    // fail its check.
    BytesStoreLe32(out + OFFSET_CRC, CrcCompute(0, out, OFFSET_CRC));
}

bool MissionCliDecodeRejoinRecord(uint32_t bytes, const void* data, uint32_t buildId, uint32_t minutesSince2001,
                                  MsRejoinConnect* out) {
    *out = {};
    // The size test bounds the fixed-offset reads below, so it has to stay first.
    DATA_CHECK(bytes == MS_REJOIN_RECORD_BYTES && data, false, "rejoin record: %u bytes", bytes);
    const auto* record = static_cast<const uint8_t*>(data);
    DATA_CHECK(record[0] == 0, false, "rejoin record: version %u", record[0]);
    DATA_CHECK(BytesLoadLe32(record + OFFSET_CRC) == CrcCompute(0, record, OFFSET_CRC), false, "rejoin record: CRC");
    // Another build's record is no damage, only stale.
    if (BytesLoadLe32(record + OFFSET_BUILD) != buildId)
        return false;
    const uint32_t written = BytesLoadLe32(record + OFFSET_TIME);
    // The test for a future stamp comes first, since the unsigned subtraction would wrap. With a
    // record of minute 100, minute 110 passes and 111 is refused; at minute 99 it is from the
    // future.
    if (written > minutesSince2001 || minutesSince2001 - written > MS_REJOIN_MAX_AGE_MINUTES)
        return false;
    const uint32_t mapId = BytesLoadLe32(record + OFFSET_MAP);
    DATA_CHECK(ContentGetMapType(mapId) == MissionMap::MAP_TYPE_INSTANCE, false, "rejoin record: map %u is no instance", mapId);
    // The output is filled only from here on, so a refused record leaves it zeroed.
    out->kind = BytesLoadLe32(record + OFFSET_KIND);
    out->data = BytesLoadLe32(record + OFFSET_DATA);
    out->mapId = mapId;
    std::memcpy(&out->address, record + OFFSET_ADDRESS, sizeof out->address);
    out->value = BytesLoadLe32(record + OFFSET_VALUE);
    out->extra = BytesLoadLe32(record + OFFSET_EXTRA);
    std::memcpy(&out->character, record + OFFSET_CHARACTER, sizeof out->character);
    return true;
}

void MissionCliWriteRejoinRecord(const MsRejoinConnect& connect) {
    if (!s_rejoinArchive)
        return;
    // Connecting to a map that is no instance removes the older record, which would otherwise
    // still lead back to the instance.
    if (ContentGetMapType(connect.mapId) != MissionMap::MAP_TYPE_INSTANCE) {
        MissionCliDeleteRejoinRecord();
        return;
    }
    uint8_t record[MS_REJOIN_RECORD_BYTES];
    MissionCliEncodeRejoinRecord(connect, s_rejoinBuild, MinutesNow(), record);
    s_rejoinArchive->Write(MS_REJOIN_FILE_ID, 0, sizeof record, record, 0, nullptr, nullptr);
    s_rejoinArchive->Flush();
}

void MissionCliDeleteRejoinRecord() {
    if (s_rejoinArchive)
        s_rejoinArchive->DeleteFile(MS_REJOIN_FILE_ID);
}

bool MissionCliReadRejoinRecord(MsRejoinConnect* out) {
    *out = {};
    uint8_t record[MS_REJOIN_RECORD_BYTES];
    uint32_t bytes = 0;
    // A file that could not be read is left in place; only one that was read and then refused is
    // deleted.
    if (!ReadFile(record, sizeof record, &bytes))
        return false;
    if (MissionCliDecodeRejoinRecord(bytes, record, s_rejoinBuild, MinutesNow(), out))
        return true;
    MissionCliDeleteRejoinRecord();
    return false;
}
