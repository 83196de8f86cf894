#pragma once
// The inventory, core-stats, endurance and health messages as packed records
// (the id first, then one slot per field in wire order, no padding; arrays as
// pointers into memory the connection owns during the handler call), with
// their field lists for the message framework.
//
// InvMsgN: what the game server sends (the agent id of the character first):
// the character message table's records (CharCliMsgRecords.h) under the
// inventory's names; five keep their own form, whose arrays are plain
// elements where the table wraps each element in a record of one field (the
// same bytes and the same field lists).
// InvReqN: the requests the inventory and the core stats send: the table's
// client records (fields in wire order) under the inventory's
// names; 44 and 55 keep their own form, whose arrays are plain elements
// where the table wraps each element in a record of one field (the same
// bytes and the same field lists).

#include <cstdint>

#include "Services/Msg/MsgDef.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"

namespace CharClient {

#pragma pack(push, 1)

// One attribute record of the full core-stats message.
struct InvMsgAttribute {
    uint16_t effective;
    uint16_t earned;
    uint16_t value;
};
static_assert(sizeof(InvMsgAttribute) == 6);

struct InvReq44 {
    uint16_t msgId;
    uint32_t itemId;
    const uint8_t* appearance;  // 45 bytes
};
static_assert(sizeof(InvReq44) == sizeof(::CharMsgCli44));

using InvReq45 = ::CharMsgCli45;

struct InvReq55 {
    uint16_t msgId;
    const uint32_t* dyes;  // four dye definition ids, 0 for none
    uint32_t itemId;
};
static_assert(sizeof(InvReq55) == sizeof(::CharMsgCli55));

using InvReq56 = ::CharMsgCli56;

using InvReq57 = ::CharMsgCli57;

using InvReq58 = ::CharMsgCli58;

using InvReq59 = ::CharMsgCli59;

using InvReq60 = ::CharMsgCli60;

using InvReq61 = ::CharMsgCli61;

using InvReq62 = ::CharMsgCli62;

using InvReq63 = ::CharMsgCli63;

using InvReq64 = ::CharMsgCli64;

using InvReq65 = ::CharMsgCli65;

using InvReq70 = ::CharMsgCli70;

using InvReq66 = ::CharMsgCli66;

using InvReq67 = ::CharMsgCli67;

using InvReq68 = ::CharMsgCli68;

using InvReq69 = ::CharMsgCli69;
using InvReq69Entry = ::CharMsgCli69_entries;

using InvReq71 = ::CharMsgCli71;

using InvReq72 = ::CharMsgCli72;

using InvReq73 = ::CharMsgCli73;

using InvReq74 = ::CharMsgCli74;

using InvReq75 = ::CharMsgCli75;

using InvReq76 = ::CharMsgCli76;

using InvReq77 = ::CharMsgCli77;

using InvReq78 = ::CharMsgCli78;

using InvReq79 = ::CharMsgCli79;

using InvReq104 = ::CharMsgCli104;

using InvReq105 = ::CharMsgCli105;

using InvReq110 = ::CharMsgCli110;

using InvMsg202 = ::CharMsgSrv202;

using InvMsg204 = ::CharMsgSrv204;

using InvMsg205 = ::CharMsgSrv205;

using InvMsg206 = ::CharMsgSrv206;

// 207 and 212 name item definitions in lists of up to ten.
using InvMsg207Entry = ::CharMsgSrv207_entries;

using InvMsg207 = ::CharMsgSrv207;

using InvMsg208 = ::CharMsgSrv208;

using InvMsg209 = ::CharMsgSrv209;

using InvMsg210 = ::CharMsgSrv210;

using InvMsg211 = ::CharMsgSrv211;

struct InvMsg212 {
    uint16_t msgId;
    uint32_t containerDefId;
    uint8_t value;
    uint8_t itemDefsCount;
    const uint32_t* itemDefs;
};
static_assert(sizeof(InvMsg212) == 16);

using InvMsg214 = ::CharMsgSrv214;

using InvMsg215 = ::CharMsgSrv215;

using InvMsg216 = ::CharMsgSrv216;

using InvMsg217 = ::CharMsgSrv217;

using InvMsg219 = ::CharMsgSrv219;

using InvMsg220 = ::CharMsgSrv220;

using InvMsg221 = ::CharMsgSrv221;

using InvMsg222 = ::CharMsgSrv222;

using InvMsg223 = ::CharMsgSrv223;

using InvMsg224 = ::CharMsgSrv224;

using InvMsg225 = ::CharMsgSrv225;

using InvMsg226 = ::CharMsgSrv226;

using InvMsg227 = ::CharMsgSrv227;

struct InvMsg228 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t unlockBitsCount;
    const uint32_t* unlockBits;
};
static_assert(sizeof(InvMsg228) == 15);

