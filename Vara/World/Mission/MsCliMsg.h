/*
 * Describes the session messages as byte-packed records held in memory, with the id as the first
 * member of each message struct. Strings and variable lists are pointers to data held outside the
 * struct, and a list's element count sits directly before its pointer. The small structs without
 * an id are the elements of those lists. A reader therefore takes the count first and then steps
 * through the pointer by the element's packed size.
 */
#pragma once
// The game-session messages of the game connection (module 34, server
// 783-827): the character, the map the client is on, the server-set client
// values and the values the client keeps for others, and the join, map-load,
// gameplay and redirect messages of the join flow (MsCliJoin.h). Messages
// 797, 798, 803 and 809 are read and dropped with a log line until their
// flow lands.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t MS_MSG_MODULE = 34;
constexpr unsigned MS_VALUE_KEY_BYTES = 64;

#pragma pack(push, 1)
struct MsMsgSrv783 {
    uint16_t msgId;
    uint8_t flags;
};
struct MsMsgSrv785 {
    uint16_t msgId;
    uint8_t values[4];
};
struct MsMsgSrv786 {
    uint16_t msgId;
    const char16_t* name;
};
// Packing puts key at offset 2, right behind the id, where a 64-bit build would otherwise align it
// to 8. Adding or reordering a member shifts every member after it.
struct MsMsgSrv788 {
    uint16_t msgId;
    const char* key;
    uint32_t valueBits;
};
struct MsMsgFloatValue {
    const char* key;
    // The raw bits of a float, to be copied bit for bit and not converted: 1.0 arrives as
    // 0x3F800000.
    uint32_t valueBits;
};
struct MsMsgSrv789 {
    uint16_t msgId;
    // A byte, so one message holds at most 255 pairs.
    uint8_t valuesCount;
    const MsMsgFloatValue* values;
};
struct MsMsgSrv790 {
    uint16_t msgId;
    const char* key;
    const char* value;
};
struct MsMsgStringValue {
    const char* key;
    const char* value;
};
struct MsMsgSrv791 {
    uint16_t msgId;
    uint8_t valuesCount;
    const MsMsgStringValue* values;
};
struct MsMsgSrv792 {
    uint16_t msgId;
    const char* key;
    uint32_t value;
};
struct MsMsgIntegerValue {
    const char* key;
    uint32_t value;
};
struct MsMsgSrv793 {
    uint16_t msgId;
    uint8_t valuesCount;
    const MsMsgIntegerValue* values;
};
struct MsMsgByte {
    uint8_t value;
};
struct MsMsgSrv795 {
    uint16_t msgId;
    Guid character;
    Guid second;
    const char16_t* name;
    uint16_t value;
    uint32_t pairA[2];
    uint32_t pairB[2];
    // Elements are one byte wide, so this count is also the size in bytes that the character
    // record reader compares with the version's, 159 for version 11.
    uint16_t recordCount;
    const MsMsgByte* record;
};
struct MsMsgSrv799 {
    uint16_t msgId;
    uint8_t on;
    uint32_t delay;
    uint32_t a;
    uint32_t b;
};
struct MsMsgSrvWord {  // 804, 805
    uint16_t msgId;
    uint16_t value;
};
struct MsMsgSrv801 {
    uint16_t msgId;
    uint16_t mapId;
    uint32_t transactionValue;
};
struct MsMsgSrv812 {
    uint16_t msgId;
    // The same 28 bytes as a NetAddress, kept as plain bytes.
    uint8_t address[28];
    uint32_t unread1;
    uint32_t connectData;
    uint16_t mapId;
    uint32_t connectValue;
    uint32_t unread2;
};
struct MsMsgSrv807 {
    uint16_t msgId;
    uint32_t position[3];  // float bits
    uint32_t paramsA[2];
    uint32_t paramsB[2];
    uint16_t value;
    uint8_t heading;
    uint32_t words[2];
};
struct MsMsgSrv818 {
    uint16_t msgId;
    uint16_t mapId;
    uint32_t flags;
    uint32_t value;
    uint8_t extra;
};
struct MsMsgSrv819 {
    uint16_t msgId;
    uint16_t mapId;
    uint32_t unread;
    uint8_t value;
    uint8_t second;
};
struct MsMsgSrv810 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t mapWord;
    uint32_t worldId;
    uint32_t mapInstance;
    uint8_t flagA;
    uint8_t flagB;
};
struct MsMsgSrv811 {
    uint16_t msgId;
    uint32_t a;
    uint32_t b;
};
struct MsMsgSrv813 {
    uint16_t msgId;
    uint32_t words[3];
};
struct MsMsgSrv814 {
    uint16_t msgId;
    const char16_t* text;
};
struct MsMsgSrv815 {
    uint16_t msgId;
    // The halves {1, 2} join to 0x0000000200000001.
    uint32_t fileTime[2];  // low word first
};
struct MsMsgSrv816 {
    uint16_t msgId;
    uint32_t scaleBits;
};
struct MsMsgSrv817 {
    uint16_t msgId;
    uint32_t mapInstance;
};
struct MsMsgSrvMapByte {  // 820, 821
    uint16_t msgId;
    uint16_t mapId;
    uint8_t value;
};
struct MsMsgSrv822 {
    uint16_t msgId;
    uint16_t mapId;
};
struct MsMsgSrv823 {
    uint16_t msgId;
    uint16_t mapId;
    uint32_t durationMs;
    uint8_t value;
};
struct MsMsgSrv824 {
    uint16_t msgId;
    uint16_t mapId;
    uint32_t status;
};
struct MsMsgSrv825 {
    uint16_t msgId;
    uint32_t values[4];
};
#pragma pack(pop)

void MsCliMsgStartup();
