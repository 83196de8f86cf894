// Login transactions: the pending list and its pump, cancellation, the
// reply routing, and the request types other than the account login and
// the game join.

#include <cstddef>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Net/NetAuthMsg.h"
#include "Vara/Net/NetInt.h"

namespace {

// The link sits at a fixed place of the transaction, after its virtual
// table pointer: offsetof works for it, which the compiler only warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constinit TListDeclare<GcTrans, offsetof(GcTrans, m_link)> s_pending;
#pragma GCC diagnostic pop
// Last id handed out. Zero is skipped when the counter wraps, because the game module's s_transId
// uses 0 for "no join".
constinit uint32_t s_lastTransId = 0;

// Request types fill the low 16 bits of m_kind, with the GC_KIND flags combined above them.
// GcTransCancel depends on this split, so a new type must fit in 16 bits and differ from the
// others.
constexpr uint32_t TYPE_UPLOAD_CONFIG = 11;
constexpr uint32_t TYPE_SET_HOME_WORLD = 12;
constexpr uint32_t TYPE_CHANGE_WORLD = 14;
constexpr uint32_t TYPE_DELETE_CHARACTER = 16;
constexpr uint32_t TYPE_REQUEST_SERVER = 19;
constexpr uint32_t TYPE_SELECT_CHARACTER = 21;
constexpr uint32_t TYPE_RENAME_CHARACTER = 23;
constexpr uint32_t TYPE_REFRESH_CHARACTERS = 24;
constexpr uint32_t TYPE_NAME_CHANGE = 32;

// The line argument is a fixed number chosen at the call, not the real source line. It tells apart
// failures that share an error, such as 524 and 528 under error 7.
NetErrorInfo Err(uint16_t error, uint16_t line) { return {error, NET_PRODUCT_CLIENT, NET_MODULE_TRANSACTIONS, line}; }

// The game connection has no id to report, so it yields 0 every time. The id comparison in Step
// therefore always matches for game transactions, and only the status can end their wait.
NetErrorInfo ConnectionStatus(const GcTrans* trans, uint32_t* connectionId) {
    switch (trans->m_protocol) {
        case MSG_PROTOCOL_LOGIN:
            return GcAuthGetStatus(connectionId);
        case MSG_PROTOCOL_GAME:
            *connectionId = 0;
            return GcVaraCmdGetStatus();
        default:
            ASSERT_NO_VALID_CASE(trans->m_protocol);
            return Err(7, 0);
    }
}

// One step; false when the transaction waits.
bool Step(GcTrans* trans) {
    // A true return must come with a new m_state or an error in m_errInfo, since Process loops on
    // it. A false return leaves the transaction as it is, to be tried again at the next pump.
    switch (trans->m_state) {
        case GC_TRANS_NEW:
            // A refused start keeps the state at GC_TRANS_NEW, so OnStart runs again at each pump.
            // The game join uses this to wait for the previous connection to go away.
            if (!trans->OnStart())
                return false;
            trans->m_state = GC_TRANS_WAIT_CONNECTION;
            return true;
        case GC_TRANS_WAIT_CONNECTION: {
            uint32_t connectionId = 0;
            const NetErrorInfo status = ConnectionStatus(trans, &connectionId);
            if (status.error == NET_PENDING)
                return false;
            if (status.error) {
                trans->m_errInfo = status;
                return true;
            }
            // Remembered so that the reply state can tell whether the request's own connection is
            // still the current one.
            trans->m_connectionId = connectionId;
            trans->Send();
            trans->m_state = GC_TRANS_WAIT_REPLY;
            return true;
        }
        // The reply does not arrive here: GcTransFinish moves the state to GC_TRANS_DONE from the
        // receive side. This state only watches the connection. The same id without an error keeps
        // waiting, a new id gives 524, a connection that is pending again gives 528, and any other
        // error is passed on.
        case GC_TRANS_WAIT_REPLY: {
            uint32_t connectionId = 0;
            const NetErrorInfo status = ConnectionStatus(trans, &connectionId);
            if (!status.error) {
                if (connectionId == trans->m_connectionId)
                    return false;
                // The reply cannot come on another connection.
                trans->m_errInfo = Err(7, 524);
            } else if (status.error == NET_PENDING) {
                trans->m_errInfo = Err(7, 528);
            } else {
                trans->m_errInfo = status;
            }
            return true;
        }
        default:
            return true;
    }
}

// Runs one transaction until it waits or ends, by an error or by GC_TRANS_DONE. An error set from
// outside, as by GcTransCancel, ends it before any further step. Once ended, the transaction is
// deleted, so the caller may compare the pointer afterwards but not use it.
void Process(GcTrans* trans) {
    while (!trans->m_errInfo.error && trans->m_state != GC_TRANS_DONE) {
        const uint32_t oldState = trans->m_state;
        if (!Step(trans))
            return;
        const NetErrorInfo m_errInfo = trans->m_errInfo;
        const uint32_t m_state = trans->m_state;
        // A step that returned true without either change would repeat forever.
        ASSERT(m_errInfo.error || (m_state != oldState));
    }
    // Read before OnComplete, which is free to change the transaction. Error 14 asks for a login
    // state update even when the kind lacks GC_KIND_UPDATE_LOGIN.
    const bool accountGone = trans->m_errInfo.error == 14;
    trans->OnComplete();
    // Read after the completion: a retried account login takes its update back.
    const bool update = accountGone || (trans->m_kind & GC_KIND_UPDATE_LOGIN);
    // Deleting also unlinks, so the transaction is already off the pending list when the login
    // state update below runs. During OnComplete it was still linked.
    MemDelete(trans);
    if (update)
        NetVaraClientUpdateLoginState();
}

// The event's size is that of the static type P. Passing a different struct changes what the
// receiver gets without a compile error.
template <class P>
void Post(uint32_t subType, const P& payload) {
    GcPostNetEvent(subType, 0, &payload, sizeof payload);
}

// A request whose completion posts just its error.
class CGcErrorOnlyTrans : public GcTrans {
public:
    // The type number identifies the request for cancellation, while subType is the event posted
    // when it ends.
    CGcErrorOnlyTrans(uint32_t type, uint32_t subType) : GcTrans(GC_KIND_LOGIN | type, MSG_PROTOCOL_LOGIN), m_subType(subType) {}
    void OnComplete() override { Post(m_subType, m_errInfo); }

private:
    uint32_t m_subType;
};

class CGcUploadConfig final : public GcTrans {
public:
    // The bytes are copied because the upload may wait behind other transactions or for the
    // connection, long after the caller's buffer is gone.
    CGcUploadConfig(uint32_t bytes, const void* data) : GcTrans(GC_KIND_LOGIN | TYPE_UPLOAD_CONFIG, MSG_PROTOCOL_LOGIN) {
        m_data.Assign(static_cast<const uint8_t*>(data), bytes);
    }
    void Send() override {
        const GcAuthMsgUpload msg = {AUTH_CLI_UPLOAD_CONFIG, m_transId, static_cast<uint16_t>(m_data.Count()),
                                     m_data.Data()};
        GcAuthSend(sizeof msg, &msg);
    }
    // Refused, or the connection went before the answer: the server may
    // still hold older bytes. The client context hears the result either way.
    void OnComplete() override {
        if (m_errInfo.error)
            GcAccountConfigUnsaved();
        // The second field is 1 when GcTransFinish recorded an answer, even a refusal. A
        // connection failure or a cancellation while still waiting leaves it 0.
        Post(NET_EVENT_CONFIG_UPLOADED, NetConfigUploadResult{m_errInfo, m_state == GC_TRANS_DONE ? 1u : 0u});
    }

private:
    TArray<uint8_t> m_data;
};

// Serves two requests, told apart by Type(). The visit flag is sent only with the home world; a
// world change is created with 0.
class CGcWorldTrans final : public GcTrans {
public:
    CGcWorldTrans(uint32_t type, uint32_t worldId, uint8_t visit)
        : GcTrans(GC_KIND_LOGIN | type, MSG_PROTOCOL_LOGIN), m_worldId(worldId), m_visit(visit) {}
    void Send() override {
        if (Type() == TYPE_SET_HOME_WORLD) {
            const GcAuthMsgHomeWorld msg = {AUTH_CLI_SET_HOME_WORLD, m_transId, m_worldId, m_visit};
            GcAuthSend(sizeof msg, &msg);
        } else {
            const GcAuthMsgChangeWorld msg = {AUTH_CLI_CHANGE_WORLD, m_transId, m_worldId,
                                              GcAccountWorldValue2(m_worldId)};
            GcAuthSend(sizeof msg, &msg);
        }
    }
    void OnComplete() override {
        // The flag is true for a world change and for a home world set without visit. Setting the
        // home world with visit 1 passes false.
        if (!m_errInfo.error)
            GcAccountSetWorlds(m_worldId, Type() == TYPE_CHANGE_WORLD || !m_visit);
        // A world change refused because the account was logged out elsewhere
        // shows as the logged-in change, not as a failed change.
        if (m_errInfo.error == 58 && GcAccountTakeLogoutReasonIs1032()) {
            NetVaraClientUpdateLoginState();
            return;
        }
        Post(NET_EVENT_WORLD_CHANGED, m_errInfo);
    }

private:
    uint32_t m_worldId;
    uint8_t m_visit;
};

// Delete, select and rename share this class. Both switches treat any type other than delete and
// select as a rename, so a new type needs its own case in each.
class CGcNameTrans final : public GcTrans {
public:
    // Names are copied, as sending may happen much later, and a null name becomes an empty one.
    // For a rename the new name comes first and the old one second.
    CGcNameTrans(uint32_t type, const char16_t* name, const char16_t* otherName = nullptr)
        : GcTrans(GC_KIND_LOGIN | type, MSG_PROTOCOL_LOGIN) {
        StrCopy(m_name, name ? name : u"", NET_CHARACTER_NAME_CHARS);
        StrCopy(m_other, otherName ? otherName : u"", NET_CHARACTER_NAME_CHARS);
    }
    void Send() override {
        switch (Type()) {
            case TYPE_DELETE_CHARACTER: {
                // Done at sending rather than on success, so a refused deletion does not bring the
                // account's character back here.
                GcAccountClearCharacterIf(m_name);
                const GcAuthMsgName msg = {AUTH_CLI_DELETE_CHARACTER, m_transId, m_name};
                GcAuthSend(sizeof msg, &msg);
                break;
            }
            case TYPE_SELECT_CHARACTER: {
                // The account's character is reset before the request goes out and is set again in
                // OnComplete only if the selection succeeded.
                GcAccountSetCharacter(u"", Guid());
                const GcAuthMsgName msg = {AUTH_CLI_SELECT_CHARACTER, m_transId, m_name};
                GcAuthSend(sizeof msg, &msg);
                break;
            }
            default: {
                // Rename: m_name is the new name, m_other the old one.
                const GcAuthMsgRename msg = {AUTH_CLI_RENAME_CHARACTER, m_transId, m_other, m_name};
                GcAuthSend(sizeof msg, &msg);
                break;
            }
        }
    }
    void OnComplete() override {
        switch (Type()) {
            case TYPE_DELETE_CHARACTER: {
                // The account module is brought up to date before the event is posted, so that
                // whoever handles the event finds the deletion already applied. The other two
                // cases keep the same order.
                if (!m_errInfo.error)
                    GcAccountCharacterDeleted(m_name);
                NetCharacterResult result = {m_errInfo, {}};
                StrCopy(result.name, m_name, NET_CHARACTER_NAME_CHARS);
                Post(NET_EVENT_CHARACTER_DELETED, result);
                break;
            }
            case TYPE_SELECT_CHARACTER: {
                // The guid comes from the account module, not from this transaction, and is put in
                // the result on failure too.
                NetSelectResult result = {m_errInfo, {}, GcAccountSelectedGuid(), {}};
                if (!m_errInfo.error)
                    GcAccountCharacterSelected(m_name, GcAccountSelectedGuid());
                StrCopy(result.name, m_name, NET_CHARACTER_NAME_CHARS);
                Post(NET_EVENT_CHARACTER_SELECTED, result);
                break;
            }
            default: {
                if (!m_errInfo.error)
                    GcAccountCharacterRenamed(m_other, m_name);
                NetRenameResult result = {m_errInfo, {}, {}};
                StrCopy(result.newName, m_name, NET_CHARACTER_NAME_CHARS);
                StrCopy(result.oldName, m_other, NET_CHARACTER_NAME_CHARS);
                Post(NET_EVENT_CHARACTER_RENAMED, result);
                break;
            }
        }
    }

private:
    char16_t m_name[NET_CHARACTER_NAME_CHARS];
    char16_t m_other[NET_CHARACTER_NAME_CHARS];
};

class CGcRefresh final : public CGcErrorOnlyTrans {
public:
    CGcRefresh() : CGcErrorOnlyTrans(TYPE_REFRESH_CHARACTERS, NET_EVENT_CHARACTERS_REFRESHED) {
        // The list is emptied when the request is created, not when it succeeds, so old entries
        // are gone even while the request still waits its turn.
        GcAccountClearCharacters();
    }
    void Send() override {
        const GcAuthMsgValue msg = {AUTH_CLI_REFRESH_CHARACTERS, m_transId};
        GcAuthSend(sizeof msg, &msg);
    }
};

class CGcNameChange final : public GcTrans {
public:
    CGcNameChange(uint32_t value, const char16_t* name)
        : GcTrans(GC_KIND_LOGIN | TYPE_NAME_CHANGE, MSG_PROTOCOL_LOGIN), m_value(value) {
        // The 32 is the length of m_name. It has to change together with the member and with the
        // copy in OnComplete.
        StrCopy(m_name, name ? name : u"", 32);
    }
    void Send() override {
        const GcAuthMsgNameChange msg = {AUTH_CLI_NAME_CHANGE, m_transId, m_value, m_name};
        GcAuthSend(sizeof msg, &msg);
    }
    void OnComplete() override {
        NetNameChangeResult result = {m_errInfo, m_value, {}};
        StrCopy(result.name, m_name, 32);
        Post(NET_EVENT_NAME_CHANGE, result);
    }

private:
    uint32_t m_value;
    char16_t m_name[32];
};

// Asks the login server for a game server. An offer fills in the answer and finishes the
// transaction; a ready message only posts an event and may come in any state. GC_KIND_GAME in its
// kind lets a newer server request or join cancel it.
class CGcRequestServer final : public GcTrans {
public:
    CGcRequestServer(const uint32_t (&values)[5], const Guid& character, const uint8_t (&joinData)[NET_JOIN_DATA_BYTES])
        : GcTrans(GC_KIND_LOGIN | GC_KIND_GAME | TYPE_REQUEST_SERVER, MSG_PROTOCOL_LOGIN), m_character(character) {
        std::memcpy(m_values, values, sizeof m_values);
        std::memcpy(m_joinData, joinData, sizeof m_joinData);
    }
    void Send() override {
        GcAuthMsgRequestServer msg = {AUTH_CLI_REQUEST_SERVER, m_transId, {}, {}, {}};
        std::memcpy(msg.values, m_values, sizeof m_values);
        std::memcpy(msg.character, &m_character, sizeof m_character);
        std::memcpy(msg.joinData, m_joinData, sizeof m_joinData);
        GcAuthSend(sizeof msg, &msg);
    }
    void OnServerAddress(uint32_t value, const NetAddress& address) override {
        // The value is passed on in both the ready and the done event; it stays 0 if no address
        // was reported.
        m_addressValue = value;
        m_serverAddress = address;
    }
    void OnComplete() override {
        NetServerRequestResult result = {};
        result.error = m_errInfo;
        std::memcpy(result.values, m_values, sizeof m_values);
        result.character = m_character;
        result.offered = m_offered;
        result.addressValue = m_addressValue;
        result.lastValue = m_lastValue;
        Post(NET_EVENT_SERVER_REQUEST_DONE, result);
    }
    // Takes over the server's answer. m_values[0] keeps what the caller asked for, and the offer's
    // values overwrite the entries from index 1 on.
    void Offer(const GcAuthSrvOffer& msg) {
        // The record is packed: its words are copied, never read in place.
        std::memcpy(m_values + 1, msg.values, sizeof msg.values);
        std::memcpy(&m_offered, reinterpret_cast<const uint8_t*>(&msg) + offsetof(GcAuthSrvOffer, address),
                    sizeof m_offered);
        m_lastValue = msg.lastValue;
    }
    // Posts the values as they stand: the caller's own before an offer, the offered ones after it.
    // The transaction goes on, so a repeated ready message posts again.
    void Ready() const {
        NetServerRequestReady ready = {{0, NET_PRODUCT_CLIENT, NET_MODULE_TRANSACTIONS, 1834}, {}, m_addressValue,
                                       m_character};
        std::memcpy(ready.values, m_values, sizeof ready.values);
        Post(NET_EVENT_SERVER_REQUEST_READY, ready);
    }

private:
    uint32_t m_values[5];
    Guid m_character;
    uint8_t m_joinData[NET_JOIN_DATA_BYTES];
    NetAddress m_offered;
    NetAddress m_serverAddress;
    uint32_t m_addressValue = 0;
    uint32_t m_lastValue = 0;
};

// The type test is what makes the cast valid: only CGcRequestServer is created with
// TYPE_REQUEST_SERVER. With waitingOnly set, a request that is not yet sent or already answered is
// passed over.
CGcRequestServer* FindRequest(uint32_t transId, bool waitingOnly) {
    for (GcTrans* trans = s_pending.Head(); trans; trans = s_pending.Next(trans)) {
        if (trans->m_transId == transId && trans->Type() == TYPE_REQUEST_SERVER &&
            (!waitingOnly || trans->m_state == GC_TRANS_WAIT_REPLY))
            return static_cast<CGcRequestServer*>(trans);
    }
    return nullptr;
}

}  // namespace

