#pragma once
// The inventory, core-stats, endurance and health messages as packed records
// (the id first, then one slot per field in wire order, no padding; arrays as
// pointers into memory the connection owns during the handler call), with
// their field lists for the message framework.
//
// InvMsgN: what the game server sends (the agent id of the character first).
// InvReqN: the requests the inventory and the core stats send.

#include <cstdint>

#include "Services/Msg/MsgDef.h"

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
static_assert(sizeof(InvReq44) == 14);

struct InvReq45 {
    uint16_t msgId;
    uint32_t itemId;
};
static_assert(sizeof(InvReq45) == 6);

struct InvReq55 {
    uint16_t msgId;
    const uint32_t* dyes;  // four dye definition ids, 0 for none
    uint32_t itemId;
};
static_assert(sizeof(InvReq55) == 14);

struct InvReq56 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t value;
};
static_assert(sizeof(InvReq56) == 10);

struct InvReq57 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t quantity;
};
static_assert(sizeof(InvReq57) == 10);

struct InvReq58 {
    uint16_t msgId;
    uint8_t equipSlot;
    uint8_t hidden;
};
static_assert(sizeof(InvReq58) == 4);

struct InvReq59 {
    uint16_t msgId;
    uint32_t itemId;
    uint8_t quantity;
    uint8_t destType;
    uint32_t destSlot;
};
static_assert(sizeof(InvReq59) == 12);

struct InvReq61 {
    uint16_t msgId;
    uint32_t sourceBag;
    uint32_t destBag;
};
static_assert(sizeof(InvReq61) == 10);

struct InvReq62 {
    uint16_t msgId;
    uint32_t itemId;
    uint8_t destType;
};
static_assert(sizeof(InvReq62) == 7);

struct InvReq63 {
    uint16_t msgId;
    uint32_t toolItemId;
    uint8_t mode;
};
static_assert(sizeof(InvReq63) == 7);

struct InvReq64 {
    uint16_t msgId;
    uint8_t outfit;
};
static_assert(sizeof(InvReq64) == 3);

struct InvReq65 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t bagIndex;
};
static_assert(sizeof(InvReq65) == 10);

struct InvReq70 {
    uint16_t msgId;
    uint32_t itemId;
};
static_assert(sizeof(InvReq70) == 6);

struct InvReq66 {
    uint16_t msgId;
    uint32_t itemId;
};
static_assert(sizeof(InvReq66) == 6);

struct InvReq67 {
    uint16_t msgId;
    uint32_t itemId;
    uint8_t binding;
};
static_assert(sizeof(InvReq67) == 7);

struct InvReq71 {
    uint16_t msgId;
};
static_assert(sizeof(InvReq71) == 2);

struct InvReq72 {
    uint16_t msgId;
    uint16_t value;
};
static_assert(sizeof(InvReq72) == 4);

struct InvReq73 {
    uint16_t msgId;
    uint32_t itemId;
};
static_assert(sizeof(InvReq73) == 6);

struct InvReq74 {
    uint16_t msgId;
    uint32_t itemId;
};
static_assert(sizeof(InvReq74) == 6);

struct InvReq75 {
    uint16_t msgId;
    uint32_t bagIndex;
    uint8_t destType;
    uint32_t destSlot;
};
static_assert(sizeof(InvReq75) == 11);

struct InvReq78 {
    uint16_t msgId;
    uint32_t itemId;
    uint8_t alternative;
};
static_assert(sizeof(InvReq78) == 7);

struct InvReq79 {
    uint16_t msgId;
    uint32_t salvageItemId;
    uint32_t targetItemId;
};
static_assert(sizeof(InvReq79) == 10);

struct InvReq104 {
    uint16_t msgId;
};
static_assert(sizeof(InvReq104) == 2);

struct InvReq105 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t equipSlot;
};
static_assert(sizeof(InvReq105) == 10);

struct InvReq110 {
    uint16_t msgId;
    uint32_t itemId;
    uint8_t destType;
    uint32_t destSlot;
};
static_assert(sizeof(InvReq110) == 11);

