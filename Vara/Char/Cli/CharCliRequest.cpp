// Senders of the character requests.

#include "Vara/Char/Cli/CharCliRequest.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Array.h"
#include "Services/Msg/MsgConn.h"
#include "Services/Msg/MsgPack.h"
#include "Vara/Char/Cli/CharCliMsgDefs.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Net/NetCli.h"

namespace {

// This is the largest value a uint8_t field of a record can carry. It is tested on the 32-bit
// argument before the cast, because a quantity of 256 would otherwise go out as 0.
constexpr uint32_t FIELD_BYTE_MAX = 255;

// Finds the table entry by binary search, so g_charCliDefs has to stay in ascending order of id.
// An entry out of order could make a valid request look unknown and fail the assertion in
// CharRequestSendRecord.
const CharMsgDefEntry* FindRequest(uint32_t id) {
    unsigned low = 0, high = CHAR_CLI_MSGS;
    while (low < high) {
        const unsigned mid = (low + high) / 2;
        // The range is half open, and mid stays in it unless its id is too small. With eight
        // entries and the match at index 5, mid runs 4, 6, 5 and low and high meet at 5.
        if (g_charCliDefs[mid].id < id)
            low = mid + 1;
        else
            high = mid;
    }
    // When the id is above all those in the table, low ends at CHAR_CLI_MSGS, so the bound has to
    // be tested before the entry is read.
    return low < CHAR_CLI_MSGS && g_charCliDefs[low].id == id ? &g_charCliDefs[low] : nullptr;
}

}  // namespace

// The result is that of DataCheckFailed, which the senders return directly as their own answer.
bool CharRequestRefuse(uint32_t id, const char* check) {
    return DataCheckFailed(__FILE__, __LINE__, "character request %u refused: %s", id, check);
}

bool CharRequestSendRecord(const void* record, uint32_t bytes) {
    // At least two bytes are needed because the id is read from the front of the record next.
    ASSERT(record && bytes >= sizeof(uint16_t));
    uint16_t id = 0;
    // The record arrives as an untyped pointer to packed data, so the id is copied out rather than
    // read through a cast pointer, which would assume alignment.
    std::memcpy(&id, record, sizeof id);
    const CharMsgDefEntry* entry = FindRequest(id);
    // The record is the caller's own: a wrong id or size is a programming error.
    ASSERTMSG(entry && entry->recordBytes == bytes, "rawDataBytes == sendMsg->defArray[0].defSize");
    // Without a connection the request is dropped with a plain false and no log entry, unlike a
    // refusal.
    MsgConn* conn = NetVaraClientGetVaraConn();
    if (!conn)
        return false;
    // Strings and lists over their limits would not pack: refuse them here.
    TArray<uint8_t> scratch;
    // The packing is a trial: the scratch buffer and its size are discarded, and the connection is
    // given the original record.
    uint32_t packed = 0;
    if (!MsgPackToBuffer(&scratch, entry->def, bytes, record, &packed))
        return CharRequestRefuse(id, "a field over its limit");
    MsgConnSend(conn, bytes, record);
    // True means that the record was handed to the connection, not that the server accepted it.
    return true;
}

bool CharRequestUseVipSkill(uint32_t vipSkill) {
    // Valid skills are 0 to 5. The test uses the full 32-bit value, so 256 is refused instead of
    // being cast to skill 0.
    if (vipSkill >= 6)
        return CharRequestRefuse(22, "vipSkill < VIP_SKILLS");
    return CharRequestSend(CharMsgCli22{22, static_cast<uint8_t>(vipSkill)});
}

bool CharRequestCollectionTake(uint32_t collectionId, uint32_t collectibleId, uint32_t itemId, uint32_t quantity) {
    if (quantity > FIELD_BYTE_MAX)
        return CharRequestRefuse(35, "quantity <= MAX_BYTE");
    // Both collection fields are 16 bits wide, so 65536 would be sent as 0 without this test and
    // the next. The item id keeps its 32 bits and needs none.
    if (collectionId > MAX_WORD)
        return CharRequestRefuse(35, "targetCollectionId <= MAX_WORD");
    if (collectibleId > MAX_WORD)
        return CharRequestRefuse(35, "targetCollectibleId <= MAX_WORD");
    return CharRequestSend(CharMsgCli35{35, static_cast<uint16_t>(collectionId), static_cast<uint16_t>(collectibleId),
                                        itemId, static_cast<uint8_t>(quantity)});
}

bool CharRequestCollectionStore(uint32_t collectionId, uint32_t collectibleId, uint32_t destBagValue,
                                uint32_t destInventorySlot, uint32_t quantity) {
    // The tests run in turn and the first that fails is the one logged, so a request with several
    // bad values reports a single check.
    if (collectionId > MAX_WORD)
        return CharRequestRefuse(36, "sourceCollectionId <= MAX_WORD");
    if (collectibleId > MAX_WORD)
        return CharRequestRefuse(36, "sourceCollectibleId <= MAX_WORD");
    if (quantity > FIELD_BYTE_MAX)
        return CharRequestRefuse(36, "quantity <= MAX_BYTE");
    if (destInventorySlot > MAX_WORD)
        return CharRequestRefuse(36, "destInventorySlot <= MAX_WORD");
    if (destBagValue > FIELD_BYTE_MAX)
        return CharRequestRefuse(36, "destBagValue <= MAX_BYTE");
    // The bag value comes before the slot; the quantity is the last byte.
    return CharRequestSend(CharMsgCli36{36, static_cast<uint16_t>(collectionId), static_cast<uint16_t>(collectibleId),
                                        static_cast<uint8_t>(destBagValue), static_cast<uint16_t>(destInventorySlot),
                                        static_cast<uint8_t>(quantity)});
}