// Construction alone queues the transaction, and the pending list then owns it. That is why
// callers ignore the pointer from MemNew and just call GcTransPump.
GcTrans::GcTrans(uint32_t kind, uint32_t protocol) : m_kind(kind), m_protocol(protocol) {
    uint32_t id = ++s_lastTransId;
    // After id 0xFFFFFFFF the increment gives 0, so the count restarts at 1.
    if (!id)
        id = s_lastTransId = 1;
    m_transId = id;
    s_pending.InsertTail(this);
}

// Unlinking here lets MemDelete alone take a transaction off the list. The loops in GcTransPump
// and GcTransDestroyAll need this to advance.
GcTrans::~GcTrans() { m_link.Unlink(); }

// The default start, for login transactions only; the game join overrides it. The datacenter
// selection is made under the network lock.
bool GcTrans::OnStart() {
    ASSERT(m_protocol == MSG_PROTOCOL_LOGIN);
    NetState& net = Net();
    CCriticalSectionScope scope(net.lock);
    GcAuthSelectDatacenter(NET_DATACENTER_NONE);
    return true;
}

// Works strictly in order of creation. Only the head is processed, and while it waits nothing
// behind it starts: a select queued after a delete is not sent until the delete has completed. An
// unchanged head means it is waiting, so the pump stops.
void GcTransPump() {
    while (GcTrans* head = s_pending.Head()) {
        Process(head);
        if (s_pending.Head() == head)
            return;
    }
}

