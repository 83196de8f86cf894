// The leaderboard context: boards fetched from the portal's ladder service,
// and the game server's messages 730 and 731.

#include "Vara/World/Leaderboard/LbCliContext.h"

#include <cstddef>
#include <cstring>

#include "Core/Platform/Common/MemNew.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalHelpers/PhLadder.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Net/NetCli.h"

namespace LbClient {

namespace {

// A board around a key: the top five, three before and three after.
constexpr uint32_t LB_FOCUS_TOP = 5;
constexpr uint32_t LB_FOCUS_BEFORE = 3;
constexpr uint32_t LB_FOCUS_AFTER = 3;
// A group board without a key: the first ten.
constexpr uint32_t LB_PAGE_LIMIT = 10;

// Copies the word out byte by byte, so the offset needs no alignment; the caller must make sure
// the record reaches four bytes past it.
uint32_t LbRecordWord(const void* record, uint32_t offset) {
    uint32_t word;
    std::memcpy(&word, static_cast<const uint8_t*>(record) + offset, sizeof word);
    return word;
}

}  // namespace

// Keeps the record by pointer, so it must outlive the board, but copies its Guid, which names the
// board in requests and is compared with the answer's.
CLeaderboard::CLeaderboard(CContext* context, const void* def) : m_context(context), m_def(def) {
    std::memcpy(&m_defGuid, static_cast<const uint8_t*>(def) + ContentSchema::RECORD_GUID, sizeof m_defGuid);
}

// Unregisters first, so that the portal holds no pointer to a destroyed listener, then gives back
// the counted ladder board.
CLeaderboard::~CLeaderboard() {
    Listen(false);
    DropBoard();
}

uint32_t CLeaderboard::GetEntryValue(const Guid& member) const {
    const uint32_t* value = m_entries.Get(member);
    return value ? *value : 0;
}

void CLeaderboard::SetEntryValue(const Guid& member, uint32_t value) { m_entries.Add(member, value); }

// Registers or unregisters this board with the portal; repeated calls with the same value do
// nothing. While m_listening is true, m_portal is not null.
void CLeaderboard::Listen(bool on) {
    if (on == m_listening)
        return;
    if (on) {
        m_portal = PortalClientContextGet();
        // Returns before the flag is set, so a later Request tries to register again.
        if (!m_portal)
            return;
        m_portal->RegisterContextNotify(this);
    } else if (m_portal) {
        m_portal->UnregisterContextNotify(this);
        m_portal = nullptr;
    }
    m_listening = on;
}

// Releases the one reference taken in OnLeaderboardUpdateEnd. The weak reference reads null once
// the portal's board is gone, and then there is nothing to release.
void CLeaderboard::DropBoard() {
    if (PortalClient::CLeaderboard* board = m_board.Get())
        board->Release();
    m_board.Clear();
}

// Registers for the portal's callbacks, builds a ladder request whose window depends on the
// definition's ladder type, sends it and keeps its transaction number. The result comes later
// through OnLeaderboardUpdateEnd. Without a portal nothing is sent.
void CLeaderboard::Request(uint32_t reason, uint32_t include, const Guid* groupKey, uint32_t subId) {
    // Cleared up front, so a request for a plain page, or one that stops early, does not leave the
    // previous key as the focus.
    m_focus = {};
    m_focusSubId = 0;
    if (!m_transaction)
        Listen(true);
    PortalClient::CContext* portal = m_listening ? m_portal : PortalClientContextGet();
    if (!portal)
        return;
    CInetMsgOut msg;
    CLadderRequest request(&msg, static_cast<int32_t>(NetVaraClientGetAccountNumber()), m_defGuid);
    request.AddPart(PH_BOARD_PART_NAME);
    request.AddPart(PH_BOARD_PART_RANK_GLOBAL);
    request.AddPart(PH_BOARD_PART_RATINGS);
    request.AddPart(PH_BOARD_PART_ENTRY_APP_DATA);
    const uint32_t ladderType = LbRecordWord(m_def, LEADERBOARD_DEF_LADDER_TYPE);
    // A personal board centres on the user and ignores groupKey; include matters in this branch
    // only.
    if (ladderType == LADDER_TYPE_PERSONAL) {
        const Guid user = portal->GetClientUserId();
        request.SetFocus(user, 0, PH_LEADER_USER, LB_FOCUS_TOP, LB_FOCUS_BEFORE, LB_FOCUS_AFTER);
        m_focus = user;
        if (include) {
            if (const PortalClient::CUser* client = portal->GetClientUser()) {
                request.AddFriendInclude(user);
                for (unsigned i = 0; i < client->GroupCount(); ++i)
                    if (const PortalClient::CGroup* group = client->GroupAt(i).group)
                        request.AddGroupInclude(group->GetGroupId());
            }
        }
    } else if (ladderType == 1 || ladderType == 3) {
        // RequestAround passes a pointer even for an empty key, so a zero Guid has to count as no
        // key and gets the first page.
        if (groupKey && !GuidIsZero(*groupKey)) {
            m_focus = *groupKey;
            m_focusSubId = subId;
            request.SetFocus(*groupKey, subId, PH_LEADER_GROUP, LB_FOCUS_TOP, LB_FOCUS_BEFORE, LB_FOCUS_AFTER);
        } else {
            request.SetPage(0, LB_PAGE_LIMIT);
        }
    }
    request.Build();
    // Overwriting the number is what drops an older request: if 7 was pending and this send
    // returns 8, an answer tagged 7 no longer matches. The reason is replaced with it, so
    // listeners hear the newest one.
    m_transaction = portal->SendLadderRequest(m_defGuid, &msg);
    m_reason = reason;
}

// Accepts only the answer to the pending transaction, takes a reference to its board and tells the
// context's listeners. An answer naming another board leaves the transaction pending.
void CLeaderboard::OnLeaderboardUpdateEnd(uint32_t tag, PortalClient::CLeaderboard* board) {
    if (!m_transaction || tag != m_transaction || !board)
        return;
    // Only this definition's board answers its request; another is the portal's fault.
    if (!DATA_CHECK_OK(GuidEqual(board->GetBoardId(), m_defGuid),
                       "leaderboard: the answer names another board than its definition; ignored"))
        return;
    // The request is closed before listeners are told, so one that calls Request from its callback
    // starts a fresh one.
    m_transaction = 0;
    Listen(false);
    // The same object can arrive again; its reference is already held, and a second AddRef would
    // have no matching Release in DropBoard.
    if (board != m_board.Get()) {
        DropBoard();
        board->AddRef();
        m_board.Set(board);
    }
    // Taken out and cleared before the notification, because a Request made inside it stores a new
    // reason that must survive.
    const uint32_t reason = m_reason;
    m_reason = 0;
    m_context->NotifyBoardReceived(this, reason);
}

// Ends the wait when the pending transaction gets its reply before a board: listeners are not told
// and the last board stays. After a received board the number is already 0, and the reply is
// ignored.
void CLeaderboard::OnTransactionReply(uint32_t transactionId, const NetErrorInfo&) {
    if (!m_transaction || transactionId != m_transaction)
        return;
    m_transaction = 0;
    Listen(false);
}

void CLeaderboard::OnContextDestroying() {
    // The portal's boards go with it: the weak reference reads null after.
    m_board.Clear();
    if (!m_transaction && !m_listening)
        return;
    m_transaction = 0;
    // Also forgets m_portal, so the next Request looks up the portal context anew instead of using
    // the destroyed one.
    Listen(false);
}

// The context owns its boards: pointers handed out by the Find and Request methods end here, and
// each board unregisters itself from the portal as it is deleted.
CContext::~CContext() {
    for (auto& entry : m_boards)
        MemDelete(entry.value);
    m_boards.Clear();
}

// A listener is held once however often it is added, so a single RemoveNotify takes it off.
void CContext::AddNotify(ILeaderboardContextNotify* notify) {
    if (notify && !m_listeners.IsRegistered(notify))
        m_listeners.Add(notify);
}

void CContext::RemoveNotify(ILeaderboardContextNotify* notify) {
    if (notify && m_listeners.IsRegistered(notify))
        m_listeners.Remove(notify);
}

CLeaderboard* CContext::FindBoard(const Guid& defGuid) const {
    CLeaderboard* const* board = m_boards.Get(defGuid);
    return board ? *board : nullptr;
}

// Returns the same board for a Guid for as long as the context lives. The type check keeps another
// kind of record from being read as a leaderboard definition; a failed lookup is not remembered,
// so a later call searches again.
CLeaderboard* CContext::FindOrCreateBoard(const Guid& defGuid) {
    if (CLeaderboard* board = FindBoard(defGuid))
        return board;
    const Content::CContext* content = ContentContext();
    const void* def = content ? content->FindByGuid(defGuid) : nullptr;
    if (!def || LbRecordWord(def, ContentSchema::RECORD_TYPE) != CONTENT_TYPE_LEADERBOARD)
        return nullptr;
    CLeaderboard* board = MemNew<CLeaderboard>(WldMemCategory(), this, def);
    m_boards.Add(defGuid, board);
    return board;
}

namespace {

Guid LbDefGuid(const void* def) {
    Guid guid = {};
    if (def)
        std::memcpy(&guid, static_cast<const uint8_t*>(def) + ContentSchema::RECORD_GUID, sizeof guid);
    return guid;
}

}  // namespace

// The returned board may still show older standings or none; the new ones are there when
// OnBoardReceived comes. The definition is found again by its Guid, so one absent from the current
// content gives null.
CLeaderboard* CContext::RequestAround(const void* def, const Guid& groupKey, uint32_t subId) {
    ASSERTMSG(def, "leaderboardDef");
    CLeaderboard* board = def ? FindOrCreateBoard(LbDefGuid(def)) : nullptr;
    if (board)
        board->Request(0, 0, &groupKey, subId);
    return board;
}

// No group key is passed, so a group board gets its first ten places.
CLeaderboard* CContext::RequestBoard(const void* def, uint32_t include) {
    ASSERTMSG(def, "leaderboardDef");
    CLeaderboard* board = def ? FindOrCreateBoard(LbDefGuid(def)) : nullptr;
    if (board)
        board->Request(0, include, nullptr, 0);
    return board;
}

void CContext::NotifyBoardReceived(CLeaderboard* board, uint32_t reason) {
    m_listeners.Notify(&ILeaderboardContextNotify::OnBoardReceived, board, reason);
}

}  // namespace LbClient

