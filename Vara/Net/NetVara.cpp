// The game server: the join transaction, the game connection's notify
// procedure, its small message table (channel 0), leaving, and the ping and
// statistics it keeps.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgProp.h"
#include "Vara/Net/NetInt.h"

namespace {

constexpr uint32_t TYPE_GAME_JOIN = 20;
constexpr unsigned PING_SAMPLES = 10;
constexpr uint32_t PING_MAX_MS = 5000;
constexpr unsigned DISCONNECT_TEXT_CHARS = 128;

// State of the one game connection. The reason for its end and the disconnect text outlive the
// connection and are cleared by the next connect; the pings are cleared when the next join starts.
struct VaraState {
    NetErrorInfo status = {};
    MsgConn* conn = nullptr;
    uint32_t connectionId = 0;
    // Nonzero from the connect until the connection is removed or the connect fails, not just
    // until the join completes. It keeps a second join from starting.
    uint32_t s_transId = 0;
    // Set together with joined, but leaving clears only joined. connected stays set so that the
    // loss is still reported.
    bool connected = false;
    bool joined = false;
    char16_t disconnectText[DISCONNECT_TEXT_CHARS] = {};
    uint32_t disconnectMsgId = 0;
    // Newest first; a zero entry marks the end of the samples.
    uint32_t pings[PING_SAMPLES] = {};
    float serverCpu = 0;
    uint32_t serverValue = 0;
    float serverFloat2 = 0;
    uint16_t serverWords[3] = {};
};

// Created at first use and kept from then on; GcVaraReset overwrites the contents rather than
// replacing the object.
VaraState& State() {
    static VaraState* state = MemNew<VaraState>(MemCategoryGetVara());
    return *state;
}

NetErrorInfo Err(uint16_t error, uint16_t line) { return {error, NET_PRODUCT_CLIENT, NET_MODULE_GAME, line}; }

#pragma pack(push, 1)
// These structs mirror the field lists below and must stay packed. In GameMsgStats, for example,
// cpu sits at offset 2; normal alignment would move it to 4.
struct GameMsgEmpty {
    uint16_t id;
};
struct GameMsgValue {
    uint16_t id;
    uint32_t value;
};
struct GameMsgError {
    uint16_t id;
    uint32_t values[4];
};
struct GameMsgDisconnect {
    uint16_t id;
    uint32_t msgId;
    uint32_t prevMsgId;
    const char16_t* text;
};
struct GameMsgJoinResult {
    uint16_t id;
    uint32_t transId;
    uint32_t err[4];
};
struct GameMsgStats {
    uint16_t id;
    float cpu;
    uint16_t value;
    float float2;
    uint16_t words[3];
};
#pragma pack(pop)

constexpr MsgFieldDef P = {MP_DWORD_PACKED, 0, nullptr, 0, 0};
constinit MsgFieldDef s_cliLeave[] = {MsgId(1), MsgEnd()};
constinit MsgFieldDef s_cliFrameTime[] = {MsgId(2), P, MsgEnd()};
constinit MsgFieldDef s_srvError[] = {MsgId(1), P, P, P, P, MsgEnd()};
// The string limit equals DISCONNECT_TEXT_CHARS, the size of the buffer the text is copied to.
constinit MsgFieldDef s_srvDisconnect[] = {MsgId(2), P, P, MsgField(MP_STRING, 128), MsgEnd()};
constinit MsgFieldDef s_srvJoinResult[] = {MsgId(989), P, P, P, P, P, MsgEnd()};
constinit MsgFieldDef s_srvFrameQuery[] = {MsgId(3), MsgEnd()};
constinit MsgFieldDef s_srvPing[] = {MsgId(4), P, MsgEnd()};
// The two dwords are the floats cpu and float2 of GameMsgStats, carried as raw 32-bit values.
constinit MsgFieldDef s_srvStats[] = {MsgId(5),           MsgField(MP_DWORD), MsgField(MP_WORD), MsgField(MP_DWORD),
                                      MsgField(MP_WORD),  MsgField(MP_WORD),  MsgField(MP_WORD), MsgEnd()};

bool RecvError(void*, const void* record) {
    const auto& msg = *static_cast<const GameMsgError*>(record);
    VaraState& s = State();
    uint32_t values[4];
    static_assert(sizeof values == sizeof msg.values);
    std::memcpy(values, msg.values, sizeof values);  // a packed record
    // The first reason wins. A later error does not replace it, and ConnLost reports whatever is
    // stored here.
    if (!s.status.error)
        s.status = {static_cast<uint16_t>(values[0]), static_cast<uint16_t>(values[1]),
                    static_cast<uint16_t>(values[2]), static_cast<uint16_t>(values[3])};
    // Refused: dispatching ends here, the server closes the link.
    return false;
}

// Only stores the text and the id; ConnLost passes them on once the connection is really gone.
bool RecvDisconnect(void*, const void* record) {
    const auto& msg = *static_cast<const GameMsgDisconnect*>(record);
    VaraState& s = State();
    StrCopy(s.disconnectText, msg.text, DISCONNECT_TEXT_CHARS);
    // Copies: the formatter takes its arguments by reference, and the
    // message's fields are packed.
    const uint32_t msgId = msg.msgId;
    const uint32_t prevMsgId = msg.prevMsgId;
    s.disconnectMsgId = msgId;
    LogPrintf(LOG_DEBUG, u"DisconnectEx %s msgId %u; prevMsgId = %u\n", s.disconnectText, msgId, prevMsgId);
    return true;
}

bool RecvJoinResult(void*, const void* record) {
    const auto& msg = *static_cast<const GameMsgJoinResult*>(record);
    // The message names the transaction itself. If the join has already been finished by
    // VaraSrvEncryptCallback, nothing is waiting any more and this has no effect.
    GcTransFinish(msg.transId, {static_cast<uint16_t>(msg.err[0]), static_cast<uint16_t>(msg.err[1]),
                                static_cast<uint16_t>(msg.err[2]), static_cast<uint16_t>(msg.err[3])});
    return true;
}

bool RecvFrameQuery(void*, const void*) {
    const auto frameRate = Net().settings.hooks.frameRate;
    const uint32_t rate = frameRate ? frameRate() : 0;
    // Answers with the time per frame in whole milliseconds: a rate of 60 gives 1000 / 60 = 16.
    // With no hook or a rate of 0 it answers 40, and the zero test also prevents a division by
    // zero.
    const GameMsgValue reply = {2, rate ? 1000 / rate : 40};
    MsgConnSend(State().conn, sizeof reply, &reply);
    return true;
}

bool RecvPing(void*, const void* record) {
    const uint32_t sample = static_cast<const GameMsgValue*>(record)->value;
    VaraState& s = State();
    // Samples above 5000 ms are left out of the history, though the ping event is posted all the
    // same. A kept one shifts the others back, and the tenth drops off.
    if (sample <= PING_MAX_MS) {
        std::memmove(s.pings + 1, s.pings, sizeof s.pings - sizeof s.pings[0]);
        s.pings[0] = sample;
    }
    GcPostNetEvent(NET_EVENT_PING, 0, nullptr, 0);
    return true;
}

bool RecvStats(void*, const void* record) {
    const auto& msg = *static_cast<const GameMsgStats*>(record);
    VaraState& s = State();
    s.serverCpu = msg.cpu;
    s.serverValue = msg.value;
    s.serverFloat2 = msg.float2;
    std::memcpy(s.serverWords, msg.words, sizeof s.serverWords);
    return true;
}

MsgResult VaraSrvEncryptCallback(MsgDispatchValue*, const NetErrorInfo* status) {
    VaraState& s = State();
    // Finishes the join with the outcome of the encryption handshake. False means either a failed
    // handshake or a join no longer waiting, for instance one cancelled meanwhile; both fail the
    // connection before it is marked as connected.
    if (!GcTransFinish(s.s_transId, *status))
        return MsgResult::Fail("IGcApi_RecvError", "Gc::VaraSrvEncryptCallback", __FILE__, 140);
    MsgConnSetNagle(s.conn, false);
    MsgConnSetQueue(s.conn, Net().queue);
    MsgConnSetSendWindow(s.conn, 3000, 12);
    // From here on a loss posts NET_EVENT_GAME_LOST, and leaving sends a leave message first.
    s.connected = true;
    s.joined = true;
    return MsgResult::Ok();
}

bool ConnCreate(IoSocket* socket, const GcConnectRecord& connect) {
    VaraState& s = State();
    // A reason recorded while connecting, such as the 430 of NetVaraClientLeaveVara, means the
    // connection is no longer wanted.
    if (s.status.error)
        return false;
    s.connectionId = connect.recordId;
    uint32_t paramBytes = 0;
    const uint8_t* params = MsgGetKeyParams(&paramBytes);
    s.conn = MsgConnCreate(socket, MSG_PROTOCOL_GAME, &VaraSrvEncryptCallback, paramBytes, params,
                           sizeof connect.clientSeed, connect.clientSeed);
    if (!s.conn) {
        s.status = Err(5, 159);
        return false;
    }
    MsgPropSetConn(s.conn);
    return true;
}

void ConnLost() {
    VaraState& s = State();
    // Keeps an earlier reason, from the server or from leaving; 191 stands for a loss with no
    // reason given.
    if (!s.status.error)
        s.status = Err(7, 191);
    // Before the handshake is done there is no game to lose. The waiting join sees the status at
    // the next pump and reports it instead.
    if (!s.connected)
        return;
    NetGameLost lost = {s.status, {}, s.disconnectMsgId};
    StrCopy(lost.text, s.disconnectText, DISCONNECT_TEXT_CHARS);
    GcPostNetEvent(NET_EVENT_GAME_LOST, 0, &lost, sizeof lost);
}

// Final cleanup. Clearing s_transId is what lets a join waiting in CGcVaraJoin::OnStart go ahead.
// The status and the disconnect text are kept on purpose.
void ConnRemoved() {
    VaraState& s = State();
    if (s.conn) {
        // Undoes the MsgPropSetConn of ConnCreate and has to happen while the connection still
        // exists.
        MsgPropClearConn(s.conn, 0);
        MsgConnDestroy(s.conn, false, 0);
        s.conn = nullptr;
    }
    s.connectionId = 0;
    s.s_transId = 0;
    s.connected = false;
    s.joined = false;
}

// False when there is no connection or when dispatching fails, as after RecvError, which refuses
// further messages.
bool RecvData(uint32_t bytes, const void* data) {
    VaraState& s = State();
    if (!s.conn)
        return false;
    MsgDispatchValue value = s.conn;
    return MsgConnDispatch(s.conn, data, bytes, &value).IsSuccess();
}

void CmdConnect(uint32_t transId, const NetAddress& address, const uint8_t* joinRecord) {
    VaraState& s = State();
    // CGcVaraJoin::OnStart checks this before it calls.
    ASSERT(!s.s_transId);
    // Error 0 clears the reason left by the previous connection. Otherwise ConnCreate would refuse
    // the new one and the join would end with the old error.
    s.status = Err(0, 377);
    s.s_transId = transId;
    s.disconnectText[0] = 0;
    s.disconnectMsgId = 0;
    GcConnConnectVaraServer(MSG_PROTOCOL_GAME, address, joinRecord, NET_JOIN_RECORD_BYTES);
}

// Its protocol makes Step watch the game status instead of the login connection. As CmdConnect
// clears that status, the join passes straight on to waiting for its reply, and a failed connect
// ends it there.
class CGcVaraJoin final : public GcTrans {
public:
    CGcVaraJoin(uint32_t value1, uint32_t value2, const NetAddress& address, uint32_t value3, uint32_t value4)
        : GcTrans(GC_KIND_LOGIN | GC_KIND_GAME | TYPE_GAME_JOIN, MSG_PROTOCOL_GAME),
          m_values{value1, value2, value3, value4},
          m_address(address) {}

