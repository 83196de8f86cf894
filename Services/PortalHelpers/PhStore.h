#pragma once
// Requests of the game store (item search by category or items, purchase,
// account purchase limits), the wallet watch, the looking-for-group index
// watch and the mail opt-in, and the readers of the store's item records.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Services/PortalHelpers/PhCommon.h"

constexpr uint32_t PH_ITEM_SEARCH_DODORERO_SEARCH = 1;
constexpr uint32_t PH_DODORERO_PURCHASE = 1;
constexpr uint32_t PH_DODORERO_GET_LIMITS = 2;
constexpr uint32_t PH_WALLET_SET_WATCH = 1;
constexpr uint32_t PH_WALLET_PART_BALANCE = 1;
constexpr uint32_t PH_INDEX_SET_WATCH = 1;
constexpr uint32_t PH_INDEX_PART_APP_DATA = 1;
constexpr uint32_t PH_MAIL_SET_OPT_IN = 1;
// An item counts as new for this long after it became available.
constexpr uint64_t PH_ITEM_NEW_MS = 1209600000;

// What a price look-up found.
enum PhPriceState : uint32_t {
    PH_PRICE_TAKEN = 0,
    PH_PRICE_NO_QUANTITY = 1,
    PH_PRICE_ACCOUNT_LIMIT_ZERO = 2,
    PH_PRICE_LIMIT_REACHED = 3,
    PH_PRICE_NO_LISTING = 4,
};

struct PhAccountLimit {
    Guid limitId;
    uint32_t count;
    uint32_t globalCount;
};

// The client's build number, written as "BuildId" (0 until set).
void PhStoreSetBuildId(uint32_t buildId);

// "Vara.<game code>.ItemSearch" and "Vara.<game code>.DodOrero".
void PhItemSearchBuildByCategory(CInetMsgOut* msg, uint32_t category);
void PhItemSearchBuildByItems(CInetMsgOut* msg, TArray<Guid>* items);  // the array is emptied
void PhItemSearchBuildByItem(CInetMsgOut* msg, const Guid& item);
void PhDodOreroBuildGetLimits(CInetMsgOut* msg);
void PhDodOreroBuildPurchase(CInetMsgOut* msg, const Guid& item, uint32_t quantity, uint32_t totalPrice,
                             uint32_t asContent);
void PhWalletBuildSetWatch(CInetMsgOut* msg, const Guid& accountId, uint32_t parts);
// parts 0 withdraws the entry (target = entry), else publishes it.
void PhIndexBuildSetWatch(CInetMsgOut* msg, const char* entry, const char* center, const char* world,
                          bool worldInEntry, uint32_t parts);
void PhMailBuildSetOptIn(CInetMsgOut* msg, bool optIn);

// "Limits"/"Limit" children of a GetLimits reply, appended to limits.
void PhDodOreroReadLimits(const IXmlNode* body, TArray<PhAccountLimit>* limits);

Guid PhItemSearchReadContentGuid(const IXmlNode* item);
Guid PhItemSearchReadStoreGuid(const IXmlNode* item);
int32_t PhItemSearchReadDataId(const IXmlNode* item);
int32_t PhItemSearchReadTypeId(const IXmlNode* item);
bool PhItemSearchHasDiscount(const IXmlNode* item, uint32_t count);
bool PhItemSearchIsNew(const IXmlNode* item);
// The best price for the count (0xFFFFFFFF when none) and its state.
uint32_t PhItemSearchGetPrice(const IXmlNode* item, uint32_t count, const PhAccountLimit* limits,
                              unsigned limitCount, uint32_t* state);
