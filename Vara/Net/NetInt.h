#pragma once
// The network client's shared state and internal routines: connection
// records and server connections, the login connection, transactions and
// the account state.

#include <atomic>
#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/Address.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/IoSocket/IoSocket.h"
#include "Services/IoTimer/IoTimer.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgConn.h"
#include "Services/Random/RandomGenerators.h"
#include "Vara/Net/NetCli.h"

struct EvtContext;
struct EvtArgs;

constexpr uint32_t NET_MODULE_ID = 35;
constexpr uint32_t NET_LOGIN_HELLO_BYTES = 16;
constexpr uint32_t NET_JOIN_RECORD_BYTES = 84;

// ---- Connection records (socket threads and the client thread; the
// module lock guards them) ----

struct GcConnRecord {
    uint32_t refs = 1;  // the record table's reference; changed under the module lock
    uint32_t id = 0;
    uint32_t protocol = 0;
    uint32_t datacenter = NET_DATACENTER_NONE;
    uint32_t connectId = 0;     // while the connect runs
    IoSocket* socket = nullptr;  // once connected (one reference)
    uint32_t retries = 0;
    bool serverHeld = false;  // a server connection holds a reference (from code 1 on)
    NetAddress address;
    TArray<uint8_t> connectData;
};

// The payload of sub-type 2 and of notify code 1.
struct GcConnectRecord {
    IoSocket* socket;
    GcConnRecord* record;
    NetAddress address;
    uint32_t protocol;
    uint32_t recordId;
    uint8_t clientSeed[MSG_SEED_BYTES];
};

enum GcNotifyCode : unsigned {
    GC_NOTIFY_CONNECT_FAILED = 0,
    GC_NOTIFY_CONNECTED = 1,
    GC_NOTIFY_LOST = 2,
    GC_NOTIFY_REMOVED = 3,
    GC_NOTIFY_DATA = 4,
};

// A protocol's notify procedure; *slot is the procedure's own value.
using GcNotifyProc = bool (*)(unsigned code, IoSocket* socket, uint32_t bytes, const void* data, void** slot);

struct NetState {
    CCriticalSection lock;  // the module lock
    // Under the lock.
    TDictionary<uint32_t, GcConnRecord*> records;
    uint32_t lastRecordId = 0;
    EvtContext* target = nullptr;
    NetAddress lastAddress;
    uint32_t serverPort = NET_DEFAULT_PORT;
    CRandom random;
    // The login server choice.
    uint32_t datacenter = NET_DATACENTER_NONE;
    bool fixedAddress = false;
    uint64_t lookupMask = 0;
    TArray<NetAddress> addresses;
    GcConnRecord* authAttempt = nullptr;
    IoTimer* reloginTimer = nullptr;
    // Interlocked.
    std::atomic<int32_t> liveRecords{0};
    std::atomic<int32_t> started{0};
    // Client context thread only.
    bool initialized = false;
    MsgQueue* queue = nullptr;
    NetVaraClientSettings settings = {};
};

NetState& Net();

GcConnRecord* GcConnCreateRecord(uint32_t protocol);
void GcConnReleaseRecord(GcConnRecord* record);  // module lock held
void GcConnCancel(uint32_t protocol);            // module lock held
void GcConnCancelAll();                          // module lock held
int GcConnConnectVaraServer(uint32_t protocol, const NetAddress& address, const uint8_t* connectData,
                            uint32_t connectBytes);
bool GcPortalSocketNotify(IoSocket* socket, unsigned code, IoSocketNotifyData* data, void* userArea);
bool GcPostNetEvent(uint32_t subType, uint32_t param, const void* data, uint32_t bytes);
void GcSrvOnNetEvent(EvtArgs& args, const void* data);

// ---- Login connection ----

bool GcAuthCmdNotifyProc(unsigned code, IoSocket* socket, uint32_t bytes, const void* data, void** slot);
bool GcAuthSelectDatacenter(uint32_t datacenter);  // module lock held
void GcConnConnectAuth();                          // module lock held
NetErrorInfo GcAuthGetStatus(uint32_t* connectionId);
bool GcAuthIsLoggedIn();
void GcAuthForgetActive(uint32_t datacenter);
void GcAuthSendLogout(uint32_t reason);
void GcAuthForgetAddresses();
// Sends a login message on the active connection (which must exist).
void GcAuthSend(uint32_t recordBytes, const void* record);
bool GcAuthHasActive();
void GcAuthMarkLoggedIn();
// Sends the system information once per connection.
void GcAuthSendSystemInfoOnce();
void GcAuthOnSessionReady(void* conn, uint32_t session);
void GcAuthOnForceLogout(uint32_t reason);
void GcAuthShutdown();
// Cancels the login-address look-ups under way (shutdown).
void GcConnCancelLookups();
// The 16-byte machine identifier, computed once per run.
const uint8_t* GcMachineId();
void GcMachineIdReset();