using InvMsg229 = ::CharMsgSrv229;

using InvMsg230 = ::CharMsgSrv230;

using InvMsg231 = ::CharMsgSrv231;

using InvMsg232 = ::CharMsgSrv232;

using InvMsg233 = ::CharMsgSrv233;

using InvMsg234 = ::CharMsgSrv234;

using InvMsg235 = ::CharMsgSrv235;

using InvMsg236 = ::CharMsgSrv236;

using InvMsg237 = ::CharMsgSrv237;

using InvMsg238 = ::CharMsgSrv238;

struct InvMsg146 {
    uint16_t msgId;
    uint32_t agentId;
    const uint8_t* appearance;
    uint8_t level;
    uint8_t sidekickLevel;
    uint8_t profession;
    uint32_t experience;
    const InvMsgAttribute* attributes;
    float a;
    float b;
    float c;
};
static_assert(sizeof(InvMsg146) == 41);

struct InvMsg147 {
    uint16_t msgId;
    uint32_t agentId;
    const uint8_t* appearance;
    uint8_t level;
    uint8_t sidekickLevel;
    uint8_t profession;
};
static_assert(sizeof(InvMsg147) == 17);

using InvMsg148 = ::CharMsgSrv148;

struct InvMsg149 {
    uint16_t msgId;
    uint32_t agentId;
    const uint8_t* appearance;
};
static_assert(sizeof(InvMsg149) == 14);

using InvMsg150 = ::CharMsgSrv150;

using InvMsg151 = ::CharMsgSrv151;

using InvMsg152 = ::CharMsgSrv152;

using InvMsg153 = ::CharMsgSrv153;

using InvMsg154 = ::CharMsgSrv154;

using InvMsg155 = ::CharMsgSrv155;

using InvMsg156 = ::CharMsgSrv156;

using InvMsg157 = ::CharMsgSrv157;

using InvMsg168 = ::CharMsgSrv168;

using InvMsg173 = ::CharMsgSrv173;

using InvMsg174 = ::CharMsgSrv174;

using InvMsg175 = ::CharMsgSrv175;

using InvMsg176 = ::CharMsgSrv176;

using InvMsg186 = ::CharMsgSrv186;

using InvMsg187 = ::CharMsgSrv187;

using InvMsg188 = ::CharMsgSrv188;

using InvMsg189 = ::CharMsgSrv189;

using InvMsg190 = ::CharMsgSrv190;

using InvMsg191 = ::CharMsgSrv191;

using InvMsg438 = ::CharMsgSrv438;

#pragma pack(pop)

// The field list of a message of this module (server message or request);
// null for an id this module does not define.
MsgFieldDef* InvMsgFindDef(uint32_t id, bool request);
// The record size of the same message (0 for an unknown id).
uint32_t InvMsgRecordBytes(uint32_t id, bool request);
// The ids this module defines, ascending.
const uint16_t* InvMsgIds(bool request, unsigned* count);

}  // namespace CharClient
