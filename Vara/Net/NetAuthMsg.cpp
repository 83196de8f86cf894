// The login message table (channel 3) and the handlers of the login
// server's messages.

#include "Vara/Net/NetAuthMsg.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Services/Msg/MsgChannel.h"
#include "Vara/Net/NetInt.h"

namespace {

// Shorthands for the tables below, undefined again after them. A definition is a message id, its
// fields in record order and an end mark.
#define F(type) MsgField(type)
#define FP(type, param) MsgField(type, param)
constexpr MsgFieldDef P = {MP_DWORD_PACKED, 0, nullptr, 0, 0};
// The four numbers of an error, placed last in the replies that carry one. The handlers turn them
// into a NetErrorInfo with GcAuthErrorInfo.
#define ERRORS P, P, P, P

// ---- Client to login server ----

constinit MsgFieldDef s_cli1[] = {MsgId(1), P, MsgEnd()};
// The user name and computer name of the hello. The limit of 32 has to agree with HELLO_NAME_CHARS
// in NetAuth.cpp, which sizes the buffers sent here.
constinit MsgFieldDef s_cli2[] = {MsgId(2), FP(MP_STRING, 32), FP(MP_STRING, 32), MsgEnd()};
// The build number and the 16-byte machine id, sent right after the names.
constinit MsgFieldDef s_cli3[] = {MsgId(3), P, FP(MP_BUFFER_FIXED, 16), MsgEnd()};
// The system information block, at most 96 bytes, followed by the machine id. NET_SYSINFO_BYTES
// must stay within that limit.
constinit MsgFieldDef s_cli4[] = {MsgId(4), FP(MP_BUFFER_VAR_SMALL, 96), F(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_cli5[] = {MsgId(5), P, MsgEnd()};
constinit MsgFieldDef s_cli10[] = {MsgId(10), P, F(MP_BYTE16), F(MP_BYTE16), FP(MP_STRING, 64), MsgEnd()};
constinit MsgFieldDef s_cli11[] = {MsgId(11), P, MsgEnd()};
constinit MsgFieldDef s_cli12[] = {MsgId(12), P, FP(MP_BUFFER_VAR_LARGE, 4096), MsgEnd()};
constinit MsgFieldDef s_cli14[] = {MsgId(14), P, P, F(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_cli15[] = {MsgId(15), F(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_cli16[] = {MsgId(16), P, P, P, MsgEnd()};
constinit MsgFieldDef s_cli20[] = {MsgId(20), P, FP(MP_STRING, 20), MsgEnd()};
constinit MsgFieldDef s_cli21[] = {MsgId(21), P, F(MP_BYTE16), FP(MP_STRING, 20), MsgEnd()};
constinit MsgFieldDef s_cli22[] = {MsgId(22), P, FP(MP_STRING, 20), MsgEnd()};
constinit MsgFieldDef s_cli23[] = {MsgId(23), P, FP(MP_STRING, 20), FP(MP_BUFFER_VAR_SMALL, 512), MsgEnd()};
constinit MsgFieldDef s_cli24[] = {MsgId(24), P, FP(MP_STRING, 20), FP(MP_STRING, 20), MsgEnd()};
constinit MsgFieldDef s_cli25[] = {MsgId(25), P, MsgEnd()};
constinit MsgFieldDef s_cli26[] = {MsgId(26), P, MsgEnd()};
constinit MsgFieldDef s_cli29[] = {MsgId(29), P, P, P, P, P, P, F(MP_BYTE16), F(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_cli30[] = {MsgId(30), MsgEnd()};
constinit MsgFieldDef s_cli34[] = {MsgId(34), P, MsgEnd()};
constinit MsgFieldDef s_cli35[] = {MsgId(35), MsgEnd()};
constinit MsgFieldDef s_cli36[] = {MsgId(36), P, P, FP(MP_STRING, 32), MsgEnd()};

// The ids have gaps, so a position here isn't a message id: message 10 sits at index 5. Each
// definition carries its own id.
MsgFieldDef* const s_sends[] = {s_cli1,  s_cli2,  s_cli3,  s_cli4,  s_cli5,  s_cli10, s_cli11, s_cli12,
                                s_cli14, s_cli15, s_cli16, s_cli20, s_cli21, s_cli22, s_cli23, s_cli24,
                                s_cli25, s_cli26, s_cli29, s_cli30, s_cli34, s_cli35, s_cli36};
// A new definition has to be added to the array and to this count; one that is declared but not
// listed is never registered.
static_assert(sizeof s_sends / sizeof s_sends[0] == 23);

// ---- Login server to client ----

constinit MsgFieldDef s_settingsEntry[] = {F(MP_WORD), F(MP_WORD), P, P, P, MsgEnd()};
// An element of the array in message 27. Like s_settingsEntry it has no message id, since it
// exists just inside another message.
constinit MsgFieldDef s_valuePair[] = {P, P, MsgEnd()};

constinit MsgFieldDef s_srv1[] = {MsgId(1), P, MsgEnd()};
constinit MsgFieldDef s_srv2[] = {MsgId(2), P, MsgEnd()};
constinit MsgFieldDef s_srv3[] = {MsgId(3), P, P, F(MP_BYTE28), ERRORS, MsgEnd()};
constinit MsgFieldDef s_srv7[] = {MsgId(7), P, P, P, ERRORS, MsgEnd()};
constinit MsgFieldDef s_srv4[] = {MsgId(4), P, ERRORS, MsgEnd()};
constinit MsgFieldDef s_srv10[] = {MsgId(10), P, FP(MP_BUFFER_VAR_LARGE, 4096), MsgEnd()};
// The settings array sits between two fixed 32-byte buffers and holds up to 50 entries.
// GcAuthSrvAccountData has to follow this order field by field.
constinit MsgFieldDef s_srv8[] = {MsgId(8),
                                  P,
                                  F(MP_BYTE16),
                                  F(MP_BYTE16),
                                  P,
                                  P,
                                  P,
                                  P,
                                  P,
                                  P,
                                  P,
                                  FP(MP_BUFFER_FIXED, 32),
                                  MsgField(MP_ARRAY_VAR_SMALL, 50, s_settingsEntry),
                                  FP(MP_BUFFER_FIXED, 32),
                                  MsgEnd()};
// Shares its element definition with message 8, so a change to s_settingsEntry alters both
// messages and GcAuthSettingsEntry.
constinit MsgFieldDef s_srv13[] = {MsgId(13), MsgField(MP_ARRAY_VAR_SMALL, 50, s_settingsEntry), MsgEnd()};
constinit MsgFieldDef s_srv16[] = {MsgId(16), P, F(MP_BYTE16), P, P, P, P, P, MsgEnd()};
// Field for field the same as message 17, and both are checked against GcAuthSrvCharacter. A
// change to one must be made to the other, because the two handlers pass their records to the same
// function.
constinit MsgFieldDef s_srv18[] = {MsgId(18),         P, F(MP_BYTE16), P, F(MP_QWORD), F(MP_QWORD),
                                   FP(MP_STRING, 20), FP(MP_BUFFER_VAR_LARGE, 512), MsgEnd()};
constinit MsgFieldDef s_srv17[] = {MsgId(17),         P, F(MP_BYTE16), P, F(MP_QWORD), F(MP_QWORD),
                                   FP(MP_STRING, 20), FP(MP_BUFFER_VAR_LARGE, 512), MsgEnd()};
constinit MsgFieldDef s_srv27[] = {MsgId(27), P, MsgField(MP_ARRAY_VAR_SMALL, 50, s_valuePair), MsgEnd()};
constinit MsgFieldDef s_srv20[] = {MsgId(20), P, P, P, P, F(MP_BYTE28), P, MsgEnd()};
constinit MsgFieldDef s_srv28[] = {MsgId(28), P, P, P, P, P, MsgEnd()};
constinit MsgFieldDef s_srv15[] = {MsgId(15), F(MP_WORD), FP(MP_BUFFER_FIXED, 2), MsgEnd()};
// Messages 23, 25 and 24 form a list: 23 opens it, 25 brings one entry and 24 closes it.
constinit MsgFieldDef s_srv23[] = {MsgId(23), MsgEnd()};
constinit MsgFieldDef s_srv25[] = {MsgId(25), P, P, P, P, MsgEnd()};
constinit MsgFieldDef s_srv24[] = {MsgId(24), MsgEnd()};
constinit MsgFieldDef s_srv26[] = {MsgId(26), P, MsgEnd()};
constinit MsgFieldDef s_srv29[] = {MsgId(29), P, MsgEnd()};

#undef F
#undef FP
#undef ERRORS

// Views a decoded record as its struct with no check at run time. It holds only if the struct's
// layout equals the definition paired with the handler in s_recvs, which GcAuthRegisterTable
// tests. The record is packed, so larger fields are copied out and not bound by reference.
template <class R>
const R& As(const void* record) {
    return *static_cast<const R*>(record);
}

// Nothing to do with the value, but the entry has to exist for the message to be known and
// accepted.
bool RecvKeepAlive(void*, const void*) { return true; }

// The one handler here that uses its context: it points to the dispatch value that ConnData filled
// with the connection. The session has to be tied to the connection it came in on, since several
// may be pending.
bool RecvSession(void* context, const void* record) {
    GcAuthOnSessionReady(*static_cast<MsgDispatchValue*>(context), As<GcAuthMsgValue>(record).value);
    return true;
}

// An answer whose transaction is no longer waiting is dropped, and the message still counts as
// handled.
bool RecvServerAddress(void*, const void* record) {
    const auto& msg = As<GcAuthSrvServerAddress>(record);
    if (GcTrans* trans = GcTransFindWaiting(msg.transId)) {
        // The record is packed: the address is copied out, never bound in place.
        NetAddress address;
        std::memcpy(&address, &msg.address, sizeof address);
        // The address is handed over before GcTransFinish, which ends the transaction and after
        // which the pointer must not be used. This happens whatever the error says; the error
        // reaches the transaction with the finish.
        trans->OnServerAddress(msg.value, address);
        GcTransFinish(msg.transId, GcAuthErrorInfo(msg.err));
    }
    return true;
}

bool RecvAccountStatus(void*, const void* record) {
    const auto& msg = As<GcAuthSrvStatus>(record);
    GcAccountOnStatus(msg.transId, msg.value1, msg.value2, GcAuthErrorInfo(msg.err));
    return true;
}

// The plain ending for requests that need no more than a result: the transaction id and the error
// are all it carries. Unlike RecvServerAddress it doesn't look the transaction up first.
bool RecvReply(void*, const void* record) {
    const auto& msg = As<GcAuthSrvReply>(record);
    const NetErrorInfo err = GcAuthErrorInfo(msg.err);
    LogPrintfA(LOG_DEBUG, "Auth server returned response %u", static_cast<unsigned>(err.error));
    GcTransFinish(msg.transId, err);
    return true;
}

// The definition limits the data to 4096 bytes, with the length held in the record beside it.
bool RecvConfig(void*, const void* record) {
    const auto& msg = As<GcAuthSrvConfig>(record);
    GcAccountOnConfig(msg.transId, msg.bytes, msg.data);
    return true;
}

// Passes the whole record on untyped, so GcAccountOnData has to read it as GcAuthSrvAccountData.
bool RecvAccountData(void*, const void* record) {
    GcAccountOnData(record);
    return true;
}

// The count can't exceed 50, the limit set in the definition of message 13.
bool RecvSettings(void*, const void* record) {
    const auto& msg = As<GcAuthSrvSettings>(record);
    GcAccountOnSettings(msg.count, msg.entries);
    return true;
}

bool RecvClock(void*, const void* record) {
    const auto& msg = As<GcAuthSrvClock>(record);
    GcAccountOnClock(msg.transId, msg.valueA, msg.valueB);
    return true;
}

bool RecvCharacter(void*, const void* record) {
    GcAccountOnCharacter(record, false);
    return true;
}

// Differs from RecvCharacter just in the flag, which tells the account code which of the two
// messages brought the record.
bool RecvExtraCharacter(void*, const void* record) {
    GcAccountOnCharacter(record, true);
    return true;
}

bool RecvValues(void*, const void* record) {
    const auto& msg = As<GcAuthSrvValues>(record);
    GcAccountOnValues(msg.count, msg.pairs);
    return true;
}

// Declared ahead because s_recvs needs their addresses, while their bodies need two functions that
// have to be declared outside this unnamed namespace.
bool RecvServerOffer(void*, const void* record);
bool RecvServerReady(void*, const void* record);

bool RecvMessage15(void*, const void* record) {
    const auto& msg = As<GcAuthSrvMessage15>(record);
    // The 2 is the number of block bytes that follow, equal to the fixed buffer size in the
    // definition of message 15. The empty braces zero the rest of the event.
    NetLoginMessage15 event = {msg.value, 2, {msg.block[0], msg.block[1]}, {}};
    GcPostNetEvent(NET_EVENT_LOGIN_MESSAGE_15, 0, &event, sizeof event);
    return true;
}

bool RecvWorldsStart(void*, const void*) {
    GcAccountOnWorldStart();
    return true;
}

bool RecvWorld(void*, const void* record) {
    uint32_t values[4];
    // Four values of 4 bytes, 16 in all. If the record gains or loses a value, the build stops
    // here before the copy can run past either array.
    static_assert(sizeof values == sizeof As<GcAuthSrvWorld>(record).values);
    std::memcpy(values, As<GcAuthSrvWorld>(record).values, sizeof values);  // a packed record
    GcAccountOnWorld(values);
    return true;
}

bool RecvWorldsEnd(void*, const void*) {
    GcAccountOnWorldEnd();
    return true;
}

// Ends in NetAuth.cpp, which stores the reason, answers with a logout and tells the portal.
bool RecvForceLogout(void*, const void* record) {
    GcAuthOnForceLogout(As<GcAuthMsgValue>(record).value);
    return true;
}

bool RecvAccountNumber(void*, const void* record) {
    GcAccountOnNumber(As<GcAuthMsgValue>(record).value);
    return true;
}

// Pairs each definition with its handler. All handlers have the same signature, so a wrong pairing
// compiles and would read the record through the wrong struct. The entries aren't sorted by id: 7
// stands before 4, and 18 before 17.
const MsgRecvDef s_recvs[] = {
    {s_srv1, &RecvKeepAlive},        {s_srv2, &RecvSession},        {s_srv3, &RecvServerAddress},
    {s_srv7, &RecvAccountStatus},    {s_srv4, &RecvReply},          {s_srv10, &RecvConfig},
    {s_srv8, &RecvAccountData},      {s_srv13, &RecvSettings},      {s_srv16, &RecvClock},
    {s_srv18, &RecvExtraCharacter},  {s_srv17, &RecvCharacter},     {s_srv27, &RecvValues},
    {s_srv20, &RecvServerOffer},     {s_srv28, &RecvServerReady},   {s_srv15, &RecvMessage15},
    {s_srv23, &RecvWorldsStart},     {s_srv25, &RecvWorld},         {s_srv24, &RecvWorldsEnd},
    {s_srv26, &RecvForceLogout},     {s_srv29, &RecvAccountNumber},
};
static_assert(sizeof s_recvs / sizeof s_recvs[0] == 20);

}  // namespace

// The game-server request's replies live with its transaction.
bool GcRecvServerOffer(const GcAuthSrvOffer& msg);
// Both are declared at file scope on purpose. Inside the unnamed namespace they would name new
// functions private to this file, and the link to the transaction's code would fail.
bool GcRecvServerReady(const GcAuthSrvReady& msg);

namespace {

// Here the transaction's code decides the result, where the other handlers return true themselves.
bool RecvServerOffer(void*, const void* record) { return GcRecvServerOffer(As<GcAuthSrvOffer>(record)); }
bool RecvServerReady(void*, const void* record) { return GcRecvServerReady(As<GcAuthSrvReady>(record)); }

}  // namespace

// Registers both directions for the login protocol, then compares the definitions with the
// structs. It has to run before a login connection is used, since MsgConnCreate names the same
// protocol.
void GcAuthRegisterTable() {
    MsgChannelRegisterRaw(MSG_PROTOCOL_LOGIN, 0, sizeof s_sends / sizeof s_sends[0], s_sends,
                          sizeof s_recvs / sizeof s_recvs[0], s_recvs, NET_MODULE_ID);
    // The records the handlers read must be laid out as their definitions.
    struct Layout {
        // Pairs a definition with the size of the struct that is read or written through it.
        const MsgFieldDef* def;
        uint32_t bytes;
    };
    // Covers sent records and array elements as well as received ones. Definitions with an id and
    // a single number share the shape of s_srv2, so that one entry stands for GcAuthMsgValue in
    // general. A new struct needs its own entry, or a mismatch goes unnoticed.
    const Layout layouts[] = {
        {s_srv2, sizeof(GcAuthMsgValue)},         {s_srv3, sizeof(GcAuthSrvServerAddress)},
        {s_srv7, sizeof(GcAuthSrvStatus)},        {s_srv4, sizeof(GcAuthSrvReply)},
        {s_srv10, sizeof(GcAuthSrvConfig)},       {s_srv8, sizeof(GcAuthSrvAccountData)},
        {s_srv13, sizeof(GcAuthSrvSettings)},     {s_srv16, sizeof(GcAuthSrvClock)},
        {s_srv17, sizeof(GcAuthSrvCharacter)},    {s_srv18, sizeof(GcAuthSrvCharacter)},
        {s_srv27, sizeof(GcAuthSrvValues)},       {s_srv20, sizeof(GcAuthSrvOffer)},
        {s_srv28, sizeof(GcAuthSrvReady)},        {s_srv15, sizeof(GcAuthSrvMessage15)},
        {s_srv25, sizeof(GcAuthSrvWorld)},        {s_srv26, sizeof(GcAuthMsgValue)},
        {s_settingsEntry, sizeof(GcAuthSettingsEntry)}, {s_valuePair, sizeof(GcAuthValuePair)},
        {s_cli2, sizeof(GcAuthMsgNames)},         {s_cli3, sizeof(GcAuthMsgBuild)},
        {s_cli4, sizeof(GcAuthMsgSysInfo)},       {s_cli10, sizeof(GcAuthMsgAccountLogin)},
        {s_cli12, sizeof(GcAuthMsgUpload)},       {s_cli14, sizeof(GcAuthMsgHomeWorld)},
        {s_cli15, sizeof(GcAuthMsgOption)},       {s_cli16, sizeof(GcAuthMsgChangeWorld)},
        {s_cli20, sizeof(GcAuthMsgName)},         {s_cli24, sizeof(GcAuthMsgRename)},
        {s_cli29, sizeof(GcAuthMsgRequestServer)}, {s_cli36, sizeof(GcAuthMsgNameChange)},
    };
    // Just total sizes are compared. Two fields of equal size in the wrong order would pass, so
    // the order has to be kept by hand in both places.
    for (const Layout& layout : layouts)
        ASSERT(MsgDefGetSize(const_cast<MsgFieldDef*>(layout.def)) == layout.bytes);
}