// Only marks the matching transactions; the next pump completes and deletes them, so the list does
// not change during this walk. The mask's upper half matches any shared kind flag, its lower half
// one exact type. Mask 21 thus ends only character selections, with 401, while GC_KIND_GAME ends
// joins and server requests, with 399.
void GcTransCancel(uint32_t mask) {
    for (GcTrans* trans = s_pending.Head(); trans; trans = s_pending.Next(trans)) {
        if (trans->m_kind & mask & 0xFFFF0000u)
            trans->m_errInfo = Err(1, 399);
        else if (trans->Type() == (mask & 0xFFFFu))
            trans->m_errInfo = Err(1, 401);
    }
    // This flag also leaves the game server itself, whether or not any transaction matched.
    if (mask & GC_KIND_LEAVE)
        NetVaraClientLeaveVara();
}

// Only a transaction that has sent its request can match. A second reply, or one for a transaction
// already deleted, gets null.
GcTrans* GcTransFindWaiting(uint32_t transactionId) {
    for (GcTrans* trans = s_pending.Head(); trans; trans = s_pending.Next(trans)) {
        if (trans->m_transId == transactionId && trans->m_state == GC_TRANS_WAIT_REPLY)
            return trans;
    }
    return nullptr;
}

// Records the answer but does not complete anything: OnComplete and the deletion follow in the
// pump, so the transaction is still valid after this call. Returns true only if a waiting
// transaction was found and the answer carries no error.
bool GcTransFinish(uint32_t transactionId, const NetErrorInfo& errInfo) {
    GcTrans* trans = GcTransFindWaiting(transactionId);
    if (!trans)
        return false;
    trans->m_state = GC_TRANS_DONE;
    trans->m_errInfo = errInfo;
    return !errInfo.error;
}

