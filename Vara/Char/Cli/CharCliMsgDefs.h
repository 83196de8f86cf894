#pragma once
// The field lists of the character messages on the game connection: 434
// messages of the game server (ids 17 to 23 and 75 to 516) and 131 requests
// of the client (ids 22 to 166), in ascending id order. Each entry pairs the
// id with its field list and the size of its packed record
// (CharCliMsgRecords.h), which registration checks against the list.

#include <cstdint>

#include "Services/Msg/MsgDef.h"

constexpr unsigned CHAR_SRV_MSGS = 434;
constexpr unsigned CHAR_CLI_MSGS = 131;
// The module value the character messages register under.
constexpr uint32_t CHAR_MSG_MODULE = 7;
// One past the largest id of each direction.
constexpr unsigned CHAR_SRV_MSG_END = 517;
constexpr unsigned CHAR_CLI_MSG_END = 167;

struct CharMsgDefEntry {
    uint16_t id;
    MsgFieldDef* def;
    uint32_t recordBytes;
};

extern const CharMsgDefEntry g_charSrvDefs[CHAR_SRV_MSGS];
extern const CharMsgDefEntry g_charCliDefs[CHAR_CLI_MSGS];
