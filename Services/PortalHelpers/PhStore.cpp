/*
 * Builds requests for item search, purchases, wallet and index watches and the mail opt-in, and
 * interprets the item and limit records that come back. The build number is the only shared state:
 * PhStoreSetBuildId has to run before the requests that carry it, or they send 0. Limits gathered
 * by PhDodOreroReadLimits are in the form PhItemSearchGetPrice takes, which weighs an item's
 * listings against them to find the price the account can get.
 */
#include "Services/PortalHelpers/PhStore.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Time.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalHelpers/PhTables.h"
#include "Services/RapidAppData/RapidAppData.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TimeParse/TimeParse.h"

#include <atomic>
#include <cstring>

namespace {

// Relaxed order is enough because the number stands alone; no other data is published through it.
std::atomic<uint32_t> s_buildId{0};

// Here table is the last part of the protocol name, as in "Vara.", the game code and
// ".ItemSearch", while commands selects the table that names the command.
void PhStorePath(CInetMsgOut* msg, const char* table, PhTableId commands, uint32_t command) {
    char protocol[64];
    StrPrintf(protocol, sizeof protocol, "Vara.%s.%s", RAD_GAME_CODE, table);
    PhCommonSetRequestPathNamed(msg, protocol, PhTable(commands), command);
}

void PhStoreBuildId(CInetMsgOut* msg) { PhWriteUIntAlways(msg, "BuildId", s_buildId.load(std::memory_order_relaxed)); }

// The "Quantity" inside "Quantities" whose "Count" is count.
const IXmlNode* PhStoreQuantity(const IXmlNode* item, uint32_t count) {
    // An entry without "Count" reads as 0xFFFFFFFF and so cannot match an ordinary count. The
    // first match wins.
    for (const IXmlNode* quantity : XmlChildRange(XmlChild(item, "Quantities"), "Quantity"))
        if (XmlChildUnsigned(quantity, "Count", 0xFFFFFFFF) == count)
            return quantity;
    return nullptr;
}

}  // namespace

void PhStoreSetBuildId(uint32_t buildId) { s_buildId.store(buildId, std::memory_order_relaxed); }

void PhItemSearchBuildByCategory(CInetMsgOut* msg, uint32_t category) {
    // The highest value is reserved and must not be passed as a category.
    ASSERTMSG(category != 0xFFFFFFFF, "category != MAX_UNSIGNED");
    PhStorePath(msg, "ItemSearch", PH_TABLE_ITEM_SEARCH_COMMANDS, PH_ITEM_SEARCH_DODORERO_SEARCH);
    PhCommonBeginRequest(msg);
    PhStoreBuildId(msg);
    PhWriteUIntAlways(msg, "Category", category);
    PhCommonEndRequest(msg);
}

void PhItemSearchBuildByItems(CInetMsgOut* msg, TArray<Guid>* items) {
    ASSERTMSG(items->Count() > 0, "guids.Count() > 0");
    PhStorePath(msg, "ItemSearch", PH_TABLE_ITEM_SEARCH_COMMANDS, PH_ITEM_SEARCH_DODORERO_SEARCH);
    PhCommonBeginRequest(msg);
    PhStoreBuildId(msg);
    msg->BeginElement("Items");
    msg->Attribute("type", "array");
    for (const Guid& id : *items) {
        msg->BeginElement("Item");
        PhWriteGuid(msg, "ContentGuid", id);
        msg->EndElement();
    }
    msg->EndElement();
    PhCommonEndRequest(msg);
    // The caller's list is consumed: it is empty after the call, so copy it first if the ids are
    // still needed.
    items->Clear();
}

// Goes through a local list, because the shared builder empties the one it is given.
void PhItemSearchBuildByItem(CInetMsgOut* msg, const Guid& item) {
    TArray<Guid> items;
    items.Add(item);
    PhItemSearchBuildByItems(msg, &items);
}

void PhDodOreroBuildGetLimits(CInetMsgOut* msg) {
    PhStorePath(msg, "DodOrero", PH_TABLE_DODORERO_COMMANDS, PH_DODORERO_GET_LIMITS);
    PhCommonBeginRequest(msg);
    PhCommonEndRequest(msg);
}