// Deletes without calling OnComplete, so no results are posted. The head is read afresh each time
// because every deletion unlinks it.
void GcTransDestroyAll() {
    while (GcTrans* trans = s_pending.Head())
        MemDelete(trans);
}

bool GcRecvServerOffer(const GcAuthSrvOffer& msg) {
    // Restricted to waiting requests, so a second offer cannot overwrite one already accepted. An
    // unmatched id is ignored and still returns true.
    if (CGcRequestServer* request = FindRequest(msg.transId, true)) {
        request->Offer(msg);
        GcTransFinish(msg.transId, {0, 0, 0, 0});
    }
    return true;
}

bool GcRecvServerReady(const GcAuthSrvReady& msg) {
    // Any state is accepted here, as the ready message does not end the request.
    if (const CGcRequestServer* request = FindRequest(msg.transId, false))
        request->Ready();
    return true;
}

void NetVaraClientSetHomeWorld(uint32_t worldId, uint8_t visit) {
    MemNew<CGcWorldTrans>(MemCategoryGetVara(), TYPE_SET_HOME_WORLD, worldId, visit);
    GcTransPump();
}

void NetVaraClientChangeWorld(uint32_t worldId) {
    MemNew<CGcWorldTrans>(MemCategoryGetVara(), TYPE_CHANGE_WORLD, worldId, uint8_t{0});
    GcTransPump();
}

