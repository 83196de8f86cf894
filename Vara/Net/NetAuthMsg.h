/*
 * Describes the login channel's messages as fixed in-memory records, together with the id numbers
 * that tell them apart. Each message record starts with its 16-bit id, so the id can be read
 * before the record type is known, and a transId, where there is one, follows at offset 2.
 * Strings, arrays and most blocks are held as plain pointers, so a record owns nothing it points
 * to and is valid only as long as those buffers are. Error numbers travel in a wider form, which
 * GcAuthErrorInfo narrows to the form the rest of the client uses.
 */
#pragma once
// The records of the login server's messages (channel 3), byte-packed as
// their definitions lay them out.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Platform/Common/Address.h"
#include "Services/Msg/MsgConn.h"

// Client and server ids are numbered separately: 10 is the account login here and the
// configuration in GcAuthServerMsg. An id therefore means something only together with its
// direction.
enum GcAuthClientMsg : uint16_t {
    AUTH_CLI_KEEPALIVE = 1,
    AUTH_CLI_HELLO_NAMES = 2,
    AUTH_CLI_HELLO_BUILD = 3,
    AUTH_CLI_SYSINFO = 4,
    AUTH_CLI_LANGUAGE = 5,
    AUTH_CLI_ACCOUNT_LOGIN = 10,
    AUTH_CLI_LOGOUT = 11,
    AUTH_CLI_UPLOAD_CONFIG = 12,
    AUTH_CLI_SET_HOME_WORLD = 14,
    AUTH_CLI_ACCOUNT_OPTION = 15,
    AUTH_CLI_CHANGE_WORLD = 16,
    AUTH_CLI_DELETE_CHARACTER = 20,
    AUTH_CLI_UNUSED_21 = 21,
    AUTH_CLI_SELECT_CHARACTER = 22,
    AUTH_CLI_UNUSED_23 = 23,
    AUTH_CLI_RENAME_CHARACTER = 24,
    AUTH_CLI_REFRESH_CHARACTERS = 25,
    AUTH_CLI_UNUSED_26 = 26,
    AUTH_CLI_REQUEST_SERVER = 29,
    AUTH_CLI_NOTICE_30 = 30,
    AUTH_CLI_PLATFORM = 34,
    AUTH_CLI_NOTICE_35 = 35,
    AUTH_CLI_NAME_CHANGE = 36,
};

// The numbering has gaps, such as 5, 6 and 9, so these values cannot serve as dense table indexes.
enum GcAuthServerMsg : uint16_t {
    AUTH_SRV_KEEPALIVE = 1,
    AUTH_SRV_SESSION = 2,
    AUTH_SRV_SERVER_ADDRESS = 3,
    AUTH_SRV_REPLY = 4,
    AUTH_SRV_ACCOUNT_STATUS = 7,
    AUTH_SRV_ACCOUNT_DATA = 8,
    AUTH_SRV_CONFIG = 10,
    AUTH_SRV_SETTINGS = 13,
    AUTH_SRV_MESSAGE_15 = 15,
    AUTH_SRV_CLOCK = 16,
    AUTH_SRV_CHARACTER = 17,
    AUTH_SRV_EXTRA_CHARACTER = 18,
    AUTH_SRV_SERVER_OFFER = 20,
    AUTH_SRV_WORLDS_START = 23,
    AUTH_SRV_WORLDS_END = 24,
    AUTH_SRV_WORLD = 25,
    AUTH_SRV_FORCE_LOGOUT = 26,
    AUTH_SRV_VALUES = 27,
    AUTH_SRV_SERVER_READY = 28,
    AUTH_SRV_ACCOUNT_NUMBER = 29,
};

#pragma pack(push, 1)

// Error information: four packed numbers whose low 16 bits are a NetErrorInfo.
struct GcAuthErrorFields {
    // Each number takes 32 bits here but 16 in NetErrorInfo, so the two structs cannot be copied
    // over one another.
    uint32_t error;
    uint32_t product;
    uint32_t module;
    uint32_t line;
};

