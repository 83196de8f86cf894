#pragma once
// The instance rejoin record: inside an instance the client keeps, in file
// 11 of the local archive, where its game server is, so that a restarted
// client returns to the same server within ten minutes. 77 bytes:
//
//   0 version (0), 1 build, 5 connect kind, 9 connect data, 13 target map,
//   17 game-server address (28 bytes), 45 connect value, 49 extra,
//   53 character Guid, 69 minutes since 2001 when written, 73 CRC-32 of 0-72.
//
// A record that is not sound (its size, version, build, CRC, age or map)
// is deleted when read, and reads as no address.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Platform/Common/Address.h"

class IFileSystem;

constexpr uint32_t MS_REJOIN_FILE_ID = 11;
constexpr uint32_t MS_REJOIN_RECORD_BYTES = 77;
constexpr uint32_t MS_REJOIN_MAX_AGE_MINUTES = 10;

struct MsRejoinConnect {
    uint32_t kind;
    uint32_t data;
    uint32_t mapId;
    NetAddress address;
    uint32_t value;
    uint32_t extra;
    Guid character;
};

// The local archive the record lives in (a reference is held; null lets it
// go) and this build's number.
void MissionCliSetRejoinStore(IFileSystem* archive, uint32_t buildId);

// The record's bytes for the connection, stamped with the minute.
void MissionCliEncodeRejoinRecord(const MsRejoinConnect& connect, uint32_t buildId, uint32_t minutesSince2001,
                                  uint8_t out[MS_REJOIN_RECORD_BYTES]);
// Whether the bytes are a sound record of this build, at most ten minutes
// old and not from the future, naming an instance map; the connection then.
bool MissionCliDecodeRejoinRecord(uint32_t bytes, const void* data, uint32_t buildId, uint32_t minutesSince2001,
                                  MsRejoinConnect* out);

// Writes the record for the connection when its map is an instance map,
// else deletes the file.
void MissionCliWriteRejoinRecord(const MsRejoinConnect& connect);
void MissionCliDeleteRejoinRecord();
// The stored connection; false (and the file deleted) when there is none
// or it is not sound.
bool MissionCliReadRejoinRecord(MsRejoinConnect* out);