void NetVaraClientDeleteCharacter(const char16_t* name) {
    MemNew<CGcNameTrans>(MemCategoryGetVara(), TYPE_DELETE_CHARACTER, name, nullptr);
    GcTransPump();
}

void NetVaraClientSelectCharacter(const char16_t* name) {
    MemNew<CGcNameTrans>(MemCategoryGetVara(), TYPE_SELECT_CHARACTER, name, nullptr);
    GcTransPump();
}

void NetVaraClientRenameCharacter(const char16_t* oldName, const char16_t* newName) {
    // The names are swapped on purpose: the constructor takes the new name first.
    MemNew<CGcNameTrans>(MemCategoryGetVara(), TYPE_RENAME_CHARACTER, newName, oldName);
    GcTransPump();
}

void NetVaraClientRefreshCharacters() {
    MemNew<CGcRefresh>(MemCategoryGetVara());
    GcTransPump();
}

void NetVaraClientRequestNameChange(uint32_t value, const char16_t* name) {
    MemNew<CGcNameChange>(MemCategoryGetVara(), value, name);
    GcTransPump();
}

void NetVaraClientRequestVaraServer(const uint32_t (&values)[5], const Guid& character, const char16_t* name,
                                    const uint8_t (&joinData)[NET_JOIN_DATA_BYTES]) {
    // Must come before the new request is created, which has GC_KIND_GAME too and would otherwise
    // be cancelled with the old ones. The pump below then completes the cancelled ones as it
    // reaches them, ahead of the new request.
    GcTransCancel(GC_KIND_GAME);
    GcAccountSetCharacter(name, character);
    MemNew<CGcRequestServer>(MemCategoryGetVara(), values, character, joinData);
    GcTransPump();
}

