// The context's account, store, listing and tournament requests: each takes
// a transaction id, hands the request to the account requests of the hooks
// and returns the id at once; the answer comes back as a reply with the id.

#include "Vara/Portal/Cli/PlCliRequests.h"

#include "Core/Basics/Assert.h"
#include "Protocols/TrnSrch/TrnSrch.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Vara/Portal/Cli/PlCli.h"

namespace PortalClient {

namespace {

// The home region of the tournament searches: the home world's thousands,
// when that names a region.
uint32_t HomeRegion(uint32_t homeWorldId) {
    // Integer division drops the last three digits: world 2013 gives region 2, while 999 gives 0
    // and 10000 gives 10, which is out of range and becomes 0. A home world of 0, used when the
    // hook is missing, also ends as 0.
    const uint32_t region = homeWorldId / 1000;
    return region >= 1 && region <= 9 ? region : 0;
}

}  // namespace

// A tournament search: its answer is read into records.
uint32_t CContext::SendTournamentSearch(CInetMsgOut* msg) {
    // The id is taken and returned even when no account hook is set; nothing is sent then. The
    // other requests here that take their id from m_ids work the same way.
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.account)
        m_hooks.account->SendTournamentSearch(transactionId, msg);
    return transactionId;
}

// Passes on a message the caller has built, without looking into it. SendTournamentSearch ends in
// the same SendRecord unless the account requests override it.
uint32_t CContext::SendPortalRequest(CInetMsgOut* msg) {
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.account)
        m_hooks.account->SendRecord(transactionId, msg);
    return transactionId;
}

// The identifier travels beside the message and is not written into it here.
uint32_t CContext::SendAccountRequest(const Guid& identifier, CInetMsgOut* msg) {
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.account)
        m_hooks.account->SendAccountRecord(transactionId, identifier, msg);
    return transactionId;
}

// The board id is given separately so that an implementation can match the answer's records to the
// board; the default SendLadder ignores it and sends the message as a plain record.
uint32_t CContext::SendLadderRequest(const Guid& boardId, CInetMsgOut* msg) {
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.account)
        m_hooks.account->SendLadder(transactionId, boardId, msg);
    return transactionId;
}

uint32_t CContext::ResendMail() {
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.account)
        m_hooks.account->ResendMail(transactionId);
    return transactionId;
}

uint32_t CContext::ChangeMyLoginName(const char16_t* newLoginName, const char16_t* password, uint32_t passwordType) {
    const uint32_t transactionId = m_ids.Next();
    // The caller supplies only the new name; the current one comes from the login name hook. A
    // missing hook or null text is passed on as empty, so the account requests get no null strings
    // from here.
    const char16_t* oldName = m_hooks.loginName ? m_hooks.loginName() : nullptr;
    if (m_hooks.account)
        m_hooks.account->ChangeLoginName(transactionId, oldName ? oldName : u"", newLoginName ? newLoginName : u"",
                                         password ? password : u"", passwordType);
    return transactionId;
}

uint32_t CContext::PhoneRegisterStart(const char16_t* phoneNumber, uint32_t contactKind) {
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.account)
        m_hooks.account->PhoneRegisterStart(transactionId, phoneNumber ? phoneNumber : u"", contactKind);
    return transactionId;
}

uint32_t CContext::PhoneRegisterFinish(const char16_t* code) {
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.account)
        m_hooks.account->PhoneRegisterFinish(transactionId, code ? code : u"");
    return transactionId;
}

// Takes no transaction id and returns none, so a caller cannot match the answer to its call.
void CContext::GetOwnUserInfo() {
    if (m_hooks.account)
        m_hooks.account->GetOwnUserInfo();
}

uint32_t CContext::RequestLoginInfo() {
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.account)
        m_hooks.account->GetLoginInfo(transactionId);
    return transactionId;
}

// The buyer is always the client's own user id. The total price is the caller's figure and is
// passed on without being checked against the quantity.
uint32_t CContext::PurchaseStoreItem(const Guid& item, uint32_t quantity, uint32_t totalPrice, uint32_t asContent) {
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.account)
        m_hooks.account->PurchaseStoreItem(transactionId, GetClientUserId(), item, quantity, totalPrice, asContent);
    return transactionId;
}

uint32_t CContext::QueryStoreItems(uint32_t value) {
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.account)
        m_hooks.account->QueryStoreItems(transactionId, value, false);
    return transactionId;
}

// Differs from QueryStoreItems only in the extended flag.
uint32_t CContext::QueryStoreItemsEx(uint32_t value) {
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.account)
        m_hooks.account->QueryStoreItems(transactionId, value, true);
    return transactionId;
}

uint32_t CContext::QueryStoreItem(const Guid& item) {
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.account)
        m_hooks.account->QueryStoreItem(transactionId, item);
    return transactionId;
}

// The client's alias centre is put between b and c, so c arrives as the world id: ListChannels(5,
// 1001, 0, 0) asks for entry 5 in the client's centre and world 1001. Without a client there is no
// centre, and nothing is sent.
uint32_t CContext::ListChannels(uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
    const CUser* client = GetClientUser();
    if (!client)
        return 0;
    const uint32_t transactionId = m_ids.Next();
    if (m_hooks.account)
        m_hooks.account->ListChannels(transactionId, b, client->GetAliasCenter(), c, d, e);
    return transactionId;
}

// A missing world hook gives world 0.
uint32_t CContext::ListChannelsInCurrentWorld(uint32_t b) {
    return ListChannels(b, m_hooks.currentWorldId ? m_hooks.currentWorldId() : 0, 0, 0);
}