struct InvMsg202 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
    uint8_t quiet;
    uint32_t slotIndex;
};
static_assert(sizeof(InvMsg202) == 15);

struct InvMsg204 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
    uint8_t quiet;
    uint8_t slotIndex;
};
static_assert(sizeof(InvMsg204) == 12);

struct InvMsg205 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
    uint8_t quiet;
};
static_assert(sizeof(InvMsg205) == 11);

struct InvMsg206 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
    uint8_t count;
};
static_assert(sizeof(InvMsg206) == 11);

// 207 and 212 name item definitions in lists of up to ten.
struct InvMsg207Entry {
    uint32_t itemDefId;
    uint8_t count;
};
static_assert(sizeof(InvMsg207Entry) == 5);

struct InvMsg207 {
    uint16_t msgId;
    uint8_t v0Count;
    const InvMsg207Entry* v0;
    uint8_t kind;
    uint32_t value;
};
static_assert(sizeof(InvMsg207) == 16);

struct InvMsg208 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(InvMsg208) == 6);

struct InvMsg209 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(InvMsg209) == 6);

struct InvMsg210 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(InvMsg210) == 6);

struct InvMsg211 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t bagItemId;
};
static_assert(sizeof(InvMsg211) == 10);

struct InvMsg212 {
    uint16_t msgId;
    uint32_t containerDefId;
    uint8_t value;
    uint8_t v2Count;
    const uint32_t* v2;
};
static_assert(sizeof(InvMsg212) == 16);

struct InvMsg214 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
    uint8_t equipSlot;
};
static_assert(sizeof(InvMsg214) == 11);

struct InvMsg215 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
    uint8_t destType;
    uint32_t destSlot;
};
static_assert(sizeof(InvMsg215) == 15);

struct InvMsg216 {
    uint16_t msgId;
    uint32_t agentId;
    float value;
    uint8_t flag;
};
static_assert(sizeof(InvMsg216) == 11);

struct InvMsg217 {
    uint16_t msgId;
    uint32_t agentId;
    float value;
    uint8_t flag;
};
static_assert(sizeof(InvMsg217) == 11);

struct InvMsg219 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t flag;
};
static_assert(sizeof(InvMsg219) == 7);

struct InvMsg220 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t flag;
};
static_assert(sizeof(InvMsg220) == 7);

struct InvMsg221 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
};
static_assert(sizeof(InvMsg221) == 10);

struct InvMsg222 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t count;
};
static_assert(sizeof(InvMsg222) == 10);

struct InvMsg223 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t outfit;
};
static_assert(sizeof(InvMsg223) == 7);

struct InvMsg224 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t gatherSlot;
};
static_assert(sizeof(InvMsg224) == 7);

struct InvMsg225 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t weaponSet;
};
static_assert(sizeof(InvMsg225) == 7);

struct InvMsg226 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t bagIndex;
    uint32_t bagItemId;
};
static_assert(sizeof(InvMsg226) == 14);

struct InvMsg227 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t count;
};
static_assert(sizeof(InvMsg227) == 7);

struct InvMsg228 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t v1Count;
    const uint32_t* v1;
};
static_assert(sizeof(InvMsg228) == 15);

struct InvMsg229 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t locale;
    uint8_t weaponSet;
};
static_assert(sizeof(InvMsg229) == 8);

struct InvMsg230 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t count;
};
static_assert(sizeof(InvMsg230) == 10);

struct InvMsg231 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t count;
};
static_assert(sizeof(InvMsg231) == 10);

struct InvMsg232 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t value;
};
static_assert(sizeof(InvMsg232) == 7);

struct InvMsg233 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
};
static_assert(sizeof(InvMsg233) == 10);

struct InvMsg234 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t bagIndex;
    uint32_t bagItemId;
};
static_assert(sizeof(InvMsg234) == 14);

