#pragma once
// The server-marker messages of the game connection (module 31, server only):
//   770 a marker on an agent, 771 a marker at a position, 772 remove,
//   773 floor, 774 colour, 775 text, 776 move.
// Markers name their definition by content id; one that names none, a
// marker type of 30 or more, a coordinate type of 2 or more, and a position
// that is not finite or lies past 1e9 units (where the glide would overflow)
// are dropped.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Marker/MkrCliMarker.h"

constexpr uint32_t MKR_MSG_MODULE = 31;
constexpr unsigned MKR_MSG_TEXT_CHARS = 128;

#pragma pack(push, 1)
struct MkrMsgSrv770 {
    uint16_t msgId;
    uint32_t contentId;
    uint32_t markerId;
    uint32_t defId;
    uint8_t markerType;
    uint8_t flags;
    uint32_t floor;
    uint32_t color;
    const char16_t* text;
    uint32_t position[4];  // float bits of x, y, z and the section word
    uint32_t agentId;
    uint32_t value;  // float bits
};
struct MkrMsgSrv771 {
    uint16_t msgId;
    uint32_t contentId;
    uint32_t markerId;
    uint32_t defId;
    uint8_t markerType;
    uint8_t flags;
    uint32_t floor;
    uint32_t color;
    const char16_t* text;
    uint32_t position[4];
    uint8_t coordType;
    uint32_t value;
    uint32_t secondaryContentId;
    uint32_t extraContentId;
};
struct MkrMsgSrv772 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t markerId;
};
struct MkrMsgSrvValue {  // 773 floor, 774 colour
    uint16_t msgId;
    uint32_t markerId;
    uint32_t value;
};
struct MkrMsgSrv775 {
    uint16_t msgId;
    uint32_t markerId;
    const char16_t* text;
};
struct MkrMsgSrv776 {
    uint16_t msgId;
    uint32_t markerId;
    uint32_t agentId;
    uint32_t extraContentId;
    uint32_t position[4];
    uint8_t jump;
};
#pragma pack(pop)
static_assert(sizeof(MkrMsgSrv770) == 56 && sizeof(MkrMsgSrv771) == 61 && sizeof(MkrMsgSrv776) == 31);

// The marker definitions by content id (content type 241); null: none.
using MkrCliDefFinder = const MarkerClient::MarkerDef* (*)(uint32_t defId);
void MkrCliSetDefFinder(MkrCliDefFinder finder);
const MarkerClient::MarkerDef* MkrCliFindDef(uint32_t defId);

void MkrCliMsgStartup();