// The lookup goes through the transaction manager, which supplies the returned id, and not through
// the account hook. The check after the assertion repeats its condition so that an empty name
// still returns 0 where assertions do not stop the program.
uint32_t CContext::WatchUserByName(const char16_t* name, uint32_t flags) {
    ASSERTMSG(name && *name, "name && *name");
    if (!name || !*name)
        return 0;
    char16_t qualified[USER_NAME_CHARS];
    PlUtilMakeQualifiedUserName(name, qualified, USER_NAME_CHARS);
    return m_transactionMgr.LookupUser(qualified, Guid{}, flags);
}

// The null name tells the lookup to go by id; the zero id is refused for the same reason as the
// empty name in WatchUserByName.
uint32_t CContext::WatchGroupById(const Guid& groupId, uint32_t flags) {
    ASSERTMSG(!GuidIsZero(groupId), "!groupId.IsZero()");
    if (GuidIsZero(groupId))
        return 0;
    return m_transactionMgr.LookupGroup(nullptr, groupId, flags);
}

// A null role is sent as "none", which takes the user's role in the group away. No id is handed
// out because no reply follows.
void CContext::SetGroupMemberRole(const Guid& groupId, const Guid& userId, const CPlRole* role) {
    if (m_hooks.account)
        m_hooks.account->SetGroupRole(groupId, userId, role ? role->GetName() : u"none");
}

uint32_t CContext::InviteToGuildByName(const char16_t* userName) {
    Guid guild = {};
    // Panels offer the invite only to a player in a guild; one that left it
    // meanwhile sends nothing.
    if (!m_hooks.currentGuild || !m_hooks.currentGuild(&guild) || GuidIsZero(guild) || !userName || !*userName)
        return 0;
    return InviteToGroup(guild, Guid{}, userName);
}

// A zero user id is refused here, before InviteToGroup, which asserts that it gets a name or an
// id.
uint32_t CContext::InviteToGuildById(const Guid& userId) {
    Guid guild = {};
    if (!m_hooks.currentGuild || !m_hooks.currentGuild(&guild) || GuidIsZero(guild) || GuidIsZero(userId))
        return 0;
    return InviteToGroup(guild, userId, nullptr);
}

// ---- Tournament searches ----

uint32_t CContext::SearchTournaments(const uint32_t (&values)[14]) {
    // The values in the order of the search's elements.
    TrnSrchSearch search;
    // The five ranges arrive with their two values in the opposite order to the fields, so each
    // pair is swapped: with values[3] = 2 and values[4] = 8, reservedSlots becomes {8, 2}. The
    // three values before the pairs and the last one are taken straight.
    search.startIndex = values[0];
    search.limit = values[1];
    search.randomSeed = values[2];
    search.reservedSlots = {values[4], values[3]};
    search.respawnTime = {values[6], values[5]};
    search.scoreLimit = {values[8], values[7]};
    search.teamSize = {values[10], values[9]};
    search.timeLimit = {values[12], values[11]};
    search.respawnChoice = values[13];
    // The message lives on this stack frame, so whoever receives the pointer must be done with it
    // when the call returns. The same holds for the searches below.
    CInetMsgOut msg;
    TrnSrchRequestSearch(&msg, HomeRegion(m_hooks.homeWorldId ? m_hooks.homeWorldId() : 0), search);
    return SendTournamentSearch(&msg);
}

uint32_t CContext::SearchTournamentsByName(const char16_t* name, uint32_t startIndex, uint32_t count) {
    CInetMsgOut msg;
    TrnSrchRequestByName(&msg, HomeRegion(m_hooks.homeWorldId ? m_hooks.homeWorldId() : 0), name, startIndex, count);
    return SendTournamentSearch(&msg);
}

// The three values go into the configuration in the order given; only the home region is added.
uint32_t CContext::SearchTournamentsPaged(uint32_t kind, uint32_t startIndex, uint32_t limit) {
    CInetMsgOut msg;
    TrnSrchRequestByConfig(&msg, HomeRegion(m_hooks.homeWorldId ? m_hooks.homeWorldId() : 0),
                           {kind, startIndex, limit});
    return SendTournamentSearch(&msg);
}

uint32_t CContext::GetTournaments(const Guid* tournamentIds, unsigned count) {
    CInetMsgOut msg;
    // A null list is sent with count 0 whatever the caller passed, so the count never promises ids
    // that are not there.
    TrnSrchRequestBulkFind(&msg, HomeRegion(m_hooks.homeWorldId ? m_hooks.homeWorldId() : 0), tournamentIds,
                           tournamentIds ? count : 0);
    return SendTournamentSearch(&msg);
}

// With own false the owner is the zero id, not some other user; a search for a given owner goes
// through SearchTournamentsOfOwner.
uint32_t CContext::SearchTournamentsByOwner(bool own, uint32_t parts) {
    CInetMsgOut msg;
    TrnSrchRequestByOwner(&msg, HomeRegion(m_hooks.homeWorldId ? m_hooks.homeWorldId() : 0),
                          own ? GetClientUserId() : Guid{}, parts);
    return SendTournamentSearch(&msg);
}

uint32_t CContext::SearchTournamentsOfOwner(const Guid& ownerId, uint32_t parts) {
    CInetMsgOut msg;
    TrnSrchRequestByOwner(&msg, HomeRegion(m_hooks.homeWorldId ? m_hooks.homeWorldId() : 0), ownerId, parts);
    return SendTournamentSearch(&msg);
}

// Takes a search that is already filled in, so the ranges are used as they stand, without the
// swapping that SearchTournaments does.
uint32_t CContext::SearchTournamentsBy(const TrnSrchSearch& search) {
    CInetMsgOut msg;
    TrnSrchRequestSearch(&msg, HomeRegion(m_hooks.homeWorldId ? m_hooks.homeWorldId() : 0), search);
    return SendTournamentSearch(&msg);
}

}  // namespace PortalClient