    bool OnStart() override {
        VaraState& s = State();
        // The previous connection has not been removed yet; the join stays new and is tried again
        // at the next pump.
        if (s.s_transId)
            return false;
        std::memset(s.pings, 0, sizeof s.pings);
        const NetVaraClientSettings& settings = Net().settings;
        // Zeroed first because not every offset is written: bytes 20 to 23, for one, stay zero.
        uint8_t record[NET_JOIN_RECORD_BYTES] = {};
        BytesStoreLe32(record, 0x000C0500);
        BytesStoreLe32(record + 4, settings.buildId);
        BytesStoreLe32(record + 8, settings.programId);
        // Counts the bytes from offset 12 on, this field included.
        BytesStoreLe32(record + 12, NET_JOIN_RECORD_BYTES - 12);
        BytesStoreLe32(record + 16, m_values[0]);
        BytesStoreLe32(record + 24, m_values[1]);
        BytesStoreLe32(record + 28, m_values[2]);
        // The ids are read when the join starts, not when it is created, so a join that had to
        // wait uses the account's current ones.
        std::memcpy(record + 32, &NetVaraClientGetAccountId(), sizeof(Guid));
        std::memcpy(record + 48, &NetVaraClientGetCharacterId(), sizeof(Guid));
        std::memcpy(record + 64, &GcAccountPortalUser(), sizeof(Guid));
        BytesStoreLe32(record + 80, m_values[3]);
        CmdConnect(m_transId, m_address, record);
        return true;
    }
    // Nothing to send: the join record already went out with the connect.
    void Send() override {}
    void OnComplete() override {
        const NetGameJoinResult result = {m_errInfo, m_values[0], m_values[1], m_address, m_values[2], m_values[3]};
        GcPostNetEvent(NET_EVENT_GAME_JOINED, 0, &result, sizeof result);
    }

private:
    uint32_t m_values[4];
    NetAddress m_address;
};

}  // namespace

