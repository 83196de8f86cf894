// Field lists of the inventory and stats messages.

#include "Vara/Char/Cli/CharCliInvMsg.h"

namespace CharClient {

namespace {

constinit MsgFieldDef s_InvReq56[] = {MsgId(56), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvReq57[] = {MsgId(57), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvReq58[] = {MsgId(58), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvReq70[] = {MsgId(70), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvReq44_appearance[] = {MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvReq44[] = {MsgId(44), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_FIXED, 45, s_InvReq44_appearance), MsgEnd()};
constinit MsgFieldDef s_InvReq45[] = {MsgId(45), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvReq55_dyes[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvReq55[] = {MsgId(55), MsgField(MP_ARRAY_FIXED, 4, s_InvReq55_dyes), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvReq66[] = {MsgId(66), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvReq67[] = {MsgId(67), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvReq59[] = {MsgId(59), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvReq61[] = {MsgId(61), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvReq62[] = {MsgId(62), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvReq63[] = {MsgId(63), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvReq64[] = {MsgId(64), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvReq65[] = {MsgId(65), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvReq71[] = {MsgId(71), MsgEnd()};
constinit MsgFieldDef s_InvReq72[] = {MsgId(72), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_InvReq73[] = {MsgId(73), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvReq74[] = {MsgId(74), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvReq75[] = {MsgId(75), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvReq78[] = {MsgId(78), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvReq79[] = {MsgId(79), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvReq104[] = {MsgId(104), MsgEnd()};
constinit MsgFieldDef s_InvReq105[] = {MsgId(105), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvReq110[] = {MsgId(110), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg202[] = {MsgId(202), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg204[] = {MsgId(204), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg205[] = {MsgId(205), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg206[] = {MsgId(206), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg207_v0[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg207[] = {MsgId(207), MsgField(MP_ARRAY_VAR_SMALL, 10, s_InvMsg207_v0), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg212_v2[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg212[] = {MsgId(212), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_ARRAY_VAR_SMALL, 10, s_InvMsg212_v2), MsgEnd()};
constinit MsgFieldDef s_InvMsg438[] = {MsgId(438), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg208[] = {MsgId(208), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg209[] = {MsgId(209), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg210[] = {MsgId(210), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg211[] = {MsgId(211), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg214[] = {MsgId(214), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg215[] = {MsgId(215), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg216[] = {MsgId(216), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg217[] = {MsgId(217), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg219[] = {MsgId(219), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg220[] = {MsgId(220), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg221[] = {MsgId(221), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg222[] = {MsgId(222), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg223[] = {MsgId(223), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg224[] = {MsgId(224), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg225[] = {MsgId(225), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg226[] = {MsgId(226), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg227[] = {MsgId(227), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg228_v1[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg228[] = {MsgId(228), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_VAR_SMALL, 4, s_InvMsg228_v1), MsgEnd()};
constinit MsgFieldDef s_InvMsg229[] = {MsgId(229), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg230[] = {MsgId(230), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg231[] = {MsgId(231), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg232[] = {MsgId(232), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg233[] = {MsgId(233), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg234[] = {MsgId(234), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg235[] = {MsgId(235), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg236[] = {MsgId(236), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg237[] = {MsgId(237), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg238[] = {MsgId(238), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg146_appearance[] = {MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg146_attributes[] = {MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_InvMsg146[] = {MsgId(146), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_FIXED, 45, s_InvMsg146_appearance), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_FIXED, 11, s_InvMsg146_attributes), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_InvMsg147_appearance[] = {MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg147[] = {MsgId(147), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_FIXED, 45, s_InvMsg147_appearance), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg148[] = {MsgId(148), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg149_appearance[] = {MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg149[] = {MsgId(149), MsgField(MP_DWORD_PACKED), MsgField(MP_ARRAY_FIXED, 45, s_InvMsg149_appearance), MsgEnd()};
constinit MsgFieldDef s_InvMsg150[] = {MsgId(150), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_InvMsg151[] = {MsgId(151), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_InvMsg152[] = {MsgId(152), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg153[] = {MsgId(153), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_WORD), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_InvMsg154[] = {MsgId(154), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg155[] = {MsgId(155), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg156[] = {MsgId(156), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_InvMsg157[] = {MsgId(157), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg168[] = {MsgId(168), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_InvMsg173[] = {MsgId(173), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg174[] = {MsgId(174), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg175[] = {MsgId(175), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg176[] = {MsgId(176), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg186[] = {MsgId(186), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_WORD), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg187[] = {MsgId(187), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_InvMsg188[] = {MsgId(188), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_InvMsg189[] = {MsgId(189), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_InvMsg190[] = {MsgId(190), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_InvMsg191[] = {MsgId(191), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD), MsgEnd()};

struct InvMsgEntry {
    uint16_t id;
    MsgFieldDef* def;
    uint32_t bytes;
};

constinit InvMsgEntry s_invRequests[] = {
    {44, s_InvReq44, sizeof(InvReq44)},
    {45, s_InvReq45, sizeof(InvReq45)},
    {55, s_InvReq55, sizeof(InvReq55)},
    {56, s_InvReq56, sizeof(InvReq56)},
    {57, s_InvReq57, sizeof(InvReq57)},
    {58, s_InvReq58, sizeof(InvReq58)},
    {59, s_InvReq59, sizeof(InvReq59)},
    {61, s_InvReq61, sizeof(InvReq61)},
    {62, s_InvReq62, sizeof(InvReq62)},
    {63, s_InvReq63, sizeof(InvReq63)},
    {64, s_InvReq64, sizeof(InvReq64)},
    {65, s_InvReq65, sizeof(InvReq65)},
    {66, s_InvReq66, sizeof(InvReq66)},
    {67, s_InvReq67, sizeof(InvReq67)},
    {70, s_InvReq70, sizeof(InvReq70)},
    {71, s_InvReq71, sizeof(InvReq71)},
    {72, s_InvReq72, sizeof(InvReq72)},
    {73, s_InvReq73, sizeof(InvReq73)},
    {74, s_InvReq74, sizeof(InvReq74)},
    {75, s_InvReq75, sizeof(InvReq75)},
    {78, s_InvReq78, sizeof(InvReq78)},
    {79, s_InvReq79, sizeof(InvReq79)},
    {104, s_InvReq104, sizeof(InvReq104)},
    {105, s_InvReq105, sizeof(InvReq105)},
    {110, s_InvReq110, sizeof(InvReq110)}};

constinit InvMsgEntry s_invMessages[] = {
    {146, s_InvMsg146, sizeof(InvMsg146)},
    {147, s_InvMsg147, sizeof(InvMsg147)},
    {148, s_InvMsg148, sizeof(InvMsg148)},
    {149, s_InvMsg149, sizeof(InvMsg149)},
    {150, s_InvMsg150, sizeof(InvMsg150)},
    {151, s_InvMsg151, sizeof(InvMsg151)},
    {152, s_InvMsg152, sizeof(InvMsg152)},
    {153, s_InvMsg153, sizeof(InvMsg153)},
    {154, s_InvMsg154, sizeof(InvMsg154)},
    {155, s_InvMsg155, sizeof(InvMsg155)},
    {156, s_InvMsg156, sizeof(InvMsg156)},
    {157, s_InvMsg157, sizeof(InvMsg157)},
    {168, s_InvMsg168, sizeof(InvMsg168)},
    {173, s_InvMsg173, sizeof(InvMsg173)},
    {174, s_InvMsg174, sizeof(InvMsg174)},
    {175, s_InvMsg175, sizeof(InvMsg175)},
    {176, s_InvMsg176, sizeof(InvMsg176)},
    {186, s_InvMsg186, sizeof(InvMsg186)},
    {187, s_InvMsg187, sizeof(InvMsg187)},
    {188, s_InvMsg188, sizeof(InvMsg188)},
    {189, s_InvMsg189, sizeof(InvMsg189)},
    {190, s_InvMsg190, sizeof(InvMsg190)},
    {191, s_InvMsg191, sizeof(InvMsg191)},
    {202, s_InvMsg202, sizeof(InvMsg202)},
    {204, s_InvMsg204, sizeof(InvMsg204)},
    {205, s_InvMsg205, sizeof(InvMsg205)},
    {206, s_InvMsg206, sizeof(InvMsg206)},
    {207, s_InvMsg207, sizeof(InvMsg207)},
    {208, s_InvMsg208, sizeof(InvMsg208)},
    {209, s_InvMsg209, sizeof(InvMsg209)},
    {210, s_InvMsg210, sizeof(InvMsg210)},
    {211, s_InvMsg211, sizeof(InvMsg211)},
    {212, s_InvMsg212, sizeof(InvMsg212)},
    {214, s_InvMsg214, sizeof(InvMsg214)},
    {215, s_InvMsg215, sizeof(InvMsg215)},
    {216, s_InvMsg216, sizeof(InvMsg216)},
    {217, s_InvMsg217, sizeof(InvMsg217)},
    {219, s_InvMsg219, sizeof(InvMsg219)},
    {220, s_InvMsg220, sizeof(InvMsg220)},
    {221, s_InvMsg221, sizeof(InvMsg221)},
    {222, s_InvMsg222, sizeof(InvMsg222)},
    {223, s_InvMsg223, sizeof(InvMsg223)},
    {224, s_InvMsg224, sizeof(InvMsg224)},
    {225, s_InvMsg225, sizeof(InvMsg225)},
    {226, s_InvMsg226, sizeof(InvMsg226)},
    {227, s_InvMsg227, sizeof(InvMsg227)},
    {228, s_InvMsg228, sizeof(InvMsg228)},
    {229, s_InvMsg229, sizeof(InvMsg229)},
    {230, s_InvMsg230, sizeof(InvMsg230)},
    {231, s_InvMsg231, sizeof(InvMsg231)},
    {232, s_InvMsg232, sizeof(InvMsg232)},
    {233, s_InvMsg233, sizeof(InvMsg233)},
    {234, s_InvMsg234, sizeof(InvMsg234)},
    {235, s_InvMsg235, sizeof(InvMsg235)},
    {236, s_InvMsg236, sizeof(InvMsg236)},
    {237, s_InvMsg237, sizeof(InvMsg237)},
    {238, s_InvMsg238, sizeof(InvMsg238)},
    {438, s_InvMsg438, sizeof(InvMsg438)}};

template <unsigned N>
const InvMsgEntry* FindEntry(InvMsgEntry (&table)[N], uint32_t id) {
    for (const InvMsgEntry& entry : table) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

constinit uint16_t s_reqIds[] = {44, 45, 55, 56, 57, 58, 59, 61, 62, 63, 64, 65, 66, 67, 70, 71, 72, 73, 74, 75, 78, 79, 104, 105, 110};
constinit uint16_t s_msgIds[] = {146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 168, 173, 174, 175, 176, 186, 187, 188, 189, 190, 191, 202, 204, 205, 206, 207, 208, 209, 210, 211, 212, 214, 215, 216, 217, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 438};

}  // namespace

MsgFieldDef* InvMsgFindDef(uint32_t id, bool request) {
    const InvMsgEntry* entry = request ? FindEntry(s_invRequests, id) : FindEntry(s_invMessages, id);
    return entry ? entry->def : nullptr;
}

uint32_t InvMsgRecordBytes(uint32_t id, bool request) {
    const InvMsgEntry* entry = request ? FindEntry(s_invRequests, id) : FindEntry(s_invMessages, id);
    return entry ? entry->bytes : 0;
}

const uint16_t* InvMsgIds(bool request, unsigned* count) {
    *count = request ? sizeof s_reqIds / sizeof s_reqIds[0] : sizeof s_msgIds / sizeof s_msgIds[0];
    return request ? s_reqIds : s_msgIds;
}

}  // namespace CharClient
