// Field lists of the inventory and stats messages.

#include "Vara/Char/Cli/CharCliInvMsg.h"

#include <algorithm>
#include <iterator>

#include "Vara/Char/Cli/CharCliMsgDefs.h"

namespace CharClient {

namespace {

// Finds the field list and record size of inventory and stats messages in the shared character
// tables, limited to the ids listed here. The request flag picks a pair of id list and table; the
// id must pass the list first and then be found in the table. Both steps are binary searches, so
// an id added out of order could make lookups miss.
constinit uint16_t s_reqIds[] = {44, 45, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 104, 105, 110};
constinit uint16_t s_msgIds[] = {146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 168, 173, 174, 175, 176, 186, 187, 188, 189, 190, 191, 202, 204, 205, 206, 207, 208, 209, 210, 211, 212, 214, 215, 216, 217, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 438};

// The character message table's own lists, for the ids of the inventory
// and the stats; every list is in ascending id order.
template <unsigned IDS, unsigned DEFS>
const CharMsgDefEntry* FindIn(const uint16_t (&ids)[IDS], const CharMsgDefEntry (&defs)[DEFS], uint32_t id) {
    // Server id 213 falls between 212 and 214 but is not listed, so it gives null whatever the
    // table holds.
    if (!std::binary_search(std::begin(ids), std::end(ids), id))
        return nullptr;
    const CharMsgDefEntry* entry = std::lower_bound(
        std::begin(defs), std::end(defs), id, [](const CharMsgDefEntry& e, uint32_t wanted) { return e.id < wanted; });
    // The search stops at the first id not below the wanted one, which may be a higher id or the
    // end, hence both tests.
    return entry != std::end(defs) && entry->id == id ? entry : nullptr;
}

const CharMsgDefEntry* FindMessage(uint32_t id, bool request) {
    return request ? FindIn(s_reqIds, g_charCliDefs, id) : FindIn(s_msgIds, g_charSrvDefs, id);
}

}  // namespace

MsgFieldDef* InvMsgFindDef(uint32_t id, bool request) {
    const CharMsgDefEntry* entry = FindMessage(id, request);
    return entry ? entry->def : nullptr;
}

uint32_t InvMsgRecordBytes(uint32_t id, bool request) {
    const CharMsgDefEntry* entry = FindMessage(id, request);
    return entry ? entry->recordBytes : 0;
}

const uint16_t* InvMsgIds(bool request, unsigned* count) {
    *count = request ? sizeof s_reqIds / sizeof s_reqIds[0] : sizeof s_msgIds / sizeof s_msgIds[0];
    return request ? s_reqIds : s_msgIds;
}

}  // namespace CharClient