bool GcVaraCmdNotifyProc(unsigned code, IoSocket* socket, uint32_t bytes, const void* data, void**) {
    VaraState& s = State();
    switch (code) {
        case GC_NOTIFY_CONNECT_FAILED:
            // Frees the slot here, so that a failed connect does not block the next join.
            s.s_transId = 0;
            // A reason already set, such as leaving during the connect, is kept.
            if (!s.status.error)
                s.status = Err(5, 159);
            return false;
        case GC_NOTIFY_CONNECTED:
            return ConnCreate(socket, *static_cast<const GcConnectRecord*>(data));
        case GC_NOTIFY_LOST:
            ConnLost();
            return true;
        case GC_NOTIFY_REMOVED:
            ConnRemoved();
            return true;
        case GC_NOTIFY_DATA:
            return RecvData(bytes, data);
        default:
            ASSERT_NO_VALID_CASE(code);
            return false;
    }
}

NetErrorInfo GcVaraCmdGetStatus() { return State().status; }
// True for as long as the connection holds its slot, so also after the join has succeeded.
bool GcVaraCmdJoinInProgress() { return State().s_transId != 0; }

void GcVaraCreateJoin(uint32_t value1, uint32_t value2, const NetAddress& address, uint32_t value3,
                      uint32_t value4) {
    // Only queues the join; the caller has to run GcTransPump.
    MemNew<CGcVaraJoin>(MemCategoryGetVara(), value1, value2, address, value3, value4);
}

