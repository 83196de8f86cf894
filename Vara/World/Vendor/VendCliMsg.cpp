// The vendor messages: the server's, each checked and handed to the open
// vendor, and the client's requests.

#include "Vara/World/Vendor/VendCliMsg.h"

#include "Vara/Content/Content.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Mission/MsCliRequest.h"
#include "Vara/World/Vendor/VendCliContext.h"

namespace {

using VendorClient::CostDetails;

#pragma pack(push, 1)
// Serves every message that carries a vendor id alone: 995, 998 and 1000 from the server, 362 to
// it.
struct VendMsgVendor {
    uint16_t msgId;
    uint32_t vendorId;
};
struct VendMsgSrv990 {
    uint16_t msgId;
    uint32_t vendorId;
    uint32_t serviceType;
};
struct VendMsgSrv991 {
    uint16_t msgId;
    uint32_t vendorId;
    uint32_t serviceType;
    // Has to stay in the record so that the fields behind it keep their offsets; Recv991 does not
    // use it.
    uint32_t unread;
    uint32_t currencyType;
    uint32_t currencyId;
    uint32_t secondaryType;
    uint32_t secondaryId;
    uint8_t value;
    // Points to text outside the record. CTabInfo copies the characters, so nothing keeps this
    // pointer after the handler.
    const char16_t* name;
};
struct VendMsgSrv992_cost {
    uint32_t currencyType;
    uint32_t currencyId;
    uint32_t amount;
};
struct VendMsgSrv992 {
    uint16_t msgId;
    uint32_t vendorId;
    uint32_t itemDefId;
    uint32_t listingValue;
    // Count and pointer together form the one array field of s_def992; the costs themselves lie
    // outside the record.
    uint8_t costCount;
    const VendMsgSrv992_cost* costs;
    uint32_t quantity;
    uint32_t value3;
    uint8_t value4;
    uint32_t value5;
    uint8_t value6;
    uint32_t limit;
    uint8_t value8;
    uint8_t value9;
};
// A buy-back has exactly one cost, so it is part of the record and not an array as in 992.
struct VendMsgSrv993 {
    uint16_t msgId;
    uint32_t vendorId;
    uint32_t itemId;
    uint32_t amount;
    uint32_t currencyType;
    uint32_t currencyId;
};
struct VendMsgSrv994 {
    uint16_t msgId;
    uint32_t vendorId;
    uint32_t itemType;
};
struct VendMsgSrv996 {
    uint16_t msgId;
    uint32_t a, b;
};
// Shared by 997 and 999 from the server and by request 361, which all name a service and a tab
// index.
struct VendMsgTab {
    uint16_t msgId;
    uint32_t vendorId;
    uint32_t serviceType;
    uint32_t tabIndex;
};
struct VendMsgSrv1001 {
    uint16_t msgId;
    uint32_t vendorId;
    uint32_t requestId;
    uint8_t result1;
    uint8_t result2;
};
struct VendMsgCli357 {
    uint16_t msgId;
    uint32_t vendorId;
    uint32_t requestId;
    uint32_t itemDefId;
    // These two travel as single bytes, which is why Buy refuses values above 255 before it casts
    // them.
    uint8_t listingValue;
    uint8_t quantity;
    uint32_t count;
};
struct VendMsgCli358 {
    uint16_t msgId;
    uint32_t vendorId;
    uint32_t requestId;
    uint32_t itemId;
};
struct VendMsgCli359 {
    uint16_t msgId;
    uint32_t vendorId;
    uint32_t requestId;
    uint32_t itemId;
    uint32_t count;
    uint32_t total;
};
struct VendMsgCli360 {
    uint16_t msgId;
    uint32_t vendorId;
    uint32_t requestId;
};
#pragma pack(pop)
// The sizes hold only when packed and with 8-byte pointers. For 991: 2 for the id, 7 x 4 for the
// numbers, 1 for the value and 8 for the name, 39 in all.
static_assert(sizeof(VendMsgSrv991) == 39 && sizeof(VendMsgSrv992) == 43 && sizeof(VendMsgCli357) == 20);

// VP describes a uint32_t member and VB a uint8_t member in the lists below.
constexpr MsgFieldDef VP = MsgField(MP_DWORD_PACKED);
constexpr MsgFieldDef VB = MsgField(MP_BYTE);

// Each list names its record's members in order, one entry per member, starting with the id. A
// member added, removed or retyped in a struct needs the same change here, or the later fields
// land in the wrong place.
constinit MsgFieldDef s_def990[] = {MsgId(990), VP, VP, MsgEnd()};
constinit MsgFieldDef s_def991[] = {MsgId(991), VP, VP, VP, VP, VP, VP, VP, VB,
                                    MsgField(MP_STRING, VendorClient::TAB_NAME_CHARS + 1), MsgEnd()};
constinit MsgFieldDef s_def992_cost[] = {VP, VP, VP, MsgEnd()};
constinit MsgFieldDef s_def992[] = {MsgId(992), VP, VP, VP,
                                    MsgField(MP_ARRAY_VAR_SMALL, VendorClient::OFFER_COSTS_MAX, s_def992_cost),
                                    VP, VP, VB, VP, VB, VP, VB, VB, MsgEnd()};
constinit MsgFieldDef s_def993[] = {MsgId(993), VP, VP, VP, VP, VP, MsgEnd()};
constinit MsgFieldDef s_def994[] = {MsgId(994), VP, VP, MsgEnd()};
constinit MsgFieldDef s_def995[] = {MsgId(995), VP, MsgEnd()};
constinit MsgFieldDef s_def996[] = {MsgId(996), VP, VP, MsgEnd()};
constinit MsgFieldDef s_def997[] = {MsgId(997), VP, VP, VP, MsgEnd()};
constinit MsgFieldDef s_def998[] = {MsgId(998), VP, MsgEnd()};
constinit MsgFieldDef s_def999[] = {MsgId(999), VP, VP, VP, MsgEnd()};
constinit MsgFieldDef s_def1000[] = {MsgId(1000), VP, MsgEnd()};
constinit MsgFieldDef s_def1001[] = {MsgId(1001), VP, VP, VB, VB, MsgEnd()};

constinit MsgFieldDef s_req357[] = {MsgId(357), VP, VP, VP, VB, VB, VP, MsgEnd()};
constinit MsgFieldDef s_req358[] = {MsgId(358), VP, VP, VP, MsgEnd()};
constinit MsgFieldDef s_req359[] = {MsgId(359), VP, VP, VP, VP, VP, MsgEnd()};
constinit MsgFieldDef s_req360[] = {MsgId(360), VP, VP, MsgEnd()};
constinit MsgFieldDef s_req361[] = {MsgId(361), VP, VP, VP, MsgEnd()};
constinit MsgFieldDef s_req362[] = {MsgId(362), VP, MsgEnd()};
// The outgoing lists, registered together with the server's messages in VendCliMsgStartup. A new
// request must be added here as well.
MsgFieldDef* const VEND_REQUESTS[] = {s_req357, s_req358, s_req359, s_req360, s_req361, s_req362};

// The open vendor the message names; null (silently) for any other.
VendorClient::CVendorInstance* VendTarget(uint32_t vendorId) { return VendorClientContext()->GetVendor(vendorId); }

// A currency named by type and id: the currency record for type 3, the
// item record for type 7; false (logged) when the named record is missing.
bool VendResolve(uint16_t msgId, uint32_t type, uint32_t id, const void** currencyDef, const void** itemDef) {
    *currencyDef = nullptr;
    *itemDef = nullptr;
    // An id of 0 is never looked up. For type 3 or 7 it leaves the record null and so fails the
    // check below; for other types the id is ignored and both records stay null.
    if (type == VendorClient::CURRENCY_TYPE_CURRENCY)
        *currencyDef = id ? ContentContext()->GetCurrencyDef(id) : nullptr;
    else if (type == VendorClient::CURRENCY_TYPE_ITEM)
        *itemDef = id ? ContentContext()->GetItemDef(id) : nullptr;
    return WLD_MSG_CHECK(VendorClient::CostDefsAgree(type, *currencyDef, *itemDef), msgId,
                         "currencyDef && currencyType == Content::VENDOR_CURRENCY_TYPE_CURRENCY");
}

// Run before the type is used, so that a type of 6 or more is reported as such and not as a
// missing or repeated service.
bool VendServiceType(uint16_t msgId, uint32_t serviceType) {
    return WLD_MSG_CHECK(serviceType < VendorClient::SERVICE_TYPES, msgId,
                         "serviceType < arrsize(m_vendorServiceInfoArray)");
}

void Recv990(const void* record) {
    const auto* msg = static_cast<const VendMsgSrv990*>(record);
    VendorClient::CVendorInstance* vendor = VendTarget(msg->vendorId);
    if (!vendor || !VendServiceType(msg->msgId, msg->serviceType))
        return;
    // The type is known to be in range here, so a refusal can only mean that the service was
    // announced before.
    WLD_MSG_CHECK(vendor->CreateServiceInfo(msg->serviceType), msg->msgId,
                  "m_vendorServiceInfoArray[(unsigned)serviceType] == NULL");
}

void Recv991(const void* record) {
    const auto* msg = static_cast<const VendMsgSrv991*>(record);
    VendorClient::CVendorInstance* vendor = VendTarget(msg->vendorId);
    // The service must have been announced by 990 before its tabs arrive; a tab for an unknown one
    // is reported and dropped.
    if (!vendor || !VendServiceType(msg->msgId, msg->serviceType) ||
        !WLD_MSG_CHECK(vendor->GetServiceInfo(msg->serviceType), msg->msgId, "serviceInfo"))
        return;
    VendorClient::CTabInfo::Currency primary, secondary;
    primary.type = msg->currencyType;
    secondary.type = msg->secondaryType;
    // Both currencies are resolved before the tab is allocated, so these early returns have
    // nothing to free. A tab without a second currency passes with type 0.
    if (!VendResolve(msg->msgId, primary.type, msg->currencyId, &primary.currencyDef, &primary.itemDef) ||
        !VendResolve(msg->msgId, secondary.type, msg->secondaryId, &secondary.currencyDef, &secondary.itemDef))
        return;
    // The record is packed: its fields are copied out, never bound.
    const char16_t* name = msg->name;
    const uint8_t value = msg->value;
    // AddTab takes ownership whatever it answers. Its own conditions, an existing service and
    // agreeing records, were already met above.
    vendor->AddTab(msg->serviceType, MemNew<VendorClient::CTabInfo>(WldMemCategory(), primary, secondary, name, value));
}

void Recv992(const void* record) {
    const auto* msg = static_cast<const VendMsgSrv992*>(record);
    VendorClient::CVendorInstance* vendor = VendTarget(msg->vendorId);
    // A null cost pointer is accepted only with a count of 0, where the loop below never reads it.
    if (!vendor || !WLD_MSG_CHECK(msg->costs || !msg->costCount, msg->msgId, "costs"))
        return;
    // A local list is enough, as each CVendorItem copies the costs it is given.
    TArray<CostDetails> costs(16);
    for (unsigned i = 0; i < msg->costCount; ++i) {
        CostDetails& cost = VendorClient::CostDetailsAdd(&costs);
        cost.currencyType = msg->costs[i].currencyType;
        cost.amount = msg->costs[i].amount;
        // One cost that cannot be resolved drops the whole offer, so no offer is shown with part
        // of its price missing.
        if (!VendResolve(msg->msgId, cost.currencyType, msg->costs[i].currencyId, &cost.currencyDef, &cost.itemDef))
            return;
    }
    const void* itemDef = msg->itemDefId ? ContentContext()->GetItemDef(msg->itemDefId) : nullptr;
    // An offer whose item definition is not found is left out without a report.
    if (!itemDef)
        return;
    VendorClient::OfferValues values;
    values.value3 = msg->value3;
    values.value4 = msg->value4;
    values.value5 = msg->value5;
    values.value6 = msg->value6;
    values.limit = msg->limit;
    values.value8 = msg->value8;
    values.value9 = msg->value9;
    // The message names no tab: the offer belongs to whichever one the last 999 set. Before the
    // first 999 the vendor refuses it.
    WLD_MSG_CHECK(vendor->AddItem(itemDef, msg->listingValue, costs, msg->quantity, values), msg->msgId, "info");
}

void Recv993(const void* record) {
    const auto* msg = static_cast<const VendMsgSrv993*>(record);
    VendorClient::CVendorInstance* vendor = VendTarget(msg->vendorId);
    if (!vendor)
        return;
    TArray<CostDetails> costs(16);
    CostDetails& cost = VendorClient::CostDetailsAdd(&costs);
    cost.currencyType = msg->currencyType;
    cost.amount = msg->amount;
    if (msg->currencyType == VendorClient::CURRENCY_TYPE_CURRENCY) {
        // A currency cost needs its record, and an id of 0 counts as missing. The type and the
        // amount are kept as they arrived.
        cost.currencyDef = msg->currencyId ? ContentContext()->GetCurrencyDef(msg->currencyId) : nullptr;
        if (!WLD_MSG_CHECK(cost.currencyDef, msg->msgId, "currencyDef"))
            return;
    }
    // The item must already be known to the client, as the offer takes its definition and stack
    // quantity from it. An unknown id, or no item context, drops the message silently.
    ItemClient::CItem* item = ItemClient::ItemClientContext() ? ItemClient::ItemClientContext()->GetItem(msg->itemId) : nullptr;
    if (!item)
        return;
    // Refused unless the buy-back service is the current one, so 999 has to come first.
    WLD_MSG_CHECK(vendor->AddBuybackItem(item, costs), msg->msgId,
                  "GetCurrentServiceType() == Content::VENDOR_SERVICE_TYPE_BUYBACK");
}

void Recv994(const void* record) {
    const auto* msg = static_cast<const VendMsgSrv994*>(record);
    // Types pile up for as long as the vendor is open. The first one received narrows CanSell from
    // every type to the listed ones.
    if (VendorClient::CVendorInstance* vendor = VendTarget(msg->vendorId))
        vendor->AddAcceptedItem(msg->itemType);
}

void Recv995(const void* record) {
    // The context tells its listeners about the active vendor, so the id is compared first; a
    // message for another vendor notifies nobody.
    if (VendTarget(static_cast<const VendMsgVendor*>(record)->vendorId))
        VendorClientContext()->NotifyVendorReady();
}

// The message is still described and registered, but its two values are not used.
void Recv996(const void*) {}

void Recv997(const void* record) {
    const auto* msg = static_cast<const VendMsgTab*>(record);
    // Reported when the pair is not the current tab, for instance when 997 comes before the 999
    // that names it.
    if (VendorClient::CVendorInstance* vendor = VendTarget(msg->vendorId))
        WLD_MSG_CHECK(vendor->NotifyTabReady(msg->serviceType, msg->tabIndex), msg->msgId,
                      "vendorInstance->GetCurrentTabIndex() == message.tabIndex");
}

void Recv998(const void* record) {
    const auto* msg = static_cast<const VendMsgVendor*>(record);
    // No target lookup here, because this message creates the vendor. While one is open, a second
    // 998 is reported and the open one stays; 1000 has to come first.
    WLD_MSG_CHECK(VendorClientContext()->OpenVendor(msg->vendorId), msg->msgId,
                  "VendorClientContext()->GetActiveVendor() == NULL");
}

void Recv999(const void* record) {
    const auto* msg = static_cast<const VendMsgTab*>(record);
    if (VendorClient::CVendorInstance* vendor = VendTarget(msg->vendorId))
        WLD_MSG_CHECK(vendor->SetCurrentTab(msg->serviceType, msg->tabIndex), msg->msgId,
                      "tabIndex < serviceInfo->GetTabInfoCount()");
}

void Recv1000(const void* record) {
    // An id other than the open vendor's closes nothing, so a late 1000 for an earlier vendor
    // leaves the present one open.
    if (VendTarget(static_cast<const VendMsgVendor*>(record)->vendorId))
        VendorClientContext()->CloseVendor();
}

void Recv1001(const void* record) {
    const auto* msg = static_cast<const VendMsgSrv1001*>(record);
    if (VendorClient::CVendorInstance* vendor = VendTarget(msg->vendorId))
        vendor->OnRequestAnswered(msg->requestId, msg->result1, msg->result2);
}

// Each row ties an id to its field list, the size of the record and the handler that casts to that
// same struct. All three must change together, since the handlers get an untyped pointer.
constexpr WldMsgEntry VENDOR_MESSAGES[] = {
    {990, s_def990, sizeof(VendMsgSrv990), &Recv990},     {991, s_def991, sizeof(VendMsgSrv991), &Recv991},
    {992, s_def992, sizeof(VendMsgSrv992), &Recv992},     {993, s_def993, sizeof(VendMsgSrv993), &Recv993},
    {994, s_def994, sizeof(VendMsgSrv994), &Recv994},     {995, s_def995, sizeof(VendMsgVendor), &Recv995},
    {996, s_def996, sizeof(VendMsgSrv996), &Recv996},     {997, s_def997, sizeof(VendMsgTab), &Recv997},
    {998, s_def998, sizeof(VendMsgVendor), &Recv998},     {999, s_def999, sizeof(VendMsgTab), &Recv999},
    {1000, s_def1000, sizeof(VendMsgVendor), &Recv1000}, {1001, s_def1001, sizeof(VendMsgSrv1001), &Recv1001},
};

}  // namespace