void PhDodOreroBuildPurchase(CInetMsgOut* msg, const Guid& item, uint32_t quantity, uint32_t totalPrice,
                             uint32_t asContent) {
    PhStorePath(msg, "DodOrero", PH_TABLE_DODORERO_COMMANDS, PH_DODORERO_PURCHASE);
    PhCommonBeginRequest(msg);
    PhWriteGuid(msg, "Guid", item);
    PhWriteUInt(msg, "Quantity", quantity);
    PhStoreBuildId(msg);
    PhWriteUIntOpt(msg, "AsContent", asContent);
    PhWriteUIntAlways(msg, "TotalPrice", totalPrice);
    PhCommonEndRequest(msg);
}

void PhWalletBuildSetWatch(CInetMsgOut* msg, const Guid& accountId, uint32_t parts) {
    PhCommonSetRequestPath(msg, PH_PROTOCOL_WALLET, PhTable(PH_TABLE_WALLET_COMMANDS), PH_WALLET_SET_WATCH);
    PhCommonWriteGuidTarget(msg, accountId);
    PhCommonBeginRequest(msg);
    msg->BeginElement("Parts");
    // Balance is the one part looked at here; other bits in parts have no effect.
    PhWriteFlag(msg, "Balance", parts, PH_WALLET_PART_BALANCE);
    msg->EndElement();
    PhCommonEndRequest(msg);
}

void PhIndexBuildSetWatch(CInetMsgOut* msg, const char* entry, const char* center, const char* world,
                          bool worldInEntry, uint32_t parts) {
    PhCommonSetRequestPath(msg, PH_PROTOCOL_INDEX, PhTable(PH_TABLE_INDEX_COMMANDS), PH_INDEX_SET_WATCH);
    // The entry plays two roles. With no parts it is the target of a request with an empty
    // "Parts"; otherwise no target is written and it is sent as the "LFG-ON" value below.
    if (!parts) {
        PhCommonWriteTarget(msg, entry);
        PhCommonBeginRequest(msg);
        msg->EmptyElement("Parts");
        PhCommonEndRequest(msg);
        return;
    }
    PhCommonBeginRequest(msg);
    PhWriteTextOpt(msg, "Center", center);
    msg->BeginElement("Parts");
    PhWriteFlag(msg, "AppData", parts, PH_INDEX_PART_APP_DATA);
    msg->EndElement();
    msg->BeginElement("Params");
    msg->Element("Protocol", "Channel");
    msg->Element("Scope", RAD_GAME_CODE);
    msg->BeginElement("AppData");
    PhWriteUIntAlways(msg, "BID", s_buildId.load(std::memory_order_relaxed));
    PhWriteText(msg, "LFG-ON", entry ? entry : "");
    if (worldInEntry)
        PhWriteText(msg, "WID", world ? world : "");
    msg->EndElement();
    // The world is written once in either case: beside the build number in the first "AppData", or
    // alone in a second one that carries a priority.
    if (!worldInEntry) {
        msg->BeginElement("AppData");
        msg->Attribute("priority", "1");
        PhWriteText(msg, "WID", world ? world : "");
        msg->EndElement();
    }
    msg->EndElement();
    PhCommonEndRequest(msg);
}

void PhMailBuildSetOptIn(CInetMsgOut* msg, bool optIn) {
    PhCommonSetRequestPath(msg, PH_PROTOCOL_MAIL, PhTable(PH_TABLE_MAIL_COMMANDS), PH_MAIL_SET_OPT_IN);
    PhCommonBeginRequest(msg);
    msg->Element("OptIn", optIn ? "1" : "0");
    PhCommonEndRequest(msg);
}

// Appends to the list, so a caller that refreshes its limits must clear it first. Missing counts
// read as 0.
void PhDodOreroReadLimits(const IXmlNode* body, TArray<PhAccountLimit>* limits) {
    for (const IXmlNode* limit : XmlChildRange(XmlChild(body, "Limits"), "Limit")) {
        PhAccountLimit entry;
        entry.limitId = PhReadGuidChild(limit, "LimitId");
        entry.count = uint32_t(XmlChildLong(limit, "Count", 0));
        entry.globalCount = uint32_t(XmlChildLong(limit, "GlobalCount", 0));
        limits->Add(entry);
    }
}