// ---- Transactions ----

constexpr uint32_t GC_KIND_LOGIN = 0x80000000u;
constexpr uint32_t GC_KIND_GAME = 0x40000000u;
constexpr uint32_t GC_KIND_LEAVE = 0x20000000u;
constexpr uint32_t GC_KIND_UPDATE_LOGIN = 0x10000000u;

enum GcTransState : uint32_t {
    GC_TRANS_NEW = 0,
    GC_TRANS_DONE = 1,
    GC_TRANS_WAIT_CONNECTION = 2,
    GC_TRANS_WAIT_REPLY = 3,
};

class GcTrans {
public:
    GcTrans(uint32_t kind, uint32_t protocol);
    virtual ~GcTrans();
    // False waits.
    virtual bool OnStart();
    virtual void Send() = 0;
    virtual void OnComplete() = 0;
    virtual void OnServerAddress(uint32_t, const NetAddress&) {}

    uint32_t Type() const { return m_kind & 0xFFFF; }

    TLink<GcTrans> m_link;
    uint32_t m_kind;
    uint32_t m_protocol;
    uint32_t m_state = GC_TRANS_NEW;
    NetErrorInfo m_errInfo = {};
    uint32_t m_connectionId = 0;
    uint32_t m_transId;
};

void GcTransPump();
void GcTransCancel(uint32_t mask);
GcTrans* GcTransFindWaiting(uint32_t transactionId);
// The common reply action; true when the server's error is 0.
bool GcTransFinish(uint32_t transactionId, const NetErrorInfo& errInfo);
void GcTransDestroyAll();
// Creates the configuration upload and runs the pump.
void GcTransCreateUpload(uint32_t bytes, const void* data);

// ---- Account login and state ----

void GcAccountLoginCreate(const NetPortalLoginResult& result);
void GcAccountClearIds();
void GcAccountClear();
void GcAccountReset();
bool GcAccountIsSilentLoginWaiting();
// The pending game join that the next account login turns into a join.
void GcAccountSetPendingJoin(uint32_t value1, uint32_t value2, const NetAddress& address, uint32_t value3,
                             uint32_t value4);
void GcAccountClearPendingJoin();
void GcAccountStoreLogoutReason(const NetErrorInfo& reason);
// The login messages that fill the account state.
void GcAccountOnConfig(uint32_t transId, uint32_t bytes, const uint8_t* data);
void GcAccountOnData(const void* record);
void GcAccountOnSettings(uint8_t count, const void* entries);
void GcAccountOnClock(uint32_t transId, uint32_t valueA, uint32_t valueB);
void GcAccountOnCharacter(const void* record, bool extra);
void GcAccountOnValues(uint8_t count, const void* pairs);
void GcAccountOnWorldStart();
void GcAccountOnWorld(const uint32_t (&values)[4]);
void GcAccountOnWorldEnd();
void GcAccountOnNumber(uint32_t value);
void GcAccountOnStatus(uint32_t transId, uint32_t value1, uint32_t value2, const NetErrorInfo& err);
uint32_t GcAccountWorldValue2(uint32_t worldId);
// The logged-in state helpers of the other transactions.
void GcAccountSetWorlds(uint32_t worldId, bool home);
void GcAccountCharacterDeleted(const char16_t* name);
void GcAccountCharacterSelected(const char16_t* name, const Guid& character);
void GcAccountCharacterRenamed(const char16_t* oldName, const char16_t* newName);
void GcAccountClearCharacterIf(const char16_t* name);
void GcAccountSetCharacter(const char16_t* name, const Guid& character);
void GcAccountClearCharacters();
bool GcAccountTakeLogoutReasonIs1032();
const Guid& GcAccountSelectedGuid();
const Guid& GcAccountPortalUser();
void GcAccountSetSelectedGuid(const Guid& guid);
void GcAccountStoreConfig(uint32_t bytes, const void* data);
// An upload of the configuration failed: the next one is sent whatever it holds.
void GcAccountConfigUnsaved();

// ---- Game connection ----

bool GcVaraCmdNotifyProc(unsigned code, IoSocket* socket, uint32_t bytes, const void* data, void** slot);
NetErrorInfo GcVaraCmdGetStatus();
bool GcVaraCmdJoinInProgress();
void GcVaraCreateJoin(uint32_t value1, uint32_t value2, const NetAddress& address, uint32_t value3,
                      uint32_t value4);
void GcVaraReset();

// ---- Message tables ----

void GcAuthRegisterTable();
void GcVaraRegisterTable();
// The login messages the client sends, by id.
#pragma pack(push, 1)
struct GcAuthMsgPacked {
    uint16_t id;
    uint32_t value;
};
#pragma pack(pop)
