// Leaderboard answers, channel listings, the login information and the group data that other
// modules' packers made, applied to the model.
#include "Vara/Portal/Cli/PlCli.h"

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace PortalClient {

namespace {

// Turns unpacked portal events into changes to the context's model and into calls on its
// listeners. Login, channel, store and group events go straight to listeners, while the
// leaderboard events build up state in steps. The window event finds or creates the board, entry
// events attach leaders with their ranks, app data events fill per-entry data, and the end event
// flushes that data, notifies and may destroy the board. Entries, app data and ends for a board
// not yet held are ignored, so the window event has to be applied first.
CRadKeyDefs& BoardEntryKeys() {
    static CRadKeyDefs s_keys;
    return s_keys;
}

}  // namespace

// Adds to the one table that every entry's app data is created with, so keys belong here before
// the first board entry data arrives.
void PlCliAddBoardEntryKeys(const RadKeyDef* keys, unsigned count) { BoardEntryKeys().Build(keys, count); }
const CRadKeyDefs* PlCliGetBoardEntryKeys() { return &BoardEntryKeys(); }

// ---- Leaderboard values and entry app data ----

uint32_t CLeaderboard::GetValue(const Guid& key) const {
    // A missing key reads as 0, the same as a window without a session, because ApplyBoardWindows
    // stores no zeros. With windows A=5 and B=0, A gives 5 and B gives 0 without being in the
    // table.
    const uint32_t* value = m_values.Get(key);
    return value ? *value : 0;
}

const CRadData* CLeaderboard::EntryAppData(const Guid& leaderId, uint32_t subId) const {
    for (const EntryData& entry : m_entryData) {
        if (GuidEqual(entry.leaderId, leaderId) && entry.subId == subId)
            return entry.data;
    }
    return nullptr;
}

// The board keeps the new object in m_entryData as a raw pointer, which DropEntryAppData deletes.
// One leader can have several objects, one for each subId.
CRadData* CLeaderboard::FindOrCreateEntryAppData(const Guid& leaderId, uint32_t subId) {
    if (const CRadData* data = EntryAppData(leaderId, subId))
        return const_cast<CRadData*>(data);
    CRadData* data = MemNew<CRadData>(MemCategoryGetUncategorized(), PlCliGetBoardEntryKeys());
    m_entryData.Add({leaderId, subId, data});
    return data;
}

void CLeaderboard::DropEntryAppData(const Guid& leaderId) {
    // Walks backwards so that RemoveAt cannot make the loop skip an element, since one leader may
    // own several entries.
    for (unsigned i = m_entryData.Count(); i-- > 0;) {
        if (GuidEqual(m_entryData[i].leaderId, leaderId)) {
            MemDelete(m_entryData[i].data);
            m_entryData.RemoveAt(i);
        }
    }
}

// ---- Application ----

void CContext::ApplyLoginInfo(const PlEventUnpacked& event) {
    // The cast is unchecked, here and in the other Apply methods, so the caller must pick the
    // method by the event's kind.
    const auto& record = *static_cast<const PlEvLoginInfo*>(event.record);
    m_contextNotify.Notify(&IContextNotify::OnLoginInfo, record.tag, record.portalUserId,
                           static_cast<uint32_t>(record.authType));
}

void CContext::ApplyChannelListing(const PlEventUnpacked& event) {
    const auto& record = *static_cast<const PlEvChannelListing*>(event.record);
    const char16_t* query = record.query ? record.query : u"";
    // The start notice goes out before the entries and even when count is 0, so an empty listing
    // still reaches listeners.
    if (record.newBeginning)
        m_contextNotify.Notify(&IContextNotify::OnChannelListingStart, query);
    for (unsigned i = 0; i < record.count; ++i) {
        ChannelListed listed;
        listed.query = query;
        // Points into the event's record instead of copying it.
        listed.entry = &record.entries[i];
        const char16_t* cursor = record.entries[i].mi ? record.entries[i].mi : u"";
        for (PlMemberInfo& member : listed.members) {
            // The parser moves the cursor on, so each call continues where the previous one
            // stopped. If the third member fails, the first two stay, the third is reset and the
            // later ones keep their initial state.
            if (!PlUtilParseMemberInfo(&cursor, &member)) {
                // What the failing one read before it failed is not shown.
                member.id = {};
                member.name.Clear();
                member.number = 0;
                break;
            }
        }
        m_contextNotify.Notify(&IContextNotify::OnChannelListed, listed);
    }
}

void CContext::ApplyStoreItem(const PlEventUnpacked& event) {
    m_contextNotify.Notify(&IContextNotify::OnStoreItem, *static_cast<const PlEvStoreItem*>(event.record));
}

// Key data (55) and event lists (56) go to the group's listeners as they came.
void CContext::ApplyGroupPackedData(const PlEventUnpacked& event) {
    CGroup* group = FindGroup(event.groupId);
    if (!group)
        return;
    DATA_CHECK_VOID(event.byteCount, "portal group data %u without bytes ignored", event.kind);
    // Any kind other than the key data is reported as an event list, so only those two kinds may
    // be sent here.
    if (event.kind == PL_EVENT_GROUP_APPDATA_KEYS)
        m_groupNotify.Notify(&IGroupNotify::OnAppDataKeyData, group, event.bytes, event.byteCount);
    else
        m_groupNotify.Notify(&IGroupNotify::OnEventList, group, event.bytes, event.byteCount);
}

// The board's value table becomes the windows' sessions (zero ones left out).
void CContext::ApplyBoardWindows(const PlEventUnpacked& event) {
    const auto& record = *static_cast<const PlEvBoardWindows*>(event.record);
    CLeaderboard* board = FindOrCreateLeaderboard(PlField(record.boardId));
    // Only the values are replaced; leaders and entry data already on the board stay.
    board->m_values.Clear();
    for (unsigned i = 0; i < record.windowCount; ++i) {
        if (record.windows[i].session)
            board->m_values.Add(record.windows[i].windowId, record.windows[i].session);
    }
}

// Keeps both directions of the link in step: a leader's standing and the board's leader list are
// added together. A repeated entry only changes the rank, so the board never lists a leader twice
// through here.
void CContext::SetStanding(CLeader* leader, CLeaderboard* board, uint32_t rank) {
    for (CLeader::Standing& standing : leader->m_boards) {
        if (standing.board == board) {
            standing.rank = rank;
            return;
        }
    }
    leader->m_boards.Add({board, rank});
    board->m_leaders.Add(leader);
}

void CContext::ApplyBoardEntry(const PlEventUnpacked& event) {
    const auto& record = *static_cast<const PlEvBoardEntry*>(event.record);
    CLeaderboard* board = FindLeaderboard(PlField(record.boardId));
    DATA_CHECK_VOID(board, "portal leaderboard entry for a board the model does not hold ignored");
    DATA_CHECK_VOID(record.leader, "portal leaderboard entry without its leader ignored");
    const PlLeaderInfo& info = *record.leader;
    // An entry may introduce a leader the model does not know yet, unlike entry app data, which
    // only looks one up.
    CLeader* leader = FindOrCreateLeader(
        info.leaderId, PlUtilFromNet(static_cast<ENetPortalLeaderType>(info.leaderType)), info.name);
    SetStanding(leader, board, record.rank);
}

// The entry's app data waits for the board's end to drop what did not come again.
void CContext::ApplyBoardEntryAppData(const PlEventUnpacked& event) {
    const auto& record = *static_cast<const PlEvBoardEntryAppData*>(event.record);
    CLeaderboard* board = FindLeaderboard(PlField(record.boardId));
    DATA_CHECK_VOID(board, "portal leaderboard entry data for a board the model does not hold ignored");
    CLeader* leader = FindLeader(PlField(record.leaderId));
    bool held = false;
    // Knowing the leader is not enough, as it may stand only on other boards; it must be listed on
    // this one.
    for (const CLeader* entry : board->m_leaders)
        held = held || entry == leader;
    DATA_CHECK_VOID(leader && held, "portal leaderboard entry data for an entry the board does not hold ignored");
    DATA_CHECK_VOID(record.entry, "portal leaderboard entry data without its entry ignored");
    RadUpdate update;
    // Empty strings become null in all three fields, so an absent and an empty part look alike to
    // ApplyUpdate. A key "k" with an empty subScope and value "7" gives name "k", a null scope and
    // value "7".
    update.name = record.entry->key && *record.entry->key ? record.entry->key : nullptr;
    update.scope = record.entry->subScope && *record.entry->subScope ? record.entry->subScope : nullptr;
    update.value = record.entry->value && *record.entry->value ? record.entry->value : nullptr;
    board->FindOrCreateEntryAppData(PlField(record.leaderId), PlField(record.subId))->ApplyUpdate(update);
}

void CContext::ApplyBoardEnd(const PlEventUnpacked& event) {
    const auto& record = *static_cast<const PlEvBoardEnd*>(event.record);
    CLeaderboard* board = FindLeaderboard(PlField(record.boardId));
    DATA_CHECK_VOID(board, "portal leaderboard end for a board the model does not hold ignored");
    // Flushes every entry's data, including data that got no update this time, and does so before
    // listeners are told the update has ended.
    for (auto& entry : board->m_entryData)
        entry.data->Flush();
    // Without a value no listener is called, but the flush and the possible deletion still take
    // place.
    if (record.value)
        m_contextNotify.Notify(&IContextNotify::OnLeaderboardUpdateEnd, PlField(record.value), board);
    // Comes last because the listeners above receive the board pointer; the board must not be
    // touched after this.
    if (board->CanDelete())
        DestroyLeaderboard(board);
}

}  // namespace PortalClient