void NetVaraClientCancelType(uint32_t type) {
    // The upper half is cleared so that a type number can never match kind flags or trigger
    // GC_KIND_LEAVE.
    GcTransCancel(type & 0xFFFF);
    GcTransPump();
}

// Notices and the account option are no transactions: they have no id, wait for no reply and post
// no event. Without an active login connection they are dropped, not queued.
void NetVaraClientSendNotice30() {
    if (GcAuthHasActive()) {
        const GcAuthMsgEmpty msg = {AUTH_CLI_NOTICE_30};
        GcAuthSend(sizeof msg, &msg);
    }
}

void NetVaraClientSendNotice35() {
    if (GcAuthHasActive()) {
        const GcAuthMsgEmpty msg = {AUTH_CLI_NOTICE_35};
        GcAuthSend(sizeof msg, &msg);
    }
}

void NetVaraClientSetAccountOption(uint8_t option) {
    if (GcAuthHasActive()) {
        const GcAuthMsgOption msg = {AUTH_CLI_ACCOUNT_OPTION, option};
        GcAuthSend(sizeof msg, &msg);
    }
}

// The upload request; the account state's side is in the account module.
void GcTransCreateUpload(uint32_t bytes, const void* data) {
    // The constructor copies the data, so the caller's buffer is not needed after this returns.
    MemNew<CGcUploadConfig>(MemCategoryGetVara(), bytes, data);
    GcTransPump();
}