Guid PhItemSearchReadContentGuid(const IXmlNode* item) { return PhReadGuidChild(item, "ContentGuid"); }
Guid PhItemSearchReadStoreGuid(const IXmlNode* item) { return PhReadGuidChild(item, "DodOreroGuid"); }
// For both this and the type id, -1 stands for a missing value.
int32_t PhItemSearchReadDataId(const IXmlNode* item) { return XmlChildLong(item, "DataId", -1); }
int32_t PhItemSearchReadTypeId(const IXmlNode* item) { return XmlChildLong(item, "TypeId", -1); }

bool PhItemSearchHasDiscount(const IXmlNode* item, uint32_t count) {
    const IXmlNode* quantity = PhStoreQuantity(item, count);
    // Since -1 marks a missing price, a discount price of 0 still counts as a discount.
    return quantity && XmlChildLong(quantity, "DiscountPrice", -1) != -1;
}

bool PhItemSearchIsNew(const IXmlNode* item) {
    const char* text = XmlChildText(item, "Available", nullptr);
    if (!text)
        return false;
    const FileTime available = TimeParseIso8601(text);
    if (!available)
        return false;
    const FileTime now = TimeGetFileTimeUtc();
    // File times count 100 ns steps, so dividing by 10000 gives milliseconds: one hour is
    // 36,000,000,000 steps, or 3,600,000 ms. The first test rules out items that only become
    // available later and keeps the difference from going below zero.
    return now >= available && (now - available) / 10000 < PH_ITEM_NEW_MS;
}

// Returns the lowest price among the listings not refused by a limit, or 0xFFFFFFFF if there is
// none; state then tells why.
uint32_t PhItemSearchGetPrice(const IXmlNode* item, uint32_t count, const PhAccountLimit* limits,
                              unsigned limitCount, uint32_t* state) {
    const IXmlNode* quantity = PhStoreQuantity(item, count);
    uint32_t best = 0xFFFFFFFF;
    if (!quantity) {
        *state = PH_PRICE_NO_QUANTITY;
        return best;
    }
    *state = PH_PRICE_NO_LISTING;
    for (const IXmlNode* listing : XmlChildRange(XmlChild(quantity, "Listings"), "Listing")) {
        const uint32_t price = XmlChildUnsigned(listing, "Price", 0xFFFFFFFF);
        // Dearer listings are dropped before the limit check, so they cannot alter the state. An
        // equal price goes on and may replace the earlier one.
        if (price > best)
            continue;
        bool refused = false;
        if (XmlChild(listing, "LimitId")) {
            const Guid limitId = PhReadGuidChild(listing, "LimitId");
            const uint32_t accountLimit = XmlChildUnsigned(listing, "AccountLimit", 0);
            const uint32_t remaining = XmlChildUnsigned(listing, "TotalRemaining", 0);
            for (unsigned i = 0; i < limitCount && !refused; ++i) {
                // A listing whose limit id matches no row, or which has no limit id, is not
                // refused.
                if (memcmp(&limits[i].limitId, &limitId, sizeof limitId) != 0)
                    continue;
                // The state keeps the first reason for a refusal, as it is only set while still
                // PH_PRICE_NO_LISTING. A limit of 0 is noted here and then refused by the next
                // test, because no count is below 0.
                if (accountLimit == 0 && *state == PH_PRICE_NO_LISTING)
                    *state = PH_PRICE_ACCOUNT_LIMIT_ZERO;
                if (remaining == 0 || limits[i].count >= accountLimit) {
                    if (*state == PH_PRICE_NO_LISTING)
                        *state = PH_PRICE_LIMIT_REACHED;
                    refused = true;
                }
            }
        }
        if (refused)
            continue;
        // An accepted listing overrides an earlier refusal. With 500 refused at count 2 of 2 and
        // 800 without a limit, the result is 800 and PH_PRICE_TAKEN; with the 500 alone it is
        // 0xFFFFFFFF and PH_PRICE_LIMIT_REACHED.
        best = price;
        *state = PH_PRICE_TAKEN;
    }
    return best;
}