struct GcAuthMsgEmpty {
    uint16_t id;
};
struct GcAuthMsgValue {
    uint16_t id;
    uint32_t value;
};
struct GcAuthMsgNames {
    uint16_t id;
    const char16_t* userName;
    const char16_t* computerName;
};
struct GcAuthMsgBuild {
    uint16_t id;
    uint32_t buildId;
    const uint8_t* machineId;  // 16 bytes
};
struct GcAuthMsgSysInfo {
    uint16_t id;
    // An 8-bit length covers at most 255 bytes; the client's block of NET_SYSINFO_BYTES (96) fits.
    uint8_t blockBytes;
    const uint8_t* block;
    // Stored inside the record, whereas GcAuthMsgBuild only points to its 16 bytes, so the two are
    // filled differently.
    uint8_t machineId[16];
};
struct GcAuthMsgAccountLogin {
    uint16_t id;
    uint32_t transId;
    uint8_t portalUser[16];
    uint8_t gameToken[16];
    const char16_t* characterName;
};
struct GcAuthMsgUpload {
    uint16_t id;
    uint32_t transId;
    // A 16-bit length, which has room for the NET_CONFIG_MAX_BYTES limit of 4096.
    uint16_t bytes;
    const uint8_t* data;
};
struct GcAuthMsgHomeWorld {
    uint16_t id;
    uint32_t transId;
    uint32_t worldId;
    uint8_t visit;
};
struct GcAuthMsgOption {
    uint16_t id;
    uint8_t option;
};
struct GcAuthMsgChangeWorld {
    uint16_t id;
    uint32_t transId;
    uint32_t worldId;
    uint32_t value2;
};
struct GcAuthMsgName {
    uint16_t id;
    uint32_t transId;
    const char16_t* name;
};
struct GcAuthMsgGuidName {
    uint16_t id;
    uint32_t transId;
    uint8_t guid[16];
    const char16_t* name;
};
struct GcAuthMsgNameData {
    uint16_t id;
    uint32_t transId;
    const char16_t* name;
    // Length of data; being 8 bits wide, it cannot describe more than 255 bytes.
    uint8_t bytes;
    const uint8_t* data;
};
struct GcAuthMsgRename {
    uint16_t id;
    uint32_t transId;
    const char16_t* oldName;
    const char16_t* newName;
};
struct GcAuthMsgRequestServer {
    uint16_t id;
    uint32_t transId;
    uint32_t values[5];
    uint8_t character[16];
    uint8_t joinData[16];
};
struct GcAuthMsgNameChange {
    uint16_t id;
    uint32_t transId;
    uint32_t value;
    const char16_t* name;
};

// Server to client.
struct GcAuthSrvServerAddress {
    uint16_t id;
    uint32_t transId;
    uint32_t value;
    NetAddress address;
    GcAuthErrorFields err;
};
struct GcAuthSrvStatus {
    uint16_t id;
    uint32_t transId;
    uint32_t value1;
    uint32_t value2;
    GcAuthErrorFields err;
};
struct GcAuthSrvReply {
    uint16_t id;
    uint32_t transId;
    GcAuthErrorFields err;
};
struct GcAuthSrvConfig {
    uint16_t id;
    uint32_t transId;
    uint16_t bytes;
    const uint8_t* data;
};
struct GcAuthSettingsEntry {
    // With packing, an entry is 2 + 2 + 12 = 16 bytes, which is the stride when walking an array
    // of them.
    uint16_t key;
    uint16_t value;
    uint32_t values[3];
};
struct GcAuthSrvAccountData {
    uint16_t id;
    uint32_t transId;
    Guid account;
    Guid character;
    uint32_t userType;
    uint32_t optionByte;
    uint32_t serverBaseTime;
    uint32_t homeWorld;
    uint32_t currentWorld;
    uint32_t worldValue3;
    uint32_t value;
    // No length field goes with this pointer or with block2; a reader relies on the fixed size.
    const uint8_t* block1;  // 32 bytes
    uint8_t settingsCount;
    const GcAuthSettingsEntry* settings;
    const uint8_t* block2;  // 32 bytes
};
struct GcAuthSrvSettings {
    uint16_t id;
    uint8_t count;
    const GcAuthSettingsEntry* entries;
};
struct GcAuthSrvClock {
    uint16_t id;
    uint32_t transId;
    Guid account;
    uint32_t valueA;
    uint32_t valueB;
    uint32_t reserved[3];
};
struct GcAuthSrvCharacter {
    uint16_t id;
    uint32_t transId;
    Guid character;
    uint32_t value;
    // Packing puts this 64-bit field at offset 2 + 4 + 16 + 4 = 26, which is unaligned. Read it
    // through the record or copy it out, but do not pass its address on as a uint64_t pointer.
    uint64_t value1;
    uint64_t value2;
    const char16_t* name;
    uint16_t dataBytes;
    const uint8_t* data;
};
struct GcAuthValuePair {
    uint32_t key;
    uint32_t value;
};
struct GcAuthSrvValues {
    uint16_t id;
    uint32_t first;
    // Number of elements at pairs, 8 bytes each.
    uint8_t count;
    const GcAuthValuePair* pairs;
};
struct GcAuthSrvOffer {
    uint16_t id;
    uint32_t transId;
    uint32_t values[3];
    NetAddress address;
    uint32_t lastValue;
};
struct GcAuthSrvReady {
    uint16_t id;
    uint32_t transId;
    uint32_t values[4];
};
struct GcAuthSrvMessage15 {
    uint16_t id;
    uint16_t value;
    const uint8_t* block;  // 2 bytes
};
struct GcAuthSrvWorld {
    uint16_t id;
    uint32_t values[4];
};

#pragma pack(pop)

// Keeps the low 16 bits of each number and drops the rest: an error of 0x00010005 becomes 5. The
// order of the initialisers must match the field order of NetErrorInfo.
inline NetErrorInfo GcAuthErrorInfo(const GcAuthErrorFields& fields) {
    return {static_cast<uint16_t>(fields.error), static_cast<uint16_t>(fields.product),
            static_cast<uint16_t>(fields.module), static_cast<uint16_t>(fields.line)};
}
