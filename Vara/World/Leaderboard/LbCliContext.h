#pragma once
// The leaderboard context: one client board per leaderboard definition (a
// content record of type 197), whose standings it fetches from the portal's
// ladder service through the portal client context. The game server stores
// per-board values and makes the client ask again (730, 731). Panels ask
// through LbClientContext and hear when a board arrived. One per client
// context thread, in property slot 44.
//
//   LbClient::LbClientContext()->RequestBoardDefault(def);   // OnBoardReceived later
//
// Everything runs on the client context thread.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Frame/WldMsg.h"

namespace LbClient {

// The definition's layout (ContentSchema); a ladder type other than 0, 1
// and 3 is fetched without a window.
using ContentSchema::CONTENT_TYPE_LEADERBOARD;
using ContentSchema::LEADERBOARD_DEF_BYTES;
using ContentSchema::LEADERBOARD_DEF_LADDER_TYPE;
constexpr uint32_t LADDER_TYPE_PERSONAL = 0;

class CLeaderboard;

class ILeaderboardContextNotify {
public:
    virtual ~ILeaderboardContextNotify() = default;
    // A ladder board of the board's definition arrived; reason: what asked
    // (0 the panels, 1 message 730, 731's own byte).
    virtual void OnBoardReceived(CLeaderboard* board, uint32_t reason) { (void)board, (void)reason; }
};

class CContext;

class CLeaderboard final : private PortalClient::IContextNotify {
public:
    CLeaderboard(CContext* context, const void* def);
    ~CLeaderboard();
    CLeaderboard(const CLeaderboard&) = delete;
    CLeaderboard& operator=(const CLeaderboard&) = delete;

    void GetFocus(Guid* out) const { *out = m_focus; }
    uint32_t GetFocusSubId() const { return m_focusSubId; }
    // What message 731 stored for the member; 0 for one it never named.
    uint32_t GetEntryValue(const Guid& member) const;
    const void* GetDef() const { return m_def; }
    const Guid& GetDefGuid() const { return m_defGuid; }
    // The last ladder board received (null before).
    PortalClient::CLeaderboard* GetLadderBoard() const { return m_board.Get(); }
    uint32_t GetValue() const { return m_value; }
    uint32_t GetPendingTransaction() const { return m_transaction; }

    // Asks the portal for the board (a request while one is pending
    // replaces it: only the newest answer counts).
    void Request(uint32_t reason, uint32_t include, const Guid* groupKey, uint32_t subId);
    void SetValue(uint32_t value) { m_value = value; }
    void SetEntryValue(const Guid& member, uint32_t value);

private:
    void Listen(bool on);
    void DropBoard();
    void OnLeaderboardUpdateEnd(uint32_t tag, PortalClient::CLeaderboard* board) override;
    void OnTransactionReply(uint32_t transactionId, const NetErrorInfo& reply) override;
    void OnContextDestroying() override;

    CContext* m_context;
    uint32_t m_transaction = 0;
    Guid m_focus = {};
    uint32_t m_focusSubId = 0;
    const void* m_def;
    Guid m_defGuid = {};
    PortalClient::TGuidTable<uint32_t> m_entries;
    // The board is held (counted) until the next one or the end.
    TWeakRef<PortalClient::CLeaderboard> m_board;
    uint32_t m_reason = 0;
    uint32_t m_value = 0;
    bool m_listening = false;
    PortalClient::CContext* m_portal = nullptr;
};

class CContext {
public:
    CContext() = default;
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    void AddNotify(ILeaderboardContextNotify* notify);
    void RemoveNotify(ILeaderboardContextNotify* notify);

    // The board of the definition, asked for centred on the group key (top
    // 5, 3 before, 3 after); null without a definition.
    CLeaderboard* RequestAround(const void* def, const Guid& groupKey, uint32_t subId);
    // The board asked for with (include) or without the user's friends and groups.
    CLeaderboard* RequestBoard(const void* def, uint32_t include);
    CLeaderboard* RequestBoardDefault(const void* def) { return RequestBoard(def, 1); }
    // The board of the definition's Guid, made on first use; null when the
    // Guid names no leaderboard definition.
    CLeaderboard* FindOrCreateBoard(const Guid& defGuid);
    CLeaderboard* FindBoard(const Guid& defGuid) const;
    unsigned BoardCount() const { return m_boards.Count(); }

    void NotifyBoardReceived(CLeaderboard* board, uint32_t reason);

private:
    PortalClient::TGuidTable<CLeaderboard*> m_boards;
    TWorldListeners<ILeaderboardContextNotify> m_listeners;
};

}  // namespace LbClient

constexpr unsigned PROP_SLOT_LEADERBOARD_CLIENT = 44;
using CLeaderboardContextSlot = TWorldContextSlot<LbClient::CContext, PROP_SLOT_LEADERBOARD_CLIENT>;
namespace LbClient {
inline CContext* LbClientContext() { return CLeaderboardContextSlot::Get(); }
}  // namespace LbClient

// Module 25 on the game channel. The client's 228 (no fields) is known to
// the channel but nothing sends it. From the server: 730 a board's value {board:
// 16 bytes, value: byte}, then the board is asked for again (reason 1); 731
// per-member values {board: 16 bytes, entries: at most 255 of {member: 16
// bytes, u32 (unread), value: byte}, reason: byte}, then the same.
constexpr uint32_t LEADERBOARD_MSG_MODULE = 25;
constexpr unsigned LEADERBOARD_ENTRIES_MAX = 255;

#pragma pack(push, 1)
struct LbMsgSrv730 {
    uint16_t msgId;
    Guid board;
    uint8_t value;
};
struct LbMsgSrv731_entry {
    Guid member;
    uint32_t unread;
    uint8_t value;
};
struct LbMsgSrv731 {
    uint16_t msgId;
    Guid board;
    uint8_t entriesCount;
    const LbMsgSrv731_entry* entries;
    uint8_t reason;
};
#pragma pack(pop)
static_assert(sizeof(LbMsgSrv730) == 19 && sizeof(LbMsgSrv731) == 28);

void LbCliContextStartup();
void LbCliMsgStartup();