// Forgets conn without destroying it, so the connection must have been removed beforehand.
void GcVaraReset() {
    VaraState& s = State();
    s = VaraState();
}

void GcVaraRegisterTable() {
    MsgFieldDef* const sends[] = {s_cliLeave, s_cliFrameTime};
    const MsgRecvDef recvs[] = {
        {s_srvError, &RecvError},         {s_srvDisconnect, &RecvDisconnect}, {s_srvJoinResult, &RecvJoinResult},
        {s_srvFrameQuery, &RecvFrameQuery}, {s_srvPing, &RecvPing},         {s_srvStats, &RecvStats},
    };
    // The counts 2 and 6 must follow the two arrays above. The checks below compare the field
    // lists with their structs, since a mismatch would make the handlers read wrong offsets.
    MsgChannelRegister(MSG_PROTOCOL_GAME, 0, 2, sends, 6, recvs, NET_MODULE_ID);
    ASSERT(s_srvError[0].defSize == sizeof(GameMsgError));
    ASSERT(s_srvDisconnect[0].defSize == sizeof(GameMsgDisconnect));
    ASSERT(s_srvJoinResult[0].defSize == sizeof(GameMsgJoinResult));
    ASSERT(s_srvStats[0].defSize == sizeof(GameMsgStats));
}

MsgConn* NetVaraClientGetVaraConn() { return State().conn; }

void NetVaraClientJoinVara(uint32_t value1, uint32_t value2, const NetAddress& address, uint32_t value3,
                           uint32_t value4) {
    // Cancels older joins and server requests and leaves the current server. It must precede
    // GcVaraCreateJoin, whose join would match GC_KIND_GAME as well. The new join then waits until
    // the old connection is removed.
    GcTransCancel(GC_KIND_GAME | GC_KIND_LEAVE);
    if (GcAuthIsLoggedIn()) {
        GcVaraCreateJoin(value1, value2, address, value3, value4);
        GcTransPump();
    } else {
        // Without a login the join is handed to the account module instead of being queued here.
        GcAccountSetPendingJoin(value1, value2, address, value3, value4);
    }
}

void NetVaraClientLeaveVara() {
    VaraState& s = State();
    // Recorded before the cancel, so that ConnLost and ConnCreate see 430 rather than a plain
    // loss.
    if (!s.status.error)
        s.status = Err(1, 430);
    if (s.joined) {
        // Cleared first so that a second call does not send the leave message again.
        s.joined = false;
        const GameMsgEmpty leave = {1};
        MsgConnSend(s.conn, sizeof leave, &leave);
        // Pushes the message out before the connection is cancelled below.
        MsgConnFlushIfPending(s.conn);
    }
    NetState& net = Net();
    CCriticalSectionScope scope(net.lock);
    GcConnCancel(MSG_PROTOCOL_GAME);
}

const uint8_t* NetVaraClientGetMachineId() { return GcMachineId(); }

// Both results are 0 without samples. With 40 and 60 stored and the rest zero, the latest is 40
// and the average (40 + 60) / 2 = 50.
void NetVaraClientGetPing(uint32_t* latest, uint32_t* average) {
    const VaraState& s = State();
    *latest = s.pings[0];
    *average = 0;
    if (!s.pings[0])
        return;
    uint32_t sum = 0;
    unsigned count = 0;
    // Stops at the first zero, so unused entries do not lower the average. The check above
    // guarantees at least one sample and thus a nonzero divisor.
    while (count < PING_SAMPLES && s.pings[count])
        sum += s.pings[count++];
    *average = sum / count;
}

float NetVaraClientGetServerCpu() { return State().serverCpu; }
uint32_t NetVaraClientGetServerValue() { return State().serverValue; }
float NetVaraClientGetServerFloat2() { return State().serverFloat2; }
