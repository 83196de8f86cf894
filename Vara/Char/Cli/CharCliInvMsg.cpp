// Field lists of the inventory and stats messages.

#include "Vara/Char/Cli/CharCliInvMsg.h"

#include <algorithm>
#include <iterator>

#include "Vara/Char/Cli/CharCliMsgDefs.h"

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

// The server's messages: the character message table's own lists, for the
// ids of the inventory and the stats.
const CharMsgDefEntry* FindMessage(uint32_t id) {
    // Both lists are in ascending id order.
    if (!std::binary_search(std::begin(s_msgIds), std::end(s_msgIds), id))
        return nullptr;
    const CharMsgDefEntry* entry = std::lower_bound(
        std::begin(g_charSrvDefs), std::end(g_charSrvDefs), id,
        [](const CharMsgDefEntry& e, uint32_t wanted) { return e.id < wanted; });
    return entry != std::end(g_charSrvDefs) && entry->id == id ? entry : nullptr;
}

}  // namespace

MsgFieldDef* InvMsgFindDef(uint32_t id, bool request) {
    if (!request) {
        const CharMsgDefEntry* entry = FindMessage(id);
        return entry ? entry->def : nullptr;
    }
    const InvMsgEntry* entry = FindEntry(s_invRequests, id);
    return entry ? entry->def : nullptr;
}

uint32_t InvMsgRecordBytes(uint32_t id, bool request) {
    if (!request) {
        const CharMsgDefEntry* entry = FindMessage(id);
        return entry ? entry->recordBytes : 0;
    }
    const InvMsgEntry* entry = FindEntry(s_invRequests, id);
    return entry ? entry->bytes : 0;
}

const uint16_t* InvMsgIds(bool request, unsigned* count) {
    *count = request ? sizeof s_reqIds / sizeof s_reqIds[0] : sizeof s_msgIds / sizeof s_msgIds[0];
    return request ? s_reqIds : s_msgIds;
}

}  // namespace CharClient