bool VendSendBuy(uint32_t vendorId, uint32_t requestId, uint32_t itemDefId, uint8_t listingValue, uint8_t quantity,
                 uint32_t count) {
    // The braces fill the struct by position, so the arguments must follow the member order.
    // Several neighbours share a type, and the compiler would not notice two of them swapped.
    return MissionCliSend(VendMsgCli357{357, vendorId, requestId, itemDefId, listingValue, quantity, count});
}
bool VendSendBuyBack(uint32_t vendorId, uint32_t requestId, uint32_t itemId) {
    return MissionCliSend(VendMsgCli358{358, vendorId, requestId, itemId});
}
// The total is worked out by the caller; Sell has already made sure that it fits 32 bits.
bool VendSendSell(uint32_t vendorId, uint32_t requestId, uint32_t itemId, uint32_t count, uint32_t total) {
    return MissionCliSend(VendMsgCli359{359, vendorId, requestId, itemId, count, total});
}
bool VendSendSellTab(uint32_t vendorId, uint32_t requestId) {
    return MissionCliSend(VendMsgCli360{360, vendorId, requestId});
}
// Carries no request id, unlike the four requests above, so no 1001 can be matched to it.
bool VendSendSelectTab(uint32_t vendorId, uint32_t serviceType, uint32_t tabIndex) {
    return MissionCliSend(VendMsgTab{361, vendorId, serviceType, tabIndex});
}
// Sent by the vendor's destructor, and by RequestClose just before that.
bool VendSendClose(uint32_t vendorId) { return MissionCliSend(VendMsgVendor{362, vendorId}); }

// Hands both tables to the message layer under the vendor module. The counts come from the arrays,
// so an added row is picked up by itself.
void VendCliMsgStartup() {
    WldMsgRegister(VEND_MSG_MODULE, VENDOR_MESSAGES, sizeof VENDOR_MESSAGES / sizeof *VENDOR_MESSAGES, VEND_REQUESTS,
                   sizeof VEND_REQUESTS / sizeof *VEND_REQUESTS);
}
