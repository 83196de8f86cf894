// The loot messages: the server's, each checked and applied to its
// lootable, and the client's requests.

#include "Core/Basics/DataCheck.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Loot/LootCliContext.h"
#include "Vara/World/Mission/MsCliRequest.h"

namespace {

// The module number under which both the handlers and the request tables are registered.
constexpr uint32_t LOOT_MSG_MODULE = 27;

#pragma pack(push, 1)
// Packed to 6 bytes, where normal alignment would pad it to 8. Members follow the order of the
// field tables, so a change here needs the same change there. Serves 736 and 741 from the server
// and requests 233 and 234.
struct LootMsgId {
    uint16_t msgId;
    uint32_t lootableId;
};
// The meaning of value depends on the message: coins in 740, the owner in 743, an item in 744 and
// 236, a currency in 235.
struct LootMsgPair {
    uint16_t msgId;
    uint32_t lootableId;
    uint32_t value;
};
// In 738 a is the item and b its player; in 739 a is the currency and b the amount.
struct LootMsgTriple {
    uint16_t msgId;
    uint32_t lootableId;
    uint32_t a;
    uint32_t b;
};
// The type travels as one byte and is widened to 32 bits when it is handed to AddLootable.
struct LootMsgSrv735 {
    uint16_t msgId;
    uint32_t lootableId;
    uint32_t agentId;
    uint8_t lootType;
};
struct LootMsgSrv737 {
    uint16_t msgId;
};
// Status sits between two 32-bit members, so without packing value would move away from offset 7.
struct LootMsgSrv742 {
    uint16_t msgId;
    uint32_t lootableId;
    uint8_t status;
    uint32_t value;
};
struct LootMsgSrv745 {
    uint16_t msgId;
    uint32_t lootableId;
    uint32_t id;
    uint8_t value;
};
struct LootMsgCli237 {
    uint16_t msgId;
    uint32_t lootableId;
    uint8_t flags;
};
// The ids are held by pointer, not copied, so the caller's array must stay alive while the record
// is being sent.
struct LootMsgCli238 {
    uint16_t msgId;
    uint8_t count;
    const uint32_t* ids;
    uint8_t flags;
};
#pragma pack(pop)

// LP stands for each 32-bit member and LB for each single byte, which lets a table be checked
// against its struct member by member.
constexpr MsgFieldDef LP = MsgField(MP_DWORD_PACKED);
constexpr MsgFieldDef LB = MsgField(MP_BYTE);

// Describes one element of the id array in request 238, so it has no message id of its own.
constinit MsgFieldDef s_lootIdField[] = {LP, MsgEnd()};

// One table per server message: the id, the fields in struct order, then the end mark. For 735
// that is lootable, agent and type.
constinit MsgFieldDef s_def735[] = {MsgId(735), LP, LP, LB, MsgEnd()};
constinit MsgFieldDef s_def736[] = {MsgId(736), LP, MsgEnd()};
constinit MsgFieldDef s_def737[] = {MsgId(737), MsgEnd()};
constinit MsgFieldDef s_def738[] = {MsgId(738), LP, LP, LP, MsgEnd()};
constinit MsgFieldDef s_def739[] = {MsgId(739), LP, LP, LP, MsgEnd()};
constinit MsgFieldDef s_def740[] = {MsgId(740), LP, LP, MsgEnd()};
constinit MsgFieldDef s_def741[] = {MsgId(741), LP, MsgEnd()};
constinit MsgFieldDef s_def742[] = {MsgId(742), LP, LB, LP, MsgEnd()};
constinit MsgFieldDef s_def743[] = {MsgId(743), LP, LP, MsgEnd()};
constinit MsgFieldDef s_def744[] = {MsgId(744), LP, LP, MsgEnd()};
constinit MsgFieldDef s_def745[] = {MsgId(745), LP, LP, LB, MsgEnd()};

constinit MsgFieldDef s_req233[] = {MsgId(233), LP, MsgEnd()};
constinit MsgFieldDef s_req234[] = {MsgId(234), LP, MsgEnd()};
constinit MsgFieldDef s_req235[] = {MsgId(235), LP, LP, MsgEnd()};
constinit MsgFieldDef s_req236[] = {MsgId(236), LP, LP, MsgEnd()};
constinit MsgFieldDef s_req237[] = {MsgId(237), LP, LB, MsgEnd()};
// The array field covers both count and ids of LootMsgCli238, with 32 as its limit. The byte after
// it is flags.
constinit MsgFieldDef s_req238[] = {MsgId(238), MsgField(MP_ARRAY_VAR_SMALL, LootClient::LOOT_NEARBY_MAX, s_lootIdField), LB,
                                    MsgEnd()};
// Requests need only their field tables, as the client sends them and has no handler for them.
MsgFieldDef* const LOOT_REQUESTS[] = {s_req233, s_req234, s_req235, s_req236, s_req237, s_req238};

// The lootable the message names; a dropped message (logged) for none.
LootClient::CLootable* LootTarget(uint16_t msgId, uint32_t lootableId) {
    // A missing context and an unknown id both end as a null lootable, so one check covers them.
    // Id 0 fails too, since GetLootable finds nothing for it.
    LootClient::CContext* context = LootClient::LootClientContext();
    LootClient::CLootable* lootable = context ? context->GetLootable(lootableId) : nullptr;
    return WLD_MSG_CHECK(lootable, msgId, "lootable") ? lootable : nullptr;
}

void Recv735(const void* record) {
    const auto* msg = static_cast<const LootMsgSrv735*>(record);
    LootClient::CContext* context = LootClient::LootClientContext();
    const uint32_t id = msg->lootableId;
    // The order matters: the second check uses context, which the first has shown to be non-null.
    // AddLootable would also refuse these ids, but silently.
    if (!WLD_MSG_CHECK(context && id, msg->msgId, "lootableId") ||
        !WLD_MSG_CHECK(!context->GetLootable(id), msg->msgId, "!m_lootables.Contains(lootableId)"))
        return;
    (void)context->AddLootable(id, msg->agentId, msg->lootType);
}

// A lootable found by LootTarget proves that the context exists, so it is fetched again without a
// null test.
void Recv736(const void* record) {
    const auto* msg = static_cast<const LootMsgId*>(record);
    if (LootTarget(msg->msgId, msg->lootableId))
        (void)LootClient::LootClientContext()->RemoveLootable(msg->lootableId);
}

// The message has no content, so the record is ignored. It ends the pending state that LootNearby
// set.
void Recv737(const void*) {
    if (LootClient::CContext* context = LootClient::LootClientContext())
        context->ClearRequestPending();
}

void Recv738(const void* record) {
    const auto* msg = static_cast<const LootMsgTriple*>(record);
    if (LootClient::CLootable* lootable = LootTarget(msg->msgId, msg->lootableId))
        lootable->AddItem(msg->a, msg->b);
}

void Recv739(const void* record) {
    const auto* msg = static_cast<const LootMsgTriple*>(record);
    if (LootClient::CLootable* lootable = LootTarget(msg->msgId, msg->lootableId))
        lootable->AddCurrency(msg->a, msg->b);
}

// Checked here as well as in Open, because Open stores the coins before its own check. A repeated
// message therefore leaves the coins unchanged.
void Recv740(const void* record) {
    const auto* msg = static_cast<const LootMsgPair*>(record);
    LootClient::CLootable* lootable = LootTarget(msg->msgId, msg->lootableId);
    if (lootable && WLD_MSG_CHECK(!lootable->IsLooting(), msg->msgId, "!m_flags.TestBit(BIT_IS_LOOTING)"))
        lootable->Open(msg->value);
}

// A close for a lootable that is not being looted passes the lookup and then does nothing in
// CloseFromServer.
void Recv741(const void* record) {
    const auto* msg = static_cast<const LootMsgId*>(record);
    if (LootClient::CLootable* lootable = LootTarget(msg->msgId, msg->lootableId))
        lootable->CloseFromServer();
}

void Recv742(const void* record) {
    const auto* msg = static_cast<const LootMsgSrv742*>(record);
    if (LootClient::CLootable* lootable = LootTarget(msg->msgId, msg->lootableId))
        lootable->SetStatus(msg->status, msg->value);
}

void Recv743(const void* record) {
    const auto* msg = static_cast<const LootMsgPair*>(record);
    if (LootClient::CLootable* lootable = LootTarget(msg->msgId, msg->lootableId))
        lootable->SetOwner(msg->value);
}

// An item id that the lootable does not list is ignored without a log line, since only the
// lootable itself is checked.
void Recv744(const void* record) {
    const auto* msg = static_cast<const LootMsgPair*>(record);
    if (LootClient::CLootable* lootable = LootTarget(msg->msgId, msg->lootableId))
        lootable->RemoveItem(msg->value);
}

// Changes nothing in the lootable and only passes the id and value to the listeners.
void Recv745(const void* record) {
    const auto* msg = static_cast<const LootMsgSrv745*>(record);
    // The casts make temporaries: Notify takes its arguments by reference, and a reference cannot
    // be bound to a member of a packed struct.
    if (LootClient::CLootable* lootable = LootTarget(msg->msgId, msg->lootableId))
        LootClient::LootClientContext()->Notify(&LootClient::IContextNotify::OnLootEntryUpdate, lootable,
                                                static_cast<uint32_t>(msg->id), static_cast<uint8_t>(msg->value));
}

// Each row ties an id to its field table, record size and handler. The size must be that of the
// struct the handler casts to, or the handler would read the wrong bytes.
constexpr WldMsgEntry LOOT_MESSAGES[] = {
    {735, s_def735, sizeof(LootMsgSrv735), &Recv735}, {736, s_def736, sizeof(LootMsgId), &Recv736},
    {737, s_def737, sizeof(LootMsgSrv737), &Recv737}, {738, s_def738, sizeof(LootMsgTriple), &Recv738},
    {739, s_def739, sizeof(LootMsgTriple), &Recv739}, {740, s_def740, sizeof(LootMsgPair), &Recv740},
    {741, s_def741, sizeof(LootMsgId), &Recv741},     {742, s_def742, sizeof(LootMsgSrv742), &Recv742},
    {743, s_def743, sizeof(LootMsgPair), &Recv743},   {744, s_def744, sizeof(LootMsgPair), &Recv744},
    {745, s_def745, sizeof(LootMsgSrv745), &Recv745},
};

}  // namespace