bool CharRequestSetEquipHidden(uint32_t equipSlot, uint32_t hidden) {
    // The values are narrowed first and compared with the arguments afterwards. Slot 260 becomes 4
    // in the byte field, differs from 260 and is refused.
    const CharMsgCli58 message = {58, static_cast<uint8_t>(equipSlot), static_cast<uint8_t>(hidden)};
    if (message.equipSlot != equipSlot)
        return CharRequestRefuse(58, "message.equipSlot == equipSlot");
    // This checks the width alone: a value from 0 to 255 is sent as given, not reduced to 0 or 1.
    if (message.hidden != hidden)
        return CharRequestRefuse(58, "message.hidden == hidden");
    return CharRequestSend(message);
}

bool CharRequestMapPings(const CharRequestPoint* points, uint32_t count, uint32_t value) {
    // The count is bounded before the fixed array below is filled. A count of 0 passes even with
    // null points and sends an empty list.
    if (count > PINGS_MAX || (count && !points))
        return CharRequestRefuse(91, "pingCount <= PINGS_MAX");
    // Only the first count elements are filled, and the count in the record says how many are
    // valid. The array ends with this function, so the record must not be kept beyond the send.
    CharMsgCli91_pings items[PINGS_MAX];
    for (uint32_t i = 0; i < count; ++i)
        items[i].point = {points[i].x, points[i].y};
    return CharRequestSend(CharMsgCli91{91, static_cast<uint8_t>(count), items, value});
}

bool CharRequestMapStroke(uint32_t strokeId, const CharRequestPoint* points, uint32_t count, uint32_t value) {
    if (strokeId > FIELD_BYTE_MAX)
        return CharRequestRefuse(92, "strokeId <= 255");
    // The limit of 255 is both the size of the local array and the largest count that the record's
    // byte can hold.
    if (count > STROKE_POINTS_MAX || (count && !points))
        return CharRequestRefuse(92, "strokePointCount <= STROKE_POINTS_MAX");
    CharMsgCli92_points items[STROKE_POINTS_MAX];
    for (uint32_t i = 0; i < count; ++i)
        items[i].point = {points[i].x, points[i].y};
    return CharRequestSend(CharMsgCli92{92, static_cast<uint8_t>(strokeId), static_cast<uint8_t>(count), items, value});
}

bool CharRequestRenameItem(uint32_t itemId, const char16_t* newName) {
    if (!itemId)
        return CharRequestRefuse(103, "itemId");
    // Null is refused here, while a name over the length limit is caught later by the trial
    // packing in CharRequestSendRecord.
    if (!newName)
        return CharRequestRefuse(103, "newName");
    return CharRequestSend(CharMsgCli103{103, itemId, newName});
}

bool CharRequestSetTarget(uint32_t agentId) { return CharRequestSend(CharMsgCli112{112, agentId}); }

bool CharRequestRewardIngredients(uint32_t entryId, const uint32_t* itemIds, uint32_t count) {
    if (!itemIds)
        return CharRequestRefuse(114, "itemIdArray");
    if (!count)
        return CharRequestRefuse(114, "itemIdCount");
    // The record has no count field, so exactly four ids must be given. Fewer would leave elements
    // of the array unset, and more would overrun it.
    if (count != ORROWIN_INGREDIENTS_REQUIRED)
        return CharRequestRefuse(114, "ORROWIN_INGREDIENTS_REQUIRED == itemIdCount");
    CharMsgCli114_itemIds items[ORROWIN_INGREDIENTS_REQUIRED];
    for (uint32_t i = 0; i < count; ++i)
        items[i].itemId = itemIds[i];
    return CharRequestSend(CharMsgCli114{114, entryId, items});
}

bool CharRequestClearWaypoint(uint32_t type) {
    const CharMsgCli118 message = {118, static_cast<uint8_t>(type)};
    if (message.type != type)
        return CharRequestRefuse(118, "message.type == type");
    return CharRequestSend(message);
}

bool CharRequestSetWaypoint(float x, float y, uint32_t type) {
    const CharMsgCli119 message = {119, {x, y}, static_cast<uint8_t>(type)};
    if (message.type != type)
        return CharRequestRefuse(119, "message.type == type");
    return CharRequestSend(message);
}

bool CharRequestStorePreferences(const uint8_t* data, uint32_t bytes) {
    // Null is refused even when bytes is 0, so clearing the block still takes a valid pointer.
    if (!data)
        return CharRequestRefuse(120, "data");
    if (bytes > PREF_DATA_MAX_BYTES)
        return CharRequestRefuse(120, "bytes <= PREF_DATA_MAX_BYTES");
    return CharRequestSend(CharMsgCli120{120, static_cast<uint16_t>(bytes), data});
}

bool CharRequestTimedOut() { return CharRequestSend(CharMsgCli156{156}); }

bool CharRequestRecordValue(uint32_t value) { return CharRequestSend(CharMsgCli157{157, value}); }

bool CharRequestSelectMajorTrait(uint32_t majorTraitIndex, uint32_t traitId) {
    // The record holds the trait id before the index, the reverse of the parameter order. An index
    // above 255 is changed by the cast and refused by the comparison below.
    const CharMsgCli160 message = {160, traitId, static_cast<uint8_t>(majorTraitIndex)};
    if (message.majorTraitIndex != majorTraitIndex)
        return CharRequestRefuse(160, "message.majorTraitIndex == majorTraitIndex");
    return CharRequestSend(message);
}
