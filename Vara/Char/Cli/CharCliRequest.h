#pragma once
// The client's character requests to the game server. Each sender checks its
// values (a request that fails a check is refused: logged, nothing sent),
// builds the packed record and queues it on the game connection; without a
// game connection the request is dropped. The queued requests leave at the
// view's flush, once per frame. The state changes only when the server's
// answer arrives.
//
// CharRequestSend takes any request record of CharCliMsgRecords.h; the named
// senders are those that check more than their field widths.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Vara/Pref/Pref.h"

// A packed request record (its first word is the id); false when it was
// dropped (no game connection, or a string or list over its limit).
bool CharRequestSendRecord(const void* record, uint32_t bytes);
// Logs a request its sender refused by its own check (the check's text);
// false, the sender's answer.
bool CharRequestRefuse(uint32_t id, const char* check);
template <class R>
bool CharRequestSend(const R& record) {
    return CharRequestSendRecord(&record, sizeof record);
}

// The largest character preference block (request 120, message 336) is the
// preference context's PREF_DATA_MAX_BYTES.
constexpr uint32_t PINGS_MAX = 10;
constexpr uint32_t STROKE_POINTS_MAX = 255;
constexpr uint32_t ORROWIN_INGREDIENTS_REQUIRED = 4;

struct CharRequestPoint {
    float x, y;
};

bool CharRequestUseVipSkill(uint32_t vipSkill);                                         // 22
// 35 deposits an item into a material collection; 36 withdraws a stack to a
// bag value and slot, with the quantity in its last byte.
bool CharRequestCollectionTake(uint32_t collectionId, uint32_t collectibleId, uint32_t itemId,
                               uint32_t quantity);                                       // 35
bool CharRequestCollectionStore(uint32_t collectionId, uint32_t collectibleId, uint32_t destBagValue,
                                uint32_t destInventorySlot, uint32_t quantity);          // 36
bool CharRequestSetEquipHidden(uint32_t equipSlot, uint32_t hidden);                    // 58
bool CharRequestMapPings(const CharRequestPoint* points, uint32_t count, uint32_t value);  // 91
bool CharRequestMapStroke(uint32_t strokeId, const CharRequestPoint* points, uint32_t count,
                          uint32_t value);                                               // 92
bool CharRequestRenameItem(uint32_t itemId, const char16_t* newName);                    // 103
bool CharRequestSetTarget(uint32_t agentId);                                            // 112
bool CharRequestRewardIngredients(uint32_t entryId, const uint32_t* itemIds, uint32_t count);  // 114
bool CharRequestClearWaypoint(uint32_t type);                                           // 118
bool CharRequestSetWaypoint(float x, float y, uint32_t type);                           // 119
bool CharRequestStorePreferences(const uint8_t* data, uint32_t bytes);                  // 120
bool CharRequestTimedOut();                                                             // 156
bool CharRequestRecordValue(uint32_t value);                                            // 157
bool CharRequestSelectMajorTrait(uint32_t majorTraitIndex, uint32_t traitId);           // 160