// The request functions fill a record with its id first and return what MissionCliSend reports.
bool LootSendRefresh(uint32_t lootableId) { return MissionCliSend(LootMsgId{233, lootableId}); }
bool LootSendClose(uint32_t lootableId) { return MissionCliSend(LootMsgId{234, lootableId}); }
bool LootSendTakeCurrency(uint32_t lootableId, uint32_t currencyId) {
    return MissionCliSend(LootMsgPair{235, lootableId, currencyId});
}
bool LootSendTakeItem(uint32_t lootableId, uint32_t itemId) { return MissionCliSend(LootMsgPair{236, lootableId, itemId}); }
bool LootSendOpen(uint32_t lootableId, uint8_t flags) { return MissionCliSend(LootMsgCli237{237, lootableId, flags}); }
bool LootSendNearby(const uint32_t* lootableIds, uint8_t count, uint8_t flags) {
    // Keeps the count within the limit declared in s_req238. A count of 40 sends the first 32 ids
    // and drops the rest.
    if (count > LootClient::LOOT_NEARBY_MAX)
        count = LootClient::LOOT_NEARBY_MAX;
    return MissionCliSend(LootMsgCli238{238, count, lootableIds, flags});
}

// Both counts are computed from the arrays, so a new row or request table is picked up without
// further edits.
void LootCliMsgStartup() {
    WldMsgRegister(LOOT_MSG_MODULE, LOOT_MESSAGES, sizeof LOOT_MESSAGES / sizeof *LOOT_MESSAGES, LOOT_REQUESTS,
                   sizeof LOOT_REQUESTS / sizeof *LOOT_REQUESTS);
}
