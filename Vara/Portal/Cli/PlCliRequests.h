#pragma once
// The account, store, channel-listing and tournament requests that the
// portal client context passes on (the channel, contact and group requests
// are IPlCliPortalRequests). Each request carries the transaction id the
// context handed out; its answer comes back as a reply with that id, and
// what a reply carries besides (the login information, store items, a
// channel listing, the password age) arrives as records of its own.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"

class CInetMsgOut;

namespace PortalClient {

// Contact kinds of a phone registration (others go out as "Invalid").
enum PlPhoneContact : uint32_t {
    PL_PHONE_CONTACT_CALL = 0,
    PL_PHONE_CONTACT_SMS = 1,
};

class IPlCliAccountRequests {
public:
    // A request message built elsewhere, sent as it stands.
    virtual void SendRecord(uint32_t transactionId, CInetMsgOut* msg) = 0;
    // The same, with the 16-byte identifier the request belongs to.
    virtual void SendAccountRecord(uint32_t transactionId, const Guid& identifier, CInetMsgOut* msg) = 0;
    virtual void ResendMail(uint32_t transactionId) = 0;
    // The account's login name changes from oldName to newName; the password
    // proves it (the implementation wipes its copies).
    virtual void ChangeLoginName(uint32_t transactionId, const char16_t* oldName, const char16_t* newName,
                                 const char16_t* password, uint32_t passwordType) = 0;
    virtual void PhoneRegisterStart(uint32_t transactionId, const char16_t* phoneNumber, uint32_t contactKind) = 0;
    virtual void PhoneRegisterFinish(uint32_t transactionId, const char16_t* code) = 0;
    // The account's own user information; its only answer is the password
    // age (no reply).
    virtual void GetOwnUserInfo() = 0;
    // The login information (authentication type, phone).
    virtual void GetLoginInfo(uint32_t transactionId) = 0;
    virtual void PurchaseStoreItem(uint32_t transactionId, const Guid& userId, const Guid& item, uint32_t quantity,
                                   uint32_t totalPrice, uint32_t asContent) = 0;
    // A store query for the category value; each item found arrives as a
    // store item record. The extended form asks the same search (the two
    // forms differ only for the panels that make them).
    virtual void QueryStoreItems(uint32_t transactionId, uint32_t value, bool extended) = 0;
    // The same search for the one item (its record arrives the same way).
    virtual void QueryStoreItem(uint32_t transactionId, const Guid& item) = 0;
    // The channel listing of group finding: entry b in the centre and world.
    virtual void ListChannels(uint32_t transactionId, uint32_t b, uint32_t center, uint32_t worldId, uint32_t d,
                              uint32_t e) = 0;
    // The member's role in the group ("none" without one); no reply follows.
    virtual void SetGroupRole(const Guid& groupId, const Guid& userId, const char16_t* role) = 0;
    // A ladder query (built with CLadderRequest) for the board: the board's
    // windows, entries and end arrive as records, the end carrying the
    // transaction id, before the reply.
    virtual void SendLadder(uint32_t transactionId, const Guid& boardId, CInetMsgOut* msg) {
        (void)boardId;
        SendRecord(transactionId, msg);
    }
    // A custom-server search: its answer's records (search begin, servers,
    // lists, end, all naming the transaction id) arrive before the reply.
    virtual void SendTournamentSearch(uint32_t transactionId, CInetMsgOut* msg) { SendRecord(transactionId, msg); }

protected:
    ~IPlCliAccountRequests() = default;
};

}  // namespace PortalClient