struct InvMsg235 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t sourceItemId;
    uint32_t destItemId;
};
static_assert(sizeof(InvMsg235) == 14);

struct InvMsg236 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
};
static_assert(sizeof(InvMsg236) == 10);

struct InvMsg237 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t bagIndex;
    uint8_t destType;
    uint32_t destSlot;
};
static_assert(sizeof(InvMsg237) == 15);

struct InvMsg238 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemDefId;
};
static_assert(sizeof(InvMsg238) == 10);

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

struct InvMsg148 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(InvMsg148) == 6);

struct InvMsg149 {
    uint16_t msgId;
    uint32_t agentId;
    const uint8_t* appearance;
};
static_assert(sizeof(InvMsg149) == 14);

struct InvMsg150 {
    uint16_t msgId;
    uint32_t agentId;
    float bonusExperience;
};
static_assert(sizeof(InvMsg150) == 10);

struct InvMsg151 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t attribute;
    uint16_t value;
};
static_assert(sizeof(InvMsg151) == 9);

struct InvMsg152 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t level;
};
static_assert(sizeof(InvMsg152) == 7);

struct InvMsg153 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t attribute;
    uint16_t effective;
    uint16_t value;
};
static_assert(sizeof(InvMsg153) == 11);

struct InvMsg154 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t sidekickLevel;
};
static_assert(sizeof(InvMsg154) == 7);

struct InvMsg155 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t experience;
    uint32_t bonusPart;
    uint8_t reason;
};
static_assert(sizeof(InvMsg155) == 15);

struct InvMsg156 {
    uint16_t msgId;
    uint32_t agentId;
    float a;
    float b;
    float c;
};
static_assert(sizeof(InvMsg156) == 18);

struct InvMsg157 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t profession;
};
static_assert(sizeof(InvMsg157) == 7);

struct InvMsg168 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t value;
};
static_assert(sizeof(InvMsg168) == 7);

struct InvMsg173 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t a;
    uint32_t b;
    uint32_t c;
};
static_assert(sizeof(InvMsg173) == 18);

struct InvMsg174 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(InvMsg174) == 6);

struct InvMsg175 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t points;
};
static_assert(sizeof(InvMsg175) == 10);

struct InvMsg176 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t a;
    uint32_t maximum;
};
static_assert(sizeof(InvMsg176) == 14);

struct InvMsg186 {
    uint16_t msgId;
    uint32_t agentId;
    float healthDelta;
    float decayingDelta;
    uint16_t value;
    uint8_t kind;
    uint32_t skillId;
    uint32_t sourceAgentId;
};
static_assert(sizeof(InvMsg186) == 25);

struct InvMsg187 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t lifeState;
    float v1;
    float v2;
    float v3;
    float v4;
    float v5;
    float v6;
    float v7;
};
static_assert(sizeof(InvMsg187) == 35);

struct InvMsg188 {
    uint16_t msgId;
    uint32_t agentId;
    float health;
    float decaying;
    float elapsed;
    float amount;
};
static_assert(sizeof(InvMsg188) == 22);

struct InvMsg189 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(InvMsg189) == 6);

struct InvMsg190 {
    uint16_t msgId;
    uint32_t agentId;
    float maximum;
    float decayingMaximum;
};
static_assert(sizeof(InvMsg190) == 14);

struct InvMsg191 {
    uint16_t msgId;
    uint32_t agentId;
    float rate;
};
static_assert(sizeof(InvMsg191) == 10);

struct InvMsg438 {
    uint16_t msgId;
    uint32_t itemDefId;
};
static_assert(sizeof(InvMsg438) == 6);

#pragma pack(pop)

// The field list of a message of this module (server message or request);
// null for an id this module does not define.
MsgFieldDef* InvMsgFindDef(uint32_t id, bool request);
// The record size of the same message (0 for an unknown id).
uint32_t InvMsgRecordBytes(uint32_t id, bool request);
// The ids this module defines, ascending.
const uint16_t* InvMsgIds(bool request, unsigned* count);

}  // namespace CharClient
