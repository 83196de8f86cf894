// The item messages of module 24: each handler finds (or, for a full-state
// message, makes) the item and hands it the record.

#include "Vara/World/Item/ItCliMsg.h"

#include "Vara/World/Item/ItCliContext.h"

namespace {

using ItemClient::CItem;
using ItemClient::CItemAgent;
using ItemClient::ItemClientContext;

// Describes the item messages field by field and registers a handler for each. A change message
// goes through RecvChange to an item that must exist, and a full-state message through
// RecvFullState, which may make the item first. Both then call the item's virtual handler and
// bring the inventory view up to date. Two messages take other paths: 709 goes to an item agent
// and 728 to the context. Nothing is registered until ItemCliMsgStartup runs.
constinit MsgFieldDef s_defGuid[] = {MsgField(MP_BYTE16), MsgEnd()};
// The element layout of the infusion array, one packed number each.
constinit MsgFieldDef s_defId[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};

#define IT_GUID MsgField(MP_OPTIONAL, 0, s_defGuid)
// The array varies in length up to ITEM_CLI_INFUSIONS_MAX.
#define IT_INFUSIONS MsgField(MP_ARRAY_VAR_SMALL, ITEM_CLI_INFUSIONS_MAX, s_defId)
#define IT_DYES MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_WORD)
// Used for any packed number, not just ids: the second one in 710 is a quantity.
#define IT_ID MsgField(MP_DWORD_PACKED)
#define IT_BYTE MsgField(MP_BYTE)

// The handlers cast the decoded record straight to the ItMsgSrv struct of the same number, so a
// layout and its struct must be changed together.
constinit MsgFieldDef s_def706[] = {MsgId(706), IT_ID, IT_BYTE, MsgEnd()};
constinit MsgFieldDef s_def707[] = {MsgId(707), IT_ID, IT_DYES, MsgEnd()};
constinit MsgFieldDef s_def708[] = {MsgId(708), IT_ID, IT_BYTE, MsgEnd()};
constinit MsgFieldDef s_def709[] = {MsgId(709), IT_ID, MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_def710[] = {MsgId(710), IT_ID, IT_ID, MsgEnd()};
constinit MsgFieldDef s_def711[] = {MsgId(711), IT_ID, IT_ID, MsgEnd()};
// The full-state layouts share this frame: item id, definition id and a flags byte first, the
// optional guid last. What a kind adds stands between them.
constinit MsgFieldDef s_def712[] = {MsgId(712), IT_ID, IT_ID, IT_BYTE, IT_GUID, MsgEnd()};
constinit MsgFieldDef s_def713[] = {MsgId(713), IT_ID, IT_ID, IT_BYTE, IT_ID, IT_DYES, IT_ID,
                                    IT_ID,      IT_ID, IT_INFUSIONS, IT_GUID, MsgEnd()};
constinit MsgFieldDef s_def714[] = {MsgId(714), IT_ID, IT_ID, IT_BYTE, IT_ID, IT_ID,
                                    IT_ID,      IT_ID, IT_INFUSIONS, IT_GUID, MsgEnd()};
constinit MsgFieldDef s_def715[] = {MsgId(715), IT_ID, IT_ID, IT_BYTE, IT_GUID, MsgEnd()};
// The two extra bytes are the uses left and the animation index, so either can be 255 at most.
constinit MsgFieldDef s_def716[] = {MsgId(716), IT_ID, IT_ID, IT_BYTE, IT_BYTE, IT_BYTE, IT_GUID, MsgEnd()};
constinit MsgFieldDef s_def721[] = {MsgId(721), IT_ID, IT_ID, IT_BYTE, IT_ID, IT_GUID, MsgEnd()};
constinit MsgFieldDef s_def722[] = {MsgId(722), IT_ID, IT_ID, IT_BYTE, IT_ID,
                                    IT_ID,      IT_ID, IT_INFUSIONS, IT_GUID, MsgEnd()};
constinit MsgFieldDef s_def723[] = {MsgId(723), IT_ID, IT_ID, IT_BYTE, IT_BYTE, IT_GUID, MsgEnd()};
// The animation index is a byte and the team a packed number, as in their change messages 706 and
// 725.
constinit MsgFieldDef s_def724[] = {MsgId(724), IT_ID, IT_ID, IT_BYTE, IT_ID, IT_ID,      IT_ID,
                                    IT_ID,      IT_BYTE, IT_ID, IT_INFUSIONS, IT_GUID, MsgEnd()};
constinit MsgFieldDef s_def725[] = {MsgId(725), IT_ID, IT_ID, MsgEnd()};
constinit MsgFieldDef s_def726[] = {MsgId(726), IT_ID, IT_ID, MsgEnd()};
constinit MsgFieldDef s_def727[] = {MsgId(727), IT_ID, IT_ID, IT_ID, IT_ID, IT_INFUSIONS, MsgEnd()};
constinit MsgFieldDef s_def728[] = {MsgId(728), IT_ID, IT_BYTE, MsgEnd()};
constinit MsgFieldDef s_def729[] = {MsgId(729), IT_ID, IT_BYTE, MsgEnd()};

#undef IT_GUID
#undef IT_INFUSIONS
#undef IT_DYES
#undef IT_ID
#undef IT_BYTE

// The server changes only items it made on this client; a change for an
// id without one is dropped.
template <class M, void (CItem::*Op)(const M&)>
void RecvChange(const void* record) {
    // Op points to a virtual method of CItem, so the call below reaches the override of the item's
    // real class. A kind without an override runs the base handler.
    const auto& msg = *static_cast<const M*>(record);
    ItemClient::CContext* context = ItemClientContext();
    CItem* item = context ? context->GetItem(msg.itemId) : nullptr;
    if (!WLD_MSG_CHECK(item, msg.msgId, "item"))
        return;
    (item->*Op)(msg);
    // Done after the handler even if it changed nothing, since Op returns no result to tell.
    item->SyncInventoryView();
}

// A full-state message makes the item of the definition's kind. One its
// kind drops leaves no item without a definition behind.
template <class M, void (CItem::*Op)(const M&)>
void RecvFullState(const void* record) {
    const auto& msg = *static_cast<const M*>(record);
    ItemClient::CContext* context = ItemClientContext();
    // Id 0 is refused before GetOrCreateItem, so no item is ever made under it here.
    if (!WLD_MSG_CHECK(context && msg.itemId, msg.msgId, "itemId"))
        return;
    CItem* item = context->GetOrCreateItem(msg.itemId, msg.itemDefId);
    if (!WLD_MSG_CHECK(item, msg.msgId, "item"))
        return;
    (item->*Op)(msg);
    // The handler returns nothing, so the definition shows the outcome. A new item whose message
    // was refused has none and is destroyed, after which the pointer must not be used. An item
    // that still has its definition stays, even if this message was dropped.
    if (!item->HasDef())
        context->DestroyItem(item);
    else
        item->SyncInventoryView();
}

void RecvAgentOwner(const void* record) {
    const auto& msg = *static_cast<const ItMsgSrv709*>(record);
    ItemClient::CContext* context = ItemClientContext();
    // The owner may come before the agent binds its item: the agent keeps it.
    CItemAgent* agent = context && msg.agentId ? context->FindItemAgent(msg.agentId) : nullptr;
    // A missing context, an agent id of 0 and an unknown agent all end up null and are dropped by
    // this one check.
    if (!WLD_MSG_CHECK(agent, msg.msgId, "itemAgent"))
        return;
    agent->OnOwner(msg.owner);
}

void RecvStatus(const void* record) {
    const auto& msg = *static_cast<const ItMsgSrv728*>(record);
    ItemClient::CContext* context = ItemClientContext();
    if (!WLD_MSG_CHECK(context && context->GetItem(msg.itemId), msg.msgId, "item"))
        return;
    // The context takes the status, not the item, and no inventory view is synchronised from here.
    context->OnStatusMsg(msg.itemId, msg.status);
}

// Each row ties a number to its layout, record size and handler. The handler receives an untyped
// pointer, so a row that mixes two messages would still compile and misread the record. Numbers
// 717 to 720 have no row.
constexpr WldMsgEntry ITEM_MESSAGES[] = {
    {706, s_def706, sizeof(ItMsgSrv706), &RecvChange<ItMsgSrv706, &CItem::OnAnimationIndexMsg>},
    {707, s_def707, sizeof(ItMsgSrv707), &RecvChange<ItMsgSrv707, &CItem::OnColorsMsg>},
    {708, s_def708, sizeof(ItMsgSrv708), &RecvChange<ItMsgSrv708, &CItem::OnFlagsMsg>},
    {709, s_def709, sizeof(ItMsgSrv709), &RecvAgentOwner},
    {710, s_def710, sizeof(ItMsgSrv710), &RecvChange<ItMsgSrv710, &CItem::OnQuantityMsg>},
    {711, s_def711, sizeof(ItMsgSrv711), &RecvChange<ItMsgSrv711, &CItem::OnTimerMsg>},
    {712, s_def712, sizeof(ItMsgSrv712), &RecvFullState<ItMsgSrv712, &CItem::OnItemMsg>},
    {713, s_def713, sizeof(ItMsgSrv713), &RecvFullState<ItMsgSrv713, &CItem::OnArmorMsg>},
    {714, s_def714, sizeof(ItMsgSrv714), &RecvFullState<ItMsgSrv714, &CItem::OnBackMsg>},
    {715, s_def715, sizeof(ItMsgSrv715), &RecvFullState<ItMsgSrv715, &CItem::OnBagMsg>},
    {716, s_def716, sizeof(ItMsgSrv716), &RecvFullState<ItMsgSrv716, &CItem::OnGatheringMsg>},
    {721, s_def721, sizeof(ItMsgSrv721), &RecvFullState<ItMsgSrv721, &CItem::OnStackableMsg>},
    {722, s_def722, sizeof(ItMsgSrv722), &RecvFullState<ItMsgSrv722, &CItem::OnTrinketMsg>},
    {723, s_def723, sizeof(ItMsgSrv723), &RecvFullState<ItMsgSrv723, &CItem::OnToolMsg>},
    {724, s_def724, sizeof(ItMsgSrv724), &RecvFullState<ItMsgSrv724, &CItem::OnWeaponMsg>},
    {725, s_def725, sizeof(ItMsgSrv725), &RecvChange<ItMsgSrv725, &CItem::OnTeamMsg>},
    {726, s_def726, sizeof(ItMsgSrv726), &RecvChange<ItMsgSrv726, &CItem::OnTransmuteMsg>},
    {727, s_def727, sizeof(ItMsgSrv727), &RecvChange<ItMsgSrv727, &CItem::OnUpgradesMsg>},
    {728, s_def728, sizeof(ItMsgSrv728), &RecvStatus},
    {729, s_def729, sizeof(ItMsgSrv729), &RecvChange<ItMsgSrv729, &CItem::OnUsesMsg>},
};

}  // namespace

void ItemCliMsgStartup() {
    // The count is taken from the table, so a new row is registered without a change here.
    WldMsgRegister(ITEM_CLI_MSG_MODULE, ITEM_MESSAGES, sizeof ITEM_MESSAGES / sizeof *ITEM_MESSAGES);
}