namespace {

// Field order and widths must match LbMsgSrv730, to which the handler casts the record: 2 + 16 + 1
// = 19 bytes.
constinit MsgFieldDef s_lbSrv730[] = {MsgId(730), MsgField(MP_BYTE16), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_lbSrv731_entry[] = {MsgField(MP_BYTE16), MsgField(MP_DWORD), MsgField(MP_BYTE), MsgEnd()};
// The array field fills both the count byte and the entries pointer of LbMsgSrv731: 2 + 16 + 1 + 8
// + 1 = 28 bytes.
constinit MsgFieldDef s_lbSrv731[] = {MsgId(731), MsgField(MP_BYTE16),
                                      MsgField(MP_ARRAY_VAR_SMALL, LEADERBOARD_ENTRIES_MAX, s_lbSrv731_entry),
                                      MsgField(MP_BYTE), MsgEnd()};
// The module's one client message: 228, no fields (the boards never send it).
constinit MsgFieldDef s_lbCli228[] = {MsgId(228), MsgEnd()};
MsgFieldDef* const LEADERBOARD_SENDS[] = {s_lbCli228};

// Creates the board if no panel has asked for it yet, so values sent early by the server are kept.
LbClient::CLeaderboard* LbMessageBoard(uint16_t msgId, const Guid& defGuid) {
    LbClient::CContext* context = LbClient::LbClientContext();
    if (!WLD_MSG_CHECK(context, msgId, "LbClientContext"))
        return nullptr;
    // A board the content does not define cannot be asked for: the message goes.
    LbClient::CLeaderboard* board = context->FindOrCreateBoard(defGuid);
    return WLD_MSG_CHECK(board, msgId, "leaderboardDef") ? board : nullptr;
}

// A Guid of a packed record, copied out (the record keeps it unaligned).
Guid LbGuidAt(const void* record, size_t offset) {
    Guid guid;
    std::memcpy(&guid, static_cast<const uint8_t*>(record) + offset, sizeof guid);
    return guid;
}

void RecvBoardValue(const void* record) {
    const auto* msg = static_cast<const LbMsgSrv730*>(record);
    LbClient::CLeaderboard* board = LbMessageBoard(msg->msgId, LbGuidAt(record, offsetof(LbMsgSrv730, board)));
    if (!board)
        return;
    board->SetValue(msg->value);
    // Without a group key this replaces a pending RequestAround on the same board and clears its
    // focus.
    board->Request(1, 1, nullptr, 0);
}

void RecvBoardEntries(const void* record) {
    const auto* msg = static_cast<const LbMsgSrv731*>(record);
    // A null array is fine with a count of 0: nothing is stored, but the board is still asked for
    // again.
    if (!WLD_MSG_CHECK(msg->entries || !msg->entriesCount, msg->msgId, "message.entries"))
        return;
    LbClient::CLeaderboard* board = LbMessageBoard(msg->msgId, LbGuidAt(record, offsetof(LbMsgSrv731, board)));
    if (!board)
        return;
    // Members the message does not name keep their earlier values, as the table is not cleared
    // first.
    for (unsigned i = 0; i < msg->entriesCount; ++i)
        board->SetEntryValue(LbGuidAt(&msg->entries[i], offsetof(LbMsgSrv731_entry, member)), msg->entries[i].value);
    // The server's byte travels through m_reason to the listeners: a 2 here arrives as reason 2 in
    // OnBoardReceived.
    board->Request(msg->reason, 1, nullptr, 0);
}

constexpr WldMsgEntry LEADERBOARD_MESSAGES[] = {
    {730, s_lbSrv730, sizeof(LbMsgSrv730), &RecvBoardValue},
    {731, s_lbSrv731, sizeof(LbMsgSrv731), &RecvBoardEntries},
};

}  // namespace

void LbCliContextStartup() { CLeaderboardContextSlot::Register(); }

// Both counts are taken from the tables, so an added row is registered without a change here.
void LbCliMsgStartup() {
    WldMsgRegister(LEADERBOARD_MSG_MODULE, LEADERBOARD_MESSAGES, sizeof LEADERBOARD_MESSAGES / sizeof *LEADERBOARD_MESSAGES,
                   LEADERBOARD_SENDS, sizeof LEADERBOARD_SENDS / sizeof *LEADERBOARD_SENDS);
}
